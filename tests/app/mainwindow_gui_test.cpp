#include "data/base/AppPaths.h"
#include "core/DemoHotel.h"
#include "data/base/IniFile.h"
#include "app/NewDatabaseOffer.h"
#include "app/TForm_1HV2.h"
#include "app/TForm_Instrukcja.h"
#include "app/TForm_OProgramie.h"
#include "connection/ui/TForm_KopiaDB.h"
#include "connection/ui/TForm_WyborDB.h"
#include "data/DataServices.h"
#include "data/Session.h"
#include "data/fb/Service.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/Codes.h"
#include "data/fb/Dataset.h"
#include "invoicing/ksef/KsefCredentials.h"
#include "invoicing/ksef/KsefSender.h"
#include "invoicing/ui/TForm_Faktury.h"
#include "app/KsefStatusLine.h"
#include "parameters/ui/KsefPage.h"
#include "parameters/ui/TForm_Parametry.h"
#include "payments/ui/TForm_Wplaty.h"
#include "statistics/ui/TForm_Statystyka.h"
#include "ui/DateRangeFilter.h"

#include "support/MailCapture.h"
#include "support/NextModal.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDataDir.h"
#include "support/TempDatabase.h"

#include <QAction>
#include <QTextBrowser>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QKeySequence>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QApplication>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

using namespace hv;
using hv::test::NextModal;
using hv::test::ScriptedPrompts;
using Kind = ScriptedPrompts::Kind;

namespace {

QDate d(int y, int m, int day) { return QDate(y, m, day); }

// A menu as text: captions, "-" for separators, a submenu as "Name[items]".
QStringList menuItems(const QMenu *menu)
{
    // An item A followed by a submenu B holding C and D gives {"A", "B[C,D]"}. The text is taken
    // as it was set, so an & in a caption would show up here.
    QStringList out;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            out << "-";
        else if (a->menu())
            out << a->text() + "[" + menuItems(a->menu()).join(',') + "]";
        else
            out << a->text();
    }
    return out;
}

QStringList actionNames(const QList<QAction *> &actions)
{
    // Lists object names, which tell apart two actions with the same caption; an action without a
    // name gives an empty entry.
    QStringList out;
    for (QAction *a : actions)
        out << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    return out;
}

class MainWindowTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its data
    // folder.
    void SetUp() override { ASSERT_TRUE(data.isValid()); }
    void TearDown() override { destroyWindow(); }

    void makeWindow()
    {
        window = std::make_unique<TForm_1HV2>();
        dm = std::make_unique<TDM>(window->session());
        dm->openLog(AppPaths::logFile());
        window->setUrlOpener([this](const QUrl &url, const DesktopOpener::Failed &) { openedUrls << url; });
        QObject::connect(window.get(), &TForm_1HV2::chartReloadRequested, [this](bool seasons, qint64) {
            ++reloads;
            seasonReloads += seasons ? 1 : 0;
        });
    }
    void destroyWindow()
    {
        dm.reset();
        window.reset();
    }
    QAction *action(const char *name) const
    {
        QAction *a = window->findChild<QAction *>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    QStringList enabledActions() const
    {
        QStringList out;
        for (QAction *a : window->findChildren<QAction *>())
            if (a->objectName().startsWith('a') && a->isEnabled())
                out << a->objectName();
        out.sort();
        return out;
    }
    QString logText() const
    {
        QFile f(AppPaths::logFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QDateEdit *picker(const char *name) const { return window->findChild<QDateEdit *>(QString::fromLatin1(name)); }
    QString pickerText(const char *name) const { return picker(name)->text(); }
    // Waits for the first start's offer of a new database (the data folder
    // has none) and answers Anuluj.
    void startUnconnected(ScriptedPrompts &prompts)
    {
        prompts.expectChoose(std::nullopt, -1, QStringLiteral("Halvora2"));
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.count(Kind::Choose) == 1; }, 20000)) << "prompts.count(Kind::Choose) == 1";
    }
    // A file in the database's place that is not a database: the connection
    // itself fails, as with a damaged or foreign file.
    static void putJunkDatabase()
    {
        QFile junk(AppPaths::defaultDatabase());
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("to nie jest baza danych");
    }

    test::TempDataDir data;
    std::unique_ptr<TForm_1HV2> window;
    std::unique_ptr<TDM> dm;
    QList<QUrl> openedUrls;
    int reloads = 0;
    int seasonReloads = 0;
};

// ---------------------------------------------------------------- layout

TEST_F(MainWindowTest, MenusComeInOrderWithTheirCaptions)
{
    makeWindow();
    QStringList titles;
    QList<QMenu *> menus;
    QList<QKeySequence> mnemonics;
    for (QAction *a : window->menuBar()->actions()) {
        titles << QString(a->text()).remove(QLatin1Char('&'));
        mnemonics << QKeySequence::mnemonic(a->text());
        menus << a->menu();
    }
    ASSERT_EQ(titles, (QStringList{"Rezerwacje", "Wykazy", "Grafik", "Ustawienia", "Pomoc"}));
    // Each menu opens with Alt and its own first letter.
    for (int i = 0; i < titles.size(); ++i)
        EXPECT_EQ(mnemonics[i], QKeySequence(Qt::ALT | titles[i].at(0).unicode())) << titles[i].toStdString();
    EXPECT_EQ(menuItems(menus[0]),
              (QStringList{"Dodaj", "Edytuj", "Usuń", "-", "Wpłaty", "Dodaj wpłatę",
                           "Meldunek[Niezameldowany,Zameldowany,Wymeldowany]", "-", "Lista Rezerwacji"}));
    EXPECT_EQ(menuItems(menus[1]), (QStringList{"Klienci", "Pokoje", "Standardy", "Sezony", "-", "Cennik",
                                                "Stawki VAT", "Faktury", "Statystyka", "-", "Pokoje nieposprzątane"}));
    EXPECT_EQ(menuItems(menus[2]),
              (QStringList{"Dzisiaj", "-", "Przesuń w lewo 1 dzień", "Przesuń w prawo 1 dzień",
                           "Przesuń w lewo, mały skok", "Przesuń w prawo, mały skok", "Przesuń w lewo, duży skok",
                           "Przesuń w prawo, duży skok", "-", "Zakres indywidualny", "Zakres - 1 miesiąc",
                           "Zakres - 2 miesiące", "Zakres - 3 miesiące", "-", "Przeładuj", "-",
                           "Legenda grafiku..."}));
    EXPECT_EQ(menuItems(menus[3]),
              (QStringList{"Opcje", "Parametry", "-", "Wybór bazy danych", "Kopia bazy danych", "-",
                           "Połącz ponownie"}));
    EXPECT_EQ(menuItems(menus[4]), (QStringList{"O Programie...", "Instrukcja", "-", "Programy na zamówienie"}));

    EXPECT_EQ(actionNames(menus[0]->actions()).mid(0, 3), (QStringList{"aDodaj", "aEdytuj", "aUsun"}));
    EXPECT_EQ(actionNames(menus[2]->actions()).mid(2, 6),
              (QStringList{"aWLewo1", "aWPrawo1", "aWLewo2", "aWPrawo2", "aWLewo3", "aWPrawo3"}));
}

TEST_F(MainWindowTest, HintsToolbarsAndTheChartPanel)
{
    makeWindow();
    struct Hint { const char *name; const char *hint; };
    const Hint hints[] = {
        {"aDodaj", "Dodaj nową rezerwację"}, {"aEdytuj", "Edytuj rezerwację"}, {"aUsun", "Usuń rezerwację"},
        {"aFaktury", "Faktury"}, {"aDzisiaj", "Dzisiaj"}, {"aWLewo2", "Przesuń w lewo, mały skok"},
        {"aZakres3", "Zakres - 3 miesiące"}, {"aPrzeladuj", "Przeładuj"}, {"aWyborDB", "Wybór bazy danych"},
        {"aZaznaczJakoNieposprzatane", "Zaznacz jako nieposprzątane"},
    };
    for (const Hint &h : hints) {
        // The same hint is expected in both places: the status tip goes to the status bar, the
        // tool tip to the pop-up over a button.
        EXPECT_EQ(action(h.name)->statusTip(), QString::fromUtf8(h.hint)) << h.name;
        EXPECT_EQ(action(h.name)->toolTip(), QString::fromUtf8(h.hint)) << h.name;
    }
    // Only the status tip can be tested as empty, since QAction::toolTip() falls back to the
    // caption when no tip is set.
    EXPECT_EQ(action("aWplaty")->statusTip(), "");
    EXPECT_EQ(action("aZaznaczJakoPosprzatane")->text(), "Zaznacz jako posprzątane");
    for (const char *name : {"aDodaj", "aUsun", "aPrzeladuj", "aWPrawo3", "aZakresX", "aProgramNaZamow"})
        EXPECT_FALSE(action(name)->icon().isNull()) << name;

    auto *toolbar = window->findChild<QToolBar *>("tbGlowny");
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(actionNames(toolbar->actions()),
              (QStringList{"aDodaj", "aEdytuj", "aUsun", "-", "aKlienci", "aPokoje", "aStandardy", "aSezony",
                           "aCennik", "aFaktury", "-", "aPrzeladuj", "-", "aProgramNaZamow"}));
    // widgetForAction gives the button that the tool bar made for the action; the drop-down menu
    // belongs to that button and cannot be reached from the action.
    auto *rooms = qobject_cast<QToolButton *>(toolbar->widgetForAction(action("aPokoje")));
    ASSERT_NE(rooms, nullptr);
    ASSERT_NE(rooms->menu(), nullptr);
    // Compares pointers: the drop-down must hold the very action named aPokojeNP, so that its
    // enabled state is shared with the main menu.
    EXPECT_EQ(rooms->menu()->actions(), QList<QAction *>{action("aPokojeNP")});

    QToolBar *panel = window->chartPanel();
    QStringList labels;
    // The labels come in the order in which they were added to the panel, so the comparison fixes
    // their sequence as well as their texts.
    for (QLabel *l : panel->findChildren<QLabel *>())
        labels << l->text();
    EXPECT_EQ(labels, (QStringList{"Sortuj wg:", "Data grafiku:", "Grafik Od:", "Do:"}));
    auto *sort = panel->findChild<QComboBox *>("cbSortujWg");
    ASSERT_NE(sort, nullptr);
    QStringList items;
    for (int i = 0; i < sort->count(); ++i)
        items << sort->itemText(i);
    EXPECT_EQ(items, (QStringList{"Standardów", "Pokoi", "Osób", "Osób max."}));
    for (const char *name : {"dtpDataGrafiku", "dtpGrafikOd", "dtpGrafikDo"}) {
        // A missing picker ends the test here, before the next lines dereference it.
        ASSERT_NE(picker(name), nullptr) << name;
        EXPECT_EQ(picker(name)->displayFormat(), "dd-MM-yyyy");
        EXPECT_TRUE(picker(name)->calendarPopup());
    }
    // Tested by membership and not as a whole list, because a tool bar wraps every widget added to
    // it in a further action, which would appear among these names.
    const QStringList panelActions = actionNames(panel->actions());
    for (const char *name : {"aDzisiaj", "aZakresX", "aZakres1", "aZakres2", "aZakres3", "aWLewo1", "aWPrawo1",
                             "aWLewo2", "aWPrawo2", "aWLewo3", "aWPrawo3"})
        EXPECT_TRUE(panelActions.contains(name)) << name;
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(MainWindowTest, OnlyTheAlwaysActionsAreEnabledWhileNotConnected)
{
    makeWindow();
    // "Programy na zamówienie" is hidden (so disabled) while the installation has no maker's address.
    EXPECT_EQ(enabledActions(), (QStringList{"aInstrukcja", "aLegenda", "aOProgramie", "aPolaczPonownie", "aWyborDB",
                                             "aZaznaczJakoNieposprzatane", "aZaznaczJakoPosprzatane"}));
    auto *meldunek = window->findChild<QMenu *>("mMeldunek");
    ASSERT_NE(meldunek, nullptr);
    EXPECT_FALSE(meldunek->menuAction()->isEnabled());

    // A selection left over does not enable anything without a database.
    window->chartRange().selection().bookingId = 5;
    window->chartSelectionChanged();
    EXPECT_FALSE(action("aEdytuj")->isEnabled());
}

// ---------------------------------------------------------------- start-up without a database

TEST_F(MainWindowTest, FirstStartWithoutSettingsUsesTheDefaultsAndExplainsTheFailedConnection)
{
    ASSERT_FALSE(QFile::exists(AppPaths::settingsFile()));
    makeWindow();
    ScriptedPrompts prompts;
    startUnconnected(prompts);

    EXPECT_FALSE(window->connectionSettings().remote);
    EXPECT_EQ(window->connectionSettings().database, AppPaths::defaultDatabase());
    EXPECT_EQ(window->connectionSettings().backupDir, AppPaths::documentsFolder());
    EXPECT_EQ(window->sortChoice(), 0);
    EXPECT_EQ(window->colourChooserLayout(), 3);
    EXPECT_EQ(window->chartRange().kind(), ChartRange::Individual);
    EXPECT_EQ(window->chartRange().start(), QDate::currentDate().addDays(-10));
    EXPECT_EQ(pickerText("dtpGrafikDo"), QDate::currentDate().addDays(30).toString("dd-MM-yyyy"));
    EXPECT_TRUE(action("aZakresX")->isChecked());

    EXPECT_EQ(window->statusText(0), "Wer. 2.0.0.0");
    EXPECT_EQ(window->statusText(2), "Lokalny");
    EXPECT_EQ(window->statusText(3), "Niepołączony");
    EXPECT_EQ(window->windowTitle(), "Halvora 2.0  ::  ");
    EXPECT_FALSE(window->isConnected());
    EXPECT_FALSE(window->chartPanel()->isVisible());
    if (const QByteArray dir = qgetenv("HV_GRAB_DIR"); !dir.isEmpty())
        window->grab().save(QString::fromLocal8Bit(dir) + "/mainwindow_unconnected.png");

    // No database yet: the offer to make one, not the engine's error.
    const ScriptedPrompts::Call offer = prompts.callsOf(Kind::Choose).front();
    EXPECT_EQ(offer.text, newDatabaseQuestion(AppPaths::defaultDatabase()));
    EXPECT_EQ(offer.choices, newDatabaseChoices());
    EXPECT_TRUE(logText().contains(QString::fromUtf8("[Błąd połączenia:]")));
    QTest::qWait(400);
    EXPECT_EQ(prompts.calls().size(), 1u + prompts.beepCount());
}

TEST_F(MainWindowTest, AFileThatIsNotADatabaseExplainsTheFailedConnection)
{
    putJunkDatabase();
    makeWindow();
    ScriptedPrompts prompts;
    prompts.expectAsk(std::nullopt, Prompts::Answer::Cancel, QStringLiteral("Halvora2"));
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.count(Kind::Ask) == 1; }, 20000));
    EXPECT_EQ(window->windowTitle(), "Halvora 2.0  ::  ");

    const ScriptedPrompts::Call call = prompts.callsOf(Kind::Ask).front();
    EXPECT_EQ(call.caption, "Halvora2");
    EXPECT_EQ(call.buttons, Prompts::Buttons::OkCancel);
    const QString head = QString::fromUtf8("Błąd połączenia z bazą danych:\n\n");
    const QString tail = QString::fromUtf8("\n\nAby skonfigurować parametry połączenia kliknij 'OK' lub menu:\n"
                                           "   Ustawienia >> Wybór bazy danych");
    ASSERT_TRUE(call.text.startsWith(head)) << call.text.toStdString();
    ASSERT_TRUE(call.text.endsWith(tail)) << call.text.toStdString();
    const QString message = call.text.mid(head.size(), call.text.size() - head.size() - tail.size());
    EXPECT_FALSE(message.trimmed().isEmpty());
    EXPECT_EQ(call.text, TForm_1HV2::connectionFailureText(message));

    const QString log = logText();
    EXPECT_TRUE(log.contains(QString::fromUtf8("[Błąd połączenia:]"))) << log.toStdString();
    EXPECT_TRUE(log.contains(message.split('\n').first().trimmed())) << log.toStdString();

    // Cancel: no database choice follows, nothing else is asked.
    QTest::qWait(400);
    EXPECT_EQ(prompts.calls().size(), prompts.callsOf(Kind::Ask).size() + prompts.beepCount());
    EXPECT_EQ(prompts.count(Kind::Ask), 1);
    EXPECT_FALSE(window->isConnected());
    EXPECT_EQ(reloads, 0);
}

TEST_F(MainWindowTest, OkAfterAFailedConnectionDoesNotReconnectWithoutADatabaseChoiceWindow)
{
    putJunkDatabase();
    makeWindow();
    ScriptedPrompts prompts;
    prompts.expectAsk(std::nullopt, Prompts::Answer::Ok, QStringLiteral("Halvora2"));
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.count(Kind::Ask) == 1; }, 20000)) << "prompts.count(Kind::Ask) == 1";
    // No silent second attempt (and no second box) while the choice cannot be made.
    QTest::qWait(300);
    EXPECT_EQ(prompts.count(Kind::Ask), 1);
    EXPECT_FALSE(window->isConnected());
    EXPECT_EQ(window->statusText(3), "Niepołączony");
}

TEST_F(MainWindowTest, ClosingSavesTheSettingsInOrder)
{
    makeWindow();
    ScriptedPrompts prompts;
    startUnconnected(prompts);
    // The place and the range are changed after start-up, so the file must hold the values at
    // closing and not those the window began with.
    window->setGeometry(40, 50, 900, 600);
    // The days around today describe the individual range, yet they are saved whatever the current
    // kind is: DniPrzed is 5 in the file although the range is then set to two months.
    window->chartRange().setDaysAround(5, 20);
    window->chartRange().setKind(ChartRange::TwoMonths);
    ASSERT_TRUE(window->close());

    // Made after close() and read from disk, so the comparison is with the file itself and not
    // with the settings object of the window.
    IniFile ini(AppPaths::settingsFile());
    // Sections and keys are compared as ordered lists. A setting that is added, removed or moved
    // in the program has to be changed here as well.
    EXPECT_EQ(ini.sections(), (QStringList{"FB", "Grafik", "Inne", "TForm_1HV2"}));
    EXPECT_EQ(ini.keys("FB"), (QStringList{"Remote", "Host", "Database", "BackupDir", "PingSec"}));
    EXPECT_EQ(ini.readString("FB", "Remote"), "0");
    EXPECT_EQ(ini.readString("FB", "Host"), "localhost");
    EXPECT_EQ(ini.readString("FB", "Database"), AppPaths::defaultDatabase());
    EXPECT_EQ(ini.readString("FB", "PingSec"), "0");
    EXPECT_EQ(ini.keys("Grafik"),
              (QStringList{"TypZakresu", "DniPrzed", "DniPo", "PokazIloscMiejsc", "PokazPokojeNAktyw",
                           "PokazIkonyRezerw", "PokazIkonyWgOM", "PokazOpisyRezerw", "KolorOpisowWgOM",
                           "QInfoRezerwacji", "PokazStatSprzata", "ActivePageIndex", "WysokoscWierszy",
                           "KolumnaStandard", "KolumnaNumer", "SzerokoscKolumn", "SkalujWiersze",
                           "SkalujKolumny", "SortujWg"}));
    EXPECT_EQ(ini.readString("Grafik", "SzerokoscKolumn"), "30");
    EXPECT_EQ(ini.readString("Grafik", "PokazPokojeNAktyw"), "0");
    // The kind of range is stored as a number: 2 for TwoMonths here, and the next test stores 1
    // and gets OneMonth.
    EXPECT_EQ(ini.readString("Grafik", "TypZakresu"), "2");
    EXPECT_EQ(ini.readString("Grafik", "DniPrzed"), "5");
    EXPECT_EQ(ini.readString("Inne", "KolorSelStyl"), "3");
    EXPECT_EQ(ini.keys("TForm_1HV2"), (QStringList{"OdLewej", "OdGory", "Szer", "Wys", "Stan"}));
    EXPECT_EQ(ini.readString("TForm_1HV2", "OdLewej"), "40");
    EXPECT_EQ(ini.readString("TForm_1HV2", "Szer"), "900");
    // 0 stands for a window in its normal state; the next test stores 2 and gets a maximised
    // window.
    EXPECT_EQ(ini.readString("TForm_1HV2", "Stan"), "0");
}

TEST_F(MainWindowTest, StoredSettingsAreLoadedAndWrittenBackWithTheParticipants)
{
    {
        // Written before the window is made. The values differ from the defaults, for example
        // PingSec 7 against 0 and KolorSelStyl 1 against 3, so a setting that was not read shows
        // up as a failure.
        IniFile ini;
        ini.setPath(AppPaths::settingsFile());
        ini.writeInt("FB", "PingSec", 7);
        ini.writeString("FB", "Database", data.path() + "inna.fdb");
        ini.writeString("FB", "BackupDir", "/srv/kopie/");
        ini.writeInt("Grafik", "SortujWg", 3);
        ini.writeInt("Grafik", "TypZakresu", 1);
        ini.writeInt("Grafik", "PokazPokojeNAktyw", 1);
        // Above the allowed range on purpose: it is 64 both in memory after loading and in the
        // file after closing.
        ini.writeInt("Grafik", "SzerokoscKolumn", 99);
        ini.writeInt("Inne", "KolorSelStyl", 1);
        ini.writeInt("TForm_1HV2", "OdLewej", 60);
        ini.writeInt("TForm_1HV2", "OdGory", 70);
        ini.writeInt("TForm_1HV2", "Szer", 700);
        ini.writeInt("TForm_1HV2", "Wys", 500);
        ini.writeInt("TForm_1HV2", "Stan", 2);
        ini.writeString("Klienci", "Kolumny", "NAZWISKO");
        ASSERT_TRUE(ini.save());
    }
    makeWindow();

    // Writes down each load and save in a list owned by the test, which gives the order of calls
    // across participants.
    struct Participant : SettingsParticipant
    {
        Participant(QString n, QStringList &l) : name(std::move(n)), log(l) {}
        void loadSettings(IniFile &ini) override { log << "load " + name + " " + ini.readString(name, "Kolumny"); }
        void saveSettings(IniFile &ini) override
        {
            log << "save " + name;
            ini.writeString(name, "Kolumny", "NAZWISKO;ADRES");
        }
        QString name;
        // A reference, so both participants add to the same list, and the list must outlive them.
        QStringList &log;
    };
    QStringList log;
    Participant clients("Klienci", log), chart("Grafik", log);
    // The registry is given plain addresses, so both objects must live until close() has called
    // their saveSettings. They are registered before show(), in time for the loading.
    window->settingsRegistry().set(SettingsSlot::Clients, &clients);
    window->settingsRegistry().set(SettingsSlot::Chart, &chart);

    ScriptedPrompts prompts;
    startUnconnected(prompts);
    EXPECT_EQ(window->connectionSettings().database, data.path() + "inna.fdb");
    EXPECT_EQ(window->connectionSettings().pingSec, 7);
    EXPECT_EQ(window->sortChoice(), 3);
    EXPECT_EQ(window->colourChooserLayout(), 1);
    EXPECT_TRUE(window->chartSettings().pokazPokojeNAktyw);
    EXPECT_EQ(window->chartSettings().szerokoscKolumn, 64);   // clamped
    EXPECT_EQ(window->chartRange().kind(), ChartRange::OneMonth);
    EXPECT_TRUE(action("aZakres1")->isChecked());
    // A month range begins on the first day of the current month, whereas the individual range
    // begins some days before today.
    EXPECT_EQ(window->chartRange().start(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
    // The window system may maximise a window some time after the request, so the state is waited
    // for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMaximized(); }));
    // The chart is loaded first although the clients were registered first, so the order does not
    // come from the calls to set(). The chart's entry ends in a space because its section has no
    // "Kolumny" key and the value read is empty.
    EXPECT_EQ(log, (QStringList{"load Grafik ", "load Klienci NAZWISKO"}));

    // Leaves the list with nothing but the calls made during closing.
    log.clear();
    ASSERT_TRUE(window->close());
    EXPECT_EQ(log, (QStringList{"save Grafik", "save Klienci"}));
    IniFile back(AppPaths::settingsFile());
    EXPECT_EQ(back.readString("FB", "PingSec"), "7");
    EXPECT_EQ(back.readString("FB", "BackupDir"), "/srv/kopie/");
    EXPECT_EQ(back.readString("Grafik", "SortujWg"), "3");
    EXPECT_EQ(back.readString("Grafik", "PokazPokojeNAktyw"), "1");
    EXPECT_EQ(back.readString("Grafik", "SzerokoscKolumn"), "64");
    EXPECT_EQ(back.readString("Inne", "KolorSelStyl"), "1");
    EXPECT_EQ(back.readString("TForm_1HV2", "Stan"), "2");
    EXPECT_EQ(back.readString("TForm_1HV2", "OdLewej"), "60") << "a maximised window keeps its normal place";
    EXPECT_EQ(back.readString("TForm_1HV2", "Szer"), "700");
    // The value of the participant replaces the "NAZWISKO" that was in the file at the start.
    EXPECT_EQ(back.readString("Klienci", "Kolumny"), "NAZWISKO;ADRES");
}

TEST_F(MainWindowTest, SettingsThatCannotBeWrittenAreReportedOnClose)
{
    makeWindow();
    ScriptedPrompts prompts;
    startUnconnected(prompts);
    window->settings().setPath("/proc/nie/ma/Halvora2.ini");
    prompts.expectWarn(std::nullopt, QStringLiteral("U1.FC.92"));
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(logText().contains("[U1.FC.92]")) << logText().toStdString();
    EXPECT_TRUE(logText().contains(QString::fromUtf8("Nie zapisano pliku /proc/nie/ma/Halvora2.ini: nie ma takiego folderu.")))
        << logText().toStdString();
    ASSERT_EQ(prompts.count(Kind::Warn), 1);
    EXPECT_TRUE(prompts.callsOf(Kind::Warn)[0].text.contains("/proc/nie/ma/Halvora2.ini"));
}

// ---------------------------------------------------------------- help

TEST_F(MainWindowTest, AboutWindowShowsDescriptionVersionAndIcon)
{
    // The program folder holds Images/Halvora2.png, as the build lays it out.
    AppPaths::setProgramFolderOverride(QStringLiteral(HV_SOURCE_DIR "/resources/"));
    // The override is static and would reach the tests that follow. The destructor clears it on
    // every way out of this test, a failed ASSERT included.
    struct Restore { ~Restore() { AppPaths::setProgramFolderOverride(QString()); } } restore;
    const QImage expectedIcon = QIcon(QStringLiteral(HV_SOURCE_DIR "/resources/Images/Halvora2.png")).pixmap(64, 64).toImage();
    // A missing file would give a null image, and two null images compare equal, so the icon check
    // further down could pass with no icon at all.
    ASSERT_FALSE(expectedIcon.isNull());
    makeWindow();
    QString caption, title, version;
    bool hasIcon = false;
    // The callback runs while trigger() is still waiting in the modal window, so it has to close
    // that window itself. What it reads is kept in outer variables and compared after trigger()
    // has returned.
    NextModal modal([&](QWidget *w) {
        auto *about = qobject_cast<TForm_OProgramie *>(w);
        ASSERT_NE(about, nullptr);
        caption = about->windowTitle();
        title = about->titleText();
        version = about->versionText();
        auto *icon = about->findChild<QLabel *>("imgIkona");
        // QImage compares size and pixels, so this needs the same picture at 64 by 64 and not
        // merely some icon.
        hasIcon = icon && icon->pixmap().toImage() == expectedIcon;
        if (const QByteArray dir = qgetenv("HV_GRAB_DIR"); !dir.isEmpty())
            about->grab().save(QString::fromLocal8Bit(dir) + "/about.png");
        about->findChild<QPushButton *>("btnOK")->click();
    });
    action("aOProgramie")->trigger();
    // If the callback had not run, the variables below would still hold their initial values, so
    // this is checked first.
    ASSERT_TRUE(modal.seen());
    EXPECT_EQ(caption, "O Programie");
    EXPECT_EQ(title, "Halvora 2");
    EXPECT_EQ(version, "Wersja aplikacji: 2.0.0.0");
    EXPECT_TRUE(hasIcon);
    EXPECT_TRUE(window->aboutWindow()->isModal());
}

TEST_F(MainWindowTest, HelpAddressesComeFromTheInstallationFile)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    AppPaths::setProgramFolderOverride(program.path() + "/");
    struct Restore { ~Restore() { AppPaths::setProgramFolderOverride(QString()); } } restore;
    {
        // The installation file is written before the window is made. Further down it is changed
        // and the window is made again, so that the new window takes the addresses from the
        // changed file.
        IniFile install;
        install.setPath(program.filePath("Instalacja.ini"));
        install.writeString("Instalacja", "AdresInstrukcji", "https://halvora.example.com/instrukcja");
        install.writeString("Instalacja", "AdresProducenta", "");
        ASSERT_TRUE(install.save());
    }
    makeWindow();
    ScriptedPrompts prompts;
    action("aInstrukcja")->trigger();
    EXPECT_EQ(openedUrls, QList<QUrl>{QUrl("https://halvora.example.com/instrukcja")});

    // This is the visible flag of the action and not of a widget, so it means something although
    // the window has not been shown.
    EXPECT_FALSE(action("aProgramNaZamow")->isVisible()) << "hidden while it has no address";

    {
        IniFile install(program.filePath("Instalacja.ini"));
        // A file address names a program on this computer and not a web page; triggering the
        // action must show a message and pass nothing to the opener.
        install.writeString("Instalacja", "AdresProducenta", "file:///bin/sh");
        ASSERT_TRUE(install.save());
    }
    // The same order as in destroyWindow: dm uses the session of the window.
    dm.reset();
    window.reset();
    makeWindow();
    EXPECT_TRUE(action("aProgramNaZamow")->isVisible());
    prompts.expectInform(std::nullopt);
    action("aProgramNaZamow")->trigger();
    // openedUrls belongs to the fixture and outlasts the first window: the one entry is the guide
    // opened earlier.
    EXPECT_EQ(openedUrls.size(), 1) << "only web pages are opened";
    EXPECT_TRUE(prompts.callsOf(Kind::Inform).back().text.startsWith(QString::fromUtf8("Nieprawidłowy adres")));
}

TEST_F(MainWindowTest, WithoutAnAddressTheGuideShippedWithTheProgramOpens)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    AppPaths::setProgramFolderOverride(program.path() + "/");
    struct Restore { ~Restore() { AppPaths::setProgramFolderOverride(QString()); } } restore;
    makeWindow();
    ScriptedPrompts prompts;

    prompts.expectInform(std::nullopt);
    action("aInstrukcja")->trigger();
    ASSERT_EQ(prompts.count(Kind::Inform), 1);
    EXPECT_TRUE(prompts.callsOf(Kind::Inform).front().text.startsWith(QString::fromUtf8("Nie znaleziono instrukcji")));
    EXPECT_EQ(window->guideWindow(), nullptr);

    // The guide is read in the program's own window, with no viewer of the desktop.
    ASSERT_TRUE(QDir(program.path()).mkpath("Pomoc"));
    QFile guide(program.filePath("Pomoc/Instrukcja.html"));
    ASSERT_TRUE(guide.open(QIODevice::WriteOnly));
    guide.write("<html><body><h1>Instrukcja recepcji</h1><p><a href=\"#kopia\">Kopia</a> "
                "<a href=\"https://halvora.example.com/pomoc\">strona</a></p>"
                "<p style=\"margin-top:2000px\"><a name=\"kopia\"></a>Kopia bazy danych</p></body></html>");
    guide.close();
    action("aInstrukcja")->trigger();
    TForm_Instrukcja *shown = window->guideWindow();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Instrukcja"));
    EXPECT_FALSE(shown->isModal()) << "read beside the work";
    EXPECT_TRUE(shown->browser()->toPlainText().startsWith(QStringLiteral("Instrukcja recepcji")));
    EXPECT_TRUE(openedUrls.isEmpty());
    EXPECT_EQ(prompts.count(Kind::Inform), 1);

    // A place in the guide moves in it; a web link goes to the browser.
    emit shown->browser()->anchorClicked(QUrl(QStringLiteral("#kopia")));
    EXPECT_TRUE(openedUrls.isEmpty());
    EXPECT_TRUE(shown->backButton()->isEnabled());
    emit shown->browser()->anchorClicked(QUrl(QStringLiteral("https://halvora.example.com/pomoc")));
    EXPECT_EQ(openedUrls, QList<QUrl>{QUrl(QStringLiteral("https://halvora.example.com/pomoc"))});

    // Ctrl+F, then Enter finds the text; a text the guide lacks is said so.
    QTest::keyClick(shown, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), shown->findField());
    QTest::keyClicks(shown->findField(), QStringLiteral("bazy danych"));
    QTest::keyClick(shown->findField(), Qt::Key_Return);
    EXPECT_EQ(shown->browser()->textCursor().selectedText(), QStringLiteral("bazy danych"));
    EXPECT_TRUE(shown->findResult()->text().isEmpty());
    shown->findField()->setText(QStringLiteral("faktura korygująca"));
    EXPECT_FALSE(shown->findNext());
    EXPECT_EQ(shown->findResult()->text(), QStringLiteral("Nie znaleziono"));

    // A second "Instrukcja" brings the same window up again.
    shown->close();
    action("aInstrukcja")->trigger();
    EXPECT_EQ(window->guideWindow(), shown);
    EXPECT_TRUE(shown->isVisible());
    shown->close();
}

TEST_F(MainWindowTest, TheShippedGuideReadsInItsWindow)
{
    AppPaths::setProgramFolderOverride(QStringLiteral(HV_PROGRAM_DIR "/"));
    struct Restore { ~Restore() { AppPaths::setProgramFolderOverride(QString()); } } restore;
    makeWindow();
    ScriptedPrompts prompts;
    action("aInstrukcja")->trigger();
    TForm_Instrukcja *shown = window->guideWindow();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    const QString text = shown->browser()->toPlainText();
    for (const char *topic : {"Grafik", "Faktura", "Kopia bazy danych"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(topic))) << topic;
    if (const QByteArray dir = qgetenv("HV_GRAB_DIR"); !dir.isEmpty())
        shown->grab().save(QString::fromLocal8Bit(dir) + "/instrukcja.png");
    shown->close();
    EXPECT_EQ(prompts.calls().size(), 0u);
}

// With a web address and no browser on the desktop (the real xdg-open), the
// user is told so, with the address to type in.
TEST_F(MainWindowTest, WhenNoBrowserOpensTheAddressIsToldPlainly)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    AppPaths::setProgramFolderOverride(program.path() + "/");
    struct Restore { ~Restore() { AppPaths::setProgramFolderOverride(QString()); } } restore;
    {
        IniFile install;
        install.setPath(program.filePath("Instalacja.ini"));
        install.writeString("Instalacja", "AdresInstrukcji", "https://halvora.example.com/instrukcja");
        install.writeString("Instalacja", "AdresProducenta", "https://halvora.example.com/");
        ASSERT_TRUE(install.save());
    }
    makeWindow();
    window->setUrlOpener(TForm_1HV2::desktopUrlOpener());
    hv::test::MailCapture noBrowser(false);
    ScriptedPrompts prompts;
    prompts.expectWarn(std::nullopt).expectWarn(std::nullopt);
    action("aInstrukcja")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.count(Kind::Warn) == 1; }, 10000));
    EXPECT_EQ(prompts.callsOf(Kind::Warn).front().text,
              QString::fromUtf8("Nie można otworzyć instrukcji programu w przeglądarce internetowej: w systemie nie "
                                "ustawiono domyślnej przeglądarki internetowej.\n\n"
                                "Otwórz ten adres w przeglądarce samodzielnie:\nhttps://halvora.example.com/instrukcja"));
    action("aProgramNaZamow")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.count(Kind::Warn) == 2; }, 10000));
    EXPECT_TRUE(prompts.callsOf(Kind::Warn).back().text.startsWith(
        QString::fromUtf8("Nie można otworzyć strony producenta w przeglądarce internetowej")));
    EXPECT_TRUE(logText().contains("[U1.aInstr.1]"));
    EXPECT_EQ(window->guideWindow(), nullptr) << "the address, not the shipped guide";
}

TEST(ReceptionistsGuide, IsShippedInTheProgramFolder)
{
    // Reads from the folder of the built program and not from the sources, so the test fails when
    // the copying step is lost.
    QFile guide(QStringLiteral(HV_PROGRAM_DIR "/Pomoc/Instrukcja.html"));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly)) << "the build copies it beside the executable";
    const QString text = QString::fromUtf8(guide.readAll());
    for (const char *topic : {"Grafik", "Faktura", "Kopia bazy danych", "#FFF0F0"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(topic))) << topic;
}

TEST_F(MainWindowTest, HousekeepingWithoutSelectedRoomsTellsSoAndRunsNothing)
{
    makeWindow();
    ScriptedPrompts prompts;
    // Queued twice, because each of the two actions below shows a box of its own.
    prompts.expectInform(QStringLiteral("Nie wybrano pokoi."), QStringLiteral("Halvora2"));
    prompts.expectInform(QStringLiteral("Nie wybrano pokoi."), QStringLiteral("Halvora2"));
    action("aZaznaczJakoPosprzatane")->trigger();
    action("aZaznaczJakoNieposprzatane")->trigger();
    EXPECT_EQ(reloads, 0);
    // An empty selection is an ordinary case for the user and leaves no entry in the log.
    EXPECT_EQ(logText(), "");
}

// ---------------------------------------------------------------- with a database

class ConnectedMainWindow : public MainWindowTest
{
protected:
    // The order counts: the database is filled before its path goes into the settings, the
    // settings are saved before the window is made, and the connection lines are set before
    // show(), which starts the connection.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        db = std::make_unique<test::TempDatabase>();
        fillDemoHotel(db->connection(), QDate::currentDate());
        // Client 9001 has two bookings. 9001 has no amount and no payment, so it can be deleted;
        // 9002 costs 100 with 50 paid, so there is 50 left to pay and a payment that stands in the
        // way of deletion.
        db->runScript(QString::fromUtf8(R"(
insert into KLIENCI (ID, NAZWISKO) values (9001, 'Nowak Jan');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (9001, 9001, '2030-04-01', 0, 0, 0, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (9002, 9001, '2030-04-01', 100, 0, 50, 'R');
insert into WPLATY (ID, UNIA_ID, DATA, KWOTA, OPIS) values (9001, 9002, '2030-04-02', 50, 'Zaliczka');
)"));
        // Three active rooms in ID order. Tests index them from 0 to 2, and cleanedFlags sorts the
        // same way.
        rooms = queryInts("select first 3 ID from POKOJE where AKTYWNY = 'T' order by ID");
        ASSERT_EQ(rooms.size(), 3);
        QString script;
        // Three stays of two nights, each a day later than the one before: i = 0 gives 2030-05-10
        // to 2030-05-12, i = 2 gives 2030-05-12 to 2030-05-14. The row IDs are 90011 to 90013. The
        // "%" in '8 %' is left alone by arg(), as no digit follows it.
        for (int i = 0; i < 3; ++i)
            script += QStringLiteral("insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, "
                                     "MELDUNEK, SVAT) values (%1, %2, 9001, 9001, '2030-05-1%3', '2030-05-1%4', 2, "
                                     "'N', '8 %');\n")
                          .arg(90011 + i).arg(rooms[i]).arg(i).arg(i + 2);
        script += QStringLiteral("insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, "
                                 "MELDUNEK, SVAT) values (90021, %1, 9001, 9002, '2030-06-01', '2030-06-03', 1, 'N', "
                                 "'8 %');\n")
                      .arg(rooms[0]);
        // Every room starts as cleaned, so an "N" read later comes from the action under test.
        script += QStringLiteral("update POKOJE set POSPRZATANY = 'T';\n");
        db->runScript(script);

        IniFile ini;
        ini.setPath(AppPaths::settingsFile());
        ini.writeString("FB", "Database", db->path());
        ASSERT_TRUE(ini.save());
        makeWindow();
        const fb::ConnectParams params = test::TempDatabase::connectParams();
        // The window keeps this function after SetUp has returned, so the parameters are captured
        // by value.
        window->setConnectionLinesProvider([params] {
            return QStringList{"user_name=" + params.userName, "password=" + params.password,
                               "lc_ctype=UNICODE_FSS"};
        });
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isConnected(); }, 20000));
        ASSERT_TRUE(window->isConnected()) << logText().toStdString();
        // Connecting requests reloads of its own. The counters go back to zero so that tests can
        // count from their first action.
        reloads = 0;
        seasonReloads = 0;
    }
    void TearDown() override
    {
        // The window goes first, as its session is connected to the database that db looks after.
        // The base TearDown is not called, since this line is all it does.
        destroyWindow();
        db.reset();
    }

    QList<qint64> queryInts(const QString &sql)
    {
        // A new transaction for each call, on the connection of the test and not of the window, so
        // the result shows what the window has really committed by then. The first column alone is
        // read.
        fb::Transaction tr(db->connection());
        fb::Statement st(tr, sql);
        st.execute();
        QList<qint64> out;
        while (st.next())
            out << st.toInt(0);
        return out;
    }
    QStringList queryTexts(const QString &sql)
    {
        fb::Transaction tr(db->connection());
        fb::Statement st(tr, sql);
        st.execute();
        QStringList out;
        while (st.next())
            out << st.toString(0);
        return out;
    }
    void selectBooking(qint64 booking, const QList<qint64> &roomIds)
    {
        // Fills the selection as a click in the chart would and tells the window. The client is
        // fixed, since both bookings made in SetUp belong to client 9001. The days are left as
        // they were.
        ChartSelection &s = window->chartRange().selection();
        s.bookingId = booking;
        s.clientId = 9001;
        s.roomIds = roomIds;
        window->chartSelectionChanged();
    }
    QStringList cleanedFlags()
    {
        // Sorted by ID like rooms, so entry i is the flag of rooms[i]: {"N", "T", "N"} means that
        // the first and the third are not cleaned.
        return queryTexts(QStringLiteral("select POSPRZATANY from POKOJE where ID in (%1, %2, %3) order by ID")
                              .arg(rooms[0]).arg(rooms[1]).arg(rooms[2]));
    }

    std::unique_ptr<test::TempDatabase> db;
    QList<qint64> rooms;
};

TEST_F(ConnectedMainWindow, ConnectionShowsTheChartPanelPropertyAndEnablesTheActions)
{
    EXPECT_EQ(window->statusText(2), "Lokalny");
    EXPECT_EQ(window->statusText(3), "Połączony");
    EXPECT_TRUE(window->chartPanel()->isVisible());
    EXPECT_TRUE(window->chartHost()->isVisible());
    EXPECT_EQ(window->windowTitle(),
              QString::fromUtf8("Halvora 2.0  ::  Pensjonat \"Pod Modrzewiami\", Zofia i Marek Gąsienica-Wawrytko s.c."));
    EXPECT_EQ(window->propertyData().town, "Zakopane");
    EXPECT_TRUE(window->propertyData().autoNotCleaned);

    // Nothing is selected yet. Commands that work on a booking are off, and so is aDodaj, which
    // needs a room and days; the lists and the range commands need no more than the connection.
    QStringList enabled = enabledActions();
    for (const char *name : {"aEdytuj", "aUsun", "aDodajWplate", "aMeldunekWymeldowany", "aDodaj"})
        EXPECT_FALSE(enabled.contains(name)) << name;
    for (const char *name : {"aKlienci", "aPokojeNP", "aDzisiaj", "aWPrawo3", "aZakres2", "aPrzeladuj",
                             "aOpcje", "aListaRezerwacji", "aStawkiVAT"})
        EXPECT_TRUE(enabled.contains(name)) << name;

    ChartSelection &s = window->chartRange().selection();
    s.roomIds = {rooms[0]};
    s.firstDay = d(2030, 5, 10);
    s.lastDay = d(2030, 5, 12);
    window->chartSelectionChanged();
    EXPECT_TRUE(action("aDodaj")->isEnabled());

    // The days set above stay in the selection, so it is the booking alone that now turns aDodaj
    // off.
    selectBooking(9001, rooms);
    EXPECT_FALSE(action("aDodaj")->isEnabled()) << "a selected booking is not a new one";
    for (const char *name : {"aEdytuj", "aUsun", "aMeldunekZameldowany"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    EXPECT_TRUE(window->findChild<QMenu *>("mMeldunek")->menuAction()->isEnabled());

    if (const QByteArray dir = qgetenv("HV_GRAB_DIR"); !dir.isEmpty())
        window->grab().save(QString::fromLocal8Bit(dir) + "/mainwindow_connected.png");
}

TEST_F(ConnectedMainWindow, PropertyNameOnSeveralLinesAndTheTaxNumber)
{
    // The ¦ in the stored name parts its lines; the window title has room for one line and shows a
    // comma and a space there.
    dm->SetParam("DaneObiektu", "ObjNazwa", QString::fromUtf8("Razir Evi Vive¦Sp. z o.o."));
    dm->SetParam("DaneObiektu", "ObjNIP", "526-104-08-28");
    // Values written through dm do not reach the data held by the window by themselves. Connecting
    // again loads them.
    window->Disconnect();
    ASSERT_TRUE(window->Connect());
    EXPECT_EQ(window->windowTitle(), "Halvora 2.0  ::  Razir Evi Vive, Sp. z o.o.");
    EXPECT_EQ(window->propertyData().nip, "526-104-08-28");
    EXPECT_GE(seasonReloads, 1);
}

TEST_F(ConnectedMainWindow, RangeMovesModesAndPickersFollowTheChartRange)
{
    ChartRange &r = window->chartRange();
    // The arguments are the kind, the chart date, the first day and the last day. Fixed dates make
    // the texts below independent of the day on which the test runs.
    r.setState(ChartRange::TwoMonths, d(2023, 3, 10), d(2023, 3, 1), d(2023, 4, 30));
    window->showRangeInPickers();

    struct Step { const char *action; QString od, to, chartDate; const char *checked; };
    // Each row starts from the range that the row before it left. In the last three the chart date
    // stays at 14-02-2023, because it lies inside each new range: 13-02 to 12-03, 01-02 to 30-04
    // and 01-01 to 31-03.
    const Step steps[] = {
        // Two months back; the chart date falls outside and goes to the first day.
        {"aWLewo3", "01-01-2023", "28-02-2023", "01-01-2023", "aZakres2"},
        {"aZakres1", "01-01-2023", "31-01-2023", "01-01-2023", "aZakres1"},
        {"aWPrawo3", "01-02-2023", "28-02-2023", "01-02-2023", "aZakres1"},
        // Half a month turns the range individual: 27 days halved to 13.
        {"aWPrawo2", "14-02-2023", "13-03-2023", "14-02-2023", "aZakresX"},
        {"aWLewo1", "13-02-2023", "12-03-2023", "14-02-2023", "aZakresX"},
        {"aZakres3", "01-02-2023", "30-04-2023", "14-02-2023", "aZakres3"},
        {"aWLewo2", "01-01-2023", "31-03-2023", "14-02-2023", "aZakres3"},
    };
    // Starts at 0, so filling the pickers from the program must not have counted as a change by
    // the user. Each step then requests exactly one reload.
    int expectedReloads = 0;
    for (const Step &s : steps) {
        action(s.action)->trigger();
        ++expectedReloads;
        // Adds the name of the action to any failure in the rest of this pass.
        SCOPED_TRACE(s.action);
        EXPECT_EQ(pickerText("dtpGrafikOd"), s.od);
        EXPECT_EQ(pickerText("dtpGrafikDo"), s.to);
        EXPECT_EQ(pickerText("dtpDataGrafiku"), s.chartDate);
        EXPECT_TRUE(action(s.checked)->isChecked());
        EXPECT_EQ(reloads, expectedReloads);
    }

    // A last day typed too close to the first is moved to first day + 6.
    picker("dtpGrafikDo")->setDate(d(2023, 1, 3));
    // The last step left 01-01-2023 as the first day, and 1 January + 6 days is 7 January.
    EXPECT_EQ(pickerText("dtpGrafikDo"), "07-01-2023");
    EXPECT_TRUE(action("aZakresX")->isChecked());
    // ... and one too far to first day + 100.
    picker("dtpGrafikDo")->setDate(d(2023, 6, 1));
    // 1 January + 100 days: 30 days lead to 31 January, 28 more to the end of February, 31 to the
    // end of March, and the last 11 to 11 April.
    EXPECT_EQ(pickerText("dtpGrafikDo"), "11-04-2023");

    // Typed with the keyboard: each finished section counts as a change.
    QDateEdit *from = picker("dtpGrafikOd");
    const int before = reloads;
    from->setFocus();
    // Typing starts at the day and moves on by itself, so "10042023" is read as 10, 04 and 2023.
    from->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(from, "10042023");
    QTest::keyClick(from, Qt::Key_Return);
    EXPECT_EQ(pickerText("dtpGrafikOd"), "10-04-2023");
    // The last day was 11 April, one day after the new first day and so too close; it moves to 10
    // + 6 = 16 April.
    EXPECT_EQ(pickerText("dtpGrafikDo"), "16-04-2023");
    // Typing reports several changes, so the test asks for more reloads than before and not for a
    // number.
    EXPECT_GT(reloads, before);
    EXPECT_TRUE(action("aZakresX")->isChecked());

    // "Data grafiku:" outside the range recomputes it around the day.
    picker("dtpDataGrafiku")->setDate(d(2023, 9, 15));
    // 10 days before and 30 days after 15 September, the same distances as in the default range.
    EXPECT_EQ(pickerText("dtpGrafikOd"), "05-09-2023");
    EXPECT_EQ(pickerText("dtpGrafikDo"), "15-10-2023");

    action("aDzisiaj")->trigger();
    EXPECT_EQ(r.chartDate(), QDate::currentDate());
    EXPECT_EQ(pickerText("dtpGrafikOd"), QDate::currentDate().addDays(-10).toString("dd-MM-yyyy"));

    const int beforeSort = reloads;
    // The box stood at 0. A combo box reports a change only when the index differs, so choosing 2
    // gives one reload.
    window->findChild<QComboBox *>("cbSortujWg")->setCurrentIndex(2);
    EXPECT_EQ(reloads, beforeSort + 1);
    action("aPrzeladuj")->trigger();
    EXPECT_EQ(reloads, beforeSort + 2);
}

TEST_F(ConnectedMainWindow, CheckInActionsSetTheStateOnEveryRoomOfTheBooking)
{
    ScriptedPrompts prompts;
    selectBooking(9001, rooms);
    // One row for each room of the booking; the booking number is filled in at each use.
    const QString states = QStringLiteral("select MELDUNEK from REZERWACJE where UNIA_ID = %1 order by ID");

    action("aMeldunekZameldowany")->trigger();
    EXPECT_EQ(queryTexts(states.arg(9001)), (QStringList{"Z", "Z", "Z"}));
    EXPECT_EQ(queryTexts(states.arg(9002)), QStringList{"N"}) << "other bookings stay as they are";
    // Checking in must leave the cleaning flags as SetUp made them.
    EXPECT_EQ(cleanedFlags(), (QStringList{"T", "T", "T"}));

    action("aMeldunekNiezameldowany")->trigger();
    EXPECT_EQ(queryTexts(states.arg(9001)), (QStringList{"N", "N", "N"}));

    // Checking out marks the booking's rooms not cleaned while the flag is on.
    action("aMeldunekWymeldowany")->trigger();
    EXPECT_EQ(queryTexts(states.arg(9001)), (QStringList{"W", "W", "W"}));
    EXPECT_EQ(cleanedFlags(), (QStringList{"N", "N", "N"}));
    // At least one reload for each of the three actions; the test does not fix how many each of
    // them makes.
    EXPECT_GE(reloads, 3);
    EXPECT_EQ(prompts.calls().size(), 0u);
    EXPECT_EQ(logText(), "");
}

TEST_F(ConnectedMainWindow, CheckOutWithoutSelectedRoomsSetsTheStateThenSaysNoRooms)
{
    ScriptedPrompts prompts;
    prompts.expectInform(QStringLiteral("Nie wybrano pokoi."), QStringLiteral("Halvora2"));
    // A booking without rooms: the state is set through the booking number, while the marking
    // works on the selected rooms and finds none. The first part therefore succeeds before the box
    // appears.
    selectBooking(9001, {});
    action("aMeldunekWymeldowany")->trigger();
    EXPECT_EQ(queryTexts("select distinct MELDUNEK from REZERWACJE where UNIA_ID = 9001"), QStringList{"W"});
    EXPECT_EQ(cleanedFlags(), (QStringList{"T", "T", "T"}));
    // Nothing is left in the queue, so the expected box was really shown.
    EXPECT_EQ(prompts.pending(), 0);
}

TEST_F(ConnectedMainWindow, CheckOutLeavesTheRoomsAloneWhenTheFlagIsOff)
{
    dm->SetParamInt("Pokoje", "AutoNieposprz", 0);
    // The window goes by the copy of the flag it has loaded, so changing the parameter in the
    // database is not enough.
    window->LoadPropertyData();
    ASSERT_FALSE(window->propertyData().autoNotCleaned);
    ScriptedPrompts prompts;
    selectBooking(9001, rooms);
    action("aMeldunekWymeldowany")->trigger();
    EXPECT_EQ(queryTexts("select distinct MELDUNEK from REZERWACJE where UNIA_ID = 9001"), QStringList{"W"});
    EXPECT_EQ(cleanedFlags(), (QStringList{"T", "T", "T"}));
}

TEST_F(ConnectedMainWindow, HousekeepingActionsMarkTheSelectedRooms)
{
    ScriptedPrompts prompts;
    ChartSelection &s = window->chartRange().selection();
    s.roomIds = {rooms[0], rooms[2]};
    // Triggered without chartSelectionChanged: the action reads the selection at the moment it
    // runs.
    action("aZaznaczJakoNieposprzatane")->trigger();
    // rooms[1] was not selected and keeps its "T".
    EXPECT_EQ(cleanedFlags(), (QStringList{"N", "T", "N"}));
    EXPECT_EQ(reloads, 1);
    s.roomIds = {rooms[2]};
    action("aZaznaczJakoPosprzatane")->trigger();
    // rooms[0] is no longer selected, so it stays "N" from the first action while rooms[2] goes
    // back to "T".
    EXPECT_EQ(cleanedFlags(), (QStringList{"N", "T", "T"}));
    EXPECT_EQ(reloads, 2);
}

TEST_F(ConnectedMainWindow, DeletingABookingAsksTheExactQuestion)
{
    // Room numbers come from the demo data, so they are read from the database and not written
    // into the expected question.
    const QStringList numbers = queryTexts(QStringLiteral("select NUMER from POKOJE where ID in (%1, %2, %3) order by ID")
                                               .arg(rooms[0]).arg(rooms[1]).arg(rooms[2]));
    ASSERT_EQ(numbers.size(), 3);
    // The client is followed by one line for each room, with the dates made in SetUp. The text is
    // compared exactly, including the space before the first line break.
    const QString question = QString::fromUtf8("Na pewno usunąć wybraną rezerwację? \n\nNowak Jan")
                             + QString::fromUtf8("\n10-05-2030 ÷ 12-05-2030,  Pokój '%1'").arg(numbers[0])
                             + QString::fromUtf8("\n11-05-2030 ÷ 13-05-2030,  Pokój '%1'").arg(numbers[1])
                             + QString::fromUtf8("\n12-05-2030 ÷ 14-05-2030,  Pokój '%1'").arg(numbers[2]);
    ScriptedPrompts prompts;
    // The first answer is No, which must leave the rows in place and the command enabled; the same
    // question is then answered with Yes.
    prompts.expectAsk(question, Prompts::Answer::No, QString::fromUtf8("Usunięcie rezerwacji"));
    selectBooking(9001, rooms);
    action("aUsun")->trigger();
    ASSERT_EQ(prompts.count(Kind::Ask), 1);
    EXPECT_EQ(prompts.callsOf(Kind::Ask).front().buttons, Prompts::Buttons::YesNo);
    EXPECT_EQ(prompts.callsOf(Kind::Ask).front().icon, Prompts::Icon::Question);
    EXPECT_EQ(queryInts("select count(*) from REZERWACJE where UNIA_ID = 9001"), QList<qint64>{3});
    EXPECT_TRUE(action("aUsun")->isEnabled());

    prompts.expectAsk(question, Prompts::Answer::Yes, QString::fromUtf8("Usunięcie rezerwacji"));
    action("aUsun")->trigger();
    EXPECT_EQ(queryInts("select count(*) from UNIA where ID = 9001"), QList<qint64>{0});
    EXPECT_EQ(queryInts("select count(*) from REZERWACJE where UNIA_ID = 9001"), QList<qint64>{0});
    // The deleted booking must leave the selection too, or the commands would stay enabled for a
    // booking that is gone.
    EXPECT_FALSE(window->chartRange().selection().hasBooking());
    EXPECT_FALSE(action("aUsun")->isEnabled());
}

TEST_F(ConnectedMainWindow, ABookingWithPaymentsIsKeptAndTheUserIsToldWhy)
{
    // Told at once: no "Na pewno usunąć…?" for a deletion that would be refused.
    ScriptedPrompts prompts;
    prompts.expectWarn(std::nullopt, QString::fromUtf8("Usunięcie rezerwacji"));
    selectBooking(9002, {rooms[0]});
    action("aUsun")->trigger();
    EXPECT_EQ(prompts.count(Kind::Ask), 0);
    ASSERT_EQ(prompts.count(Kind::Warn), 1);
    EXPECT_TRUE(prompts.callsOf(Kind::Warn).front().text.startsWith(
        QString::fromUtf8("Nie można usunąć rezerwacji, ponieważ zarejestrowano do niej wpłaty (1).")));
    EXPECT_EQ(queryInts("select count(*) from UNIA where ID = 9002"), QList<qint64>{1});
    EXPECT_EQ(queryInts("select count(*) from REZERWACJE where UNIA_ID = 9002"), QList<qint64>{1});
    EXPECT_TRUE(window->chartRange().selection().hasBooking());
}

TEST_F(ConnectedMainWindow, DisconnectHidesTheChartAndDisablesTheActions)
{
    selectBooking(9001, rooms);
    window->Disconnect();
    window->UpdateActions();
    EXPECT_EQ(window->statusText(3), "Niepołączony");
    EXPECT_FALSE(window->chartPanel()->isVisible());
    EXPECT_FALSE(window->chartHost()->isVisible());
    EXPECT_FALSE(window->session().isConnected());
    // "Programy na zamówienie" is hidden (so disabled) while the installation has no maker's address.
    EXPECT_EQ(enabledActions(), (QStringList{"aInstrukcja", "aLegenda", "aOProgramie", "aPolaczPonownie", "aWyborDB",
                                             "aZaznaczJakoNieposprzatane", "aZaznaczJakoPosprzatane"}));
    EXPECT_EQ(reloads, 0);
    window->ReloadChart(false, 0);
    EXPECT_EQ(reloads, 0) << "no chart without a database";
}

TEST_F(ConnectedMainWindow, EveryCommandOfTheMenusHasItsWindow)
{
    // aDodajWplate is off without a selected booking, so one is selected before the commands are
    // tested.
    selectBooking(9001, rooms);
    for (const char *name : {"aWplaty", "aDodajWplate", "aFaktury", "aParametry", "aWyborDB", "aKopiaDB"}) {
        EXPECT_TRUE(action(name)->isEnabled()) << name;
        EXPECT_FALSE(action(name)->toolTip().contains(QString::fromUtf8("niedostępne"))) << name;
    }
}

TEST_F(ConnectedMainWindow, WyborDBDisconnectsOpensTheChoiceThenSavesAndReconnects)
{
    ScriptedPrompts prompts;
    // The main window is its parent and deletes it. The command has to open this very object,
    // which the callback checks by its address.
    auto *choice = new TForm_WyborDB(window.get());
    EXPECT_TRUE(action("aWyborDB")->isEnabled());
    EXPECT_EQ(action("aWyborDB")->toolTip(), QString::fromUtf8("Wybór bazy danych"));
    bool disconnectedMeanwhile = false;
    NextModal modal([&](QWidget *w) {
        EXPECT_EQ(w, choice);
        // Both the state the window reports and the session behind it must be closed while the
        // choice is open.
        disconnectedMeanwhile = !window->isConnected() && !window->session().isConnected();
        EXPECT_EQ(choice->databaseList()->currentText(), db->path());
        choice->okButton()->click();
    });
    action("aWyborDB")->trigger();
    EXPECT_TRUE(modal.seen());
    EXPECT_TRUE(disconnectedMeanwhile);
    // Tested without waiting: the new connection is made before trigger() returns.
    EXPECT_TRUE(window->isConnected()) << logText().toStdString();
    // The choice is in the settings file.
    IniFile ini(AppPaths::settingsFile());
    EXPECT_EQ(ini.readString("FB", "Database"), db->path());
    EXPECT_EQ(ini.readString("FB", "Remote"), "0");
    // The chosen database also enters a list. The key P01 appears in both sections and pairs the
    // database with its host.
    EXPECT_EQ(ini.readString("FBDatabases", "P01"), db->path());
    EXPECT_EQ(ini.readString("FBHosts", "P01"), "localhost");
}

TEST_F(ConnectedMainWindow, WyborDBWithAMissingFileLeavesTheProgramUnconnected)
{
    ScriptedPrompts prompts;
    const QString missing = db->folder() + QStringLiteral("/brak.fdb");
    prompts.expectChoose(newDatabaseQuestion(missing), -1, QStringLiteral("Halvora2"));
    auto *choice = new TForm_WyborDB(window.get());
    NextModal modal([&](QWidget *) {
        choice->databaseList()->setEditText(missing);
        choice->okButton()->click();
    });
    action("aWyborDB")->trigger();
    EXPECT_TRUE(modal.seen());
    EXPECT_FALSE(window->isConnected());
    EXPECT_EQ(window->connectionSettings().database, missing);
    EXPECT_EQ(IniFile(AppPaths::settingsFile()).readString("FB", "Database"), missing);
    EXPECT_EQ(prompts.count(Kind::Ask), 0);
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(ConnectedMainWindow, KopiaDBWorksWhileDisconnectedAndReconnectsAfterwards)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath("kopia.fbk");
    // One pass through the window for either button: check that the connection is closed, press
    // the button, compare the last line of the log and close. The program must be connected again
    // once trigger() has returned.
    auto useWindow = [&](const char *buttonName, const QString &expectedLastLine) {
        NextModal modal([&](QWidget *w) {
            auto *form = qobject_cast<TForm_KopiaDB *>(w);
            ASSERT_NE(form, nullptr);
            EXPECT_FALSE(window->session().isConnected()) << "the program's connection is closed meanwhile";
            EXPECT_EQ(form->findChild<QTableWidget *>("sgInfo")->item(1, 1)->text(), db->path());
            // The work is finished when click() returns, so the log can be read straight away.
            form->findChild<QPushButton *>(buttonName)->click();
            const QTextDocument *log = form->findChild<QTextEdit *>("mmLog")->document();
            EXPECT_EQ(log->lastBlock().text(), expectedLastLine) << log->toPlainText().toStdString();
            form->close();
        });
        action("aKopiaDB")->trigger();
        EXPECT_TRUE(modal.seen());
        EXPECT_TRUE(window->isConnected());
    };

    {
        ScriptedPrompts prompts;
        prompts.expectSaveFile(file);
        // After a backup the last line of the log is the name of the file written.
        useWindow("btnZapisz", file);
    }
    EXPECT_TRUE(QFileInfo(file).isFile());
    IniFile ini;
    ASSERT_TRUE(ini.load(AppPaths::settingsFile()));
    EXPECT_EQ(ini.readString("FB", "BackupDir"), folder.path()) << "written when the window closes";

    // A payment lost after the backup comes back with the restore.
    db->runScript("delete from WPLATY where ID = 9001;");
    // The test's own connection is closed for the restore and opened again afterwards, so that it
    // does not hold the database while its contents are replaced.
    db->close();
    {
        ScriptedPrompts prompts;
        // The question comes first and the file is chosen after it.
        prompts.expectAsk(TForm_KopiaDB::restoreQuestion(), Prompts::Answer::Yes);
        prompts.expectOpenFile(file);
        useWindow("btnWczytaj", "Poprawnie odtworzono bazę danych z kopii");
    }
    db->reopen();
    // The row was deleted after the backup, so finding it again shows that the contents really
    // come from the copy.
    EXPECT_EQ(queryInts("select ID from WPLATY where ID = 9001"), QList<qint64>{9001});
}

TEST_F(ConnectedMainWindow, ADatabaseARestoreLeftShutDownIsNotWorkedOn)
{
    window->Disconnect();
    db->close();
    {
        // As a restore that did not finish leaves it.
        fb::Service service(QString(), test::TempDatabase::connectParams());
        service.startFullShutdown(db->path());
        service.run({});
    }
    ScriptedPrompts prompts;
    prompts.expectAsk(std::nullopt, Prompts::Answer::No);
    EXPECT_FALSE(window->Connect());
    const auto asks = prompts.callsOf(ScriptedPrompts::Kind::Ask);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_TRUE(asks[0].text.contains("odtwarzanie bazy danych z kopii nie zostało dokończone"))
        << asks[0].text.toStdString();
    EXPECT_FALSE(window->isConnected());
    EXPECT_NE(window->statusText(3), "Połączony");
    window->UpdateActions();
    EXPECT_FALSE(action("aKopiaDB")->isEnabled());
}

TEST_F(ConnectedMainWindow, DodajWplateTakesAPaymentForTheSelectedBookingAndReloadsTheChart)
{
    ScriptedPrompts prompts;
    auto *payments = new TForm_Wplaty(window.get());
    QList<qint64> reloadedOn;
    // Connected in addition to the counter of the fixture, because here the booking passed with
    // the request matters.
    QObject::connect(window.get(), &TForm_1HV2::chartReloadRequested,
                     [&](bool, qint64 booking) { reloadedOn << booking; });
    selectBooking(9002, {rooms[0]});
    bool editorSeen = false;
    NextModal modal([&](QWidget *w) {
        EXPECT_EQ(w, payments);
        EXPECT_EQ(payments->bookingId(), 9002);
        EXPECT_EQ(payments->clientEdit()->text(), "Nowak Jan");
        // The date is the DATAZGLOSZ of booking 9002 from SetUp; the number shown is built from it
        // together with the ID.
        EXPECT_EQ(payments->bookingEdit()->text(), bookingNumber(9002, QDate(2030, 4, 1)));
        EXPECT_EQ(payments->dataset()->rowCount(), 1);
        // The 50,00 left to pay is offered and taken.
        NextModal editor([&](QWidget *e) {
            // The booking costs 100 and the payment from SetUp covers 50. The amount is shown with
            // a decimal comma.
            EXPECT_EQ(e->findChild<QLineEdit *>("Kwota")->text(), "50,00");
            e->findChild<QPushButton *>("btnOK")->click();
        });
        // The editor opens on top of the payments window, so its own NextModal is set up inside
        // the callback of the first. trigger() returns when the editor has closed.
        payments->addAction()->trigger();
        editorSeen = editor.seen();
        EXPECT_EQ(payments->dataset()->rowCount(), 2);
        payments->reject();
    });
    action("aDodajWplate")->trigger();
    EXPECT_TRUE(modal.seen());
    EXPECT_TRUE(editorSeen);
    // The two payments of 50 cover the whole 100, which turns the status from "R" to "Z".
    EXPECT_EQ(queryTexts("select STATUS from UNIA where ID = 9002"), QStringList{"Z"});
    EXPECT_EQ(reloadedOn, QList<qint64>{9002}) << "the chart shows the new status";

    // "Wpłaty" opens the whole register of the month, nothing fixed.
    NextModal all([&](QWidget *w) {
        EXPECT_EQ(w, payments);
        // The same window object is used again, so the booking and client of the first opening
        // must have been cleared.
        EXPECT_EQ(payments->bookingId(), 0);
        EXPECT_EQ(payments->clientId(), 0);
        EXPECT_TRUE(payments->dateCheck()->isChecked());
        payments->reject();
    });
    action("aWplaty")->trigger();
    EXPECT_TRUE(all.seen());
    // Opening the register without a booking asks for a reload too, which makes two.
    EXPECT_EQ(reloadedOn.size(), 2);
}

TEST_F(ConnectedMainWindow, FakturyOpensTheInvoiceListWithoutAClientAndReloadsTheChart)
{
    ScriptedPrompts prompts;
    auto *invoices = new TForm_Faktury(window.get());
    // Hides the counter of the same name in the fixture and counts the reloads of this command
    // alone.
    int reloads = 0;
    QObject::connect(window.get(), &TForm_1HV2::chartReloadRequested, [&](bool, qint64) { ++reloads; });
    NextModal modal([&](QWidget *w) {
        EXPECT_EQ(w, invoices);
        EXPECT_EQ(w->windowTitle(), "Faktury");
        EXPECT_EQ(invoices->clientFilterId(), 0);
        EXPECT_TRUE(invoices->clientEdit()->text().isEmpty());
        EXPECT_TRUE(invoices->dateFilter()->isOn()) << "without a client the month is listed";
        // Ends the callback before a null data set would be dereferenced.
        ASSERT_NE(invoices->dataset(), nullptr);
        EXPECT_TRUE(invoices->dataset()->isOpen());
        invoices->reject();
    });
    action("aFaktury")->trigger();
    EXPECT_TRUE(modal.seen());
    EXPECT_EQ(reloads, 1);
}

TEST_F(ConnectedMainWindow, StatystykaOpensOnLastMonth)
{
    ScriptedPrompts prompts;
    auto *stats = new TForm_Statystyka(window.get());
    NextModal modal([&](QWidget *w) {
        EXPECT_EQ(w, stats);
        EXPECT_EQ(w->windowTitle(), "Statystyka");
        // Going back a month from the first day avoids months of different length. On 15 March
        // this is 1 February, and adding a month and taking off a day gives the last day of
        // February, in leap years too.
        const QDate first = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).addMonths(-1);
        EXPECT_EQ(stats->dateFilter()->from(), first);
        EXPECT_EQ(stats->dateFilter()->to(), first.addMonths(1).addDays(-1));
        EXPECT_TRUE(stats->stats().has_value());
        stats->reject();
    });
    action("aStatystyka")->trigger();
    EXPECT_TRUE(modal.seen());
}

TEST_F(ConnectedMainWindow, ParametryPutsNothingBackThatAnotherWorkstationChanged)
{
    ScriptedPrompts prompts;
    // A copy taken before any change, so that it can be compared with what the window holds later.
    const PropertyData held = window->propertyData();
    // Another workstation renames the property after this one connected.
    auto renameElsewhere = [&](const char *name) {
        fb::Transaction tr(db->connection());
        // Firebird's update or insert changes the row with the same GRUPA and NAZWA, or adds it if
        // there is none.
        fb::Statement st(tr, QStringLiteral("update or insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) "
                                            "values ('DaneObiektu', 'ObjNazwa', '%1') matching (GRUPA, NAZWA)")
                                 .arg(QString::fromUtf8(name)));
        st.execute();
        // The window works on another connection and would not see the new name without the
        // commit.
        tr.commit();
    };
    auto storedName = [&] {
        return queryTexts(QStringLiteral("select WARTOSC from PARAMETRY where GRUPA = 'DaneObiektu' "
                                         "and NAZWA = 'ObjNazwa'"));
    };
    renameElsewhere("Nowa nazwa");

    // "Anuluj": nothing is written, the values held stay.
    ASSERT_TRUE(action("aParametry")->isEnabled());
    NextModal cancelled([&](QWidget *w) {
        auto *form = qobject_cast<TForm_Parametry *>(w);
        // Not an ASSERT: that would leave the callback with the window still open, and trigger()
        // would never return. The else branch closes whatever window came up.
        EXPECT_TRUE(form);
        if (form) {
            EXPECT_EQ(form->currentPageName(), "tsDaneObiektu");
            form->findChild<QLineEdit *>("edObjTelef")->setText(QStringLiteral("22 999 99 99"));
            form->cancelButton()->click();
        } else {
            w->close();
        }
    });
    action("aParametry")->trigger();
    EXPECT_TRUE(cancelled.seen());
    EXPECT_EQ(storedName(), QStringList{"Nowa nazwa"});
    // Cancelling changes nothing in memory either: not the telephone typed in, and not the name
    // stored by the other workstation.
    EXPECT_EQ(window->propertyData(), held);

    // OK writes only what was changed; the values held are taken from the database.
    NextModal saved([&](QWidget *w) {
        auto *form = qobject_cast<TForm_Parametry *>(w);
        EXPECT_TRUE(form);
        if (form) {
            // Renamed while the window is open, so its name field is out of date by now. Writing
            // back every field on OK would undo this change.
            renameElsewhere("Hotel Dąb¦Spa");
            form->findChild<QLineEdit *>("edObjTelef")->setText(QStringLiteral("22 999 99 99"));
            form->findChild<QCheckBox *>("cbAutoNieposprz")->setChecked(!held.autoNotCleaned);
            form->okButton()->click();
        } else {
            w->close();
        }
    });
    action("aParametry")->trigger();
    EXPECT_TRUE(saved.seen());
    EXPECT_EQ(storedName(), QStringList{"Hotel Dąb¦Spa"});
    EXPECT_EQ(window->propertyData().phone, "22 999 99 99");
    // The window takes over the name from the database although the user changed other fields, so
    // the data it holds is read again after saving.
    EXPECT_EQ(window->propertyData().name, "Hotel Dąb¦Spa");
    EXPECT_EQ(window->propertyData().autoNotCleaned, !held.autoNotCleaned);
    EXPECT_EQ(window->windowTitle(), "Halvora 2.0  ::  Hotel Dąb, Spa");
}

TEST_F(ConnectedMainWindow, ParametryRestartsTheKsefSenderWithWhatWasSaved)
{
    using invoicing::ksef::KsefSender;
    ScriptedPrompts prompts;
    KsefStatusLine *line = window->ksefLine();
    ASSERT_TRUE(line->notSendingReason().contains("nie ma certyfikatu ani tokenu")) << line->notSendingReason().toStdString();
    EXPECT_EQ(KsefSender::instance(), nullptr);

    // A token and a stand-in address saved with OK: the sender starts with them, no restart of the program.
    NextModal saved([&](QWidget *w) {
        auto *form = qobject_cast<TForm_Parametry *>(w);
        ASSERT_TRUE(form);
        form->ksefPage()->authenticationGroup()->tokenEdit()->setText(
            QStringLiteral("20260105-EC-0123456789-ABCDEF0123-45|nip-7361002426|00112233445566778899aabbccddeeff"));
        form->ksefPage()->apiAddressEdit()->setText(QStringLiteral("https://127.0.0.1:9/v2"));
        form->okButton()->click();
    });
    action("aParametry")->trigger();
    EXPECT_TRUE(saved.seen());
    EXPECT_TRUE(line->notSendingReason().isEmpty()) << line->notSendingReason().toStdString();
    ASSERT_NE(KsefSender::instance(), nullptr);
    EXPECT_TRUE(KsefSender::instance()->isStarted());

    // Removed again: this workstation stops sending.
    prompts.expectAsk(std::nullopt, Prompts::Answer::Yes);
    NextModal removed([&](QWidget *w) {
        auto *form = qobject_cast<TForm_Parametry *>(w);
        ASSERT_TRUE(form);
        form->ksefPage()->authenticationGroup()->removeButton()->click();
        form->okButton()->click();
    });
    action("aParametry")->trigger();
    EXPECT_TRUE(removed.seen());
    EXPECT_EQ(KsefSender::instance(), nullptr);
    EXPECT_FALSE(line->notSendingReason().isEmpty());
    EXPECT_EQ(invoicing::ksef::KsefCredentials::read(invoicing::ksef::credentialUse::Authentication).status,
              invoicing::ksef::KsefCredentials::Status::Missing);
}

TEST_F(ConnectedMainWindow, KeysOfTheCommandsAreShownAndTheBookingKeysActOnlyInTheChart)
{
    struct Key { const char *action; QKeySequence key; };
    const Key keys[] = {
        {"aDodaj", QKeySequence(Qt::Key_Insert)},
        {"aEdytuj", QKeySequence(Qt::Key_Return)},
        {"aUsun", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {"aPrzeladuj", QKeySequence(Qt::Key_F5)},
        {"aDzisiaj", QKeySequence(Qt::CTRL | Qt::Key_D)},
        {"aWLewo1", QKeySequence(Qt::CTRL | Qt::Key_Left)},
        {"aWPrawo1", QKeySequence(Qt::CTRL | Qt::Key_Right)},
        {"aWLewo2", QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        {"aWPrawo2", QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
        {"aWLewo3", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_PageUp)},
        {"aWPrawo3", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_PageDown)},
    };
    for (const Key &k : keys)
        EXPECT_EQ(action(k.action)->shortcut(), k.key) << k.action;
    // shortcut() gives the first key of the list, so the Enter key of the number pad is looked up
    // among all of them.
    EXPECT_TRUE(action("aEdytuj")->shortcuts().contains(QKeySequence(Qt::Key_Enter)));

    // A focusable stand-in for the chart inside the chart host.
    auto *chart = new QWidget(window->chartHost());
    // A plain QWidget takes no focus by default, and the booking keys depend on the focus being
    // inside the chart host.
    chart->setFocusPolicy(Qt::StrongFocus);
    window->chartHost()->layout()->addWidget(chart);
    window->activateWindow();
    // Focus and shortcuts work in the active window, so the key presses have to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    QMap<QString, int> fired;
    // name is captured by value, as the loop variable is gone when the signal comes; it points to
    // a string literal, which stays valid.
    for (const char *name : {"aDodaj", "aEdytuj", "aUsun", "aPrzeladuj", "aWPrawo1"})
        QObject::connect(action(name), &QAction::triggered, [&fired, name] { ++fired[QString::fromLatin1(name)]; });
    ScriptedPrompts prompts;
    prompts.expectAsk(std::nullopt, Prompts::Answer::No);   // the delete question
    // The editor is not made in this test: the commands only run and reload.
    selectBooking(9001, rooms);

    // In a date picker Enter, Insert and Ctrl+Del stay the picker's.
    picker("dtpDataGrafiku")->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker("dtpDataGrafiku")->hasFocus(); }, 2000));
    for (const QKeySequence &k : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Insert),
                                  QKeySequence(Qt::CTRL | Qt::Key_Delete)})
        QTest::keySequence(QApplication::focusWidget(), k);
    EXPECT_TRUE(fired.isEmpty()) << fired.keys().join(',').toStdString();
    // F5 works wherever the focus is in the main window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    EXPECT_EQ(fired.value("aPrzeladuj"), 1);

    chart->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart->hasFocus(); }, 2000));
    QTest::keyClick(chart, Qt::Key_Return);
    EXPECT_EQ(fired.value("aEdytuj"), 1);
    QTest::keyClick(chart, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(fired.value("aUsun"), 1);
    // The delete command got as far as its question, which was answered with No, so the booking is
    // still there for the next keys.
    EXPECT_EQ(prompts.count(Kind::Ask), 1);
    const QDate start = window->chartRange().start();
    QTest::keyClick(chart, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(fired.value("aWPrawo1"), 1);
    // The key moved the range by one day, so it reached the real command and not just the counter.
    EXPECT_EQ(window->chartRange().start(), start.addDays(1));

    // Insert books the chart's selection when it allows a new booking.
    ChartSelection &s = window->chartRange().selection();
    // Emptied as a whole: a booking number left over would keep aDodaj disabled.
    s = ChartSelection{};
    s.roomIds = {rooms[0]};
    s.firstDay = d(2030, 7, 10);
    s.lastDay = d(2030, 7, 12);
    window->chartSelectionChanged();
    ASSERT_TRUE(action("aDodaj")->isEnabled());
    QTest::keyClick(chart, Qt::Key_Insert);
    EXPECT_EQ(fired.value("aDodaj"), 1);
}

TEST_F(ConnectedMainWindow, MeldunekTicksTheStateAllRoomsOfTheBookingShare)
{
    auto ticked = [this] {
        QStringList out;
        for (const char *name : {"aMeldunekNiezameldowany", "aMeldunekZameldowany", "aMeldunekWymeldowany"})
            if (action(name)->isChecked())
                out << QString::fromLatin1(name);
        return out;
    };
    selectBooking(9001, rooms);
    // SetUp stores "N" for all three rooms of this booking.
    EXPECT_EQ(ticked(), QStringList{"aMeldunekNiezameldowany"});
    action("aMeldunekZameldowany")->trigger();
    EXPECT_EQ(ticked(), QStringList{"aMeldunekZameldowany"});

    // Rooms in different states: nothing ticked; the menu reads the state again as it opens.
    {
        // Goes past the window, as another workstation would. Row 90012 is the second room, so the
        // states are now Z, W and Z.
        fb::Transaction tr(db->connection());
        fb::Statement st(tr, QStringLiteral("update REZERWACJE set MELDUNEK = 'W' where ID = 90012"));
        st.execute();
        tr.commit();
    }
    // Sent by hand, because really opening the menu would wait for the user. Qt signals are
    // public, so a test can emit them.
    emit window->findChild<QMenu *>("mMeldunek")->aboutToShow();
    EXPECT_EQ(ticked(), QStringList{});

    // No booking selected: nothing ticked.
    window->chartRange().selection() = ChartSelection{};
    window->chartSelectionChanged();
    EXPECT_EQ(ticked(), QStringList{});
}

} // namespace
