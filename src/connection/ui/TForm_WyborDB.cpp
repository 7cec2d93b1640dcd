#include "connection/ui/TForm_WyborDB.h"

#include "connection/HostAddresses.h"
#include "connection/RecentList.h"
#include "core/ConnectionSettings.h"
#include "data/ConnectionAccount.h"
#include "data/DbAccess.h"
#include "data/Prompts.h"
#include "data/base/AppPaths.h"
#include "data/base/IniFile.h"
#include "data/fb/Connection.h"
#include "ui/AskToSave.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

// These are positions in m_serverKind, so they must match the order in which createLayout() adds
// "Lokalny" and "Zdalny".
constexpr int kLocal = 0;
constexpr int kRemote = 1;

// The "&" letter in a label's text moves the focus only when the label has a buddy, so each label
// is tied to its field here.
QLabel *buddyLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

TForm_WyborDB::TForm_WyborDB(QWidget *parent)
    : QDialog(parent)
    , m_linesProvider([] { return connectionParameters(); })
    , m_addressProvider([] { return ownIPv4Addresses(); })
{
    setObjectName(QStringLiteral("Form_WyborDB"));
    setWindowTitle(caption());
    setModal(true);
    createLayout();
    takeOverInstance();
}

TForm_WyborDB::~TForm_WyborDB()
{
    releaseInstance();
}

// Lines already cached in m_currentLines stay in use until the next prepare(). An empty function
// is accepted: currentLines() then calls connectionParameters() itself.
void TForm_WyborDB::setConnectionLinesProvider(std::function<QStringList()> provider)
{
    m_linesProvider = std::move(provider);
}

// The provider is called once per opening, in prepare(); an empty function gives an empty address
// list.
void TForm_WyborDB::setAddressProvider(std::function<QStringList()> provider)
{
    m_addressProvider = std::move(provider);
}

// --- building ------------------------------------------------------------------

void TForm_WyborDB::createLayout()
{
    // Qt's default Tab order follows the order of creation, so moving a block here also moves its
    // place in the Tab chain. The widgets belong to their Qt parents and are not deleted by hand.
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);

    m_serverKind = new QComboBox(this);
    m_serverKind->setObjectName(QStringLiteral("cbSerwer"));
    m_serverKind->addItems({QStringLiteral("Lokalny"), QStringLiteral("Zdalny")});
    grid->addWidget(buddyLabel(QStringLiteral("&Serwer:"), m_serverKind, this), 0, 0);
    grid->addWidget(m_serverKind, 0, 1);

    auto makeRecentList = [this](const char *name) {
        auto *list = new QComboBox(this);
        list->setObjectName(QString::fromLatin1(name));
        list->setEditable(true);
        // The lists are kept by the window itself, not by typing Enter.
        list->setInsertPolicy(QComboBox::NoInsert);
        // setEditable(true) has to come first, because a combo box without an edit line has no
        // completer. Matching by case keeps a typed path from being completed to an entry that
        // differs only in case.
        list->completer()->setCaseSensitivity(Qt::CaseSensitive);
        list->setMinimumContentsLength(40);
        // The width comes from the 40 characters above, not from the items, so a long path in the
        // list does not widen the window.
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        return list;
    };
    m_address = makeRecentList("cbAdres");
    grid->addWidget(buddyLabel(QStringLiteral("&Adres:"), m_address, this), 1, 0);
    grid->addWidget(m_address, 1, 1);

    m_database = makeRecentList("cbBazaDanych");
    m_fileButton = new QPushButton(QStringLiteral("..."), this);
    m_fileButton->setObjectName(QStringLiteral("btnPlik"));
    m_fileButton->setToolTip(QStringLiteral("Wybierz plik bazy danych"));
    // Room for four dots plus 16 pixels around a caption of three, instead of the much wider
    // default button.
    m_fileButton->setFixedWidth(m_fileButton->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    grid->addWidget(buddyLabel(QStringLiteral("&Baza danych:"), m_database, this), 2, 0);
    grid->addWidget(m_database, 2, 1);
    grid->addWidget(m_fileButton, 2, 2);

    m_testButton = new QPushButton(QStringLiteral("&Testuj połączenie"), this);
    m_testButton->setObjectName(QStringLiteral("btnTestuj"));
    m_testButton->setToolTip(QStringLiteral("Testuj połączenie z bazą danych"));
    // In a dialog a focused push button otherwise becomes the default one; this leaves Enter with
    // OK.
    m_testButton->setAutoDefault(false);
    auto *testRow = new QHBoxLayout;
    testRow->addStretch();
    testRow->addWidget(m_testButton);
    grid->addLayout(testRow, 3, 1, 1, 2);

    m_log = new QTextEdit(this);
    m_log->setObjectName(QStringLiteral("reLog"));
    m_log->setReadOnly(true);
    m_log->setAcceptRichText(false);
    // Otherwise the text box would keep the Tab key to itself and stop keyboard movement through
    // the window.
    m_log->setTabChangesFocus(true);
    m_log->setMinimumHeight(110);
    layout->addWidget(m_log, 1);

    m_accessToggle = new QToolButton(this);
    m_accessToggle->setObjectName(QStringLiteral("btnZmianaParametrow"));
    m_accessToggle->setText(QStringLiteral("Zmiana parametrów dostępu"));
    m_accessToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_accessToggle->setCheckable(true);
    m_accessToggle->setAutoRaise(true);
    m_accessToggle->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(m_accessToggle);

    m_accessPanel = new QWidget(this);
    m_accessPanel->setObjectName(QStringLiteral("pnlDostep"));
    auto *access = new QGridLayout(m_accessPanel);
    access->setContentsMargins(16, 0, 0, 0);
    m_user = new QLineEdit(m_accessPanel);
    m_user->setObjectName(QStringLiteral("edUzytkownik"));
    m_password = new QLineEdit(m_accessPanel);
    m_password->setObjectName(QStringLiteral("edHaslo"));
    m_password->setEchoMode(QLineEdit::Password);
    // 42 is the character code of "*", shown in place of the style's own masking character.
    m_password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    m_show = new QCheckBox(QStringLiteral("P&okaż"), m_accessPanel);
    m_show->setObjectName(QStringLiteral("chbPokaz"));
    m_restoreButton = new QPushButton(QStringLiteral("P&rzywróć domyślne"), m_accessPanel);
    m_restoreButton->setObjectName(QStringLiteral("btnPrzywroc"));
    m_restoreButton->setToolTip(QStringLiteral("Przywróć parametry domyślne"));
    m_restoreButton->setAutoDefault(false);
    access->addWidget(buddyLabel(QStringLiteral("&Użytkownik:"), m_user, m_accessPanel), 0, 0);
    access->addWidget(m_user, 0, 1);
    access->addWidget(buddyLabel(QStringLiteral("&Hasło:"), m_password, m_accessPanel), 1, 0);
    access->addWidget(m_password, 1, 1);
    access->addWidget(m_show, 1, 2);
    access->addWidget(m_restoreButton, 2, 1, Qt::AlignLeft);
    layout->addWidget(m_accessPanel);

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("btnOK"));
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Anuluj"), this);
    m_cancelButton->setObjectName(QStringLiteral("btnAnuluj"));
    m_cancelButton->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    layout->addLayout(buttons);

    // The signals are connected last on purpose: adding items to m_serverKind already moved its
    // index from -1 to 0, and onChanged() at that moment would have used fields not yet created.
    connect(m_serverKind, &QComboBox::currentIndexChanged, this, &TForm_WyborDB::onChanged);
    connect(m_address, &QComboBox::editTextChanged, this, &TForm_WyborDB::onChanged);
    connect(m_database, &QComboBox::editTextChanged, this, &TForm_WyborDB::onChanged);
    connect(m_user, &QLineEdit::textChanged, this, &TForm_WyborDB::onChanged);
    connect(m_password, &QLineEdit::textChanged, this, &TForm_WyborDB::onChanged);
    connect(m_fileButton, &QPushButton::clicked, this, &TForm_WyborDB::onFileButton);
    connect(m_testButton, &QPushButton::clicked, this, &TForm_WyborDB::testConnection);
    connect(m_accessToggle, &QToolButton::toggled, this, &TForm_WyborDB::setAccessPanelExpanded);
    connect(m_show, &QCheckBox::toggled, this, &TForm_WyborDB::onShowToggled);
    connect(m_restoreButton, &QPushButton::clicked, this, &TForm_WyborDB::onRestore);
    connect(m_okButton, &QPushButton::clicked, this, &TForm_WyborDB::onOk);
    connect(m_cancelButton, &QPushButton::clicked, this, &TForm_WyborDB::onCancel);

    // The toggle starts unchecked and so sends no signal; the direct call hides the panel and sets
    // the arrow.
    setAccessPanelExpanded(false);
}

// --- opening -------------------------------------------------------------------

bool TForm_WyborDB::execute(ConnectionSettings &settings, IniFile &ini)
{
    // The two pointers are borrowed for this run only. They must be set before prepare(), which
    // dereferences them, and are cleared afterwards so that a later keep() does nothing. Resetting
    // m_kept stops an earlier "OK" from counting for this run.
    m_settings = &settings;
    m_ini = &ini;
    m_kept = false;
    prepare();
    exec();
    m_settings = nullptr;
    m_ini = nullptr;
    return m_kept;
}

void TForm_WyborDB::prepare()
{
    m_ownAddresses = m_addressProvider ? m_addressProvider() : QStringList();
    // Forgets the lines of the previous opening, so the next test or keep reads the account
    // afresh.
    m_currentLines.reset();

    // From here to the matching false, onChanged() returns at once; otherwise filling the fields
    // would count as the user's changes.
    m_loading = true;
    const bool remote = m_settings->remote;
    m_serverKind->setCurrentIndex(remote ? kRemote : kLocal);
    const QString host = remote ? m_settings->host : QString();
    const QString database = m_settings->database;
    // fillList() carries over whatever the edit line shows, so the texts go in before the lists
    // are replaced.
    m_address->setEditText(host);
    m_database->setEditText(database);
    fillList(m_address, recent::tidy(recent::read(*m_ini, recent::hostsSection()), host,
                                     recent::fixedHosts(m_ownAddresses), Qt::CaseInsensitive));
    fillList(m_database, recent::tidy(recent::read(*m_ini, recent::databasesSection()), database,
                                      recent::fixedDatabases()));
    // Set here as well as in onChanged(), which is silenced during loading.
    m_address->setEnabled(remote);

    // The account fields open blank even when an account is stored, so text in them is something
    // typed in this run.
    m_restore = false;
    m_user->clear();
    m_password->clear();
    // If the box was left ticked, this runs onShowToggled() and masks the password field again.
    m_show->setChecked(false);
    m_log->clear();
    m_loading = false;
    m_modified = false;

    // Code outside can disable the list through serverKindList(); the database field then takes
    // the focus.
    if (m_serverKind->isEnabled())
        m_serverKind->setFocus();
    else
        m_database->setFocus();
    // Unchecking sends toggled only when the button was checked, so the direct call below covers
    // the other case.
    m_accessToggle->setChecked(false);
    setAccessPanelExpanded(false);
    updateRestoreButton();
}

// Replaces the items; what the field shows and where its cursor stands stay.
void TForm_WyborDB::fillList(QComboBox *list, const QStringList &items)
{
    // clear() also empties the edit line, so its text and cursor are saved first and put back at
    // the end.
    const QString text = list->currentText();
    const int cursor = list->lineEdit()->cursorPosition();
    // The passing empty and first-item texts must not reach onChanged(). blockSignals() returns
    // the earlier state, which is restored instead of assuming the signals were on.
    const bool blocked = list->blockSignals(true);
    list->clear();
    list->addItems(items);
    // Adding to an empty combo box selects its first item; -1 undoes that before the saved text
    // returns.
    list->setCurrentIndex(-1);
    list->setEditText(text);
    list->lineEdit()->setCursorPosition(cursor);
    list->blockSignals(blocked);
}

QStringList TForm_WyborDB::listItems(const QComboBox *list) const
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

// A snapshot of the widgets and m_restore, independent of m_settings, so it also works outside
// execute(). The texts are passed on as typed, without trimming.
DatabaseChoice TForm_WyborDB::choice() const
{
    DatabaseChoice c;
    c.remote = m_serverKind->currentIndex() == kRemote;
    c.host = m_address->currentText();
    c.database = m_database->currentText();
    c.hosts = listItems(m_address);
    c.databases = listItems(m_database);
    c.account.restore = m_restore;
    c.account.userName = m_user->text();
    c.account.password = m_password->text();
    return c;
}

// --- changes -------------------------------------------------------------------

void TForm_WyborDB::onChanged()
{
    if (m_loading)
        return;
    const bool remote = m_serverKind->currentIndex() == kRemote;
    m_address->setEnabled(remote);
    // A local database has no host. Going from "Zdalny" with "srv1" to "Lokalny" empties the
    // field, and switching back does not bring "srv1" back. m_loading is raised because
    // setEditText() would otherwise enter this method again.
    if (!remote && !m_address->currentText().isEmpty()) {
        m_loading = true;
        m_address->setEditText(QString());
        m_loading = false;
    }
    // The last test result belonged to the old values.
    m_log->clear();
    m_modified = true;
    updateRestoreButton();
}

void TForm_WyborDB::updateRestoreButton()
{
    // The button is enabled while there is something to restore. With a stored file and blank
    // fields it is on; after onRestore() m_restore is true and it goes off; typing a user name
    // turns it on again.
    const bool stored = QFileInfo::exists(AppPaths::paramsFile());
    m_restoreButton->setEnabled((stored && !m_restore) || !m_user->text().isEmpty()
                                || !m_password->text().isEmpty());
}

void TForm_WyborDB::onFileButton()
{
    const QString text = m_database->currentText().trimmed();
    // Picks where the file dialog opens. Empty text gives the data folder, "hotel.fdb" that name
    // in the data folder, an existing "/srv/db/a.fdb" the file itself, and a missing one its
    // folder "/srv/db". The bare name is appended directly, so dataFolder() has to end with a
    // slash.
    const QFileInfo info(text);
    QString start;
    if (text.isEmpty())
        start = AppPaths::dataFolder();
    else if (!text.contains(QLatin1Char('/')))
        start = AppPaths::dataFolder() + text;   // a bare name: looked for in the data folder
    else if (info.isFile())
        start = info.absoluteFilePath();
    else
        start = info.absolutePath();
    // An empty path leaves the field alone. Any other goes through setEditText(), so a changed
    // text reaches onChanged() just like typing.
    const QString path = Prompts::instance().openFile(QStringLiteral("Wybierz plik bazy danych"), start, fileFilter());
    if (!path.isEmpty())
        m_database->setEditText(path);
}

void TForm_WyborDB::onRestore()
{
    // Only a request, passed on by choice(); no file is touched here. It is set before the fields
    // are cleared because clearing runs onChanged(), which updates the button from it. When both
    // fields are already blank no signal comes, hence the explicit m_modified and update below.
    m_restore = true;
    m_user->clear();
    m_password->clear();
    m_modified = true;
    updateRestoreButton();
}

void TForm_WyborDB::onShowToggled(bool show)
{
    m_password->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
}

// isVisible() would also be false whenever the window itself is not shown; isHidden() tells only
// about the panel.
bool TForm_WyborDB::isAccessPanelExpanded() const
{
    return !m_accessPanel->isHidden();
}

void TForm_WyborDB::setAccessPanelExpanded(bool expanded)
{
    m_accessPanel->setVisible(expanded);
    m_accessToggle->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    // Called from the button's toggled signal the states already agree. On a direct call the
    // button is brought into line with its signals blocked, so this method is not entered twice.
    if (m_accessToggle->isChecked() != expanded) {
        const bool blocked = m_accessToggle->blockSignals(true);
        m_accessToggle->setChecked(expanded);
        m_accessToggle->blockSignals(blocked);
    }
    if (expanded)
        m_user->setFocus();
}

// --- test ----------------------------------------------------------------------

const QStringList &TForm_WyborDB::currentLines()
{
    // The optional tells "not read yet" from "read and empty", so an empty list is not fetched
    // again. The returned reference holds until prepare() resets the cache.
    if (!m_currentLines)
        m_currentLines = m_linesProvider ? m_linesProvider() : connectionParameters();
    return *m_currentLines;
}

void TForm_WyborDB::writeLog(const QString &line, const QColor &colour)
{
    // A cursor of its own appends at the end wherever the user has clicked or selected, and also
    // works in a read-only box.
    QTextCursor cursor(m_log->document());
    cursor.movePosition(QTextCursor::End);
    // Without this test the log would begin with an empty line.
    if (!m_log->document()->isEmpty())
        cursor.insertBlock();
    QTextCharFormat format;
    format.setForeground(colour);
    cursor.insertText(line, format);
    m_log->setTextCursor(cursor);
    m_log->ensureCursorVisible();
}

void TForm_WyborDB::testConnection()
{
    WaitCursor wait;
    m_log->clear();
    // The test uses what the fields show now and changes neither the settings nor the ini.
    const DatabaseChoice c = choice();
    const QString name = choiceDatabaseName(c);
    writeLog(QStringLiteral("Baza danych:"), navy());
    writeLog(name, QColor(Qt::black));
    writeLog(QString(), QColor(Qt::black));
    writeLog(QStringLiteral("Test połączenia ..."), navy());
    // The lines show before the attempt blocks (a server may take long to answer).
    m_log->repaint();
    // User input is held back, so a click or key cannot start a second test or close the window
    // from inside this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // Built from the same account lines and typed account that keep() passes on.
    const fb::ConnectParams params = effectiveConnectParams(currentLines(), c.account);
    try {
        // The connection lives inside the try block, so after an exception it is already destroyed
        // when the error is logged.
        fb::Connection connection;
        connection.open(name, params);
        connection.close();
        writeLog(QStringLiteral("Połączenie: OK"), green());
    } catch (const std::exception &e) {
        writeLog(QStringLiteral("Błąd połączenia:"), red());
        writeLog(errorMessage(e), maroon());
    }
}

// --- closing -------------------------------------------------------------------

void TForm_WyborDB::keep()
{
    // Outside execute() there is nothing to write to, so the call has no effect.
    if (!m_settings || !m_ini)
        return;
    // The flags change only after this returns. If it throws, the window still counts as modified
    // and closing it asks again.
    keepDatabaseChoice(choice(), currentLines(), m_ownAddresses, *m_settings, *m_ini);
    m_modified = false;
    m_kept = true;
}

void TForm_WyborDB::onOk()
{
    keep();
    accept();
}

void TForm_WyborDB::onCancel()
{
    // Calls the base class directly, because this class's reject() is the one that asks. m_kept is
    // left alone, so a choice kept earlier in this run still makes execute() return true.
    m_modified = false;
    QDialog::reject();
}

void TForm_WyborDB::keyPressEvent(QKeyEvent *event)
{
    // Esc is "Anuluj": no question.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog would answer Esc with the virtual reject() and so with the question.
        onCancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog also calls this for the close box. After "Yes" onOk() has already closed the window
// through accept(), and going on to QDialog::reject() would replace the accepted result; the
// lambda therefore returns false.
void TForm_WyborDB::reject()
{
    // Yes is "OK", which keeps the changes and closes the window itself.
    if (m_modified && !closeAfterAskingToSave(appTitle(), [this] { onOk(); return false; }))
        return;
    m_modified = false;
    QDialog::reject();
}

} // namespace hv
