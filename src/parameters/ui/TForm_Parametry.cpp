#include "parameters/ui/TForm_Parametry.h"

#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/Prompts.h"
#include "notifications/ui/TForm_EdycjaPowiadomienia.h"
#include "parameters/NotificationSwitches.h"
#include "parameters/PlaceholderMenus.h"
#include "parameters/ui/KsefPage.h"
#include "ui/AskToSave.h"
#include "ui/CaptionedPages.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <climits>

namespace hv {

namespace pm = parameters;

namespace {

const QString kEditorTag = QStringLiteral("UPar.EP.299");
const QString kYearsTag = QStringLiteral("UPar.WLNF.343");
const QString kCounterTag = QStringLiteral("UPar.LNF.0");
const QString kOpenTag = QStringLiteral("UPar.FS.0");
const QString kSaveTag = QStringLiteral("UPar.OK.0");
const QString kSwitchTag = QStringLiteral("UPar.AKT.0");

// The order must match the header labels and the widths array in createNotificationPage, which are
// written out by position.
enum GridColumn { ColActive, ColName, ColSubject, ColEdit };

// The rounding choices of the prepayment, stored as their position.
const QStringList kRoundings{QStringLiteral("XXX.XX"), QStringLiteral("XXX.X0"), QStringLiteral("XXX,00"),
                             QStringLiteral("XX0,00")};
// Saved as text, unlike the roundings above, so rewording an entry would make values already
// stored match nothing in the list.
const QStringList kPrintAs{QStringLiteral("Faktura"), QStringLiteral("Rachunek")};

// TDM is asked first whether it exists, so a failure can still be shown through Prompts when there
// is no data service to report it.
void report(const QString &tag, const QString &message)
{
    if (TDM::exists())
        TDM::instance().ReportError(tag, message, true);
    else
        Prompts::instance().warn(tag, message);
}

template<typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The range also limits loaded values: with 0 to 100, a stored 150 appears as 100. load takes
// m_shown from the widgets afterwards, so this cut alone does not count as an edit.
QSpinBox *spin(QWidget *parent, const char *name, int minimum, int maximum)
{
    auto *s = named(new QSpinBox(parent), name);
    s->setRange(minimum, maximum);
    return s;
}

QPlainTextEdit *memo(QWidget *parent, const char *name, int height)
{
    auto *m = named(new QPlainTextEdit(parent), name);
    m->setTabChangesFocus(true);
    m->setFixedHeight(height);
    return m;
}

// Return on a grid row opens its editor, as a double click does.
class GridKeys : public QObject
{
public:
    GridKeys(QTableWidget *grid, TForm_Parametry *form) : QObject(grid), m_grid(grid), m_form(form) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // An empty grid has current row -1 and lets the key through. For a real row the event
            // ends here; passed on, Return could reach the dialog and press OK, its default
            // button.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_grid->currentRow() >= 0) {
                m_form->editNotification(m_grid->currentRow());
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTableWidget *m_grid;
    TForm_Parametry *m_form;
};

} // namespace

TForm_Parametry::TForm_Parametry(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_Parametry"));
    setWindowTitle(caption());
    setModal(true);
    // Lets go of the pressed menu button 50 ms after its menu hides. The delay leaves
    // showPlaceholderMenu time to stop the timer when a menu opens again within it.
    m_buttonRelease.setSingleShot(true);
    m_buttonRelease.setInterval(50);
    connect(&m_buttonRelease, &QTimer::timeout, this, [this] {
        if (m_menuButton)
            m_menuButton->setDown(false);
    });
    // The menus must exist before createLayout, because the reservation and invoice pages pass
    // these pointers to menuButton, which copies them into its click handlers.
    m_lineNameMenu = createLineNameMenu();
    m_patternMenu = createPatternMenu();
    createLayout();
}

TForm_Parametry::~TForm_Parametry() = default;

// --- building ------------------------------------------------------------------

void TForm_Parametry::createLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);

    m_tree = named(new QTreeWidget(splitter), "TreeView1");
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setRootIsDecorated(false);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setMinimumWidth(130);

    auto *right = new CaptionedPages(splitter);
    m_captionBar = right->captionBar();
    m_pages = right->pages();
    splitter->addWidget(m_tree);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({140, 520});
    layout->addWidget(splitter, 1);

    addPage(QStringLiteral("Dane Obiektu"), createPropertyPage());
    addPage(QStringLiteral("Powiadomienia"), createNotificationPage());
    addPage(QStringLiteral("Rezerwacja"), createReservationPage());
    addPage(QStringLiteral("Faktura"), createInvoicePage());
    m_ksefPage = new KsefPage;
    addPage(QStringLiteral("KSeF"), m_ksefPage);
    connect(m_ksefPage, &KsefPage::changed, this, &TForm_Parametry::markModified);
    // The payment form of each method the invoice page lists.
    connect(m_sposobyZaplaty, &QPlainTextEdit::textChanged, this,
            [this] { m_ksefPage->setPaymentMethods(m_sposobyZaplaty->toPlainText()); });
    addPage(QStringLiteral("Inne"), createOtherPage());

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    m_ok->setDefault(true);
    m_cancel = named(new QPushButton(QStringLiteral("Anuluj"), this), "btnAnuluj");
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &TForm_Parametry::onOk);
    connect(m_cancel, &QPushButton::clicked, this, &TForm_Parametry::onCancel);
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { onCurrentNodeChanged(current); });
    resize(700, 560);
}

void TForm_Parametry::addPage(const QString &caption, QWidget *page)
{
    auto *node = new QTreeWidgetItem(m_tree);
    node->setText(0, caption);
    // The node keeps the index of its page in the stack; selectPage and onCurrentNodeChanged find
    // the page through it rather than through the node's place in the tree.
    node->setData(0, Qt::UserRole, m_pages->addWidget(page));
}

QWidget *TForm_Parametry::createPropertyPage()
{
    // Created without a parent; the stack takes ownership when addPage adds it. The object name is
    // what Open accepts and currentPageName returns.
    auto *page = named(new QWidget, "tsDaneObiektu");
    auto *outer = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    outer->addLayout(form);
    outer->addStretch(1);
    m_name = memo(page, "edObjNazwa", 60);
    m_address = memo(page, "edObjAdres", 60);
    m_nip = named(new QLineEdit(page), "edObjNIP");
    m_www = named(new QLineEdit(page), "edObjWWW");
    m_email = named(new QLineEdit(page), "edObjEmail");
    m_phone = named(new QLineEdit(page), "edObjTelef");
    m_bank = named(new QLineEdit(page), "edObjBank");
    m_account = named(new QLineEdit(page), "edObjKonto");
    m_town = named(new QLineEdit(page), "edMiejscowosc");
    form->addRow(QStringLiteral("Nazwa:"), m_name);
    form->addRow(QStringLiteral("Adres:"), m_address);
    form->addRow(QStringLiteral("NIP:"), m_nip);
    form->addRow(QStringLiteral("WWW:"), m_www);
    form->addRow(QStringLiteral("Email:"), m_email);
    form->addRow(QStringLiteral("Telefon:"), m_phone);
    form->addRow(QStringLiteral("Bank:"), m_bank);
    form->addRow(QStringLiteral("Nr konta:"), m_account);
    form->addRow(QStringLiteral("Miejscowość:"), m_town);
    for (QPlainTextEdit *m : {m_name, m_address})
        connect(m, &QPlainTextEdit::textChanged, this, &TForm_Parametry::markModified);
    for (QLineEdit *e : {m_nip, m_www, m_email, m_phone, m_bank, m_account, m_town})
        connect(e, &QLineEdit::textChanged, this, &TForm_Parametry::markModified);
    return page;
}

QWidget *TForm_Parametry::createNotificationPage()
{
    auto *page = named(new QWidget, "tsPowiadomienia");
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Wysyłaj powiadomienia mailowe:"), page));
    m_grid = named(new QTableWidget(0, 4, page), "sgPowiadomienia");
    m_grid->setHorizontalHeaderLabels({QStringLiteral(" "), QStringLiteral("Nazwa"), QStringLiteral("Temat"),
                                       QStringLiteral("Edytuj")});
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // This stops text editing only: a cell flagged as user-checkable still toggles on a click, and
    // cellChanged reports it.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setTabKeyNavigation(false);
    const int widths[] = {25, 140, 200, 55};
    for (int c = 0; c < 4; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    m_grid->horizontalHeader()->setStretchLastSection(false);
    layout->addWidget(m_grid, 1);
    // cellChanged fires for changes made by code as well, so the methods that fill or revert tick
    // cells block the grid's signals, and the handler ignores columns other than ColActive.
    connect(m_grid, &QTableWidget::cellChanged, this, &TForm_Parametry::onNotificationTicked);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { editNotification(row); });
    m_grid->installEventFilter(new GridKeys(m_grid, this));
    return page;
}

QToolButton *TForm_Parametry::menuButton(const char *name, QLineEdit *field, QMenu *menu)
{
    auto *button = named(new QToolButton(field->parentWidget()), name);
    button->setArrowType(Qt::DownArrow);
    button->setFocusPolicy(Qt::NoFocus);
    // One menu serves two fields, so the click passes along the field and button it belongs to;
    // the menu's actions know neither.
    connect(button, &QToolButton::clicked, this,
            [this, button, field, menu] { showPlaceholderMenu(button, field, menu); });
    return button;
}

namespace {
QWidget *withButton(QWidget *parent, QLineEdit *field, QToolButton *button)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(field, 1);
    row->addWidget(button);
    return box;
}
} // namespace

QWidget *TForm_Parametry::createReservationPage()
{
    auto *page = named(new QWidget, "tsRezerwacja");
    auto *layout = new QVBoxLayout(page);

    auto *lines = named(new QGroupBox(QStringLiteral("Pozycje rezerwacji na fakturze"), page), "gbPozycje");
    auto *linesForm = new QFormLayout(lines);
    m_nazwa1 = named(new QLineEdit(lines), "edNazwa1");
    m_nazwa2 = named(new QLineEdit(lines), "edNazwa2");
    m_pkwiu = named(new QLineEdit(lines), "edPKWiU");
    m_nazwa1Button = menuButton("btnNazwa1", m_nazwa1, m_lineNameMenu);
    m_nazwa2Button = menuButton("btnNazwa2", m_nazwa2, m_lineNameMenu);
    linesForm->addRow(QStringLiteral("Nazwa 1:"), withButton(lines, m_nazwa1, m_nazwa1Button));
    linesForm->addRow(QStringLiteral("Nazwa 2:"), withButton(lines, m_nazwa2, m_nazwa2Button));
    linesForm->addRow(QStringLiteral("PKWiU:"), m_pkwiu);
    layout->addWidget(lines);

    auto *editing = named(new QGroupBox(QStringLiteral("Edycja rezerwacji"), page), "gbEdycja");
    auto *editingForm = new QFormLayout(editing);
    m_maxRabat = spin(editing, "seMaxRabat", 0, 100);
    m_pplataProc = spin(editing, "sePPlataProc", 0, 100);
    m_pplataZaokr = named(new QComboBox(editing), "cbPPlataZaokr");
    m_pplataZaokr->addItems(kRoundings);
    editingForm->addRow(QStringLiteral("Maksymalny rabat rezerwacji [%]:"), m_maxRabat);
    editingForm->addRow(QStringLiteral("Domyślna przedpłata [% brutto]:"), m_pplataProc);
    editingForm->addRow(QStringLiteral("Zaokrąglenie przedpłaty:"), m_pplataZaokr);
    layout->addWidget(editing);
    layout->addStretch(1);

    for (QLineEdit *e : {m_nazwa1, m_nazwa2, m_pkwiu})
        connect(e, &QLineEdit::textChanged, this, &TForm_Parametry::markModified);
    for (QSpinBox *s : {m_maxRabat, m_pplataProc})
        connect(s, &QSpinBox::valueChanged, this, &TForm_Parametry::markModified);
    connect(m_pplataZaokr, &QComboBox::currentIndexChanged, this, &TForm_Parametry::markModified);
    return page;
}

QWidget *TForm_Parametry::createInvoicePage()
{
    auto *page = named(new QWidget, "tsFaktura");
    auto *outer = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    outer->addLayout(form);
    outer->addStretch(1);   // the spare room below the fields, not between them
    m_formatNumeru = named(new QLineEdit(page), "edFormatNumeru");
    m_formatProforma = named(new QLineEdit(page), "edFormatProforma");
    m_formatNumeruButton = menuButton("btnFormatNumeru", m_formatNumeru, m_patternMenu);
    m_formatProformaButton = menuButton("btnFormatProforma", m_formatProforma, m_patternMenu);
    form->addRow(QStringLiteral("Format numeru:"), withButton(page, m_formatNumeru, m_formatNumeruButton));
    form->addRow(QStringLiteral("Format proforma:"), withButton(page, m_formatProforma, m_formatProformaButton));
    m_formatKorekty = named(new QLineEdit(page), "edFormatKorekty");
    m_formatKorektyButton = menuButton("btnFormatKorekty", m_formatKorekty, m_patternMenu);
    form->addRow(QStringLiteral("Format korekty:"), withButton(page, m_formatKorekty, m_formatKorektyButton));

    auto *counters = new QWidget(page);
    auto *row = new QHBoxLayout(counters);
    row->setContentsMargins(0, 0, 0, 0);
    m_year = named(new QComboBox(counters), "cbNaRok");
    m_invoiceCounter = spin(counters, "seNumerF", 0, INT_MAX);
    m_proformaCounter = spin(counters, "seNumerP", 0, INT_MAX);
    m_correctionCounter = spin(counters, "seNumerK", 0, INT_MAX);
    auto *yearLabel = new QLabel(QStringLiteral("Na rok"), counters);
    yearLabel->setBuddy(m_year);
    auto *invoiceLabel = new QLabel(QStringLiteral("Faktura"), counters);
    invoiceLabel->setBuddy(m_invoiceCounter);
    auto *proformaLabel = new QLabel(QStringLiteral("Proforma"), counters);
    proformaLabel->setBuddy(m_proformaCounter);
    row->addWidget(yearLabel);
    row->addWidget(m_year);
    row->addWidget(invoiceLabel);
    row->addWidget(m_invoiceCounter, 1);
    row->addWidget(proformaLabel);
    row->addWidget(m_proformaCounter, 1);
    auto *correctionLabel = new QLabel(QStringLiteral("Korekta"), counters);
    correctionLabel->setBuddy(m_correctionCounter);
    row->addWidget(correctionLabel);
    row->addWidget(m_correctionCounter, 1);
    form->addRow(QStringLiteral("Aktualny nr faktury:"), counters);

    m_terminDni = spin(page, "seTerminDni", 0, 9999);
    m_waluta = named(new QLineEdit(page), "edWaluta");
    m_sposobyZaplaty = memo(page, "meSposobyZaplaty", 70);
    auto *methods = new QWidget(page);
    auto *methodsLayout = new QVBoxLayout(methods);
    methodsLayout->setContentsMargins(0, 0, 0, 0);
    methodsLayout->setSpacing(0);
    methodsLayout->addWidget(m_sposobyZaplaty);
    methodsLayout->addWidget(new QLabel(QStringLiteral("(pierwszy - domyślny)"), methods));
    m_tekstZaplacono = named(new QLineEdit(page), "edTekstZaplacono");
    m_tekstNiezaplac = named(new QLineEdit(page), "edTekstNiezaplac");
    m_dopisek = memo(page, "meDopisek", 60);
    m_drukujJako = named(new QComboBox(page), "cbDrukujJako");
    m_drukujJako->addItems(kPrintAs);
    form->addRow(QStringLiteral("Termin (dni):"), m_terminDni);
    form->addRow(QStringLiteral("Waluta:"), m_waluta);
    form->addRow(QStringLiteral("Sposoby zapłaty:"), methods);
    form->addRow(QStringLiteral("Tekst - zapłacono:"), m_tekstZaplacono);
    form->addRow(QStringLiteral("Tekst - niezapłacono:"), m_tekstNiezaplac);
    form->addRow(QStringLiteral("Dopisek:"), m_dopisek);
    form->addRow(QStringLiteral("Drukuj jako:"), m_drukujJako);

    for (QLineEdit *e : {m_formatNumeru, m_formatProforma, m_formatKorekty, m_waluta, m_tekstZaplacono, m_tekstNiezaplac})
        connect(e, &QLineEdit::textChanged, this, &TForm_Parametry::markModified);
    for (QSpinBox *s : {m_invoiceCounter, m_proformaCounter, m_correctionCounter, m_terminDni})
        connect(s, &QSpinBox::valueChanged, this, &TForm_Parametry::markModified);
    for (QPlainTextEdit *m : {m_sposobyZaplaty, m_dopisek}) {
        connect(m, &QPlainTextEdit::textChanged, this, [this, m] {
            limitLength(m);
            markModified();
        });
    }
    connect(m_drukujJako, &QComboBox::currentIndexChanged, this, &TForm_Parametry::markModified);
    connect(m_year, &QComboBox::currentIndexChanged, this, &TForm_Parametry::onYearChosen);
    return page;
}

QWidget *TForm_Parametry::createOtherPage()
{
    auto *page = named(new QWidget, "tsInne");
    auto *layout = new QVBoxLayout(page);
    auto *clients = named(new QGroupBox(QStringLiteral("Klienci"), page), "gbKlienci");
    auto *clientsForm = new QFormLayout(clients);
    m_clientMaxRabat = spin(clients, "seKlienciMaxRabat", 0, 100);
    clientsForm->addRow(QStringLiteral("Maksymalny rabat klienta [%]:"), m_clientMaxRabat);
    auto *rooms = named(new QGroupBox(QStringLiteral("Pokoje"), page), "gbPokoje");
    auto *roomsLayout = new QVBoxLayout(rooms);
    m_autoNieposprz = named(new QCheckBox(QStringLiteral("Przy wymeldowaniu zaznacz jako 'nieposprzątany'"), rooms),
                            "cbAutoNieposprz");
    roomsLayout->addWidget(m_autoNieposprz);
    layout->addWidget(clients);
    layout->addWidget(rooms);
    layout->addStretch(1);
    connect(m_clientMaxRabat, &QSpinBox::valueChanged, this, &TForm_Parametry::markModified);
    connect(m_autoNieposprz, &QCheckBox::toggled, this, &TForm_Parametry::markModified);
    return page;
}

QMenu *TForm_Parametry::createLineNameMenu()
{
    auto *menu = named(new QMenu(this), "pmNazwa");
    for (const pm::PlaceholderItem &item : pm::lineNamePlaceholders()) {
        // item refers into a list that is gone once the menu is built, so the action captures a
        // copy of the text.
        const QString placeholder = item.placeholder;
        menu->addAction(item.caption, this, [this, placeholder] { appendToField(placeholder); });
    }
    return menu;
}

QMenu *TForm_Parametry::createPatternMenu()
{
    auto *menu = named(new QMenu(this), "pmFormat");
    for (const pm::PlaceholderItem &item : pm::numberPatternPlaceholders()) {
        const QString placeholder = item.placeholder;
        menu->addAction(item.caption, this, [this, placeholder] { appendToField(placeholder); });
    }
    QMenu *padded = menu->addMenu(pm::paddedNumberMenuCaption());
    for (const pm::PlaceholderItem &item : pm::paddedNumberPlaceholders()) {
        const QString placeholder = item.placeholder;
        padded->addAction(item.caption, this, [this, placeholder] { appendToField(placeholder); });
    }
    menu->addSeparator();
    menu->addAction(pm::restoreDefaultPatternCaption(), this, &TForm_Parametry::restoreDefaultPattern);
    return menu;
}

// --- placeholder menus -----------------------------------------------------------

void TForm_Parametry::showPlaceholderMenu(QToolButton *button, QLineEdit *field, QMenu *menu)
{
    // A release still pending from the previous menu would let go of the button that is about to
    // be pressed.
    m_buttonRelease.stop();
    if (m_menuButton && m_menuButton != button)
        m_menuButton->setDown(false);
    // Kept after the menu hides: popup returns at once and the chosen action runs later, when
    // appendToField or restoreDefaultPattern needs to know the field.
    m_menuTarget = field;
    m_menuButton = button;
    field->setFocus();
    field->selectAll();
    // A finished click leaves the button up, so it is pressed by hand to mark which field the open
    // menu belongs to.
    button->setDown(true);
    // The menus are reused, so without this each opening would add another connection to
    // aboutToHide. The null slot removes every connection from that signal to this window, which
    // is the one made below.
    disconnect(menu, &QMenu::aboutToHide, this, nullptr);
    connect(menu, &QMenu::aboutToHide, this, [this] { m_buttonRelease.start(); });
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void TForm_Parametry::appendToField(const QString &placeholder)
{
    if (!m_menuTarget)
        return;
    const pm::AppendedPlaceholder a = pm::appendPlaceholder(m_menuTarget->text(), placeholder);
    m_menuTarget->setText(a.text);
    // Selects just the part added. With "Pobyt " in the field and "<okres>" chosen, the selection
    // starts at 6 and covers 7 characters. The addition goes to the end wherever the cursor stood.
    m_menuTarget->setSelection(a.start, int(placeholder.size()));
}

void TForm_Parametry::restoreDefaultPattern()
{
    if (!m_menuTarget)
        return;
    m_menuTarget->setText(pm::defaultNumberPattern(m_menuTarget == m_formatProforma   ? 'P'
                                                   : m_menuTarget == m_formatKorekty ? 'K'
                                                                                     : 'F'));
}

void TForm_Parametry::limitLength(QPlainTextEdit *m)
{
    const QString text = m->toPlainText();
    if (text.size() <= kMemoLength)
        return;
    QTextCursor cursor = m->textCursor();
    // setPlainText puts the cursor at the start, so its place is kept and restored, limited to the
    // shortened length: a cursor 5 characters past the limit ends up at the new end of the text.
    const int position = std::min(cursor.position(), kMemoLength);
    // Holds until the method returns. Without it, setPlainText would emit textChanged and run this
    // method again from inside itself.
    QSignalBlocker block(m);
    // The end of the text is lost, even when the surplus was pasted in the middle. During load the
    // same cut applies, and m_shown then holds the shortened text.
    m->setPlainText(text.left(kMemoLength));
    cursor = m->textCursor();
    cursor.setPosition(position);
    m->setTextCursor(cursor);
    Prompts::instance().beep(Prompts::Beep::Standard);
}

// --- opening ---------------------------------------------------------------------

bool TForm_Parametry::Open(const QString &pageName)
{
    // Without a unit of work there is nothing to edit in, so the window is not shown; load has
    // already reported the reason.
    if (!load())
        return false;
    m_tree->expandAll();
    selectPage(pageName);
    m_tree->setFocus();
    m_modified = false;
    return exec() == QDialog::Accepted;
}

bool TForm_Parametry::load()
{
    WaitCursor wait;
    try {
        // Starts the unit that the window works in while it is open. It comes first because the
        // notification list and the years are read through its transaction.
        m_unit.emplace();
    } catch (const std::exception &e) {
        report(kOpenTag, errorMessage(e));
        return false;
    }
    m_filling = true;
    fillNotifications();
    const int currentYear = QDate::currentDate().year();
    // A first value for m_shown, needed by editedValues below: when a combo box has no choice, it
    // falls back on the rounding or print text kept here.
    m_shown = pm::readParameterValues(TDM::instance(), currentYear);
    fillFields(m_shown);
    fillYears(currentYear);
    m_filling = false;
    // What OK compares with: the values as the fields show them.
    m_shown = editedValues();
    return true;
}

void TForm_Parametry::fillNotifications()
{
    // Without the block each new tick cell would reach onNotificationTicked and be written back to
    // the database.
    QSignalBlocker block(m_grid);
    m_grid->setRowCount(0);
    QList<pm::NotificationSwitch> rows;
    try {
        rows = pm::readNotificationSwitches(m_unit->transaction());
    } catch (const std::exception &e) {
        // A failed read is reported and leaves the grid empty, but the window still opens with its
        // other pages.
        report(kOpenTag, errorMessage(e));
    }
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const pm::NotificationSwitch &s = rows[r];
        auto *check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        check->setCheckState(s.active ? Qt::Checked : Qt::Unchecked);
        // The id travels with the tick cell; onNotificationTicked and editNotification take it
        // from there, so code that replaces this item must carry it over.
        check->setData(Qt::UserRole, s.id);
        m_grid->setItem(r, ColActive, check);
        for (auto [column, text] : {std::pair{ColName, s.name}, std::pair{ColSubject, s.subject}}) {
            auto *item = new QTableWidgetItem(text);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            m_grid->setItem(r, column, item);
        }
        // The focus never goes to the button column.
        auto *cell = new QTableWidgetItem;
        cell->setFlags(Qt::NoItemFlags);
        m_grid->setItem(r, ColEdit, cell);
        auto *button = new QPushButton(QStringLiteral("Edytuj"), m_grid);
        button->setObjectName(QStringLiteral("btnEdytuj%1").arg(r));
        button->setFocusPolicy(Qt::NoFocus);
        // r is captured by value and stays right because rows are neither sorted nor removed one
        // by one while the window is open.
        connect(button, &QPushButton::clicked, this, [this, r] { editNotification(r); });
        m_grid->setCellWidget(r, ColEdit, button);
    }
    if (!rows.isEmpty())
        m_grid->setCurrentCell(0, ColActive);
}

void TForm_Parametry::fillFields(const pm::ParameterValues &v)
{
    m_name->setPlainText(v.name);
    m_address->setPlainText(v.address);
    m_nip->setText(v.nip);
    m_www->setText(v.www);
    m_email->setText(v.email);
    m_phone->setText(v.phone);
    m_bank->setText(v.bank);
    m_account->setText(v.account);
    m_town->setText(v.town);
    m_nazwa1->setText(v.nazwa1);
    m_nazwa2->setText(v.nazwa2);
    m_pkwiu->setText(v.pkwiu);
    m_maxRabat->setValue(v.maxRabat);
    m_pplataProc->setValue(v.pplataProc);
    m_pplataZaokr->setCurrentIndex(v.pplataZaokr >= 0 && v.pplataZaokr < kRoundings.size() ? v.pplataZaokr : -1);
    m_formatNumeru->setText(v.formatNumeru);
    m_formatProforma->setText(v.formatProforma);
    m_formatKorekty->setText(v.formatKorekty);
    m_invoiceCounter->setValue(v.counters.invoice);
    m_proformaCounter->setValue(v.counters.proforma);
    m_correctionCounter->setValue(v.counters.correction);
    m_terminDni->setValue(v.terminDni);
    m_waluta->setText(v.waluta);
    m_sposobyZaplaty->setPlainText(v.sposobyZaplaty);
    m_tekstZaplacono->setText(v.tekstZaplacono);
    m_tekstNiezaplac->setText(v.tekstNiezaplac);
    m_dopisek->setPlainText(v.dopisek);
    m_drukujJako->setCurrentIndex(int(kPrintAs.indexOf(v.drukujJako)));
    m_ksefPage->fill(v);
    m_clientMaxRabat->setValue(v.clientMaxRabat);
    m_autoNieposprz->setChecked(v.autoNotCleaned);
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->setCursorPosition(0);
    // Counters belong to the year they were read for.
    m_year->setProperty("countersYear", v.counters.year);
}

void TForm_Parametry::fillYears(int currentYear)
{
    // clear and addItems change the current index and would otherwise be taken for the user
    // choosing a year.
    QSignalBlocker block(m_year);
    m_year->clear();
    // Stands in if the read fails, so the box still offers the year whose counters fillFields has
    // shown.
    QStringList years{QString::number(currentYear)};
    try {
        years = pm::counterYears(m_unit->transaction(), currentYear);
    } catch (const std::exception &e) {
        report(kYearsTag, errorMessage(e));
    }
    m_year->addItems(years);
    m_year->setCurrentIndex(int(years.indexOf(QString::number(currentYear))));
}

void TForm_Parametry::onYearChosen()
{
    if (m_filling || !m_unit)
        return;
    // Values typed for the year shown before are dropped.
    reloadCounters(false);
    markModified();
}

void TForm_Parametry::reloadCounters(bool keepTyped)
{
    const int year = m_year->currentText().toInt();
    pm::YearCounters counters{year, 0, 0, 0};
    try {
        counters = pm::readYearCounters(m_unit->transaction(), year);
    } catch (const std::exception &e) {
        report(kCounterTag, errorMessage(e));
    }
    const bool sameYear = m_shown.counters.year == year;
    auto show = [&](QSpinBox *field, int shownBefore, int now) {
        // A value typed over a counter nobody else changed stays typed.
        if (keepTyped && sameYear && shownBefore == now)
            return;
        QSignalBlocker block(field);
        field->setValue(now);
    };
    show(m_invoiceCounter, m_shown.counters.invoice, counters.invoice);
    show(m_proformaCounter, m_shown.counters.proforma, counters.proforma);
    show(m_correctionCounter, m_shown.counters.correction, counters.correction);
    m_year->setProperty("countersYear", year);
    // From now on the counters are compared with what the database holds now.
    m_shown.counters = counters;
}

pm::ParameterValues TForm_Parametry::editedValues() const
{
    pm::ParameterValues v;
    v.name = m_name->toPlainText();
    v.address = m_address->toPlainText();
    v.nip = m_nip->text();
    v.www = m_www->text();
    v.email = m_email->text();
    v.phone = m_phone->text();
    v.bank = m_bank->text();
    v.account = m_account->text();
    v.town = m_town->text();
    v.nazwa1 = m_nazwa1->text();
    v.nazwa2 = m_nazwa2->text();
    v.pkwiu = m_pkwiu->text();
    v.maxRabat = m_maxRabat->value();
    v.pplataProc = m_pplataProc->value();
    // Nothing chosen (a stored value out of the list): the stored value stays.
    v.pplataZaokr = m_pplataZaokr->currentIndex() >= 0 ? m_pplataZaokr->currentIndex() : m_shown.pplataZaokr;
    v.formatNumeru = m_formatNumeru->text();
    v.formatProforma = m_formatProforma->text();
    v.formatKorekty = m_formatKorekty->text();
    v.counters = {m_year->property("countersYear").toInt(), m_invoiceCounter->value(), m_proformaCounter->value(),
                  m_correctionCounter->value()};
    v.terminDni = m_terminDni->value();
    v.waluta = m_waluta->text();
    v.sposobyZaplaty = m_sposobyZaplaty->toPlainText();
    v.tekstZaplacono = m_tekstZaplacono->text();
    v.tekstNiezaplac = m_tekstNiezaplac->text();
    v.dopisek = m_dopisek->toPlainText();
    v.drukujJako = m_drukujJako->currentIndex() >= 0 ? m_drukujJako->currentText() : m_shown.drukujJako;
    m_ksefPage->readInto(v);
    v.clientMaxRabat = m_clientMaxRabat->value();
    v.autoNotCleaned = m_autoNieposprz->isChecked();
    return v;
}

// --- pages -----------------------------------------------------------------------

void TForm_Parametry::selectPage(const QString &pageName)
{
    // The first page serves for an empty or unknown name. Otherwise the object name or the caption
    // may match in any letter case, so "tsfaktura" and "FAKTURA" both find the invoice page.
    QTreeWidgetItem *target = m_tree->topLevelItem(0);
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *node = m_tree->topLevelItem(i);
        QWidget *page = m_pages->widget(node->data(0, Qt::UserRole).toInt());
        if (!pageName.isEmpty()
            && (page->objectName().compare(pageName, Qt::CaseInsensitive) == 0
                || node->text(0).compare(pageName, Qt::CaseInsensitive) == 0)) {
            target = node;
            break;
        }
    }
    m_tree->setCurrentItem(target);
    // setCurrentItem emits nothing if the item is already current, so the page and its caption bar
    // are set here directly; doing it twice changes nothing.
    onCurrentNodeChanged(target);
}

void TForm_Parametry::onCurrentNodeChanged(QTreeWidgetItem *current)
{
    if (!current)
        return;
    m_pages->setCurrentIndex(current->data(0, Qt::UserRole).toInt());
    m_captionBar->setText(current->text(0));
}

QString TForm_Parametry::currentPageName() const
{
    return m_pages->currentWidget() ? m_pages->currentWidget()->objectName() : QString();
}

// --- notifications ---------------------------------------------------------------

void TForm_Parametry::onNotificationTicked(int row, int column)
{
    // Changes to other cells, such as the subject set by editNotification, arrive here too and
    // must not be written as a switch.
    if (column != ColActive || !m_unit)
        return;
    QTableWidgetItem *item = m_grid->item(row, ColActive);
    const bool active = item->checkState() == Qt::Checked;
    try {
        // Written at once but only into the window's unit: save makes it lasting, and closing
        // without saving takes it back.
        pm::setNotificationActive(m_unit->transaction(), item->data(Qt::UserRole).toLongLong(), active);
    } catch (const std::exception &e) {
        report(kSwitchTag, QStringLiteral("Nie można zmienić powiadomienia:\n%1").arg(errorMessage(e)));
        // The tick goes back to its state before the click. Unblocked, this change would call the
        // handler again and attempt the opposite write.
        QSignalBlocker block(m_grid);
        item->setCheckState(active ? Qt::Unchecked : Qt::Checked);
        return;
    }
    markModified();
}

TForm_EdycjaPowiadomienia *TForm_Parametry::notificationEditor()
{
    // Created on first use and kept for later rows; as a child of the window it is deleted with
    // it.
    if (!m_editor)
        m_editor = new TForm_EdycjaPowiadomienia(this);
    return m_editor;
}

void TForm_Parametry::editNotification(int row)
{
    QTableWidgetItem *item = m_grid->item(row, ColActive);
    if (!item || !m_unit)
        return;
    const qint64 id = item->data(Qt::UserRole).toLongLong();
    try {
        // The editor commits its own save; here that only ends a unit nested in
        // the window's, kept until OK. A failed save is undone alone.
        UnitOfWork edit(m_unit->transaction(), UnitOfWork::Undo::ToSavepoint);
        TForm_EdycjaPowiadomienia *editor = notificationEditor();
        // Leaving without commit, here or below after Cancel, undoes this nested unit only; ticks
        // made earlier stay pending in the window's unit.
        if (!editor->open(id))
            return;
        if (editor->exec() != QDialog::Accepted)
            return;
        edit.commit();
        m_grid->item(row, ColSubject)->setText(editor->definition().subject);
        markModified();
    } catch (const std::exception &e) {
        report(kEditorTag, errorMessage(e));
    }
}

// --- closing ---------------------------------------------------------------------

void TForm_Parametry::markModified()
{
    if (!m_filling)
        m_modified = true;
}

void TForm_Parametry::onOk()
{
    // A refused save leaves the window open, except when the whole unit is lost, in which case
    // save has closed it itself.
    if (save())
        accept();
}

void TForm_Parametry::onCancel()
{
    m_modified = false;
    // Calls the base method, since the override would ask about saving; the base one still ends in
    // this class's done.
    QDialog::reject();
}

void TForm_Parametry::reject()
{
    // Esc and the window's close button.
    // Yes is "OK", which closes the window itself once the changes are saved.
    if (m_modified && !closeAfterAskingToSave(windowTitle(), [this] { onOk(); return false; }))
        return;
    // Reached when nothing was changed or the user gave the changes up. After a Yes, onOk has
    // dealt with the window, and a second reject would replace its Accepted result.
    m_modified = false;
    QDialog::reject();
}

bool TForm_Parametry::save()
{
    if (!m_unit || !m_unit->isOpen()) {
        report(kSaveTag, QStringLiteral("Zmian nie można już zapisać: okno straciło połączenie z bazą danych."));
        return false;
    }
    const pm::ParameterValues edited = editedValues();
    // A value of the KSeF page that cannot be kept: told before anything is saved.
    QString refused;
    if (QWidget *field = m_ksefPage->problemField(&refused)) {
        selectPage(m_ksefPage->objectName());
        Prompts::instance().warn(windowTitle(), refused + QStringLiteral("\nNie zapisano żadnych zmian parametrów."));
        field->setFocus();
        return false;
    }
    // This workstation's credentials first: a refused one leaves the window open with nothing saved.
    if (!m_ksefPage->saveCredentials())
        return false;
    try {
        WaitCursor wait;
        {
            // A refused save is undone alone: the notification changes stay pending.
            UnitOfWork values(m_unit->transaction(), UnitOfWork::Undo::ToSavepoint);
            pm::saveParameterValues(values.transaction(), m_shown, edited);
            values.commit();
        }
        m_unit->commit();
    } catch (const pm::CounterChanged &e) {
        Prompts::instance().warn(windowTitle(), e.text());
        // Show what the database holds now; the user decides again.
        reloadCounters(true);
        return false;
    } catch (const pm::ParameterRefused &e) {
        // What was typed stays, to be corrected.
        Prompts::instance().warn(windowTitle(), e.text());
        return false;
    } catch (const std::exception &e) {
        report(kSaveTag, QStringLiteral("Nie udało się zapisać parametrów:\n%1").arg(errorMessage(e)));
        if (!m_unit->isOpen()) {
            // The whole unit went back: nothing is left to save.
            m_modified = false;
            QDialog::reject();
        }
        return false;
    }
    m_shown = edited;
    m_modified = false;
    return true;
}

void TForm_Parametry::done(int result)
{
    QDialog::done(result);
    // Whatever OK did not commit goes back; the list closes with the window.
    m_unit.reset();
    QSignalBlocker block(m_grid);
    // Deletes the tick cells and the edit buttons with their captured row numbers; the next Open
    // builds them again.
    m_grid->setRowCount(0);
}

} // namespace hv
