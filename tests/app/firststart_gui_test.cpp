// The program started on a data folder without a database, as a newcomer
// starts it: it offers to make one (or to choose one) instead of the
// engine's error, and a new empty hotel shows what to fill in first.
#include "app/FirstStepsPanel.h"
#include "app/NewDatabaseOffer.h"
#include "app/TForm_1HV2.h"
#include "connection/ui/TForm_WyborDB.h"
#include "core/FirstSteps.h"
#include "data/DataServices.h"
#include "data/Session.h"
#include "data/base/AppPaths.h"
#include "data/base/IniFile.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "masterdata/ui/TForm_Cennik.h"
#include "masterdata/ui/TForm_Standardy.h"
#include "masterdata/ui/TForm_StawkiVAT.h"
#include "support/Grab.h"
#include "support/NextModal.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompts.h"
#include "support/SmallFileSystem.h"
#include "support/TempDataDir.h"
#include "support/TempDatabase.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace hv;
using hv::test::NextModal;
using hv::test::ScriptedPrompts;
using Kind = ScriptedPrompts::Kind;

namespace {

const QString kProgramDir = QStringLiteral(HV_PROGRAM_DIR);

class FirstStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        // The schema script lies beside the program.
        AppPaths::setProgramFolderOverride(kProgramDir);
    }
    void TearDown() override
    {
        dm.reset();
        window.reset();
        AppPaths::setProgramFolderOverride(QString());
    }
    void makeWindow()
    {
        window = std::make_unique<TForm_1HV2>();
        dm = std::make_unique<TDM>(window->session());
        dm->openLog(AppPaths::logFile());
        const fb::ConnectParams params = test::TempDatabase::connectParams();
        window->setConnectionLinesProvider([params] {
            return QStringList{"user_name=" + params.userName, "password=" + params.password,
                               "lc_ctype=UNICODE_FSS"};
        });
    }
    qint64 count(const char *sql)
    {
        fb::Statement st(window->session().transaction(), QString::fromLatin1(sql));
        st.execute();
        return st.next() ? st.toInt(0) : -1;
    }
    QPushButton *stepButton(const char *action) const
    {
        return window->firstStepsPanel()->findChild<QPushButton *>(QStringLiteral("btnKrok_") + QLatin1String(action));
    }
    QString question() const { return newDatabaseQuestion(AppPaths::defaultDatabase()); }

    test::TempDataDir data;
    std::unique_ptr<TForm_1HV2> window;
    std::unique_ptr<TDM> dm;
};

TEST_F(FirstStartTest, AnEmptyHotelStartsWithTheVatRatesAndItsFirstSteps)
{
    makeWindow();
    new TForm_Standardy(window.get());
    new TForm_StawkiVAT(window.get());
    new TForm_Cennik(window.get());
    ScriptedPrompts prompts;
    prompts.expectChoose(question(), 0, appTitle());
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isConnected(); }, 60000)) << "never connected";
    EXPECT_EQ(prompts.calls().front().choices,
              (QStringList{"Nowa pusta baza", "Hotel przykładowy", "Wybierz bazę danych..."}));
    // The engine's English error never reached the user.
    EXPECT_EQ(prompts.count(Kind::Ask), 0);
    EXPECT_TRUE(QFile::exists(AppPaths::defaultDatabase()));

    EXPECT_EQ(count("select count(*) from STAWKIVAT"), 4);
    EXPECT_EQ(count("select count(*) from STAWKIVAT where ZWOL = 'N' and STAWKA in (23, 8, 5)"), 3);
    EXPECT_EQ(count("select count(*) from STAWKIVAT where ZWOL = 'T'"), 1);
    EXPECT_EQ(count("select count(*) from POKOJE"), 0);

    EXPECT_EQ(window->windowTitle(), QStringLiteral("Halvora 2.0  ::  ") + unnamedPropertyCaption());
    ASSERT_TRUE(window->firstStepsPanel()->isVisible());
    for (const char *action : {"aParametry", "aStandardy", "aPokoje", "aCennik"})
        EXPECT_NE(stepButton(action), nullptr) << action;
    test::grabIfAsked(window.get(), QStringLiteral("first-start-empty-hotel"));

    // A step's button opens its window; a standard added there is ticked.
    bool opened = false;
    NextModal modal([&](QWidget *w) {
        opened = qobject_cast<TForm_Standardy *>(w) != nullptr;
        w->close();
    });
    QPushButton *standards = stepButton("aStandardy");
    standards->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return modal.seen(); }, 5000));
    EXPECT_TRUE(opened);
    // The same buttons stay after the reload that follows the window.
    EXPECT_EQ(stepButton("aStandardy"), standards);

    {
        fb::Transaction &tr = window->session().transaction();
        fb::Statement(tr, QStringLiteral("insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) "
                                         "values (1, 2, 1, 'Dwuosobowy', 'O')")).execute();
        fb::Statement(tr, QStringLiteral("insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, "
                                         "AKTYWNY, POSPRZATANY) values (1, 1, 1, '101', 2, 0, 'T', 'T')")).execute();
        tr.commitRetaining();
    }
    window->ReloadChart(false, 0);
    EXPECT_TRUE(window->firstStepsPanel()->isVisible()) << "no price list yet";
    QStringList ticked;
    for (QLabel *label : window->firstStepsPanel()->findChildren<QLabel *>())
        if (label->text().startsWith(QStringLiteral("✔ ")))
            ticked << label->text();
    EXPECT_EQ(ticked.size(), 2) << ticked.join('|').toStdString();   // standards and rooms
    {
        fb::Transaction &tr = window->session().transaction();
        fb::Statement(tr, QStringLiteral("insert into CENNIK (ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE) "
                                         "values (1, 1, 1, 150, 50)")).execute();
        tr.commitRetaining();
    }
    // The price list window reloads no chart; closing it still settles the steps.
    NextModal prices([](QWidget *w) { w->close(); });
    stepButton("aCennik")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return prices.seen() && !window->firstStepsPanel()->isVisible(); }, 5000));
}

TEST_F(FirstStartTest, TheDemoHotelIsReadyToWorkWith)
{
    makeWindow();
    ScriptedPrompts prompts;
    prompts.expectChoose(question(), 1, appTitle());
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isConnected(); }, 60000)) << "never connected";
    EXPECT_GT(count("select count(*) from POKOJE"), 10);
    EXPECT_GT(count("select count(*) from UNIA"), 10);
    EXPECT_FALSE(window->firstStepsPanel()->isVisible());
    EXPECT_NE(window->windowTitle(), QStringLiteral("Halvora 2.0  ::  ") + unnamedPropertyCaption());
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Halvora 2.0  ::  ")));
    EXPECT_GT(window->windowTitle().size(), QStringLiteral("Halvora 2.0  ::  ").size());
}

TEST_F(FirstStartTest, ChoosingAnotherOpensTheDatabaseChoiceAndCancelAsksNothingMore)
{
    makeWindow();
    new TForm_WyborDB(window.get());
    ScriptedPrompts prompts;
    prompts.expectChoose(question(), 2, appTitle());
    // After the choice window is closed without a choice the same database is
    // still missing: the offer comes again, and Anuluj leaves it at that.
    prompts.expectChoose(question(), -1, appTitle());
    bool choiceShown = false;
    NextModal modal([&](QWidget *w) {
        choiceShown = qobject_cast<TForm_WyborDB *>(w) != nullptr;
        w->close();
    });
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.pending() == 0; }, 20000));
    QTest::qWait(300);
    EXPECT_TRUE(choiceShown);
    EXPECT_FALSE(window->isConnected());
    EXPECT_EQ(window->statusText(3), QStringLiteral("Niepołączony"));
    EXPECT_FALSE(QFile::exists(AppPaths::defaultDatabase()));
    EXPECT_EQ(prompts.count(Kind::Ask), 0);
    EXPECT_FALSE(window->firstStepsPanel()->isVisible());
}

TEST_F(FirstStartTest, AFailedCreationIsExplainedAndTheOfferComesAgain)
{
    // A program folder without the schema script.
    QTemporaryDir emptyProgram;
    AppPaths::setProgramFolderOverride(emptyProgram.path());
    makeWindow();
    ScriptedPrompts prompts;
    prompts.expectChoose(question(), 0, appTitle());
    prompts.expectWarn(std::nullopt, appTitle());
    prompts.expectChoose(question(), -1, appTitle());
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.pending() == 0; }, 20000));
    const auto warnings = prompts.callsOf(Kind::Warn);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].text.contains(QStringLiteral("schema.sql"))) << warnings[0].text.toStdString();
    EXPECT_FALSE(window->isConnected());
    EXPECT_FALSE(QFile::exists(AppPaths::defaultDatabase()));
}

// An existing file that is not a database is not offered to be replaced: the
// usual connection error says what the engine found.
TEST_F(FirstStartTest, AnExistingFileGetsTheConnectionErrorNotTheOffer)
{
    QFile junk(AppPaths::defaultDatabase());
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("to nie jest baza danych");
    junk.close();
    makeWindow();
    ScriptedPrompts prompts;
    prompts.expectAsk(std::nullopt, Prompts::Answer::Cancel, appTitle());
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.pending() == 0; }, 20000));
    EXPECT_EQ(prompts.count(Kind::Choose), 0);
    EXPECT_TRUE(prompts.callsOf(Kind::Ask)[0].text.startsWith(QStringLiteral("Błąd połączenia z bazą danych:")));
}

// The data folder on a small file system of its own (needs root to mount).
class DataFolderDiskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!disk.isMounted())
            GTEST_SKIP() << "no small file system: " << disk.why().toStdString();
        previous = qgetenv("HALVORA2_DATA_DIR");
        qputenv("HALVORA2_DATA_DIR", QFile::encodeName(disk.path()));
        AppPaths::setProgramFolderOverride(kProgramDir);
    }
    void TearDown() override
    {
        dm.reset();
        window.reset();
        AppPaths::setProgramFolderOverride(QString());
        if (disk.isMounted())
            qputenv("HALVORA2_DATA_DIR", previous);
    }
    void startWithoutDatabase(ScriptedPrompts &prompts)
    {
        window = std::make_unique<TForm_1HV2>();
        dm = std::make_unique<TDM>(window->session());
        dm->openLog(AppPaths::logFile());
        prompts.expectChoose(std::nullopt, -1, appTitle());
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.count(Kind::Choose) == 1; }, 20000));
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    test::SmallFileSystem disk{512};
    QByteArray previous;
    std::unique_ptr<TForm_1HV2> window;
    std::unique_ptr<TDM> dm;
};

TEST_F(DataFolderDiskTest, AFullDiskAtCloseSaysSoAndKeepsTheSettingsFile)
{
    IniFile old;
    old.writeString(QStringLiteral("FB"), QStringLiteral("Database"), AppPaths::defaultDatabase());
    old.writeString(QStringLiteral("Grafik"), QStringLiteral("SortujWg"), QStringLiteral("2"));
    ASSERT_TRUE(old.saveAs(AppPaths::settingsFile()));
    const QByteArray before = readFile(AppPaths::settingsFile());

    ScriptedPrompts prompts;
    startWithoutDatabase(prompts);
    ASSERT_TRUE(disk.fill());
    prompts.expectWarn(std::nullopt, QStringLiteral("U1.FC.92"));
    EXPECT_TRUE(window->close());
    const auto warnings = prompts.callsOf(Kind::Warn);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].text.startsWith(QStringLiteral("Brak miejsca na dysku"))) << warnings[0].text.toStdString();
    EXPECT_TRUE(warnings[0].text.contains(AppPaths::settingsFile()));
    // Not emptied: the next start still knows the database.
    EXPECT_EQ(readFile(AppPaths::settingsFile()), before);
}

TEST_F(DataFolderDiskTest, AReadOnlyDataFolderIsToldOnceAtStart)
{
    IniFile old;
    old.writeString(QStringLiteral("Grafik"), QStringLiteral("SortujWg"), QStringLiteral("1"));
    ASSERT_TRUE(old.saveAs(AppPaths::settingsFile()));
    const QByteArray before = readFile(AppPaths::settingsFile());
    ASSERT_TRUE(disk.setReadOnly(true));

    ScriptedPrompts prompts;
    prompts.expectWarn(TForm_1HV2::readOnlyDataFolderText(AppPaths::dataFolder()), appTitle());
    startWithoutDatabase(prompts);
    // The settings were read all the same.
    EXPECT_EQ(window->sortChoice(), 1);
    // Closing saves nothing and does not say it a second time.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(prompts.count(Kind::Warn), 1);
    EXPECT_EQ(readFile(AppPaths::settingsFile()), before);
    ASSERT_TRUE(disk.setReadOnly(false));
}

} // namespace
