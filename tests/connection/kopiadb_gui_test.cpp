// The backup window driven as an administrator drives it: the log's lines and
// colours, the dialogs it opens, the backup folder it keeps, and a window that
// stays alive but closed to input while the work runs.
#include "connection/ui/TForm_KopiaDB.h"

#include "data/Prompts.h"
#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include "support/DatabaseDump.h"
#include "support/Grab.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDataDir.h"
#include "support/TempDatabase.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace hv;
using hv::test::ScriptedPrompts;
using hv::test::TempDatabase;
using Kind = ScriptedPrompts::Kind;

namespace {

// One line of the log with the colour of its first fragment; an empty line has no fragment and so
// carries an invalid QColor.
struct Shown
{
    QString text;
    QColor colour;
};

// Gives each test a database with one known row, two empty folders and a window prepared for that
// database. The window starts in startDir while the tests put their files in otherDir, so a change
// of the backup folder can be seen.
class KopiaDBTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startDir.isValid());
        ASSERT_TRUE(otherDir.isValid());
        // The row is dumped into data before the connection is closed; the tests compare later
        // dumps with it to tell whether the database kept or regained its contents.
        db.runScript(QStringLiteral("insert into KLIENCI (ID, NAZWISKO) values (1, 'Wiśniewska');"));
        data = hv::test::dumpDatabase(db.connection());
        db.close();
        BackupTarget target;
        // The path alone is set here; server and remote keep their defaults, and the grid test
        // expects these to show as localhost.
        target.database = db.path();
        form.prepare(target, TempDatabase::connectParams(), startDir.path());
        // A fixed clock makes the proposed name predictable: 14:30 on 10 May 2030 gives
        // Halvora2_Kopia_2030-05-10_1430.FBK.
        form.setClock([] { return QDateTime(QDate(2030, 5, 10), QTime(14, 30)); });
        form.show();
    }

    QPushButton *button(const char *name) { return form.findChild<QPushButton *>(QString::fromLatin1(name)); }
    QTextEdit *log() { return form.findChild<QTextEdit *>(QStringLiteral("mmLog")); }

    std::vector<Shown> shown()
    {
        std::vector<Shown> lines;
        for (QTextBlock b = log()->document()->begin(); b.isValid(); b = b.next()) {
            const QTextBlock::iterator it = b.begin();
            // The iterator is at its end for an empty block, and reading a fragment there would be
            // invalid, hence the check first.
            const QColor c = it.atEnd() ? QColor() : it.fragment().charFormat().foreground().color();
            lines.push_back({b.text(), c});
        }
        // An empty text document still has one empty block. Dropping it lets a cleared log read as
        // no lines at all.
        if (lines.size() == 1 && lines[0].text.isEmpty())
            lines.clear();
        return lines;
    }
    QStringList shownTexts()
    {
        QStringList t;
        for (const Shown &s : shown())
            t << s.text;
        return t;
    }

    // Clicks a button and notes what the window looks like while the work runs.
    void clickAndWatch(const char *name)
    {
        // The document changes whenever the log gets a line, which gives the test a moment inside
        // the running work to look at the window. Checking after the click would be too late, as
        // everything is back to normal by then.
        QMetaObject::Connection watch = QObject::connect(log()->document(), &QTextDocument::contentsChanged, [this] {
            // Changes made before the work starts, such as clearing the log, are passed over, and
            // the first one during the work ends the sampling.
            if (!form.isRunning() || sawRunning)
                return;
            sawRunning = true;
            buttonsOffWhileRunning = !button("btnZapisz")->isEnabled() && !button("btnWczytaj")->isEnabled();
            waitCursorWhileRunning = QApplication::overrideCursor()
                                     && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            // Tries to close the window in the middle of the work; it has to refuse and remain
            // visible.
            form.close();
            stayedOpen = form.isVisible();
        });
        QTest::mouseClick(button(name), Qt::LeftButton);
        // The lambda is tied to no receiver object, so without this a second clickAndWatch in the
        // same test would leave two watchers on the document.
        QObject::disconnect(watch);
        EXPECT_FALSE(form.isRunning());
        EXPECT_TRUE(button("btnZapisz")->isEnabled());
        EXPECT_TRUE(button("btnWczytaj")->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    // Makes a backup through the window and hands the path back for a later restore. The scripted
    // answers must outlive the click, because the dialog opens inside it.
    QString backupTo(const QString &file)
    {
        ScriptedPrompts prompts;
        prompts.expectSaveFile(file, std::nullopt, QStringLiteral("Halvora2_Kopia_2030-05-10_1430.FBK"));
        clickAndWatch("btnZapisz");
        return file;
    }

    // Members are built in this order and destroyed in reverse, so the data folder, the temporary
    // folders and the database are there before the window and outlive it.
    hv::test::TempDataDir dataDir;
    QTemporaryDir startDir;
    QTemporaryDir otherDir;
    TempDatabase db;
    QStringList data;
    TForm_KopiaDB form;
    bool sawRunning = false;
    bool buttonsOffWhileRunning = false;
    bool waitCursorWhileRunning = false;
    bool stayedOpen = false;
};

// Exact RGB values, as the comparison needs them: green here is 0,128,0, which is Qt::darkGreen
// and not the brighter Qt::green.
const QColor kBlack(0, 0, 0), kBlue(0, 0, 255), kGreen(0, 128, 0), kRed(255, 0, 0), kMaroon(128, 0, 0);

TEST_F(KopiaDBTest, TheWindowShowsWhereTheDatabaseIs)
{
    EXPECT_EQ(form.windowTitle(), "Kopia Bazy Danych");
    auto *grid = form.findChild<QTableWidget *>("sgInfo");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 0)->text(), "Host");
    EXPECT_EQ(grid->item(0, 1)->text(), "localhost");
    EXPECT_EQ(grid->item(1, 0)->text(), "Baza danych");
    EXPECT_EQ(grid->item(1, 1)->text(), db.path());
    EXPECT_EQ(button("btnZapisz")->toolTip(), "Zapisz do archiwum");
    EXPECT_EQ(button("btnWczytaj")->toolTip(), "Wczytaj z archiwum");
    EXPECT_TRUE(log()->isReadOnly());
    EXPECT_TRUE(shown().empty());
}

TEST_F(KopiaDBTest, ABackupFillsTheLogInItsColoursAndBecomesTheBackupFolder)
{
    ScriptedPrompts prompts;
    const QString file = otherDir.filePath(QStringLiteral("kopia.fbk"));
    prompts.expectSaveFile(file, QStringLiteral("Zapisz kopię bazy danych"),
                           QStringLiteral("Halvora2_Kopia_2030-05-10_1430.FBK"));
    clickAndWatch("btnZapisz");

    const auto dialogs = prompts.callsOf(Kind::SaveFile);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].folder, startDir.path());
    EXPECT_TRUE(dialogs[0].filter.startsWith("Kopie bazy danych FBK (*.fbk)")) << dialogs[0].filter.toStdString();
    EXPECT_EQ(prompts.beepCount(), 0);

    const std::vector<Shown> lines = shown();
    test::grabIfAsked(&form, QStringLiteral("kopiadb"));
    // The heading takes indexes 0 to 5 and gbak's own lines start at 6. How many of those follow
    // is not fixed, so the result is read from the end of the list.
    ASSERT_GT(lines.size(), 9u);
    const std::vector<std::pair<QString, QColor>> head = {
        {"Serwer:      localhost", kBlack}, {"Baza danych: " + db.path(), kBlack}, {"Plik kopii:  " + file, kBlack},
        {"", QColor()}, {"BACKUP - Wykonanie kopii bezpieczeństwa...", kBlue}, {"", QColor()}};
    for (size_t i = 0; i < head.size(); ++i) {
        EXPECT_EQ(lines[i].text, head[i].first) << i;
        // An invalid colour in the table marks an empty line, which has no colour to compare.
        if (head[i].second.isValid()) {
            EXPECT_EQ(lines[i].colour, head[i].second) << i;
        }
    }
    EXPECT_TRUE(lines[6].text.startsWith("gbak:")) << lines[6].text.toStdString();
    EXPECT_EQ(lines[6].colour, kBlack);
    EXPECT_EQ(lines[lines.size() - 2].text, "Poprawnie wykonano kopię bazy danych.");
    EXPECT_EQ(lines[lines.size() - 2].colour, kGreen);
    EXPECT_EQ(lines.back().text, file);
    EXPECT_EQ(lines.back().colour, kBlack);
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(form.backupDir(), otherDir.path());

    // The work ran with the window alive, its buttons off, the wait cursor on, and closing refused.
    EXPECT_TRUE(sawRunning);
    EXPECT_TRUE(buttonsOffWhileRunning);
    EXPECT_TRUE(waitCursorWhileRunning);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(form.isVisible());

    // The next backup and restore start in that folder.
    ScriptedPrompts again;
    // An empty name plays a cancelled dialog. No work starts, so plain clicks do instead of
    // clickAndWatch, which expects nothing but still adds a watcher.
    again.expectSaveFile(QString());
    again.expectAsk(TForm_KopiaDB::restoreQuestion(), Prompts::Answer::Yes);
    again.expectOpenFile(QString());
    button("btnZapisz")->click();
    button("btnWczytaj")->click();
    ASSERT_EQ(again.callsOf(Kind::SaveFile).size(), 1u);
    EXPECT_EQ(again.callsOf(Kind::SaveFile)[0].folder, otherDir.path());
    EXPECT_EQ(again.callsOf(Kind::OpenFile)[0].folder, otherDir.path());
    EXPECT_TRUE(shown().empty()) << "each command clears the log; a cancelled dialog logs nothing";
}

TEST_F(KopiaDBTest, AnsweringNoToTheWarningOpensNoDialogAndChangesNothing)
{
    // The backup leaves lines in the log, so the empty log checked below shows that the restore
    // button clears it even when the answer is No.
    backupTo(otherDir.filePath(QStringLiteral("kopia.fbk")));
    ScriptedPrompts prompts;
    prompts.expectAsk(TForm_KopiaDB::restoreQuestion(), Prompts::Answer::No, TForm_KopiaDB::restoreCaption());
    button("btnWczytaj")->click();
    const auto asks = prompts.callsOf(Kind::Ask);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].buttons, Prompts::Buttons::YesNo);
    EXPECT_EQ(asks[0].icon, Prompts::Icon::Question);
    // With No as the default, just pressing Enter does not start a restore over the live database.
    EXPECT_EQ(asks[0].defaultAnswer, Prompts::Answer::No);
    EXPECT_EQ(prompts.count(Kind::OpenFile), 0);
    EXPECT_TRUE(shown().empty());
    db.reopen();
    EXPECT_EQ(hv::test::dumpDatabase(db.connection()), data);
}

TEST_F(KopiaDBTest, ARestoreLogsItsLinesAndPutsTheBackupsDataBack)
{
    const QString file = backupTo(otherDir.filePath(QStringLiteral("kopia.fbk")));
    db.reopen();
    // Without deleting the row, a restore that did nothing would pass the comparison at the end as
    // well.
    db.runScript(QStringLiteral("delete from KLIENCI;"));
    db.close();

    ScriptedPrompts prompts;
    prompts.expectAsk(TForm_KopiaDB::restoreQuestion(), Prompts::Answer::Yes);
    prompts.expectOpenFile(file, QStringLiteral("Wczytaj kopię bazy danych"));
    // Hands in startDir as the folder again, so that otherDir at the end comes from this restore
    // and not from the backup before it.
    form.prepare(BackupTarget{QStringLiteral("localhost"), db.path(), false}, TempDatabase::connectParams(),
                 startDir.path());
    clickAndWatch("btnWczytaj");

    const std::vector<Shown> lines = shown();
    ASSERT_GT(lines.size(), 7u);
    EXPECT_EQ(lines[2].text, "Plik kopii:  " + file);
    EXPECT_EQ(lines[4].text, "RESTORE - Odtworzenie bazy danych z kopii...");
    EXPECT_EQ(lines[4].colour, kBlue);
    EXPECT_TRUE(lines[6].text.startsWith("gbak:"));
    // Unlike a backup, a restore ends with the success line itself and names no file after it.
    EXPECT_EQ(lines.back().text, "Poprawnie odtworzono bazę danych z kopii");
    EXPECT_EQ(lines.back().colour, kGreen);
    EXPECT_EQ(prompts.beepCount(), 0);
    EXPECT_TRUE(sawRunning && buttonsOffWhileRunning && waitCursorWhileRunning && stayedOpen);
    EXPECT_EQ(form.backupDir(), otherDir.path());

    db.reopen();
    EXPECT_EQ(hv::test::dumpDatabase(db.connection()), data);
}

TEST_F(KopiaDBTest, AFailureBeepsAndShowsItsTitleInRedAndTheErrorInMaroon)
{
    ScriptedPrompts prompts;
    // The folder exists but the file does not, so the failure comes from Firebird opening the
    // database.
    form.prepare(BackupTarget{QStringLiteral("localhost"), startDir.filePath(QStringLiteral("brak.fdb")), false},
                 TempDatabase::connectParams(), startDir.path());
    prompts.expectSaveFile(otherDir.filePath(QStringLiteral("kopia.fbk")));
    clickAndWatch("btnZapisz");
    EXPECT_EQ(prompts.beepCount(), 1);
    const std::vector<Shown> lines = shown();
    const int title = int(shownTexts().indexOf("Błąd w trakcie wykonywania kopii bazy danych:"));
    // Six heading lines, at indexes 0 to 5, and an empty one come first, so the title cannot stand
    // before 7. A missing title gives -1 and stops here, before it is used as an index.
    ASSERT_GE(title, 7) << shownTexts().join('\n').toStdString();
    EXPECT_EQ(lines[title - 1].text, "");
    EXPECT_EQ(lines[title].colour, kRed);
    // Firebird's message, over as many lines as it has, all in maroon.
    ASSERT_GT(int(lines.size()), title + 1);
    QStringList message;
    for (size_t i = title + 1; i < lines.size(); ++i) {
        message << lines[i].text;
        EXPECT_EQ(lines[i].colour, kMaroon) << i;
    }
    // The lines are joined because the file name may stand in whichever line of the message.
    EXPECT_TRUE(message.join('\n').contains("brak.fdb")) << message.join('\n').toStdString();
    // No file may remain after a failure, or it could be taken for a usable backup.
    EXPECT_FALSE(QFileInfo::exists(otherDir.filePath(QStringLiteral("kopia.fbk"))));
    EXPECT_EQ(form.backupDir(), startDir.path()) << "a failed backup does not move the backup folder";

    // A restore from a file that is no backup fails the same way and keeps the data.
    const QString bad = otherDir.filePath(QStringLiteral("zla.fbk"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file exists and can be read, so it is its content that makes the restore fail.
    f.write(QByteArray(5000, 'x'));
    f.close();
    form.prepare(BackupTarget{QStringLiteral("localhost"), db.path(), false}, TempDatabase::connectParams(),
                 startDir.path());
    // A new set of prompts counts beeps from zero; the one from the failed backup is not included.
    ScriptedPrompts restore;
    restore.expectAsk(TForm_KopiaDB::restoreQuestion(), Prompts::Answer::Yes);
    restore.expectOpenFile(bad);
    clickAndWatch("btnWczytaj");
    EXPECT_EQ(restore.beepCount(), 1);
    EXPECT_TRUE(shownTexts().contains("Błąd w trakcie odtwarzania bazy danych z kopii:"));
    EXPECT_FALSE(shownTexts().contains("Poprawnie odtworzono bazę danych z kopii"));
    // The original rows must still be there: a bad file may not cost the user the database it was
    // meant to replace.
    db.reopen();
    EXPECT_EQ(hv::test::dumpDatabase(db.connection()), data);
}

TEST_F(KopiaDBTest, ABackupOfAnotherProgramsDatabaseIsRefusedInRed)
{
    const QString foreign = otherDir.filePath(QStringLiteral("obca.fdb"));
    {
        fb::Connection c;
        c.create(foreign, TempDatabase::connectParams());
        c.executeScript(QStringLiteral("create table TOWARY (ID integer);"));
    }
    form.prepare(BackupTarget{QStringLiteral("localhost"), foreign, false}, TempDatabase::connectParams(),
                 startDir.path());
    const QString file = backupTo(otherDir.filePath(QStringLiteral("obca.fbk")));
    form.prepare(BackupTarget{QStringLiteral("localhost"), db.path(), false}, TempDatabase::connectParams(),
                 startDir.path());

    ScriptedPrompts prompts;
    prompts.expectAsk(TForm_KopiaDB::restoreQuestion(), Prompts::Answer::Yes);
    prompts.expectOpenFile(file);
    clickAndWatch("btnWczytaj");
    test::grabIfAsked(&form, QStringLiteral("kopiadb_obca"));
    EXPECT_EQ(prompts.beepCount(), 1);
    const std::vector<Shown> lines = shown();
    const int title = int(shownTexts().indexOf("Błąd w trakcie odtwarzania bazy danych z kopii:"));
    ASSERT_GT(title, 0) << shownTexts().join('\n').toStdString();
    EXPECT_EQ(lines[title].colour, kRed);
    EXPECT_TRUE(lines[title + 1].text.startsWith("Kopia nie zawiera bazy danych programu Halvora2"))
        << lines[title + 1].text.toStdString();
    EXPECT_EQ(lines[title + 1].colour, kMaroon);
    EXPECT_FALSE(shownTexts().contains("Poprawnie odtworzono bazę danych z kopii"));
    db.reopen();
    EXPECT_EQ(hv::test::dumpDatabase(db.connection()), data);
}

} // namespace
