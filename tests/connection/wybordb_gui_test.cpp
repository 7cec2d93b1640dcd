// The database choice window driven as the administrator drives it.
#include "connection/ui/TForm_WyborDB.h"

#include "connection/RecentList.h"
#include "core/ConnectionSettings.h"
#include "data/ConnectionAccount.h"
#include "data/Prompts.h"
#include "data/base/AppPaths.h"
#include "data/base/IniFile.h"

#include "support/AccountFixture.h"
#include "support/NextModal.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

using namespace hv;
using hv::test::NextModal;
using hv::test::ScriptedPrompts;
using Kind = ScriptedPrompts::Kind;

namespace {

// An unusual text, so finding it in a file, log or message means the typed password has leaked
// there.
const QString kSecret = QStringLiteral("Tajne#Haslo-42");

// Lists the entries of the drop-down part; the text in the edit field may differ and is checked
// separately.
QStringList items(const QComboBox *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

// The log box as (text, colour) lines; an empty line has no colour.
struct LogLine
{
    QString text;
    QColor colour;
    // Colour is ignored when the text is empty, so an expected list may give any colour for an
    // empty line.
    bool operator==(const LogLine &o) const { return text == o.text && (text.isEmpty() || colour == o.colour); }
};
// gtest uses this to print a line in a failure message; without it the output would be raw bytes.
std::ostream &operator<<(std::ostream &os, const LogLine &l)
{
    return os << '"' << l.text.toStdString() << "\" " << l.colour.name().toStdString();
}

// Goes through the document block by block. A log without text still gives one empty line here, so
// emptiness is checked through toPlainText instead.
QList<LogLine> logLines(const QTextEdit *log)
{
    QList<LogLine> out;
    for (QTextBlock b = log->document()->begin(); b.isValid(); b = b.next()) {
        QColor colour;
        // An empty block has no fragment to read, so its colour stays invalid.
        if (b.begin() != b.end())
            colour = b.begin().fragment().charFormat().foreground().color();
        out << LogLine{b.text(), colour};
    }
    return out;
}

// Drives one window over settings and an ini held by the fixture. A test fills these first, acts
// inside run, and then looks at what was written back to them.
class WyborDBTest : public hv::test::AccountFixture
{
protected:
    void SetUp() override
    {
        // gtest calls just the most derived SetUp, so the base one has to be called here, before
        // anything builds on its folder and account.
        AccountFixture::SetUp();
        // A fixed address keeps the expected lists the same on every machine.
        form.setAddressProvider([] { return QStringList{QStringLiteral("10.1.2.3")}; });
        settings.remote = false;
        settings.host = QStringLiteral("localhost");
        settings.database = QStringLiteral("/dane/hotel.fdb");
    }

    // Opens the window; handle acts in it (the window is modal). True when kept.
    bool run(std::function<void()> handle)
    {
        // execute does not return until the window closes, so the handler has to be set up before
        // it and runs once the window is open.
        NextModal modal([&](QWidget *w) {
            EXPECT_EQ(w, &form);
            handle();
            // Whatever the handler left open is closed without keeping.
            if (form.isVisible())
                form.cancelButton()->click();
        });
        const bool kept = form.execute(settings, ini);
        // If the window did not open, the handler and all checks in it would be skipped unnoticed;
        // this makes that a failure.
        EXPECT_TRUE(modal.seen());
        return kept;
    }

    // Sends real key presses, as setText would not emit textEdited and so could miss what the
    // window does on typing.
    void type(QWidget *w, const QString &text)
    {
        w->setFocus();
        QTest::keyClicks(w, text);
    }
    void setDatabaseText(const QString &text)
    {
        // With everything selected, the first key replaces the old path instead of adding to it.
        form.databaseList()->lineEdit()->selectAll();
        type(form.databaseList()->lineEdit(), text);
    }
    void writeParams(const QString &user, const QString &password)
    {
        ASSERT_TRUE(writeConnectionFile(user, password));
    }
    // What the settings file would hold.
    QByteArray settingsText()
    {
        // Saves the ini in the test's own folder and reads the bytes back, so the check covers the
        // written file and not just the values in memory.
        const QString path = data.filePath(QStringLiteral("Halvora2.ini"));
        EXPECT_TRUE(ini.saveAs(path));
        return readFile(path);
    }
    // Every text the user was shown in a box.
    QString promptTexts(const ScriptedPrompts &prompts)
    {
        QString all;
        for (const auto &c : prompts.calls())
            all += c.caption + c.text;
        return all;
    }

    ConnectionSettings settings;
    IniFile ini;
    // Some tests call run several times on this one window, so execute must load its fields from
    // the settings anew each time.
    TForm_WyborDB form;
};

TEST_F(WyborDBTest, OpensLocalWithTheCurrentDatabaseAndTidiedLists)
{
    ScriptedPrompts prompts;
    // A host is stored although the connection is local: the address box must stay empty, yet the
    // host must survive a cancelled window.
    settings.host = QStringLiteral("serwer");
    ini.writeString("FBHosts", "P01", "serwer");
    ini.writeString("FBDatabases", "P01", "/dane/stara.fdb");
    // The current database stands second in the ini; the window shows it on top, but cancelling
    // must not write that new order back.
    ini.writeString("FBDatabases", "P02", "/dane/hotel.fdb");
    const bool kept = run([&] {
        EXPECT_EQ(form.windowTitle(), "Wybór Bazy Danych");
        EXPECT_EQ(form.serverKindList()->currentText(), "Lokalny");
        EXPECT_EQ(items(form.serverKindList()), (QStringList{"Lokalny", "Zdalny"}));
        EXPECT_EQ(form.addressList()->currentText(), "");
        EXPECT_FALSE(form.addressList()->isEnabled());
        EXPECT_EQ(items(form.addressList()), (QStringList{"serwer", "localhost", "10.1.2.3"}));
        EXPECT_EQ(form.databaseList()->currentText(), "/dane/hotel.fdb");
        EXPECT_EQ(items(form.databaseList()),
                  (QStringList{"/dane/hotel.fdb", "/dane/stara.fdb", AppPaths::defaultDatabase()}));
        EXPECT_EQ(form.databaseList()->lineEdit()->cursorPosition(), QString("/dane/hotel.fdb").size());
        EXPECT_TRUE(form.userEdit()->text().isEmpty());
        EXPECT_TRUE(form.passwordEdit()->text().isEmpty());
        EXPECT_EQ(form.passwordEdit()->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(form.logBox()->toPlainText().isEmpty());
        EXPECT_TRUE(form.logBox()->isReadOnly());
        EXPECT_FALSE(form.isAccessPanelExpanded());
        EXPECT_FALSE(form.accessPanel()->isVisible());
        EXPECT_EQ(form.accessPanelButton()->text(), QString::fromUtf8("Zmiana parametrów dostępu"));
        EXPECT_FALSE(form.restoreButton()->isEnabled());   // no params.cd, nothing typed
        EXPECT_FALSE(form.isModified());
        EXPECT_EQ(QApplication::focusWidget(), form.serverKindList());

        // Captions and hints.
        QStringList labels;
        // Qt marks the shortcut letter with an ampersand; it is removed so the captions can be
        // compared as the user reads them.
        for (QLabel *l : form.findChildren<QLabel *>())
            labels << l->text().remove('&');
        for (const char *text : {"Serwer:", "Adres:", "Baza danych:", "Użytkownik:", "Hasło:"})
            EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
        EXPECT_EQ(form.testButton()->text().remove('&'), QString::fromUtf8("Testuj połączenie"));
        EXPECT_EQ(form.testButton()->toolTip(), QString::fromUtf8("Testuj połączenie z bazą danych"));
        EXPECT_EQ(form.restoreButton()->text().remove('&'), QString::fromUtf8("Przywróć domyślne"));
        EXPECT_EQ(form.restoreButton()->toolTip(), QString::fromUtf8("Przywróć parametry domyślne"));
        EXPECT_EQ(form.showCheck()->text().remove('&'), QString::fromUtf8("Pokaż"));
        EXPECT_EQ(form.fileButton()->text(), "...");
        EXPECT_EQ(form.okButton()->text(), "OK");
        EXPECT_EQ(form.cancelButton()->text(), "Anuluj");

        // The panel opens and closes again.
        form.accessPanelButton()->click();
        EXPECT_TRUE(form.accessPanel()->isVisible());
        // A picture is saved on request, when HV_GRAB_DIR names a folder, and at this point
        // because the account panel is open.
        if (const QByteArray dir = qgetenv("HV_GRAB_DIR"); !dir.isEmpty())
            form.grab().save(QString::fromLocal8Bit(dir) + "/wybordb.png");
        form.accessPanelButton()->click();
        EXPECT_FALSE(form.accessPanel()->isVisible());
        form.cancelButton()->click();
    });
    EXPECT_FALSE(kept);
    // Nothing kept: the lists in the settings are as they were.
    EXPECT_EQ(recent::read(ini, recent::databasesSection()), (QStringList{"/dane/stara.fdb", "/dane/hotel.fdb"}));
    // The address box was empty, but a cancelled window must not carry that over into the
    // settings.
    EXPECT_EQ(settings.host, "serwer");
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(WyborDBTest, OpensRemoteWithTheHostOnTop)
{
    ScriptedPrompts prompts;
    settings.remote = true;
    settings.host = QStringLiteral("recepcja-srv");
    // The host of the settings is missing from the stored list, so its place at the top must come
    // from the settings.
    ini.writeString("FBHosts", "P01", "serwer");
    run([&] {
        EXPECT_EQ(form.serverKindList()->currentText(), "Zdalny");
        EXPECT_TRUE(form.addressList()->isEnabled());
        EXPECT_EQ(form.addressList()->currentText(), "recepcja-srv");
        EXPECT_EQ(items(form.addressList()), (QStringList{"recepcja-srv", "serwer", "localhost", "10.1.2.3"}));
        EXPECT_FALSE(form.isModified());
    });
}

TEST_F(WyborDBTest, ChoosingLocalEmptiesAndDisablesTheAddressAndKeepsNoHost)
{
    ScriptedPrompts prompts;
    settings.remote = true;
    settings.host = QStringLiteral("serwer");
    const bool kept = run([&] {
        // Index 0 is "Lokalny" and 1 is "Zdalny", the order checked in the first test.
        form.serverKindList()->setCurrentIndex(0);
        EXPECT_EQ(form.addressList()->currentText(), "");
        EXPECT_FALSE(form.addressList()->isEnabled());
        EXPECT_TRUE(form.isModified());
        // The recent addresses stay for the next time.
        EXPECT_TRUE(items(form.addressList()).contains("serwer"));
        form.serverKindList()->setCurrentIndex(1);
        EXPECT_TRUE(form.addressList()->isEnabled());
        // Ends on local after a trip through remote, so OK has to store the last state and not one
        // passed on the way.
        form.serverKindList()->setCurrentIndex(0);
        form.okButton()->click();
    });
    EXPECT_TRUE(kept);
    EXPECT_FALSE(settings.remote);
    EXPECT_EQ(settings.host, "");
    EXPECT_EQ(settings.database, "/dane/hotel.fdb");
    // The address came from the settings alone, as the ini had no list. It moves into the recent
    // ones although the settings no longer name a host.
    EXPECT_EQ(recent::read(ini, recent::hostsSection()), (QStringList{"serwer", "localhost", "10.1.2.3"}));
    EXPECT_FALSE(QFile::exists(AppPaths::paramsFile()));
}

TEST_F(WyborDBTest, TypedRemoteChoiceIsKept)
{
    ScriptedPrompts prompts;
    const bool kept = run([&] {
        form.serverKindList()->setCurrentIndex(1);
        // The box is empty after a local start, so nothing has to be selected before typing.
        type(form.addressList()->lineEdit(), QStringLiteral("192.168.0.7"));
        setDatabaseText(QStringLiteral("/srv/firebird/hotel.fdb"));
        // Enter in a list is OK, not a new entry of the list.
        QTest::keyClick(form.databaseList()->lineEdit(), Qt::Key_Return);
    });
    EXPECT_TRUE(kept);
    EXPECT_TRUE(settings.remote);
    EXPECT_EQ(settings.databaseName(), "192.168.0.7:/srv/firebird/hotel.fdb");
    EXPECT_EQ(recent::read(ini, recent::hostsSection()), (QStringList{"192.168.0.7", "localhost", "10.1.2.3"}));
    EXPECT_EQ(recent::read(ini, recent::databasesSection()),
              (QStringList{"/srv/firebird/hotel.fdb", "/dane/hotel.fdb", AppPaths::defaultDatabase()}));
}

TEST_F(WyborDBTest, ElevenRecentDatabasesTheChosenMovesUpAndTheEleventhGoes)
{
    ScriptedPrompts prompts;
    QStringList eleven;
    for (int i = 1; i <= 11; ++i)
        eleven << QStringLiteral("/d/%1.fdb").arg(i);
    recent::write(ini, recent::databasesSection(), eleven);
    settings.database = QStringLiteral("/d/5.fdb");
    // Opening already tidies: /d/5.fdb moves up, /d/11.fdb falls out as the eleventh, and the
    // default database follows, which makes eleven entries.
    const QStringList opened = {"/d/5.fdb", "/d/1.fdb", "/d/2.fdb", "/d/3.fdb", "/d/4.fdb", "/d/6.fdb",
                                "/d/7.fdb", "/d/8.fdb", "/d/9.fdb", "/d/10.fdb", AppPaths::defaultDatabase()};
    const bool kept = run([&] {
        EXPECT_EQ(items(form.databaseList()), opened);
        EXPECT_EQ(form.databaseList()->currentText(), "/d/5.fdb");
        setDatabaseText(QStringLiteral("/nowa.fdb"));
        form.okButton()->click();
    });
    EXPECT_TRUE(kept);
    // Keeping tidies once more: the new path and the first nine shown make ten, so /d/10.fdb drops
    // out before the default database is appended again.
    EXPECT_EQ(recent::read(ini, recent::databasesSection()),
              QStringList{"/nowa.fdb"} + opened.mid(0, 9) + QStringList{AppPaths::defaultDatabase()});
    EXPECT_EQ(ini.keys("FBDatabases").size(), 11);
}

TEST_F(WyborDBTest, SavingWithoutAnAccountLeavesParamsUntouched)
{
    ScriptedPrompts prompts;
    writeParams(QStringLiteral("ANNA"), QStringLiteral("anna-pw"));
    // The raw bytes are compared, so even rewriting the same account would count as a change if
    // the bytes came out different.
    const QByteArray before = readFile(AppPaths::paramsFile());
    const bool kept = run([&] {
        EXPECT_TRUE(form.restoreButton()->isEnabled());   // a stored account can be forgotten
        setDatabaseText(QStringLiteral("/dane/inna.fdb"));
        form.okButton()->click();
    });
    EXPECT_TRUE(kept);
    EXPECT_EQ(settings.database, "/dane/inna.fdb");
    EXPECT_EQ(readFile(AppPaths::paramsFile()), before);
}

TEST_F(WyborDBTest, RestoreAndSaveDeletesParams)
{
    ScriptedPrompts prompts;
    writeParams(QStringLiteral("ANNA"), QStringLiteral("anna-pw"));
    const bool kept = run([&] {
        form.accessPanelButton()->click();
        // Text is typed first so that the empty fields after the restore button show it was
        // cleared.
        type(form.userEdit(), QStringLiteral("JAN"));
        form.restoreButton()->click();
        EXPECT_TRUE(form.isRestoring());
        EXPECT_TRUE(form.isModified());
        EXPECT_EQ(form.userEdit()->text(), "");
        EXPECT_EQ(form.passwordEdit()->text(), "");
        // With the fields empty and restore already chosen there is nothing left for the button to
        // do.
        EXPECT_FALSE(form.restoreButton()->isEnabled());
        // Typing again makes it available again.
        type(form.passwordEdit(), QStringLiteral("x"));
        EXPECT_TRUE(form.restoreButton()->isEnabled());
        // Pressed again to remove the "x"; otherwise OK would store SYSDBA with that password
        // instead of deleting the file.
        form.restoreButton()->click();
        EXPECT_FALSE(form.restoreButton()->isEnabled());
        form.okButton()->click();
    });
    EXPECT_TRUE(kept);
    EXPECT_FALSE(QFile::exists(AppPaths::paramsFile()));
    // Without the file the current parameters fall back to the default user and the stock
    // password.
    EXPECT_EQ(connectionParameters(), lines("SYSDBA", stock()));
}

TEST_F(WyborDBTest, TypingOnlyAPasswordKeepsTheStoredUserAndNeverShowsThePassword)
{
    ScriptedPrompts prompts;
    writeParams(QStringLiteral("ANNA"), QStringLiteral("anna-pw"));
    const bool kept = run([&] {
        form.accessPanelButton()->click();
        type(form.passwordEdit(), kSecret);
        EXPECT_EQ(form.passwordEdit()->echoMode(), QLineEdit::Password);
        EXPECT_NE(form.passwordEdit()->displayText(), kSecret);
        // One asterisk for each character, 14 here; the test fixes the sign, which in Qt otherwise
        // depends on the style.
        EXPECT_EQ(form.passwordEdit()->displayText(), QString(kSecret.size(), QChar('*')));
        // Shown with the first click and hidden with the second, which must bring the mask back.
        form.showCheck()->click();
        EXPECT_EQ(form.passwordEdit()->displayText(), kSecret);
        form.showCheck()->click();
        EXPECT_EQ(form.passwordEdit()->echoMode(), QLineEdit::Password);
        form.testButton()->click();   // fails (no such database); the password is not in the log
        EXPECT_FALSE(form.logBox()->toPlainText().isEmpty());
        EXPECT_FALSE(form.logBox()->toPlainText().contains(kSecret));
        form.okButton()->click();
    });
    EXPECT_TRUE(kept);
    EXPECT_EQ(connectionParameters(), lines("ANNA", kSecret));
    // The password is looked for in the raw params file, its payload, the saved settings and the
    // texts of the boxes, as a leak into one would not show in the others.
    EXPECT_FALSE(readFile(AppPaths::paramsFile()).contains(kSecret.toUtf8()));
    EXPECT_FALSE(paramsPayload().contains(kSecret.toUtf8()));
    EXPECT_FALSE(settingsText().contains(kSecret.toUtf8()));
    EXPECT_FALSE(promptTexts(prompts).contains(kSecret));
}

TEST_F(WyborDBTest, TypingOnlyAPasswordWithoutAFileStoresTheDefaultUser)
{
    ScriptedPrompts prompts;
    run([&] {
        form.accessPanelButton()->click();
        // The blanks around the password are cut off before it is stored, and with no file to take
        // a user from, the default one is used.
        type(form.passwordEdit(), QStringLiteral("  nowe  "));
        form.okButton()->click();
    });
    EXPECT_EQ(connectionParameters(), lines("SYSDBA", "nowe"));
}

TEST_F(WyborDBTest, APasswordFromAnotherComputerIsEnteredAgainAndThenReadsBack)
{
    writeParams(QStringLiteral("ANNA"), QStringLiteral("anna-pw"));
    moveToAnotherComputer();
    {
        ScriptedPrompts prompts;
        prompts.expectWarn(otherComputerPasswordText(), appTitle());
        EXPECT_EQ(connectionParameters(), lines("SYSDBA", stock()));
    }
    {
        // Keeping the typed account reads the old file once more, and says so again.
        ScriptedPrompts prompts;
        prompts.expectWarn(otherComputerPasswordText(), appTitle());
        const bool kept = run([&] {
            form.accessPanelButton()->click();
            type(form.userEdit(), QStringLiteral("ANNA"));
            type(form.passwordEdit(), kSecret);
            form.okButton()->click();
        });
        EXPECT_TRUE(kept);
    }
    ScriptedPrompts prompts;
    EXPECT_EQ(connectionParameters(), lines("ANNA", kSecret));
}

TEST_F(WyborDBTest, ClosingWithChangesAsksWhatToDo)
{
    struct Case
    {
        Prompts::Answer answer;
        bool keptExpected;
    };
    // Cancel keeps the window open, No closes it without keeping, and Yes closes it and keeps.
    for (const Case c : {Case{Prompts::Answer::Cancel, false}, Case{Prompts::Answer::No, false},
                         Case{Prompts::Answer::Yes, true}}) {
        // Set again for each answer, so a round does not depend on what the one before it kept.
        settings.database = QStringLiteral("/dane/hotel.fdb");
        // Created inside the loop so that the count of one question below holds for each round.
        ScriptedPrompts prompts;
        prompts.expectAsk(QStringLiteral("Czy zapisać zmiany?"), c.answer, appTitle());
        bool stayedOpen = false;
        const bool kept = run([&] {
            setDatabaseText(QStringLiteral("/dane/zmiana.fdb"));
            form.close();
            // Read inside the handler: after Cancel the window is still open, and run then closes
            // it with its cancel button, which is also why that round keeps nothing.
            stayedOpen = form.isVisible();
        });
        const auto asks = prompts.callsOf(Kind::Ask);
        ASSERT_EQ(asks.size(), 1u);
        EXPECT_EQ(asks.front().buttons, Prompts::Buttons::YesNoCancel);
        EXPECT_EQ(asks.front().icon, Prompts::Icon::Question);
        EXPECT_EQ(stayedOpen, c.answer == Prompts::Answer::Cancel);
        EXPECT_EQ(kept, c.keptExpected);
        EXPECT_EQ(settings.database, c.keptExpected ? "/dane/zmiana.fdb" : "/dane/hotel.fdb");
    }
}

TEST_F(WyborDBTest, EscAndAnulujCloseWithoutAskingOrKeeping)
{
    ScriptedPrompts prompts;   // any question would fail the test
    for (const bool esc : {true, false}) {
        const bool kept = run([&] {
            setDatabaseText(QStringLiteral("/dane/zmiana.fdb"));
            if (esc)
                QTest::keyClick(&form, Qt::Key_Escape);
            else
                form.cancelButton()->click();
            // Checked before the handler ends, since run would close a window left open and hide
            // that the key or button had no effect.
            EXPECT_FALSE(form.isVisible());
        });
        EXPECT_FALSE(kept);
        EXPECT_EQ(settings.database, "/dane/hotel.fdb");
    }
    // Unchanged: closing asks nothing.
    EXPECT_FALSE(run([&] { form.close(); }));
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(WyborDBTest, FileButtonChoosesTheDatabase)
{
    const QString existing = data.filePath(QStringLiteral("HOTEL.FDB"));
    // The file has to exist on disk, because the dialog's start depends on it; its content does
    // not matter to this test.
    writeFile(existing, "x");
    ScriptedPrompts prompts;
    // The answers are used up in order by the four clicks below: cancel, a chosen file, cancel,
    // cancel.
    prompts.expectOpenFile(QString());                          // cancelled: nothing changes
    prompts.expectOpenFile(QStringLiteral("/inny/wybrany.fdb"));
    prompts.expectOpenFile(QString());
    prompts.expectOpenFile(QString());
    settings.database = existing;
    run([&] {
        form.fileButton()->click();
        EXPECT_FALSE(form.isModified());
        EXPECT_EQ(form.databaseList()->currentText(), existing);
        form.fileButton()->click();
        EXPECT_EQ(form.databaseList()->currentText(), "/inny/wybrany.fdb");
        EXPECT_TRUE(form.isModified());
        setDatabaseText(QStringLiteral("bez-folderu.fdb"));
        form.fileButton()->click();
        form.databaseList()->lineEdit()->clear();
        form.fileButton()->click();
    });
    const auto calls = prompts.callsOf(Kind::OpenFile);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].folder, existing);                       // the current file preselected
    EXPECT_EQ(calls[0].filter, TForm_WyborDB::fileFilter());
    // The first dialog was cancelled, so the second one starts from the same file again.
    EXPECT_EQ(calls[1].folder, existing);
    // A bare name is looked for in the data folder; with an empty field the dialog gets the data
    // folder itself.
    EXPECT_EQ(calls[2].folder, AppPaths::dataFolder() + "bez-folderu.fdb");
    EXPECT_EQ(calls[3].folder, AppPaths::dataFolder());
}

TEST_F(WyborDBTest, FileButtonStartsInTheFolderOfAMissingFile)
{
    ScriptedPrompts prompts;
    prompts.expectOpenFile(QString());
    // The test does not create this file, so the dialog is given the folder part instead of a file
    // it could not preselect.
    settings.database = data.filePath(QStringLiteral("brak/HOTEL.FDB"));
    run([&] { form.fileButton()->click(); });
    ASSERT_EQ(prompts.count(Kind::OpenFile), 1);
    EXPECT_EQ(prompts.callsOf(Kind::OpenFile).front().folder, data.filePath(QStringLiteral("brak")));
}

TEST_F(WyborDBTest, TestConnectionWritesTheColouredLog)
{
    test::TempDatabase db;
    // Closes the test's own connection, so the window opens the database by itself.
    db.close();
    const QString missing = db.folder() + QStringLiteral("/brak.fdb");
    settings.database = db.path();
    ScriptedPrompts prompts;
    const QColor black(Qt::black);
    QList<LogLine> ok;
    QList<LogLine> failed;
    bool clearedByChange = false;
    run([&] {
        form.accessPanelButton()->click();
        // Typed so that both logs, after success and after failure, can be searched for it below.
        type(form.passwordEdit(), kSecret);
        form.testButton()->click();
        // Copied right away, because changing the database text clears the log before the second
        // run.
        ok = logLines(form.logBox());
        // No wait cursor may be left behind, neither after success here nor after the failure
        // below.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        setDatabaseText(missing);
        clearedByChange = form.logBox()->toPlainText().isEmpty();
        form.testButton()->click();
        failed = logLines(form.logBox());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    });
    // The whole log, line by line; black for the empty line is a filler that the comparison
    // ignores.
    EXPECT_EQ(ok, (QList<LogLine>{{"Baza danych:", TForm_WyborDB::navy()},
                                  {db.path(), black},
                                  {"", black},
                                  {QString::fromUtf8("Test połączenia ..."), TForm_WyborDB::navy()},
                                  {QString::fromUtf8("Połączenie: OK"), TForm_WyborDB::green()}}));
    EXPECT_TRUE(clearedByChange);
    // Four heading lines, the error title and at least one line of the message make six, so index
    // 5 can be read below.
    ASSERT_GE(failed.size(), 6);
    EXPECT_EQ(failed.mid(0, 4), (QList<LogLine>{{"Baza danych:", TForm_WyborDB::navy()},
                                                {missing, black},
                                                {"", black},
                                                {QString::fromUtf8("Test połączenia ..."), TForm_WyborDB::navy()}}));
    EXPECT_EQ(failed[4], (LogLine{QString::fromUtf8("Błąd połączenia:"), TForm_WyborDB::red()}));
    EXPECT_FALSE(failed[5].text.isEmpty());
    // From index 5 on stands the message, whose number of lines is not fixed; empty ones are
    // passed over as they have no colour.
    for (const LogLine &l : failed.mid(5)) {
        if (!l.text.isEmpty()) {
            EXPECT_EQ(l.colour, TForm_WyborDB::maroon()) << l;
        }
    }
    for (const LogLine &l : ok + failed)
        EXPECT_FALSE(l.text.contains(kSecret)) << l;
    // Testing keeps nothing.
    EXPECT_EQ(settings.database, db.path());
    EXPECT_FALSE(QFile::exists(AppPaths::paramsFile()));
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(WyborDBTest, ParamsFailureLeavesTheWindowOpenToTryAgain)
{
    // A folder where params.cd belongs cannot be replaced by the file.
    ASSERT_TRUE(QDir().mkpath(AppPaths::paramsFile()));
    ScriptedPrompts prompts;
    // Reading the current account finds no file it can read there either.
    prompts.expectWarn(QString::fromUtf8("Błędny format pliku."), appTitle());
    bool threw = false;
    bool stillOpen = false;
    run([&] {
        form.accessPanelButton()->click();
        type(form.passwordEdit(), kSecret);
        try {
            // Called directly and not through the OK button, so the exception reaches this handler
            // instead of passing through Qt's event handling, which does not support that.
            form.keep();
        } catch (const std::runtime_error &e) {
            threw = true;
            EXPECT_FALSE(QString::fromUtf8(e.what()).contains(kSecret));
        }
        // Taken before run closes the window, as afterwards it would be hidden in either case.
        stillOpen = form.isVisible();
        // The typed password still counts as a change, so the user can try again without entering
        // it anew.
        EXPECT_TRUE(form.isModified());
    });
    EXPECT_TRUE(threw);
    EXPECT_TRUE(stillOpen);
    // Closed with "Anuluj" afterwards: the choice was not kept.
    EXPECT_EQ(settings.database, "/dane/hotel.fdb");
    // The params file is handled first, so its failure leaves the recent lists unwritten too.
    EXPECT_FALSE(ini.hasSection(recent::databasesSection()));
}

} // namespace
