#include "connection/ui/TForm_KopiaDB.h"

#include "connection/PartialFiles.h"
#include "connection/UnfinishedRestore.h"
#include "core/ConnectionSettings.h"
#include "data/DataServices.h"
#include "data/Prompts.h"
#include "data/base/AppPaths.h"
#include "data/base/IniFile.h"
#include "ui/MainFrame.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace hv {

namespace {

QTableWidgetItem *readOnlyItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    // Leaving out the editable and selectable flags makes the cell display-only.
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

} // namespace

QColor TForm_KopiaDB::colour(LogTone tone)
{
    switch (tone) {
    case LogTone::Title: return QColor(0x00, 0x00, 0xFF);
    case LogTone::Success: return QColor(0x00, 0x80, 0x00);
    case LogTone::FailureTitle: return QColor(0xFF, 0x00, 0x00);
    case LogTone::ErrorText: return QColor(0x80, 0x00, 0x00);
    // Normal leaves the switch for the black below, which also answers a value outside the enum.
    case LogTone::Normal: break;
    }
    return QColor(0x00, 0x00, 0x00);
}

TForm_KopiaDB::TForm_KopiaDB(QWidget *parent)
    : QDialog(parent)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("Form_KopiaDB"));
    setWindowTitle(caption());
    setModal(true);
    resize(620, 440);

    m_grid = new QTableWidget(2, 2, this);
    m_grid->setObjectName(QStringLiteral("sgInfo"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setItem(0, 0, readOnlyItem(QStringLiteral("Host")));
    m_grid->setItem(1, 0, readOnlyItem(QStringLiteral("Baza danych")));
    m_grid->setItem(0, 1, readOnlyItem(QString()));
    m_grid->setItem(1, 1, readOnlyItem(QString()));
    const QFontMetrics fm(m_grid->font());
    m_grid->setColumnWidth(0, std::max(fm.horizontalAdvance(QStringLiteral("Host")),
                                       fm.horizontalAdvance(QStringLiteral("Baza danych"))) + 20);
    m_grid->resizeRowsToContents();
    m_grid->setFixedHeight(m_grid->rowHeight(0) + m_grid->rowHeight(1) + 2 * m_grid->frameWidth());

    m_log = new QTextEdit(this);
    m_log->setObjectName(QStringLiteral("mmLog"));
    m_log->setReadOnly(true);
    m_log->setLineWrapMode(QTextEdit::NoWrap);
    m_log->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    m_zapisz = new QPushButton(QStringLiteral("&Zapisz"), this);
    m_zapisz->setObjectName(QStringLiteral("btnZapisz"));
    m_zapisz->setToolTip(QStringLiteral("Zapisz do archiwum"));
    m_zapisz->setAutoDefault(false);
    m_wczytaj = new QPushButton(QStringLiteral("&Wczytaj"), this);
    m_wczytaj->setObjectName(QStringLiteral("btnWczytaj"));
    m_wczytaj->setToolTip(QStringLiteral("Wczytaj z archiwum"));
    m_wczytaj->setAutoDefault(false);
    connect(m_zapisz, &QPushButton::clicked, this, &TForm_KopiaDB::onZapisz);
    connect(m_wczytaj, &QPushButton::clicked, this, &TForm_KopiaDB::onWczytaj);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_zapisz);
    buttons->addWidget(m_wczytaj);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(m_log, 1);
    layout->addLayout(buttons);

    claimInstance();
}

TForm_KopiaDB::~TForm_KopiaDB()
{
    releaseInstance();
}

void TForm_KopiaDB::prepare(const BackupTarget &target, const fb::ConnectParams &account, const QString &backupDir)
{
    m_target = target;
    m_account = account;
    m_backupDir = backupDir;
    m_grid->item(0, 1)->setText(m_target.server);
    m_grid->item(1, 1)->setText(m_target.database);
    clearLog();
}

void TForm_KopiaDB::Show(ConnectionSettings &settings, const QStringList &connectionLines)
{
    prepare(BackupTarget::fromSettings(settings), serviceAccount(connectionLines), settings.backupDir);
    exec();
    // Copied back however the window was closed; if no job succeeded, this is the folder that came
    // in.
    settings.backupDir = m_backupDir;
}

QString TForm_KopiaDB::startFolder() const
{
    // An empty, deleted or otherwise unusable stored folder fails isDir, and the file dialog then
    // starts in the documents folder.
    return QFileInfo(m_backupDir).isDir() ? m_backupDir : AppPaths::documentsFolder();
}

void TForm_KopiaDB::onZapisz()
{
    if (m_running)
        return;
    clearLog();
    const QString file = Prompts::instance().saveFile(QStringLiteral("Zapisz kopię bazy danych"), startFolder(),
                                                      proposedBackupFileName(m_clock()), fileFilter());
    if (file.isEmpty())
        return;
    // The folder is remembered only after success, so a failed job does not change where the next
    // dialog opens. Capturing the file by reference is sound because run returns only after the
    // job has ended.
    if (run([&file](DatabaseBackup &job) { return job.backup(file); }))
        m_backupDir = QFileInfo(file).absolutePath();
}

void TForm_KopiaDB::onWczytaj()
{
    if (m_running)
        return;
    clearLog();
    if (Prompts::instance().ask(restoreCaption(), restoreQuestion(), Prompts::Buttons::YesNo, Prompts::Icon::Question,
                                Prompts::Answer::No)
        != Prompts::Answer::Yes)
        return;
    const QString file = Prompts::instance().openFile(QStringLiteral("Wczytaj kopię bazy danych"), startFolder(),
                                                      fileFilter());
    if (file.isEmpty())
        return;
    if (restoreFrom(file, false))
        m_backupDir = QFileInfo(file).absolutePath();
}

bool TForm_KopiaDB::restoreFrom(const QString &file, bool repairing)
{
    // The questions and the record are asked of this window's thread from the worker.
    auto onThisThread = [this](const std::function<bool()> &f) {
        bool result = false;
        QMetaObject::invokeMethod(this, [&f] { return f(); }, Qt::BlockingQueuedConnection, &result);
        return result;
    };
    RestoreHooks hooks;
    if (IniFile *ini = settingsFile())
        hooks.previous = RestoreRecord::load(*ini);
    hooks.restoreWithoutSafetyCopy = [this, repairing, onThisThread] {
        // Repairing a database left shut down: there is nothing to copy.
        return repairing || onThisThread([this] { return askRestoreWithoutSafetyCopy(); });
    };
    hooks.disconnectOthers = [onThisThread](const QStringList &others) {
        return onThisThread([&others] {
            return Prompts::instance().ask(restoreCaption(), disconnectOthersQuestion(others), Prompts::Buttons::YesNo,
                                           Prompts::Icon::Warning, Prompts::Answer::No)
                   == Prompts::Answer::Yes;
        });
    };
    hooks.record = [this, onThisThread](const RestoreRecord &record) {
        onThisThread([this, &record] {
            keepRecord(record);
            return true;
        });
    };
    return run([&file, &hooks](DatabaseBackup &job) { return job.restore(file, hooks); });
}

IniFile *TForm_KopiaDB::settingsFile() const
{
    if (m_settingsFile)
        return m_settingsFile;
    if (MainFrame *main = MainFrame::of(parent()))
        return &main->settings();
    return nullptr;
}

void TForm_KopiaDB::keepRecord(const RestoreRecord &record)
{
    IniFile *ini = settingsFile();
    if (!ini)
        return;
    record.save(*ini);
    // Written now: it must outlive this program if it is killed.
    if (ini->path().isEmpty())
        ini->setPath(AppPaths::settingsFile());
    AppPaths::ensureDataFolder();
    if (!ini->save())
        appendLine({QStringLiteral("Nie można zapisać pliku ustawień %1.").arg(QDir::toNativeSeparators(ini->path())),
                    LogTone::ErrorText});
}

TForm_KopiaDB::AfterConnect TForm_KopiaDB::checkConnection(fb::Connection *connected, const QString &failure,
                                                           ConnectionSettings &settings,
                                                           const QStringList &connectionLines)
{
    const BackupTarget target = BackupTarget::fromSettings(settings);
    // What killed backups and restores left on this workstation.
    QStringList folders{settings.backupDir, AppPaths::dataFolder()};
    if (!target.remote)
        folders << QFileInfo(target.database).absolutePath();
    folders.removeDuplicates();
    for (const QString &folder : folders)
        removeStalePartialFiles(folder);

    IniFile *ini = settingsFile();
    RestoreRecord record = ini ? RestoreRecord::load(*ini) : RestoreRecord{};
    const QString name = settings.databaseName();

    bool shutDown = false;
    if (connected) {
        try {
            shutDown = isShutDown(*connected);
        } catch (const std::exception &) {
            shutDown = false;
        }
    } else {
        shutDown = isShutdownRefusal(failure);
    }

    if (!shutDown) {
        if (connected && target.remote && !record.finished && record.database == name) {
            // The working database is whole again (the server finished, or the
            // restore was killed before it was touched): the temporary one goes.
            DatabaseBackup(target, serviceAccount(connectionLines), {}).dropLeftoverTemporary(record);
            record.finished = true;
            keepRecord(record);
        }
        return AfterConnect::Go;
    }

    if (TDM::exists())
        TDM::instance().log().write(QStringLiteral("Błąd połączenia:"),
                                    QStringLiteral("Baza danych %1 jest zamknięta (shutdown).").arg(name));
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const bool yes = Prompts::instance().ask(appTitle(), unfinishedRestoreText(record, name), Prompts::Buttons::YesNo,
                                             Prompts::Icon::Warning, Prompts::Answer::No)
                     == Prompts::Answer::Yes;
    QApplication::restoreOverrideCursor();
    if (!yes)
        return AfterConnect::Stop;

    const QString copy = recordedSafetyCopy(record, name);
    prepare(target, serviceAccount(connectionLines), settings.backupDir);
    if (!copy.isEmpty() && QFileInfo(copy).isFile()) {
        // Shown first, then the restore runs in it as "Wczytaj" would.
        QTimer::singleShot(0, this, [this, copy] {
            clearLog();
            restoreFrom(copy, true);
        });
    }
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    exec();
    QApplication::restoreOverrideCursor();
    settings.backupDir = m_backupDir;
    return AfterConnect::Retry;
}

bool TForm_KopiaDB::askRestoreWithoutSafetyCopy()
{
    return Prompts::instance().ask(restoreCaption(), noSafetyCopyQuestion(), Prompts::Buttons::YesNo,
                                   Prompts::Icon::Warning, Prompts::Answer::No)
           == Prompts::Answer::Yes;
}

bool TForm_KopiaDB::run(const std::function<bool(DatabaseBackup &)> &job)
{
    m_running = true;
    m_zapisz->setEnabled(false);
    m_wczytaj->setEnabled(false);
    WaitCursor wait;

    // Lines come from the worker and are shown on this thread; the window
    // outlives the worker (it is waited for below).
    DatabaseBackup backup(m_target, m_account, [this](const LogLine &line) {
        QMetaObject::invokeMethod(this, [this, line] { appendLine(line); }, Qt::QueuedConnection);
    });
    bool ok = false;
    QEventLoop loop;
    QThread *worker = QThread::create([&] {
        try {
            ok = job(backup);
        } catch (...) {
            ok = false;
        }
    });
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // User input reaches only this window, whose buttons are off meanwhile.
    loop.exec();
    worker->wait();
    delete worker;
    // The last lines posted before the thread ended.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);

    if (!ok)
        Prompts::instance().beep(Prompts::Beep::Standard);
    wait.release();
    m_zapisz->setEnabled(true);
    m_wczytaj->setEnabled(true);
    m_running = false;
    return ok;
}

void TForm_KopiaDB::clearLog()
{
    m_log->clear();
    m_lines = 0;
}

void TForm_KopiaDB::appendLine(const LogLine &line)
{
    QTextDocument *doc = m_log->document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    // An empty document already has one block, so the first line uses it and each later one opens
    // its own: three lines need two inserts. Counting lines, not testing for text, keeps an empty
    // first line in place.
    if (m_lines++ > 0)
        cursor.insertBlock();
    QTextCharFormat format;
    format.setForeground(colour(line.tone));
    cursor.insertText(line.text, format);
    // Scrolls to the newest line, even if the user had scrolled up.
    m_log->verticalScrollBar()->setValue(m_log->verticalScrollBar()->maximum());
}

void TForm_KopiaDB::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TForm_KopiaDB::reject()
{
    // Escape reaches this function without a close event, so the running check is needed here as
    // well as in closeEvent.
    if (!m_running)
        QDialog::reject();
}

} // namespace hv
