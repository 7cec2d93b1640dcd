#include "app/TForm_1HV2.h"

#include "Version.h"
#include "app/ConnectionKeeper.h"
#include "chart/ui/ChartLegend.h"
#include "chart/ui/TFunGDIPlus.h"
#include "chart/ui/TForm_Opcje.h"
#include "connection/DatabaseUpgrade.h"
#include "connection/ui/TForm_KopiaDB.h"
#include "connection/ui/TForm_WyborDB.h"
#include "data/base/AppPaths.h"
#include "data/base/SafeFileWrite.h"
#include "reservations/BookingCheckIn.h"
#include "core/FirstSteps.h"
#include "masterdata/Housekeeping.h"
#include "core/schema/Schema.h"
#include "app/AppIcon.h"
#include "app/FirstStepsPanel.h"
#include "app/NewDatabaseOffer.h"
#include "app/PaintedIcons.h"
#include "app/SignalCloser.h"
#include "app/TForm_Instrukcja.h"
#include "app/TForm_OProgramie.h"
#include "data/ConnectionAccount.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/Prompts.h"
#include "data/Session.h"
#include "data/fb/FbError.h"
#include "data/fb/Dataset.h"
#include "data/fb/DatasetModel.h"
#include "data/fb/Transaction.h"
#include "invoicing/ui/TForm_Faktury.h"
#include "app/KsefStatusLine.h"
#include "masterdata/ui/TForm_Cennik.h"
#include "masterdata/ui/TForm_Klienci.h"
#include "masterdata/ui/TForm_Sezony.h"
#include "masterdata/ui/TForm_Pokoje.h"
#include "masterdata/ui/TForm_PokojeNPosprzatane.h"
#include "masterdata/ui/TForm_Standardy.h"
#include "masterdata/ui/TForm_StawkiVAT.h"
#include "parameters/ui/TForm_Parametry.h"
#include "payments/Settlement.h"
#include "payments/ui/TForm_Wplaty.h"
#include "reservations/ui/TForm_ListaRezerwacji.h"
#include "reservations/ui/TForm_Rezerwacja.h"
#include "statistics/ui/TForm_Statystyka.h"
#include "ui/WaitCursor.h"
#include "ui/WidgetPrompts.h"
#include "ui/WaitCursor.h"
#include "ui/WindowPlacement.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QTime>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdlib>
#include <exception>
#include <stdexcept>

namespace hv {

namespace {

const QString kCaptionPrefix = QStringLiteral("Halvora 2.0  ::  ");
// Section of the installation file that installationAddress reads; the message about an unset
// address shows it to the user too, so the two stay in step through this constant.
const QString kInstallSection = QStringLiteral("Instalacja");
// Relative to the program folder and appended to AppPaths::programFolder() without a slash between
// them, so that folder has to end with one.
const QString kGuideFile = QStringLiteral("Pomoc/Instrukcja.html");

// Takes the icon from the desktop's theme and falls back to the widget style's standard picture,
// so an action still gets an icon when the theme lacks the name.
QIcon themed(const QWidget *w, const char *themeName, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QString::fromLatin1(themeName), w->style()->standardIcon(fallback));
}

} // namespace

TForm_1HV2::TForm_1HV2(QWidget *parent)
    : MainFrame(parent),
      m_session(std::make_unique<Session>()),
      m_prompts(std::make_unique<WidgetPrompts>(this)),
      m_urlOpener(desktopUrlOpener()),
      m_connectionLines([] { return connectionParameters(); })
{
    setObjectName(QStringLiteral("TForm_1HV2"));
    // No seeding here: QRandomGenerator::global() is seeded by the system at start.
    AppPaths::ensureDataFolder();
    m_settings.load(AppPaths::settingsFile());
    Session::setInstance(m_session.get());

    ensureIconTheme();
    setWindowIcon(applicationIcon());
    setWindowTitle(captionFor(m_property));
    resize(1100, 700);

    createActions();
    createMenus();
    createToolBars();
    createChartPanel();
    createStatusBar();

    m_chartHost = new QFrame(this);
    m_chartHost->setObjectName(QStringLiteral("frmGrafik"));
    m_chartHost->setFrameShape(QFrame::StyledPanel);
    auto *hostLayout = new QVBoxLayout(m_chartHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlCentralny"));
    auto *centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(2, 2, 2, 2);
    m_firstSteps = new FirstStepsPanel([this](const QString &name) {
        if (QAction *a = findChild<QAction *>(name); a && a->isEnabled())
            a->trigger();
    }, central);
    m_firstSteps->hide();
    centralLayout->addWidget(m_firstSteps);
    centralLayout->addWidget(m_chartHost);
    setCentralWidget(central);
    m_chartHost->hide();
    m_chartPanel->hide();
    createShortcuts();
    m_about = new TForm_OProgramie(this);

    m_firstStartTimer.setSingleShot(true);
    m_firstStartTimer.setInterval(100);
    connect(&m_firstStartTimer, &QTimer::timeout, this, &TForm_1HV2::firstStartTimeout);
    m_databaseChoiceTimer.setSingleShot(true);
    m_databaseChoiceTimer.setInterval(100);
    connect(&m_databaseChoiceTimer, &QTimer::timeout, this, &TForm_1HV2::databaseChoiceTimeout);

    // Told from inside the failing call: the window's own work waits for the event loop.
    m_keeper = new ConnectionKeeper(*m_session, this);
    m_session->setLossHandler([this] {
        QMetaObject::invokeMethod(this, &TForm_1HV2::connectionLost, Qt::QueuedConnection);
    });
    m_session->setRestoredHandler([this] {
        m_restorePending = true;
        QMetaObject::invokeMethod(this, &TForm_1HV2::connectionRestored, Qt::QueuedConnection);
    });

    refreshStatus();
    UpdateActions();
}

TForm_1HV2::~TForm_1HV2()
{
    m_session->setLossHandler({});
    m_session->setRestoredHandler({});
    m_keeper->stop();
    m_keeper->watch(false);
    emit chartConnectionClosing();
    m_firstStartTimer.stop();
    m_databaseChoiceTimer.stop();
    // Feature windows call back into this window (and use its session) while
    // they go: they go first, while it is still whole.
    const auto children = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (const QPointer<QWidget> &child : QList<QPointer<QWidget>>(children.begin(), children.end()))
        delete child.data();
    if (Prompts::installed() == m_prompts.get())
        Prompts::setInstance(nullptr);
    if (Session::instance() == m_session.get())
        Session::setInstance(nullptr);
}

// ------------------------------------------------------------------ building

QAction *TForm_1HV2::makeAction(const char *name, const QString &caption, const QString &hint, const QIcon &icon)
{
    // The window owns the action, and its object name is the key by which the menus, tool bars,
    // shortcuts and m_commands find it through findChild. Renaming an action therefore means
    // changing those lookups too.
    auto *a = new QAction(icon, caption, this);
    a->setObjectName(QString::fromLatin1(name));
    // Without a hint the action keeps Qt's default tool tip, which is made from its caption, and
    // has no text for the status bar.
    if (!hint.isEmpty()) {
        a->setStatusTip(hint);
        a->setToolTip(hint);
    }
    // Captions such as "Programy na zamówienie" must not lose a letter to a mnemonic.
    a->setIconVisibleInMenu(true);
    return a;
}

void TForm_1HV2::createActions()
{
    using SP = QStyle;
    auto connected = [this](QAction *a) { m_whenConnected.push_back(a); return a; };
    auto booking = [this](QAction *a) { m_whenBooking.push_back(a); return a; };

    m_aDodaj = makeAction("aDodaj", QStringLiteral("Dodaj"), QStringLiteral("Dodaj nową rezerwację"),
                          themed(this, "document-new", SP::SP_FileIcon));
    connect(m_aDodaj, &QAction::triggered, this, &TForm_1HV2::onDodaj);
    QAction *a = booking(makeAction("aEdytuj", QStringLiteral("Edytuj"), QStringLiteral("Edytuj rezerwację"),
                                    themed(this, "document-open", SP::SP_FileDialogDetailedView)));
    connect(a, &QAction::triggered, this, &TForm_1HV2::onEdytuj);
    a = booking(makeAction("aUsun", QStringLiteral("Usuń"), QStringLiteral("Usuń rezerwację"),
                           themed(this, "edit-delete", SP::SP_TrashIcon)));
    connect(a, &QAction::triggered, this, &TForm_1HV2::onUsun);
    a = connected(makeAction("aWplaty", QStringLiteral("Wpłaty"), {}, QIcon()));
    connect(a, &QAction::triggered, this, &TForm_1HV2::onWplaty);
    a = booking(makeAction("aDodajWplate", QStringLiteral("Dodaj wpłatę"), {}, QIcon()));
    connect(a, &QAction::triggered, this, &TForm_1HV2::onDodajWplate);
    a = booking(makeAction("aMeldunekNiezameldowany", QStringLiteral("Niezameldowany"), {}, QIcon()));
    connect(a, &QAction::triggered, this, &TForm_1HV2::onMeldunekNiezameldowany);
    a = booking(makeAction("aMeldunekZameldowany", QStringLiteral("Zameldowany"), {}, QIcon()));
    connect(a, &QAction::triggered, this, &TForm_1HV2::onMeldunekZameldowany);
    a = booking(makeAction("aMeldunekWymeldowany", QStringLiteral("Wymeldowany"), {}, QIcon()));
    connect(a, &QAction::triggered, this, &TForm_1HV2::onMeldunekWymeldowany);
    // Ticked: the state all rooms of the selected booking share (none when they differ).
    auto *checkInGroup = new QActionGroup(this);
    checkInGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const std::pair<const char *, QString> checkIns[] = {{"aMeldunekNiezameldowany", schema::code::Niezameldowany},
                                                         {"aMeldunekZameldowany", schema::code::Zameldowany},
                                                         {"aMeldunekWymeldowany", schema::code::Wymeldowany}};
    for (const auto &[name, code] : checkIns) {
        QAction *state = findChild<QAction *>(QString::fromLatin1(name));
        state->setCheckable(true);
        checkInGroup->addAction(state);
        m_checkInActions.push_back({state, code});
    }
    a = connected(makeAction("aListaRezerwacji", QStringLiteral("Lista Rezerwacji"), {},
                             themed(this, "view-list-details", SP::SP_FileDialogListView)));
    connect(a, &QAction::triggered, this, &TForm_1HV2::onListaRezerwacji);

    a = connected(makeAction("aKlienci", QStringLiteral("Klienci"), {}, themed(this, "system-users", SP::SP_DirHomeIcon)));
    connect(a, &QAction::triggered, this, &TForm_1HV2::onKlienci);
    m_aPokoje = connected(makeAction("aPokoje", QStringLiteral("Pokoje"), {}, themed(this, "go-home", SP::SP_DirIcon)));
    connect(m_aPokoje, &QAction::triggered, this, &TForm_1HV2::onPokoje);
    a = connected(makeAction("aStandardy", QStringLiteral("Standardy"), {},
                             starIcon()));
    connect(a, &QAction::triggered, this, &TForm_1HV2::onStandardy);
    a = connected(makeAction("aSezony", QStringLiteral("Sezony"), {},
                             themed(this, "x-office-calendar", SP::SP_FileDialogInfoView)));
    connect(a, &QAction::triggered, this, &TForm_1HV2::onSezony);
    a = connected(makeAction("aCennik", QStringLiteral("Cennik"), {},
                             themed(this, "accessories-calculator", SP::SP_FileDialogContentsView)));
    connect(a, &QAction::triggered, this, &TForm_1HV2::onCennik);
    a = connected(makeAction("aStawkiVAT", QStringLiteral("Stawki VAT"), {}, QIcon()));
    connect(a, &QAction::triggered, this, &TForm_1HV2::onStawkiVAT);
    a = connected(makeAction("aFaktury", QStringLiteral("Faktury"), QStringLiteral("Faktury"),
                             themed(this, "accessories-text-editor", SP::SP_FileIcon)));
    connect(a, &QAction::triggered, this, &TForm_1HV2::onFaktury);
    a = connected(makeAction("aStatystyka", QStringLiteral("Statystyka"), QStringLiteral("Obłożenie i przychody"),
                             themed(this, "office-chart-bar", SP::SP_FileDialogDetailedView)));
    connect(a, &QAction::triggered, this, &TForm_1HV2::onStatystyka);
    m_aPokojeNP = connected(makeAction("aPokojeNP", QStringLiteral("Pokoje nieposprzątane"), {},
                                       themed(this, "edit-clear", SP::SP_DialogResetButton)));
    connect(m_aPokojeNP, &QAction::triggered, this, &TForm_1HV2::onPokojeNP);

    a = connected(makeAction("aDzisiaj", QStringLiteral("Dzisiaj"), QStringLiteral("Dzisiaj"),
                             calendarIcon(QString::number(QDate::currentDate().day()))));
    connect(a, &QAction::triggered, this, &TForm_1HV2::onDzisiaj);

    struct Move { const char *name; const char *caption; int step; };
    const Move moves[] = {
        {"aWLewo1", "Przesuń w lewo 1 dzień", -1},
        {"aWPrawo1", "Przesuń w prawo 1 dzień", +1},
        {"aWLewo2", "Przesuń w lewo, mały skok", -2},
        {"aWPrawo2", "Przesuń w prawo, mały skok", +2},
        {"aWLewo3", "Przesuń w lewo, duży skok", -3},
        {"aWPrawo3", "Przesuń w prawo, duży skok", +3},
    };
    for (const Move &m : moves) {
        const QString caption = QString::fromUtf8(m.caption);
        a = connected(makeAction(m.name, caption, caption, moveIcon(m.step, std::abs(m.step))));
        const int step = m.step;
        connect(a, &QAction::triggered, this, [this, step] { moveRange(step); });
    }

    m_rangeGroup = new QActionGroup(this);
    m_rangeGroup->setExclusive(true);
    struct Kind { const char *name; const char *caption; const char *label; };
    const Kind kinds[] = {
        {"aZakresX", "Zakres indywidualny", "X"},
        {"aZakres1", "Zakres - 1 miesiąc", "1"},
        {"aZakres2", "Zakres - 2 miesiące", "2"},
        {"aZakres3", "Zakres - 3 miesiące", "3"},
    };
    for (int k = 0; k < 4; ++k) {
        const QString caption = QString::fromUtf8(kinds[k].caption);
        a = connected(makeAction(kinds[k].name, caption, caption, calendarIcon(QString::fromLatin1(kinds[k].label))));
        a->setCheckable(true);
        m_rangeGroup->addAction(a);
        m_rangeKinds[k] = a;
        connect(a, &QAction::triggered, this, [this, k] { setRangeKind(k); });
    }

    a = connected(makeAction("aPrzeladuj", QStringLiteral("Przeładuj"), QStringLiteral("Przeładuj"),
                             reloadIcon()));
    connect(a, &QAction::triggered, this, &TForm_1HV2::onPrzeladuj);

    // What the chart's colours and pictures mean; needs no database.
    a = makeAction("aLegenda", QStringLiteral("Legenda grafiku..."), QStringLiteral("Co oznaczają kolory i ikony grafiku"),
                   themed(this, "help-faq", SP::SP_MessageBoxQuestion));
    connect(a, &QAction::triggered, this, &TForm_1HV2::onLegenda);

    a = connected(makeAction("aOpcje", QStringLiteral("Opcje"), QStringLiteral("Opcje"),
                             themed(this, "preferences-system", SP::SP_FileDialogDetailedView)));
    connect(a, &QAction::triggered, this, &TForm_1HV2::onOpcje);
    a = connected(makeAction("aParametry", QStringLiteral("Parametry"), QStringLiteral("Parametry"),
                             themed(this, "document-properties", SP::SP_FileDialogInfoView)));
    connect(a, &QAction::triggered, this, &TForm_1HV2::onParametry);
    m_aWyborDB = makeAction("aWyborDB", QStringLiteral("Wybór bazy danych"), QStringLiteral("Wybór bazy danych"),
                            themed(this, "network-server", SP::SP_DriveHDIcon));
    connect(m_aWyborDB, &QAction::triggered, this, &TForm_1HV2::onWyborDB);
    a = connected(makeAction("aKopiaDB", QStringLiteral("Kopia bazy danych"), QStringLiteral("Kopia bazy danych"),
                             themed(this, "document-save", SP::SP_DialogSaveButton)));
    connect(a, &QAction::triggered, this, &TForm_1HV2::onKopiaDB);
    // Enabled while not connected: after a lost connection or a failed start.
    m_aPolaczPonownie = makeAction("aPolaczPonownie", QStringLiteral("Połącz ponownie"),
                                   QStringLiteral("Połącz ponownie z bazą danych"),
                                   themed(this, "network-connect", SP::SP_BrowserReload));
    m_aPolaczPonownie->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5));
    connect(m_aPolaczPonownie, &QAction::triggered, this, &TForm_1HV2::onPolaczPonownie);

    a = makeAction("aOProgramie", QStringLiteral("O Programie..."), {},
                   themed(this, "help-about", SP::SP_MessageBoxInformation));
    connect(a, &QAction::triggered, this, &TForm_1HV2::onOProgramie);
    a = makeAction("aInstrukcja", QStringLiteral("Instrukcja"), {},
                   themed(this, "help-contents", SP::SP_DialogHelpButton));
    connect(a, &QAction::triggered, this, &TForm_1HV2::onInstrukcja);
    a = makeAction("aProgramNaZamow", QStringLiteral("Programy na zamówienie"), {},
                   themed(this, "applications-internet", SP::SP_DriveNetIcon));
    connect(a, &QAction::triggered, this, &TForm_1HV2::onProgramNaZamow);
    // Nothing to open without the maker's address.
    a->setVisible(!installationAddress(QStringLiteral("AdresProducenta")).isEmpty());

    // Used by the chart's pop-up menus; enabled at all times.
    a = makeAction("aZaznaczJakoPosprzatane", QStringLiteral("Zaznacz jako posprzątane"),
                   QStringLiteral("Zaznacz jako posprzątane"), QIcon());
    connect(a, &QAction::triggered, this, &TForm_1HV2::onZaznaczJakoPosprzatane);
    a = makeAction("aZaznaczJakoNieposprzatane", QStringLiteral("Zaznacz jako nieposprzątane"),
                   QStringLiteral("Zaznacz jako nieposprzątane"), QIcon());
    connect(a, &QAction::triggered, this, &TForm_1HV2::onZaznaczJakoNieposprzatane);

    const std::pair<Command, const char *> commands[] = {
        {Command::AddBooking, "aDodaj"},
        {Command::EditBooking, "aEdytuj"},
        {Command::DeleteBooking, "aUsun"},
        {Command::AddPayment, "aDodajWplate"},
        {Command::CheckInNone, "aMeldunekNiezameldowany"},
        {Command::CheckInIn, "aMeldunekZameldowany"},
        {Command::CheckInOut, "aMeldunekWymeldowany"},
        {Command::MarkCleaned, "aZaznaczJakoPosprzatane"},
        {Command::MarkNotCleaned, "aZaznaczJakoNieposprzatane"},
        {Command::RoomsNotCleaned, "aPokojeNP"},
    };
    for (const auto &[command, name] : commands)
        m_commands[static_cast<int>(command)] = findChild<QAction *>(QString::fromLatin1(name));
}

// Returns null for a value outside the table, so callers should test the result before using it.
QAction *TForm_1HV2::commandAction(Command command) const
{
    const int i = static_cast<int>(command);
    return i >= 0 && i < static_cast<int>(m_commands.size()) ? m_commands[i] : nullptr;
}

// Runs after m_chartHost has been created, since the booking keys are attached to that frame.
void TForm_1HV2::createShortcuts()
{
    auto act = [this](const char *name) { return findChild<QAction *>(QString::fromLatin1(name)); };
    // Booking keys work only while the chart or its list tab has the focus, so the
    // date pickers keep their Enter; the same keys as in the list windows.
    struct ChartKey { QAction *action; QList<QKeySequence> keys; };
    const ChartKey chartKeys[] = {
        {m_aDodaj, {QKeySequence(Qt::Key_Insert)}},
        {act("aEdytuj"), {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}},
        {act("aUsun"), {QKeySequence(Qt::CTRL | Qt::Key_Delete)}},
    };
    // A WidgetWithChildrenShortcut counts for the widgets the action has been added to, so adding
    // it to m_chartHost is what makes the key work while the chart or something inside it has the
    // focus.
    for (const ChartKey &k : chartKeys) {
        k.action->setShortcuts(k.keys);
        k.action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_chartHost->addAction(k.action);
    }
    struct WindowKey { const char *name; QKeySequence key; };
    // These work anywhere in the window. The actions are in m_whenConnected, so without a
    // connection they are disabled and their keys do nothing.
    const WindowKey windowKeys[] = {
        {"aPrzeladuj", QKeySequence(Qt::Key_F5)},
        {"aDzisiaj", QKeySequence(Qt::CTRL | Qt::Key_D)},
        {"aWLewo1", QKeySequence(Qt::CTRL | Qt::Key_Left)},
        {"aWPrawo1", QKeySequence(Qt::CTRL | Qt::Key_Right)},
        {"aWLewo2", QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        {"aWPrawo2", QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
        {"aWLewo3", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_PageUp)},
        {"aWPrawo3", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_PageDown)},
    };
    for (const WindowKey &k : windowKeys) {
        QAction *a = act(k.name);
        a->setShortcut(k.key);
        a->setShortcutContext(Qt::WindowShortcut);
    }
}

void TForm_1HV2::createMenus()
{
    auto act = [this](const char *name) { return findChild<QAction *>(QString::fromLatin1(name)); };
    QMenuBar *bar = menuBar();

    QMenu *m = bar->addMenu(QStringLiteral("&Rezerwacje"));
    m->setObjectName(QStringLiteral("mRezerwacje"));
    m->addAction(m_aDodaj);
    m->addAction(act("aEdytuj"));
    m->addAction(act("aUsun"));
    m->addSeparator();
    m->addAction(act("aWplaty"));
    m->addAction(act("aDodajWplate"));
    m_meldunekMenu = m->addMenu(QStringLiteral("Meldunek"));
    m_meldunekMenu->setObjectName(QStringLiteral("mMeldunek"));
    // Another workstation may have changed the state since the selection was made.
    connect(m_meldunekMenu, &QMenu::aboutToShow, this, [this] {
        m_ticksBooking = -1;
        UpdateActions();
    });
    m_meldunekMenu->addAction(act("aMeldunekNiezameldowany"));
    m_meldunekMenu->addAction(act("aMeldunekZameldowany"));
    m_meldunekMenu->addAction(act("aMeldunekWymeldowany"));
    m->addSeparator();
    m->addAction(act("aListaRezerwacji"));

    m = bar->addMenu(QStringLiteral("&Wykazy"));
    m->setObjectName(QStringLiteral("mWykazy"));
    m->addAction(act("aKlienci"));
    m->addAction(m_aPokoje);
    m->addAction(act("aStandardy"));
    m->addAction(act("aSezony"));
    m->addSeparator();
    m->addAction(act("aCennik"));
    m->addAction(act("aStawkiVAT"));
    m->addAction(act("aFaktury"));
    m->addAction(act("aStatystyka"));
    m->addSeparator();
    m->addAction(m_aPokojeNP);

    m = bar->addMenu(QStringLiteral("&Grafik"));
    m->setObjectName(QStringLiteral("mGrafik"));
    m->addAction(act("aDzisiaj"));
    m->addSeparator();
    for (const char *name : {"aWLewo1", "aWPrawo1", "aWLewo2", "aWPrawo2", "aWLewo3", "aWPrawo3"})
        m->addAction(act(name));
    m->addSeparator();
    for (QAction *k : m_rangeKinds)
        m->addAction(k);
    m->addSeparator();
    m->addAction(act("aPrzeladuj"));
    m->addSeparator();
    m->addAction(act("aLegenda"));

    m = bar->addMenu(QStringLiteral("&Ustawienia"));
    m->setObjectName(QStringLiteral("mUstawienia"));
    m->addAction(act("aOpcje"));
    m->addAction(act("aParametry"));
    m->addSeparator();
    m->addAction(m_aWyborDB);
    m->addAction(act("aKopiaDB"));
    m->addSeparator();
    m->addAction(m_aPolaczPonownie);

    for (QMenu *menu : bar->findChildren<QMenu *>())
        menu->setToolTipsVisible(true);

    m = bar->addMenu(QStringLiteral("&Pomoc"));
    m->setObjectName(QStringLiteral("mPomoc"));
    m->addAction(act("aOProgramie"));
    m->addAction(act("aInstrukcja"));
    m->addSeparator();
    m->addAction(act("aProgramNaZamow"));
}

void TForm_1HV2::createToolBars()
{
    auto act = [this](const char *name) { return findChild<QAction *>(QString::fromLatin1(name)); };
    m_mainToolBar = addToolBar(QStringLiteral("Pasek narzędzi"));
    m_mainToolBar->setObjectName(QStringLiteral("tbGlowny"));
    m_mainToolBar->setMovable(false);
    m_mainToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_mainToolBar->setIconSize(QSize(24, 24));
    m_mainToolBar->addAction(m_aDodaj);
    m_mainToolBar->addAction(act("aEdytuj"));
    m_mainToolBar->addAction(act("aUsun"));
    m_mainToolBar->addSeparator();
    m_mainToolBar->addAction(act("aKlienci"));
    m_mainToolBar->addAction(m_aPokoje);
    m_mainToolBar->addAction(act("aStandardy"));
    m_mainToolBar->addAction(act("aSezony"));
    m_mainToolBar->addAction(act("aCennik"));
    m_mainToolBar->addAction(act("aFaktury"));
    m_mainToolBar->addSeparator();
    m_mainToolBar->addAction(act("aPrzeladuj"));
    m_mainToolBar->addSeparator();
    m_mainToolBar->addAction(act("aProgramNaZamow"));

    // "Pokoje" carries a drop-down with the rooms still to be cleaned.
    if (auto *button = qobject_cast<QToolButton *>(m_mainToolBar->widgetForAction(m_aPokoje))) {
        // Owned by the tool button, so it goes when the button goes. The action inside is the same
        // one as in the Wykazy menu, and its enabled state is therefore shared.
        auto *menu = new QMenu(button);
        menu->setObjectName(QStringLiteral("pmPokoje"));
        menu->addAction(m_aPokojeNP);
        button->setMenu(menu);
        // The button itself still triggers aPokoje; the arrow beside it opens the menu.
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

void TForm_1HV2::createChartPanel()
{
    auto act = [this](const char *name) { return findChild<QAction *>(QString::fromLatin1(name)); };
    // Puts the chart's tool bar on a row of its own below the main one.
    addToolBarBreak();
    m_chartPanel = addToolBar(QStringLiteral("Grafik"));
    m_chartPanel->setObjectName(QStringLiteral("pnlGrafik"));
    m_chartPanel->setMovable(false);
    m_chartPanel->setIconSize(QSize(20, 20));

    auto label = [this](const QString &text, const char *name) {
        auto *l = new QLabel(text, m_chartPanel);
        l->setObjectName(QString::fromLatin1(name));
        l->setContentsMargins(6, 0, 3, 0);
        return l;
    };
    auto dateEdit = [this](const char *name) {
        auto *e = new QDateEdit(m_chartPanel);
        e->setObjectName(QString::fromLatin1(name));
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        // Typed dates count once the field is left or Enter pressed, not per digit.
        e->setKeyboardTracking(false);
        return e;
    };

    m_chartPanel->addWidget(label(QStringLiteral("Sortuj wg:"), "lblSortujWg"));
    m_sortCombo = new QComboBox(m_chartPanel);
    m_sortCombo->setObjectName(QStringLiteral("cbSortujWg"));
    // The position of an item is the value saved as SortujWg: 0 for "Standardów" up to 3 for "Osób
    // max.". Inserting or reordering items would change the meaning of values already saved.
    m_sortCombo->addItems({QStringLiteral("Standardów"), QStringLiteral("Pokoi"), QStringLiteral("Osób"),
                           QStringLiteral("Osób max.")});
    m_chartPanel->addWidget(m_sortCombo);
    // Reacts to the user's choice only. LoadSettings restores the saved choice with
    // m_settingPickers set, so that change does not ask for a reload.
    connect(m_sortCombo, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_settingPickers)
            ReloadChart(false, 0);
    });
    m_chartPanel->addSeparator();
    m_chartPanel->addAction(act("aDzisiaj"));
    m_chartPanel->addWidget(label(QStringLiteral("Data grafiku:"), "lblDataGrafiku"));
    m_chartDateEdit = dateEdit("dtpDataGrafiku");
    m_chartPanel->addWidget(m_chartDateEdit);
    m_chartPanel->addWidget(label(QStringLiteral("Grafik Od:"), "lblGrafikOd"));
    m_startEdit = dateEdit("dtpGrafikOd");
    m_chartPanel->addWidget(m_startEdit);
    m_chartPanel->addWidget(label(QStringLiteral("Do:"), "lblGrafikDo"));
    m_endEdit = dateEdit("dtpGrafikDo");
    m_chartPanel->addWidget(m_endEdit);
    m_chartPanel->addSeparator();
    for (QAction *k : m_rangeKinds)
        m_chartPanel->addAction(k);
    m_chartPanel->addSeparator();
    for (const char *name : {"aWLewo3", "aWLewo2", "aWLewo1", "aWPrawo1", "aWPrawo2", "aWPrawo3"})
        m_chartPanel->addAction(act(name));

    // dateChanged is also emitted when code sets a date, so the three handlers return at once
    // while m_settingPickers is set.
    connect(m_chartDateEdit, &QDateEdit::dateChanged, this, &TForm_1HV2::onChartDatePicked);
    connect(m_startEdit, &QDateEdit::dateChanged, this, &TForm_1HV2::onStartPicked);
    connect(m_endEdit, &QDateEdit::dateChanged, this, &TForm_1HV2::onEndPicked);
}

void TForm_1HV2::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    const int widths[kStatusPanels] = {110, 60, 160, 110, 0};
    for (int i = 0; i < kStatusPanels; ++i) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("pnlStatus%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setContentsMargins(4, 0, 4, 0);
        if (widths[i] > 0)
            panel->setMinimumWidth(widths[i]);
        bar->addPermanentWidget(panel, i == kStatusPanels - 1 ? 1 : 0);
        m_panels[i] = panel;
    }
    m_panels[0]->setText(QStringLiteral("Wer. ") + QString::fromLatin1(kFileVersion));
    // Invoices waiting for KSeF; the sender follows the connection and the parameters.
    m_ksefLine = new KsefStatusLine(*m_session, bar);
    bar->addPermanentWidget(m_ksefLine);
    addParameterReader([this] { m_ksefLine->reconfigure(); });
}

// ------------------------------------------------------------------ small accessors

void TForm_1HV2::addParameterReader(std::function<void()> reader)
{
    // Empty functions are dropped here because LoadPropertyData calls the readers without testing
    // them, and calling an empty std::function throws.
    if (reader)
        m_parameterReaders.push_back(std::move(reader));
}

QString TForm_1HV2::statusText(int panel) const
{
    // Any number may be passed; one outside the panels gives an empty string.
    return panel >= 0 && panel < kStatusPanels ? m_panels[panel]->text() : QString();
}

int TForm_1HV2::sortChoice() const
{
    return m_sortCombo->currentIndex();
}

void TForm_1HV2::setSortChoiceEnabled(bool enabled)
{
    m_sortCombo->setEnabled(enabled);
}

QString TForm_1HV2::captionFor(const PropertyData &data)
{
    return kCaptionPrefix + data.nameOnOneLine();
}

// The text promises that OK leads to the database choice; Connect keeps that promise by starting
// m_databaseChoiceTimer on that answer, so change the two together.
QString TForm_1HV2::connectionFailureText(const QString &message)
{
    return QStringLiteral("Błąd połączenia z bazą danych:\n\n") + message
           + QStringLiteral("\n\nAby skonfigurować parametry połączenia kliknij 'OK' lub menu:\n"
                            "   Ustawienia >> Wybór bazy danych");
}

TForm_1HV2::UrlOpener TForm_1HV2::desktopUrlOpener()
{
    return [](const QUrl &url, const DesktopOpener::Failed &failed) { DesktopOpener().openUrl(url, failed); };
}

void TForm_1HV2::setUrlOpener(UrlOpener opener)
{
    m_urlOpener = std::move(opener);
}

// Must not be empty either. It is called afresh for each connection attempt and for the backup
// window, so it can return different lines over time.
void TForm_1HV2::setConnectionLinesProvider(std::function<QStringList()> provider)
{
    m_connectionLines = std::move(provider);
}

// To be called after the chart has changed the selection in m_range, since the enabled commands
// and the check-in ticks depend on it.
void TForm_1HV2::chartSelectionChanged()
{
    UpdateActions();
}

// ------------------------------------------------------------------ state shown

void TForm_1HV2::setConnectionState(ConnectionState state)
{
    m_state = state;
    refreshStatus();
}

// Writes the host and the connection state into panels 2 and 3. It reads m_connection directly, so
// it has to run again after the host changes; setConnectionState does that along the way.
void TForm_1HV2::refreshStatus()
{
    m_panels[2]->setText(m_connection.remote ? m_connection.host : QStringLiteral("Lokalny"));
    switch (m_state) {
    case ConnectionState::Connected: m_panels[3]->setText(QStringLiteral("Połączony")); break;
    case ConnectionState::Connecting: m_panels[3]->setText(QStringLiteral("Łączenie...")); break;
    case ConnectionState::NotConnected: m_panels[3]->setText(QStringLiteral("Niepołączony")); break;
    }
}

void TForm_1HV2::refreshCaption()
{
    // A connected hotel without a name says where the name goes.
    if (isConnected() && m_property.nameOnOneLine().trimmed().isEmpty())
        setWindowTitle(kCaptionPrefix + unnamedPropertyCaption());
    else
        setWindowTitle(captionFor(m_property));
}

QFrame *TForm_1HV2::firstStepsPanel() const
{
    return m_firstSteps;
}

void TForm_1HV2::updateFirstSteps()
{
    HotelSetup setup;
    bool read = false;
    if (isConnected()) {
        try {
            setup = readHotelSetup(m_session->transaction());
            read = true;
        } catch (const std::exception &e) {
            if (TDM::exists())
                TDM::instance().ReportError(QStringLiteral("U1.PK.1"), errorMessage(e));
        }
    }
    setup.named = !m_property.nameOnOneLine().trimmed().isEmpty();
    const bool show = read && setup.needsFirstSteps();
    if (show)
        m_firstSteps->showSetup(setup);
    m_firstSteps->setVisible(show);
}

void TForm_1HV2::checkRangeModeAction()
{
    // The kind is used as an index without a check, so m_range.kind() has to stay within the four
    // entries that createActions fills, 0 to 3.
    m_rangeKinds[m_range.kind()]->setChecked(true);
}

// Copies the dates from m_range into the three pickers. Without the flag, each changed picker
// would call its handler, which would treat the date as the user's choice and change the range
// again.
void TForm_1HV2::showRangeInPickers()
{
    // The earlier value is put back at the end instead of false, so a call made while the flag is
    // already set does not clear it for its caller.
    const bool was = m_settingPickers;
    m_settingPickers = true;
    // A picker being typed into keeps its cursor when its date stays the same.
    auto show = [](QDateEdit *edit, const QDate &date) {
        if (edit->date() != date)
            edit->setDate(date);
    };
    show(m_chartDateEdit, m_range.chartDate());
    show(m_startEdit, m_range.start());
    show(m_endEdit, m_range.end());
    m_settingPickers = was;
}

void TForm_1HV2::UpdateActions()
{
    const bool connected = isConnected();
    const bool booking = connected && m_range.selection().hasBooking();
    for (QAction *a : m_whenConnected)
        a->setEnabled(connected);
    for (QAction *a : m_whenBooking)
        a->setEnabled(booking);
    m_meldunekMenu->menuAction()->setEnabled(booking);
    m_aDodaj->setEnabled(connected
                         && (m_newBookingRule ? m_newBookingRule() : m_range.selection().allowsNewBooking()));
    m_aWyborDB->setEnabled(true);
    m_aPolaczPonownie->setEnabled(!connected && m_state != ConnectionState::Connecting);
    refreshCheckInTicks(booking ? m_range.selection().bookingId : 0);
}

void TForm_1HV2::refreshCheckInTicks(qint64 bookingId)
{
    // Read once per booking and reload: the actions are updated on every selection change.
    if (bookingId == m_ticksBooking)
        return;
    // Remembers which booking the ticks belong to. With booking 7 selected, the first call reads
    // its state and later calls with 7 return above; selecting 9 reads again. ReloadChart sets the
    // field to -1, so the next call reads even if the id is still 7.
    m_ticksBooking = bookingId;
    const QString state = bookingId != 0 ? bookingCheckInState(bookingId) : QString();
    // An empty state, as with no booking (id 0), unticks all three.
    for (const auto &[action, code] : m_checkInActions)
        action->setChecked(!state.isEmpty() && state == code);
}

// ------------------------------------------------------------------ start and end

void TForm_1HV2::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show starts the program up; showing the window again later must not reload
    // the settings or connect once more. The flag is set before startUp so that a show event
    // arriving during it is ignored.
    if (!m_started) {
        m_started = true;
        startUp();
    }
}

void TForm_1HV2::startUp()
{
    m_panels[0]->setText(QStringLiteral("Wer. ") + QString::fromLatin1(kFileVersion));
    LoadSettings();
    warnIfDataFolderReadOnly();
    refreshCaption();
    refreshStatus();
    checkRangeModeAction();
    showRangeInPickers();
    UpdateActions();
    m_firstStartTimer.start();
}

void TForm_1HV2::warnIfDataFolderReadOnly()
{
    const QString folder = AppPaths::dataFolder();
    if (m_toldReadOnlyFolder || folderWritable(folder))
        return;
    m_toldReadOnlyFolder = true;
    Prompts::instance().warn(appTitle(), readOnlyDataFolderText(folder));
}

QString TForm_1HV2::readOnlyDataFolderText(const QString &folder)
{
    return QStringLiteral("Folder danych %1 jest tylko do odczytu.\n\n"
                          "Ustawienia programu i dziennik błędów nie będą zapisywane. "
                          "Aby je zachować, nadaj prawo zapisu do tego folderu albo wskaż inny "
                          "(zmienna środowiska HALVORA2_DATA_DIR).").arg(folder);
}

void TForm_1HV2::firstStartTimeout()
{
    m_firstStartTimer.stop();
    // Connect handles a failed opening itself; what arrives here comes from the steps after it,
    // such as loading the property data or the reload. It is caught because exceptions must not
    // pass through Qt's event loop.
    try {
        Connect();
        UpdateActions();
    } catch (const std::exception &e) {
        TDM::instance().ReportError(QStringLiteral("U1.tPSOT.100"), errorMessage(e));
    }
}

void TForm_1HV2::closeEvent(QCloseEvent *event)
{
    m_firstStartTimer.stop();
    m_databaseChoiceTimer.stop();
    try {
        SaveSettings();
    } catch (const std::exception &e) {
        // Shown, or the user learns of it only at the next start; not when a
        // signal closes the program, nor again for a folder already named
        // read-only at start.
        const bool show = !SignalCloser::closingBySignal() && !m_toldReadOnlyFolder;
        if (TDM::exists())
            TDM::instance().ReportError(QStringLiteral("U1.FC.92"), errorMessage(e), show);
    }
    event->accept();
}

void TForm_1HV2::LoadSettings()
{
    m_connection.load(m_settings);

    m_chartSettings.load(m_settings);
    int sort = m_chartSettings.sortujWg;
    // The file may hold any number. With the four items of the combo box 0 to 3 are kept, while -1
    // or 7 becomes 0.
    if (sort < 0 || sort >= m_sortCombo->count())
        sort = 0;
    // Keeps the change of the combo box from requesting a reload, as in showRangeInPickers.
    const bool was = m_settingPickers;
    m_settingPickers = true;
    m_sortCombo->setCurrentIndex(sort);
    m_settingPickers = was;

    m_kolorSelStyl = m_settings.readInt(QStringLiteral("Inne"), QStringLiteral("KolorSelStyl"), 3);
    LoadWindowPlacement(this, m_settings, settingsSection(), true, true);

    m_range.setChartDate(QDate::currentDate());
    m_range.loadSettings(m_settings);
    m_participants.loadAll(m_settings);
}

void TForm_1HV2::SaveSettings()
{
    m_connection.save(m_settings);
    // Section "Grafik": the range keys, then the display keys with SortujWg.
    m_range.saveSettings(m_settings);
    m_chartSettings.sortujWg = sortChoice();
    m_chartSettings.save(m_settings);
    m_settings.writeInt(QStringLiteral("Inne"), QStringLiteral("KolorSelStyl"), m_kolorSelStyl);
    SaveWindowPlacement(this, m_settings, settingsSection(), true, true);
    m_participants.saveAll(m_settings);
    if (m_settings.path().isEmpty())
        m_settings.setPath(AppPaths::settingsFile());
    AppPaths::ensureDataFolder();
    const FileWriteResult saved = m_settings.saveChecked();
    if (!saved)
        throw std::runtime_error(saved.message().toStdString());
}

// ------------------------------------------------------------------ connection

namespace {

// A database a restore left shut down is not worked on (the backup window
// tells and offers to restore the safety copy); leftovers of killed backups
// and restores are removed.
TForm_KopiaDB::AfterConnect unfinishedRestore(QWidget *mainWindow, Session &session, ConnectionSettings &settings,
                                              const QStringList &lines, const QString &failure)
{
    TForm_KopiaDB *w = TForm_KopiaDB::instance();
    if (!w)
        w = new TForm_KopiaDB(mainWindow);
    return w->checkConnection(session.isConnected() ? &session.connection() : nullptr, failure, settings, lines);
}

} // namespace

bool TForm_1HV2::Connect()
{
    WaitCursor wait;
    auto restoreCursor = [&wait] { wait.release(); };

    setConnectionState(ConnectionState::Connecting);
    repaint();
    // One round of pending paints before the open blocks the thread.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    QString failure;
    try {
        const fb::ConnectParams account = connectParamsFromLines(m_connectionLines());
        m_session->connect(m_connection.databaseName(), account);
        // An older database is upgraded here, a newer one refused (then disconnected).
        upgradeAtConnection(*m_session, m_connection, account);
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }

    if (!failure.isEmpty())
        setConnectionState(ConnectionState::NotConnected);
    const auto found = unfinishedRestore(this, *m_session, m_connection, m_connectionLines(), failure);
    if (found != TForm_KopiaDB::AfterConnect::Go) {
        m_session->disconnect();
        setConnectionState(ConnectionState::NotConnected);
        refreshStatus();
        restoreCursor();
        if (found == TForm_KopiaDB::AfterConnect::Stop)
            return false;
        SaveSettings();
        return Connect();
    }

    if (failure.isEmpty() && m_session->isConnected()) {
        m_lost = false;
        m_restorePending = false;
        m_keeper->stop();
        m_keeper->setServer(m_connection.remote ? m_connection.host : QString());
        m_keeper->watch(true);
        m_panels[4]->clear();
        setConnectionState(ConnectionState::Connected);
        LoadPropertyData();
        refreshCaption();
        ReloadChart(true, 0);
        restoreCursor();
        return true;
    }

    setConnectionState(ConnectionState::NotConnected);
    restoreCursor();
    if (TDM::exists())
        TDM::instance().log().write(QStringLiteral("Błąd połączenia:"), failure);
    // No file yet: offered to be made, not explained by the engine's error.
    if (!m_connection.remote && !m_connection.database.isEmpty() && !QFileInfo::exists(m_connection.database)) {
        switch (offerNewDatabase(m_connection.database)) {
        case NewDatabaseOutcome::Created:
            return Connect();
        case NewDatabaseOutcome::ChooseAnother:
            if (m_aWyborDB->isEnabled())
                m_databaseChoiceTimer.start();
            break;
        case NewDatabaseOutcome::Cancelled:
            break;
        }
        refreshStatus();
        return false;
    }
    const Prompts::Answer answer = Prompts::instance().ask(appTitle(), connectionFailureText(failure),
                                                           Prompts::Buttons::OkCancel, Prompts::Icon::Warning,
                                                           Prompts::Answer::Ok);
    if (answer == Prompts::Answer::Ok && m_aWyborDB->isEnabled())
        m_databaseChoiceTimer.start();
    refreshStatus();
    return false;
}

void TForm_1HV2::databaseChoiceTimeout()
{
    // Triggers the action instead of calling onWyborDB, so the choice takes the same path as a
    // click in the menu.
    m_databaseChoiceTimer.stop();
    UpdateActions();
    if (m_aWyborDB->isEnabled())
        m_aWyborDB->trigger();
}

void TForm_1HV2::Disconnect()
{
    m_keeper->stop();
    m_keeper->watch(false);
    m_lost = false;
    m_restorePending = false;
    m_panels[4]->clear();
    m_ksefLine->stop();
    emit chartConnectionClosing();
    m_chartHost->hide();
    m_chartPanel->hide();
    m_firstSteps->hide();
    m_session->disconnect();
    m_range.clearSelection();
    setConnectionState(ConnectionState::NotConnected);
}

void TForm_1HV2::LoadPropertyData()
{
    // Without the data module the old values stay and the readers are not called.
    if (!TDM::exists())
        return;
    m_property = loadPropertyData(TDM::instance());
    // Run after m_property has been replaced, so a reader that looks at it sees the new values.
    for (const auto &reader : m_parameterReaders)
        reader();
}

void TForm_1HV2::SavePropertyData()
{
    if (!TDM::exists())
        return;
    savePropertyData(TDM::instance(), m_property);
}

void TForm_1HV2::ReloadChart(bool reloadSeasons, qint64 bookingToSelect)
{
    // The check-in states may have changed with whatever preceded the reload.
    m_ticksBooking = -1;
    if (!isConnected())
        return;
    // A jump leaves the chart date where it was; the reload brings it into the range.
    if (m_range.keepChartDateInRange())
        showRangeInPickers();
    if (bookingToSelect != 0)
        m_range.selection().bookingId = bookingToSelect;
    m_chartHost->show();
    m_chartPanel->show();
    updateFirstSteps();
    emit chartReloadRequested(reloadSeasons, bookingToSelect);
}

// ------------------------------------------------------------------ chart range

void TForm_1HV2::moveRange(int step)
{
    // m_range changes first, then the tick and the pickers follow what it has become, and the
    // chart is reloaded from it. The other range commands keep this order, because the widgets
    // only display m_range.
    m_range.move(step);
    checkRangeModeAction();
    showRangeInPickers();
    ReloadChart(false, 0);
    UpdateActions();
}

// Takes an index into m_rangeKinds, 0 to 3. The tick is set from m_range again, so it shows the
// kind in force and not just the action clicked.
void TForm_1HV2::setRangeKind(int kind)
{
    m_range.setKind(kind);
    checkRangeModeAction();
    showRangeInPickers();
    ReloadChart(false, 0);
    UpdateActions();
}

void TForm_1HV2::onDzisiaj()
{
    // The result is ignored here: recompute builds the range anew and the chart is reloaded in
    // either case, unlike in onChartDatePicked.
    m_range.setChartDate(QDate::currentDate());
    m_range.recompute();
    showRangeInPickers();
    ReloadChart(false, 0);
    UpdateActions();
}

void TForm_1HV2::onChartDatePicked(const QDate &date)
{
    if (m_settingPickers)
        return;
    // True means the range has changed with the date, so the pickers and the chart must follow.
    // Otherwise the chart keeps its range and is merely told the new date, which avoids a full
    // reload.
    if (m_range.setChartDate(date)) {
        showRangeInPickers();
        ReloadChart(false, 0);
    } else {
        emit chartDateChanged(date);
    }
    UpdateActions();
}

void TForm_1HV2::onStartPicked(const QDate &date)
{
    if (m_settingPickers)
        return;
    // A date set by hand can change the range kind as well, so the tick is refreshed along with
    // the pickers. onEndPicked does the same for the other end.
    m_range.setStartByHand(date);
    checkRangeModeAction();
    showRangeInPickers();
    ReloadChart(false, 0);
    UpdateActions();
}

void TForm_1HV2::onEndPicked(const QDate &date)
{
    if (m_settingPickers)
        return;
    m_range.setEndByHand(date);
    checkRangeModeAction();
    showRangeInPickers();
    ReloadChart(false, 0);
    UpdateActions();
}

void TForm_1HV2::onPrzeladuj()
{
    ReloadChart(false, 0);
}

// ------------------------------------------------------------------ bookings

void TForm_1HV2::onDodaj()
{
    // Stays 0 unless a booking has been saved, and ReloadChart then changes no selected id. The
    // reload happens in every case, also after a cancelled edit.
    qint64 booking = 0;
    TForm_Rezerwacja *editor = TForm_Rezerwacja::instance();
    if (editor && isConnected()) {
        booking = editor->NewBooking(m_range.newReservationRequest());
        if (!editor->saved())
            booking = 0;   // cancelled: the booking is gone with the rollback
    }
    ReloadChart(false, booking);
    UpdateActions();
}

void TForm_1HV2::onEdytuj()
{
    // Copied before the editor opens, so the reload selects the booking that was edited even if
    // the selection changes meanwhile.
    const qint64 booking = m_range.selection().bookingId;
    TForm_Rezerwacja *editor = TForm_Rezerwacja::instance();
    if (editor && isConnected() && booking != 0)
        editor->EditBooking(booking);
    ReloadChart(false, booking);
}

void TForm_1HV2::onUsun()
{
    const ChartSelection &sel = m_range.selection();
    if (!isConnected() || !sel.hasBooking())
        return;
    const qint64 bookingId = sel.bookingId;
    TDM &dm = TDM::instance();
    // A refusal (payments recorded, a lock) has been reported and shown there.
    if (dm.AskAndDeleteBooking(bookingId, dm.ClientName(sel.clientId)))
        m_range.clearSelection();
    ReloadChart(false, 0);
    UpdateActions();
}

void TForm_1HV2::onWplaty()
{
    TForm_Wplaty *w = TForm_Wplaty::instance();
    if (!w || !isConnected())
        return;
    // Zeros and empty strings take the place of the payer's details that onDodajWplate passes, so
    // the window opens without a particular booking.
    w->execute(0, 0, QString(), QString(), QString());
    // Payments change the bookings' status on the chart.
    ReloadChart(false, m_range.selection().bookingId);
}

void TForm_1HV2::onDodajWplate()
{
    TForm_Wplaty *w = TForm_Wplaty::instance();
    const qint64 booking = m_range.selection().bookingId;
    if (!w || !isConnected() || booking == 0)
        return;
    // The payment window needs the client's name, number and e-mail, which the selection does not
    // supply here, so they are read first. If that fails, the error is reported and the window is
    // not opened.
    payments::BookingPayer payer;
    try {
        payer = payments::readPayer(requireSession().transaction(), booking);
    } catch (const std::exception &e) {
        TDM::instance().ReportError(QStringLiteral("UW.aDE.122"), errorMessage(e), true);
        return;
    }
    w->execute(payer.clientId, payer.bookingId, payer.clientName, payer.number, payer.email);
    ReloadChart(false, booking);
}

void TForm_1HV2::onMeldunekNiezameldowany()
{
    setCheckIn(schema::code::Niezameldowany);
}

void TForm_1HV2::onMeldunekZameldowany()
{
    setCheckIn(schema::code::Zameldowany);
}

void TForm_1HV2::onMeldunekWymeldowany()
{
    setCheckIn(schema::code::Wymeldowany);
}

// Stores the new state for the selected booking. After a successful check-out, and if the
// property's autoNotCleaned is set, the selected rooms are also marked as not cleaned.
void TForm_1HV2::setCheckIn(const QString &code)
{
    const qint64 bookingId = m_range.selection().bookingId;
    if (!isConnected() || bookingId == 0)
        return;
    const bool done = setBookingCheckIn(bookingId, code);
    // Rooms of a check-out that did not happen stay as they were.
    if (done && code == schema::code::Wymeldowany && m_property.autoNotCleaned)
        markSelectedRooms(false);
    // Clicking has already moved the tick, even if the change was refused. The reload forgets the
    // remembered booking and UpdateActions reads the stored state, so the tick ends up showing
    // what was really saved.
    ReloadChart(false, 0);
    UpdateActions();
}

// Returns false when no room is selected, after telling the user, or when the marking fails; the
// two menu commands reload the chart only on true.
bool TForm_1HV2::markSelectedRooms(bool cleaned)
{
    const QList<qint64> rooms = m_range.selection().roomIds;
    if (rooms.isEmpty()) {
        Prompts::instance().inform(appTitle(), QStringLiteral("Nie wybrano pokoi."));
        return false;
    }
    return markRoomsCleaned(rooms, cleaned);
}

void TForm_1HV2::onZaznaczJakoPosprzatane()
{
    if (markSelectedRooms(true))
        ReloadChart(false, 0);
}

void TForm_1HV2::onZaznaczJakoNieposprzatane()
{
    if (markSelectedRooms(false))
        ReloadChart(false, 0);
}

void TForm_1HV2::onListaRezerwacji()
{
    // The list can change bookings, so the chart is reloaded once it closes; without a connection
    // the window is skipped and ReloadChart does nothing visible.
    if (TForm_ListaRezerwacji *w = TForm_ListaRezerwacji::instance(); w && isConnected())
        w->execute(TForm_ListaRezerwacji::BrowseMode);
    ReloadChart(false, 0);
    UpdateActions();
}

// ------------------------------------------------------------------ lists

void TForm_1HV2::onKlienci()
{
    const ChartSelection &sel = m_range.selection();
    // Starts at the selected booking's client. The client id is used only with a booking selected;
    // otherwise 0 stands for no particular client.
    if (TForm_Klienci *w = TForm_Klienci::instance())
        w->execute(TForm_Klienci::ListMode, sel.hasBooking() ? sel.clientId : 0);
    ReloadChart(false, 0);
}

void TForm_1HV2::onPokoje()
{
    // The window is skipped if there is no instance, but the reload follows regardless, so changes
    // to the rooms reach the chart.
    if (TForm_Pokoje *w = TForm_Pokoje::instance())
        w->execute(TForm_Pokoje::ListMode, 0);
    ReloadChart(false, 0);
}

void TForm_1HV2::onStandardy()
{
    if (TForm_Standardy *w = TForm_Standardy::instance())
        w->execute(TForm_Standardy::ListMode, 0);
    ReloadChart(false, 0);
}

void TForm_1HV2::onSezony()
{
    if (TForm_Sezony *w = TForm_Sezony::instance())
        w->execute();
    // Seasons may have changed.
    ReloadChart(true, 0);
}

void TForm_1HV2::onCennik()
{
    if (TForm_Cennik *w = TForm_Cennik::instance())
        w->execute();
    updateFirstSteps();
}

void TForm_1HV2::onStawkiVAT()
{
    if (TForm_StawkiVAT *w = TForm_StawkiVAT::instance())
        w->execute(TForm_StawkiVAT::ListMode, 0);
}

void TForm_1HV2::onFaktury()
{
    TForm_Faktury *w = TForm_Faktury::instance();
    if (!w || !isConnected())
        return;
    w->execute(0, QString());
    m_ksefLine->refresh();
    ReloadChart(false, m_range.selection().bookingId);
    UpdateActions();
}

void TForm_1HV2::onStatystyka()
{
    TForm_Statystyka *w = TForm_Statystyka::instance();
    if (!w || !isConnected())
        return;
    w->execute();
}

void TForm_1HV2::onPokojeNP()
{
    if (TForm_PokojeNPosprzatane *w = TForm_PokojeNPosprzatane::instance())
        w->execute();
    ReloadChart(false, 0);
}

void TForm_1HV2::onLegenda()
{
    // Made on first use and then kept, with this window as its parent. The settings are passed at
    // each opening, so the legend shows the current colours.
    if (!m_legend)
        m_legend = new ChartLegend(this);
    m_legend->execute(m_chartSettings, TFunGDIPlus::instance());
}

// ------------------------------------------------------------------ settings and database

void TForm_1HV2::onOpcje()
{
    if (TForm_Opcje *w = TForm_Opcje::instance())
        w->Show(QString());
    // The options are saved at once. The range is then recomputed and shown before the reload, so
    // the tick, the pickers and the chart agree on the same dates.
    SaveSettings();
    m_range.recompute();
    checkRangeModeAction();
    showRangeInPickers();
    ReloadChart(true, 0);
}

void TForm_1HV2::onParametry()
{
    TForm_Parametry form(this);
    // The window has written what was changed; the copies held here are read
    // again, never written back (that would undo another workstation's changes).
    if (form.Open(QString()))
        LoadPropertyData();
    refreshCaption();
    updateFirstSteps();
}

void TForm_1HV2::onWyborDB()
{
    TForm_WyborDB *choice = TForm_WyborDB::instance();
    // Tested before Disconnect, so a missing window does not cost the user the open connection.
    if (!choice)
        return;
    Disconnect();
    UpdateActions();
    choice->execute(m_connection, m_settings);
    // The choice is saved before connecting, so it is kept even if the attempt fails. Connect runs
    // whatever the user did in the window, because the old connection has already been closed.
    SaveSettings();
    Connect();
    UpdateActions();
}

void TForm_1HV2::onKopiaDB()
{
    // The program's own connection is closed while the backup window is open and opened again
    // afterwards, whatever the outcome of the backup.
    Disconnect();
    UpdateActions();
    TForm_KopiaDB *w = TForm_KopiaDB::instance();
    if (!w)
        w = new TForm_KopiaDB(this);
    // Gets the same connection settings and freshly read lines that Connect uses, so both go to
    // the same database.
    w->Show(m_connection, m_connectionLines());
    SaveSettings();
    Connect();
    UpdateActions();
}

// ------------------------------------------------------------------ lost connection

QString TForm_1HV2::connectionLostText(const QString &where)
{
    return QStringLiteral("Utracono połączenie z bazą danych (%1).\n\n"
                          "Zmiany, które nie zostały jeszcze zapisane, nie są w bazie danych. "
                          "Program połączy się ponownie sam, gdy baza danych znów będzie dostępna; "
                          "możesz też wybrać: Ustawienia >> Połącz ponownie.")
        .arg(where);
}

QString TForm_1HV2::connectionLostStatus()
{
    return QStringLiteral("Utracono połączenie z bazą danych, ponawiam próbę co %1 s")
        .arg(ConnectionKeeper::kRetryMs / 1000);
}

void TForm_1HV2::connectionLost()
{
    // Back already (an editor reconnected at once), or told before.
    if (m_lost || !m_session->canReconnect() || m_session->isConnected())
        return;
    m_lost = true;
    if (m_state == ConnectionState::Connected)
        m_bookingBeforeLoss = m_range.selection().bookingId;
    emit chartConnectionClosing();
    m_chartHost->hide();
    m_chartPanel->hide();
    setConnectionState(ConnectionState::NotConnected);
    m_panels[4]->setText(connectionLostStatus());
    UpdateActions();
    m_keeper->watch(false);
    m_keeper->setServer(m_connection.remote ? m_connection.host : QString());
    m_keeper->start();
    const QString where = m_connection.remote ? QStringLiteral("serwer %1").arg(m_connection.host)
                                              : QStringLiteral("plik %1").arg(m_connection.database);
    if (TDM::exists())
        TDM::instance().ReportError(QStringLiteral("U1.UPB.0"),
                                    QStringLiteral("Utracono połączenie z bazą danych: %1").arg(m_session->databaseName()));
    if (!m_session->lossTold()) {
        m_session->setLossTold();
        Prompts::instance().warn(appTitle(), connectionLostText(where));
    }
}

void TForm_1HV2::connectionRestored()
{
    if (!m_restorePending || !m_session->isConnected())
        return;
    m_restorePending = false;
    m_lost = false;
    m_keeper->stop();
    m_keeper->watch(true);
    setConnectionState(ConnectionState::Connected);
    m_panels[4]->setText(QStringLiteral("Połączenie z bazą danych przywrócone o %1")
                             .arg(QTime::currentTime().toString(QStringLiteral("HH:mm"))));
    if (TDM::exists())
        TDM::instance().log().write(QStringLiteral("Przywrócono połączenie:"), m_session->databaseName());
    LoadPropertyData();
    refreshCaption();
    const qint64 booking = m_bookingBeforeLoss;
    m_bookingBeforeLoss = 0;
    ReloadChart(true, booking);
    reopenOpenLists();
    UpdateActions();
}

void TForm_1HV2::reopenOpenLists()
{
    // The chart is this window's own and has been reloaded; the lists of the
    // windows open over it read their rows again, each on its current record.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top == this || !top->isVisible())
            continue;
        for (fb::DatasetModel *model : top->findChildren<fb::DatasetModel *>()) {
            fb::Dataset *dataset = model->dataset();
            if (!dataset || dataset->isEditing() || dataset->sqlText().trimmed().isEmpty()
                || &dataset->transaction().connection() != &m_session->connection())
                continue;
            QString failure;
            const auto told = connect(model, &fb::DatasetModel::fetchFailed, this,
                                      [&failure](const QString &message) { failure = message; });
            if (!model->reopen() && TDM::exists())
                TDM::instance().log().write(QStringLiteral("U1.POL.0"), failure);
            disconnect(told);
        }
    }
}

void TForm_1HV2::onPolaczPonownie()
{
    if (m_session->isConnected())
        return;
    if (!m_session->canReconnect()) {
        // Never connected since the start or the database choice: the ordinary way.
        Connect();
        UpdateActions();
        return;
    }
    QString failure;
    {
        WaitCursor wait;
        setConnectionState(ConnectionState::Connecting);
        repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        failure = m_keeper->reconnectNow();
    }
    if (failure.isEmpty()) {
        connectionRestored();
        return;
    }
    setConnectionState(ConnectionState::NotConnected);
    UpdateActions();
    Prompts::instance().warn(appTitle(), QStringLiteral("Nie można połączyć się z bazą danych:\n\n%1\n\n"
                                                        "Program nadal będzie próbował połączyć się sam co %2 s.")
                                             .arg(failure)
                                             .arg(ConnectionKeeper::kRetryMs / 1000));
    if (m_lost)
        m_keeper->start();
}

// ------------------------------------------------------------------ help

void TForm_1HV2::onOProgramie()
{
    m_about->exec();
}

void TForm_1HV2::onInstrukcja()
{
    if (!installationAddress(QStringLiteral("AdresInstrukcji")).isEmpty()) {
        openInstallationAddress(QStringLiteral("AdresInstrukcji"), QStringLiteral("instrukcji programu"));
        return;
    }
    // Without a web address the guide shipped with the program is read in a window of its own.
    const QString guide = AppPaths::programFolder() + kGuideFile;
    if (!QFileInfo::exists(guide)) {
        Prompts::instance().inform(appTitle(), QStringLiteral("Nie znaleziono instrukcji programu (%1).\n"
                                                              "Zainstaluj program ponownie.").arg(guide));
        return;
    }
    if (!m_guide)
        m_guide = new TForm_Instrukcja([this](const QUrl &url) { openInBrowser(url, QStringLiteral("adresu")); }, this);
    if (!m_guide->showGuide(guide))
        Prompts::instance().inform(appTitle(), QStringLiteral("Nie można otworzyć instrukcji programu:\n%1").arg(guide));
}

void TForm_1HV2::onProgramNaZamow()
{
    openInstallationAddress(QStringLiteral("AdresProducenta"), QStringLiteral("strony producenta"));
}

QString TForm_1HV2::installationAddress(const QString &key)
{
    // The file is read at each call, so an address entered while the program runs counts at the
    // next click. A value made of spaces alone becomes empty and is treated as not set.
    const IniFile install(AppPaths::installationFile());
    return install.readString(kInstallSection, key).trimmed();
}

void TForm_1HV2::openInstallationAddress(const QString &key, const QString &what)
{
    const QString file = AppPaths::installationFile();
    const QString text = installationAddress(key);
    if (text.isEmpty()) {
        Prompts::instance().inform(appTitle(), QStringLiteral("Adres %1 nie jest ustawiony.\n\n"
                                                              "Wpisz go w kluczu %2 sekcji [%3] pliku:\n%4")
                                                   .arg(what, key, kInstallSection, file));
        return;
    }
    const QUrl url = QUrl::fromUserInput(text);
    // Only web pages: the installation file must not make the browser run a local file.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        Prompts::instance().inform(appTitle(), QStringLiteral("Nieprawidłowy adres %1:\n%2").arg(what, text));
        return;
    }
    openInBrowser(url, what);
}

void TForm_1HV2::openInBrowser(const QUrl &url, const QString &what)
{
    if (!m_urlOpener)
        return;
    const QString address = url.toString();
    m_urlOpener(url, [what, address](DesktopOpener::Failure, const QString &why) {
        const QString text = QStringLiteral("Nie można otworzyć %1 w przeglądarce internetowej: %2.\n\n"
                                            "Otwórz ten adres w przeglądarce samodzielnie:\n%3")
                                 .arg(what, why, address);
        if (TDM::exists())
            TDM::instance().ReportError(QStringLiteral("U1.aInstr.1"), text);
        Prompts::instance().warn(appTitle(), text);
    });
}

} // namespace hv
