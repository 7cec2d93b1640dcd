#include "chart/ui/TForm_Opcje.h"

#include "chart/ChartRange.h"
#include "chart/ui/CleaningPicture.h"
#include "ui/MainFrame.h"
#include "ui/AskToSave.h"
#include "ui/CaptionedPages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace hv {

namespace {

// Selected node: sky blue while the tree has the focus, light grey
// otherwise; a disabled node in the grey text colour.
class OptionsTreeDelegate : public QStyledItemDelegate
{
public:
    // setItemDelegate does not take ownership, so the tree is made the parent and deletes the
    // delegate with itself.
    explicit OptionsTreeDelegate(QTreeWidget *tree)
        : QStyledItemDelegate(tree)
        , m_tree(tree)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        // Copies the text, font and palette of the node into the option; the drawing below reads
        // them from there.
        initStyleOption(&opt, index);
        const bool enabled = index.flags().testFlag(Qt::ItemIsEnabled);
        // A disabled node is never drawn as selected, even if the view reports it so.
        const bool selected = enabled && opt.state.testFlag(QStyle::State_Selected);

        painter->save();
        if (selected)
            painter->fillRect(opt.rect, m_tree->hasFocus() ? TForm_Opcje::focusedSelection()
                                                           : TForm_Opcje::unfocusedSelection());
        // An enabled node takes the Active colours even when the window is inactive, so its text
        // keeps its colour while only the selection background follows the focus.
        const QColor ink = enabled ? opt.palette.color(QPalette::Active, QPalette::Text)
                                   : opt.palette.color(QPalette::Disabled, QPalette::Text);
        painter->setPen(ink);
        painter->setFont(opt.font);
        // The elision below uses this narrowed width, so the dots stay inside the margins: a node
        // 120 pixels wide leaves 114 for its text.
        const QRect textRect = opt.rect.adjusted(4, 0, -2, 0);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                          opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, textRect.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Guarantees 8 pixels beyond the font height, so a 16 pixel font gives rows of at least
        // 24; a larger height from the base class is kept.
        s.setHeight(qMax(s.height(), option.fontMetrics.height() + 8));
        return s;
    }

private:
    QTreeWidget *m_tree;
};

// Radio buttons "Opłat" / "Meldunku" under a check box, indented to its text.
QWidget *statusKindGroup(QWidget *parent, QButtonGroup *&choice, const QString &name)
{
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(22, 0, 0, 4);
    row->setSpacing(16);
    // The group goes back to the caller through the reference parameter, but the box owns it, so
    // the pointer is valid as long as the box lives.
    choice = new QButtonGroup(box);
    auto *payment = new QRadioButton(QStringLiteral("Opłat"), box);
    auto *checkIn = new QRadioButton(QStringLiteral("Meldunku"), box);
    payment->setObjectName(name + QStringLiteral("_Oplat"));
    checkIn->setObjectName(name + QStringLiteral("_Meldunku"));
    // The settings values double as button ids, which lets readValues find a button by value and
    // writeValues compare checkedId() with the same constants.
    choice->addButton(payment, ChartSettings::ByPayment);
    choice->addButton(checkIn, ChartSettings::ByCheckIn);
    row->addWidget(payment);
    row->addWidget(checkIn);
    row->addStretch(1);
    return box;
}

QCheckBox *checkBox(QWidget *parent, const QString &caption, const char *name)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

} // namespace

TForm_Opcje::TForm_Opcje(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_Opcje"));
    setWindowTitle(caption());
    setModal(true);
    if (MainFrame *mw = MainFrame::of(parent)) {
        m_settings = &mw->chartSettings();
        m_range = &mw->chartRange();
    }
    createLayout();
    takeOverInstance();
}

TForm_Opcje::~TForm_Opcje()
{
    releaseInstance();
}

// --- building ------------------------------------------------------------------

void TForm_Opcje::createLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);

    m_tree = new QTreeWidget(splitter);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    // Top-level nodes need no branch marks; they would show the style's own selection colour.
    m_tree->setRootIsDecorated(false);
    m_tree->setItemDelegate(new OptionsTreeDelegate(m_tree));
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setMinimumWidth(130);

    auto *right = new CaptionedPages(splitter);
    right->layout()->setSpacing(4);
    m_captionBar = right->captionBar();
    m_pages = right->pages();

    // Both widgets were created with the splitter as parent and are in it already. addWidget moves
    // each to the end, which fixes the order as tree, then pages.
    splitter->addWidget(m_tree);
    splitter->addWidget(right);
    // With factors 0 and 1 the pages take the extra width when the window grows, and the tree
    // keeps its own.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({140, 420});
    layout->addWidget(splitter, 1);

    // The page is added before currentItemChanged is connected below, so nothing reacts while the
    // tree is being filled.
    addPage(nullptr, chartPageName(), createChartPage());

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("btnOK"));
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Anuluj"), this);
    m_cancelButton->setObjectName(QStringLiteral("btnAnuluj"));
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    layout->addLayout(buttons);

    connect(m_okButton, &QPushButton::clicked, this, &TForm_Opcje::onOk);
    connect(m_cancelButton, &QPushButton::clicked, this, &TForm_Opcje::onCancel);
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { onCurrentNodeChanged(current); });

    resize(600, 470);
}

QWidget *TForm_Opcje::createChartPage()
{
    auto *page = new QWidget(m_pages);
    // selectPage matches the requested name against this object name, not against the text in the
    // tree, so changing it changes what callers of Show must pass.
    page->setObjectName(chartPageName());
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(8, 6, 8, 6);
    v->setSpacing(4);

    auto *range = new QGroupBox(QStringLiteral("Domyślny zakres indywidualny grafiku:"), page);
    range->setObjectName(QStringLiteral("gbZakres"));
    auto *rangeRow = new QHBoxLayout(range);
    const auto spin = [range](const char *name) {
        auto *s = new QSpinBox(range);
        s->setObjectName(QString::fromLatin1(name));
        // setValue clamps to this range, so a stored number above the maximum is shown as the
        // maximum, and OK then writes that back.
        s->setRange(0, ChartRange::kMaxDaysAround);
        s->setMinimumWidth(70);
        return s;
    };
    m_daysBefore = spin("seDniPrzed");
    m_daysAfter = spin("seDniPo");
    auto *beforeLabel = new QLabel(QStringLiteral("Dni przed:"), range);
    auto *afterLabel = new QLabel(QStringLiteral("Dni po:"), range);
    beforeLabel->setBuddy(m_daysBefore);
    afterLabel->setBuddy(m_daysAfter);
    rangeRow->addWidget(beforeLabel);
    rangeRow->addWidget(m_daysBefore);
    rangeRow->addSpacing(20);
    rangeRow->addWidget(afterLabel);
    rangeRow->addWidget(m_daysAfter);
    rangeRow->addStretch(1);
    v->addWidget(range);
    v->addSpacing(4);

    m_skalujWiersze = checkBox(page, QStringLiteral("Rozciąganie wierszy myszką"), "cbSkalujWiersze");
    m_skalujKolumny = checkBox(page, QStringLiteral("Rozciąganie kolumn myszką"), "cbSkalujKolumny");
    m_pokazIloscMiejsc = checkBox(page, QStringLiteral("Pokaż liczbę miejsc w pokoju"), "cbPokazIloscMiejsc");
    m_pokazPokojeNAktyw = checkBox(page, QStringLiteral("Pokaż pokoje nieaktywne"), "cbPokazPokojeNAktyw");
    m_pokazIkonyRezerw = checkBox(page, QStringLiteral("Pokaż ikony rezerwacji wg statusu"), "cbPokazIkonyRezerw");
    m_iconsGroup = statusKindGroup(page, m_iconsChoice, QStringLiteral("rgPokazIkonyWgOM"));
    m_pokazOpisyRezerw = checkBox(page, QStringLiteral("Pokaż opisy rezerwacji. Kolor wg statusu"),
                                  "cbPokazOpisyRezerw");
    m_descriptionsGroup = statusKindGroup(page, m_descriptionsChoice, QStringLiteral("rgKolorOpisowWgOM"));
    // The order here is the order on the page, with each radio group right below the check box
    // that enables it. The casts give the list one element type, which the braces need for
    // deduction.
    for (QWidget *w : {static_cast<QWidget *>(m_skalujWiersze), static_cast<QWidget *>(m_skalujKolumny),
                       static_cast<QWidget *>(m_pokazIloscMiejsc), static_cast<QWidget *>(m_pokazPokojeNAktyw),
                       static_cast<QWidget *>(m_pokazIkonyRezerw), m_iconsGroup,
                       static_cast<QWidget *>(m_pokazOpisyRezerw), m_descriptionsGroup})
        v->addWidget(w);

    auto *infoRow = new QHBoxLayout;
    auto *infoLabel = new QLabel(QStringLiteral("Pokaż info o rezerwacji:"), page);
    m_qInfoRezerwacji = new QComboBox(page);
    m_qInfoRezerwacji->setObjectName(QStringLiteral("cbQInfoRezerwacji"));
    // The item data is what writeValues stores, while readValues selects by position. The click
    // item must therefore stay at index 0 and the hover item at index 1.
    m_qInfoRezerwacji->addItem(QStringLiteral("Po kliknięciu aktywnej rezerwacji"), int(ChartSettings::InfoOnClick));
    m_qInfoRezerwacji->addItem(QStringLiteral("Po najechaniu myszką rezerwacji"), int(ChartSettings::InfoOnHover));
    infoLabel->setBuddy(m_qInfoRezerwacji);
    infoRow->addWidget(infoLabel);
    infoRow->addWidget(m_qInfoRezerwacji);
    infoRow->addStretch(1);
    v->addSpacing(4);
    v->addLayout(infoRow);
    v->addSpacing(4);

    auto *cleaningRow = new QHBoxLayout;
    cleaningRow->setSpacing(6);
    m_pokazStatSprzata = checkBox(page, QStringLiteral("Pokaż status posprzątania"), "cbPokazStatSprzata");
    m_cleaningPicture = new QLabel(page);
    m_cleaningPicture->setObjectName(QStringLiteral("imgPosprzatanie"));
    m_cleaningPicture->setPixmap(QPixmap::fromImage(cleaningPicture()));
    m_cleaningPicture->setFixedSize(kCleaningPictureSize, kCleaningPictureSize);
    cleaningRow->addWidget(m_pokazStatSprzata);
    cleaningRow->addWidget(m_cleaningPicture);
    cleaningRow->addStretch(1);
    v->addLayout(cleaningRow);
    v->addStretch(1);

    for (QSpinBox *s : {m_daysBefore, m_daysAfter})
        connect(s, &QSpinBox::valueChanged, this, &TForm_Opcje::markModified);
    // toggled also fires when code calls setChecked, which is why markModified has to check
    // m_loading.
    for (QCheckBox *c : {m_skalujWiersze, m_skalujKolumny, m_pokazIloscMiejsc, m_pokazPokojeNAktyw,
                         m_pokazIkonyRezerw, m_pokazOpisyRezerw, m_pokazStatSprzata})
        connect(c, &QCheckBox::toggled, this, &TForm_Opcje::markModified);
    connect(m_qInfoRezerwacji, &QComboBox::currentIndexChanged, this, &TForm_Opcje::markModified);
    // The radio groups deliberately do not mark the window modified.
    return page;
}

void TForm_Opcje::addPage(QTreeWidgetItem *parentNode, const QString &caption, QWidget *page)
{
    // Constructing the node with a parent inserts it, either below another node or at the top
    // level of the tree, and the tree then owns it.
    auto *node = parentNode ? new QTreeWidgetItem(parentNode) : new QTreeWidgetItem(m_tree);
    node->setText(0, caption);
    m_pages->addWidget(page);
    // This map is the one link from a node to its page; a node missing from it can still be
    // current but switches no page.
    m_pageOf.insert(node, page);
}

// --- showing -------------------------------------------------------------------

bool TForm_Opcje::Show(const QString &pageName)
{
    // The values are read again at every showing, so edits dropped by an earlier cancel do not
    // come back.
    readValues();
    m_tree->expandAll();
    selectPage(pageName);
    m_modified = false;
    // Blocks until the window closes. The result is true after onOk, which has already written the
    // values by then.
    return exec() == QDialog::Accepted;
}

void TForm_Opcje::selectPage(const QString &pageName)
{
    QTreeWidgetItem *target = nullptr;
    QTreeWidgetItem *first = nullptr;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        QTreeWidgetItem *node = *it;
        QWidget *page = m_pageOf.value(node);
        // Nodes without a page and disabled nodes can be neither the target nor the fallback.
        if (!page || !node->flags().testFlag(Qt::ItemIsEnabled))
            continue;
        if (!first)
            first = node;
        // The first match ends the search, ignoring case. An empty or unknown name leaves target
        // null, and the first usable node is taken instead.
        if (!pageName.isEmpty() && page->objectName().compare(pageName, Qt::CaseInsensitive) == 0) {
            target = node;
            break;
        }
    }
    if (!target)
        target = first;
    if (target) {
        m_tree->setCurrentItem(target);
        // setCurrentItem emits nothing when the node is already current, so the page and caption
        // are brought up to date directly. When it does emit, this runs twice with the same
        // result.
        onCurrentNodeChanged(target);
    }
}

void TForm_Opcje::onCurrentNodeChanged(QTreeWidgetItem *current)
{
    if (!current)
        return;
    // Landing on a disabled node keeps the previous page and its caption.
    if (!current->flags().testFlag(Qt::ItemIsEnabled))
        return;
    if (QWidget *page = m_pageOf.value(current))
        m_pages->setCurrentWidget(page);
    m_captionBar->setText(nodePath(current));
}

QString TForm_Opcje::currentPageName() const
{
    const QWidget *page = m_pages->currentWidget();
    return page ? page->objectName() : QString();
}

QString TForm_Opcje::captionBarText() const
{
    return m_captionBar->text();
}

QString TForm_Opcje::nodePath(const QTreeWidgetItem *item)
{
    QStringList parts;
    // Climbs from the node to its top-level ancestor and puts each text in front, so node B below
    // node A gives "A >> B".
    for (const QTreeWidgetItem *n = item; n; n = n->parent())
        parts.prepend(n->text(0));
    return parts.join(QStringLiteral(" >> "));
}

// --- values --------------------------------------------------------------------

void TForm_Opcje::readValues()
{
    // The setters below emit the same signals as the user's edits; the flag makes markModified
    // ignore them.
    m_loading = true;
    // Works on a copy, with a default-constructed one when there is no main window.
    const ChartSettings s = m_settings ? *m_settings : ChartSettings();
    m_daysBefore->setValue(m_range ? m_range->daysBefore() : ChartRange::kDefaultDaysBefore);
    m_daysAfter->setValue(m_range ? m_range->daysAfter() : ChartRange::kDefaultDaysAfter);
    m_skalujWiersze->setChecked(s.skalujWiersze);
    m_skalujKolumny->setChecked(s.skalujKolumny);
    m_pokazIloscMiejsc->setChecked(s.pokazIloscMiejsc);
    m_pokazPokojeNAktyw->setChecked(s.pokazPokojeNAktyw);
    m_pokazIkonyRezerw->setChecked(s.pokazIkonyRezerw);
    // Any value other than ByCheckIn selects ByPayment, so button() is asked only for an id that
    // exists and does not return null.
    m_iconsChoice->button(s.pokazIkonyWgOM == ChartSettings::ByCheckIn ? ChartSettings::ByCheckIn
                                                                        : ChartSettings::ByPayment)
        ->setChecked(true);
    m_pokazOpisyRezerw->setChecked(s.pokazOpisyRezerw);
    m_descriptionsChoice->button(s.kolorOpisowWgOM == ChartSettings::ByCheckIn ? ChartSettings::ByCheckIn
                                                                                : ChartSettings::ByPayment)
        ->setChecked(true);
    m_qInfoRezerwacji->setCurrentIndex(s.qInfoRezerwacji == ChartSettings::InfoOnHover ? 1 : 0);
    m_pokazStatSprzata->setChecked(s.pokazStatSprzata);
    m_loading = false;
    // Needed here because markModified returned early during loading and left the radio groups as
    // they were.
    updateEnabling();
    m_modified = false;
}

void TForm_Opcje::writeValues()
{
    // The range and the settings are separate objects, and each is written only if it is there.
    if (m_range)
        m_range->setDaysAround(m_daysBefore->value(), m_daysAfter->value());
    if (m_settings) {
        ChartSettings &s = *m_settings;
        s.skalujWiersze = m_skalujWiersze->isChecked();
        s.skalujKolumny = m_skalujKolumny->isChecked();
        s.pokazIloscMiejsc = m_pokazIloscMiejsc->isChecked();
        s.pokazPokojeNAktyw = m_pokazPokojeNAktyw->isChecked();
        s.pokazIkonyRezerw = m_pokazIkonyRezerw->isChecked();
        s.pokazIkonyWgOM = m_iconsChoice->checkedId() == ChartSettings::ByCheckIn ? ChartSettings::ByCheckIn
                                                                                   : ChartSettings::ByPayment;
        s.pokazOpisyRezerw = m_pokazOpisyRezerw->isChecked();
        s.kolorOpisowWgOM = m_descriptionsChoice->checkedId() == ChartSettings::ByCheckIn
                                ? ChartSettings::ByCheckIn
                                : ChartSettings::ByPayment;
        s.qInfoRezerwacji = m_qInfoRezerwacji->currentData().toInt();
        s.pokazStatSprzata = m_pokazStatSprzata->isChecked();
        // Runs after the last field is stored, so it works on the complete new set of values.
        s.normalize();
    }
    m_modified = false;
    // Receivers run while the window is still open, since onOk calls accept() only after this
    // returns.
    emit settingsWritten();
}

void TForm_Opcje::markModified()
{
    if (m_loading)
        return;
    m_modified = true;
    updateEnabling();
}

void TForm_Opcje::updateEnabling()
{
    // Switching a check box off greys its radio group but keeps the choice in it, and writeValues
    // stores that choice all the same.
    m_iconsGroup->setEnabled(m_pokazIkonyRezerw->isChecked());
    m_descriptionsGroup->setEnabled(m_pokazOpisyRezerw->isChecked());
}

// --- closing -------------------------------------------------------------------

void TForm_Opcje::onOk()
{
    // The values must be written before accept(), because the caller of Show goes on as soon as
    // exec() returns and expects the new settings.
    writeValues();
    accept();
}

void TForm_Opcje::onCancel()
{
    m_modified = false;
    // Calls the base class directly, since this class's own reject() could ask about saving and
    // Cancel is meant to drop the edits.
    QDialog::reject();
}

// Qt comes here for Escape and for the close button of the title bar. Returning without calling
// the base class keeps the window open.
void TForm_Opcje::reject()
{
    // Yes is "OK", which keeps the changes and closes the window itself.
    if (m_modified && !closeAfterAskingToSave(windowTitle(), [this] { onOk(); return false; }))
        return;
    // Reached when nothing was modified or the question let the window close; the flag is cleared
    // so it does not carry over.
    m_modified = false;
    QDialog::reject();
}

} // namespace hv
