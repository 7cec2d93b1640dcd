#include "documents/ui/TForm_Drukuj.h"

#include "data/DataServices.h"
#include "data/DesktopOpener.h"
#include "data/Prompts.h"
#include "data/base/AppPaths.h"
#include "data/base/IniFile.h"
#include "documents/PrintPages.h"
#include "documents/report/PagedReport.h"
#include "documents/report/PdfExport.h"
#include "documents/report/TemplateNames.h"
#include "documents/report/TemplateReader.h"
#include "documents/ui/ReportPreview.h"
#include "documents/ui/ReportPrinter.h"
#include "ui/MainFrame.h"
#include "ui/WaitCursor.h"
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace hv {

namespace {

// Becomes null by itself when the window is destroyed along with its parent, so instance() then
// makes a new one.
QPointer<TForm_Drukuj> g_instance;

constexpr int kZoomMin = 25;
constexpr int kZoomMax = 200;
constexpr int kZoomWheelStep = 2;
// Progress shows only for counts and exports that take a while.
constexpr int kProgressDelayMs = 400;
// The pages are counted in slices this long, so the window keeps answering.
constexpr int kCountSliceMs = 30;
// Counting starts once page 1 is painted, or after this long at the latest.
constexpr int kCountStartMs = 100;
constexpr QSize kSheetsIcon(62, 22);

const QString kExportTag = QStringLiteral("UD.aEDPDF.163");
const QString kOpenTag = QStringLiteral("UD.aEDPDF.175");

// Sheets of paper as the collate choice lays them out: 1 2 3 | 1 2 3 or 1 1 | 2 2 | 3 3.
QPixmap sheetsPicture(bool collated)
{
    // Drawn with twice the pixels for sharp lines on dense screens; the coordinates below stay in
    // the logical 62 x 22 size.
    const int dpr = 2;
    QPixmap pix(kSheetsIcon * dpr);
    pix.setDevicePixelRatio(dpr);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = p.font();
    f.setPixelSize(8);
    f.setBold(true);
    p.setFont(f);
    int x = 1;
    // Each group fanned out to the right, every sheet's number in sight.
    const auto group = [&](const QList<int> &numbers) {
        for (int n : numbers) {
            const QRectF sheet(x + 0.5, 3.5, 11, 15);
            p.setPen(QPen(QColor(90, 90, 90), 1));
            p.setBrush(Qt::white);
            p.drawRect(sheet);
            p.setPen(QColor(20, 60, 160));
            p.drawText(QRectF(sheet.left(), sheet.top(), 7, 10), Qt::AlignCenter, QString::number(n));
            // Less than the sheet's width of 11, so the next sheet covers the right 4 pixels and
            // leaves the 7 pixel strip with the number free.
            x += 7;
        }
        // The first 4 reach the right edge of the last sheet, the other 4 separate the groups: a
        // group of three starting at 1 is followed by one at 30.
        x += 4 + 4;
    };
    if (collated) {
        group({1, 2, 3});
        group({1, 2, 3});
    } else {
        group({1, 1});
        group({2, 2});
        group({3, 3});
    }
    return pix;
}

} // namespace

TForm_Drukuj::TForm_Drukuj(QWidget *parent)
    : QDialog(parent)
    , m_main(parent)
{
    setObjectName(QStringLiteral("Form_Drukuj"));
    setWindowTitle(QStringLiteral("Podgląd Wydruku"));
    setModal(true);
    setSizeGripEnabled(true);
    setMinimumSize(1000, 500);
    resize(1150, 760);
    m_openFile = desktopFileOpener();
    m_printerNames = &printerNames;
    m_currentPrinter = &defaultPrinterName;
    createLayout();
    m_countTimer = new QTimer(this);
    m_countTimer->setInterval(0);
    connect(m_countTimer, &QTimer::timeout, this, [this] { countSlice(); });
    m_preview->viewport()->installEventFilter(this);
    resetChoices();
    showPageState();
    showZoomState();
    if (!g_instance)
        g_instance = this;
    if (MainFrame *mw = MainFrame::of(parent)) {
        mw->settingsRegistry().set(SettingsSlot::PrintPreview, this);
        // Made after the settings were read: take its share now.
        loadSettings(mw->settings());
    }
}

TForm_Drukuj::~TForm_Drukuj()
{
    // While the main window tears down its children it is no longer one.
    if (MainFrame *mw = MainFrame::of(m_main.data()))
        mw->settingsRegistry().release(SettingsSlot::PrintPreview, this);
    m_preview->setPages(nullptr);
}

TForm_Drukuj &TForm_Drukuj::instance(QWidget *caller)
{
    if (!g_instance) {
        // The main window is preferred as parent even when another window calls, because the
        // dialog outlives a single call and is deleted with its parent.
        QWidget *parent = MainFrame::find();
        if (!parent && caller)
            parent = caller->window();
        new TForm_Drukuj(parent);
    }
    return *g_instance;
}

// --- building the window -----------------------------------------------------

void TForm_Drukuj::createLayout()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(createChoices());

    auto *right = new QVBoxLayout;
    right->setSpacing(4);
    m_preview = new ReportPreview(this);
    right->addWidget(m_preview, 1);
    right->addWidget(createPreviewBar());
    layout->addLayout(right, 1);

    // Connected once both panels exist, because the handlers use the sliders, labels and buttons
    // made by createPreviewBar().
    connect(m_preview, &ReportPreview::currentPageChanged, this, [this] { showPageState(); });
    connect(m_preview, &ReportPreview::zoomChanged, this, [this] { showZoomState(); });
    connect(m_preview, &ReportPreview::zoomWheel, this, [this](int notches) {
        // Goes through the slider, so its range limits the zoom and its own handler applies it:
        // three notches from 100 give 106 %.
        m_zoomSlider->setValue(m_zoomSlider->value() + notches * kZoomWheelStep);
    });

    // Each call places its second widget right after its first, so the chain has to be built from
    // front to back.
    setTabOrder(m_printer, m_copies);
    setTabOrder(m_copies, m_collate);
    setTabOrder(m_collate, m_allPages);
    setTabOrder(m_allPages, m_rangeOption);
    setTabOrder(m_rangeOption, m_range);
    setTabOrder(m_range, m_subset);
    setTabOrder(m_subset, m_reverse);
    setTabOrder(m_reverse, m_print);
    setTabOrder(m_print, m_cancel);
    setTabOrder(m_cancel, m_export);
    setTabOrder(m_export, m_openAfter);
    setTabOrder(m_openAfter, m_preview);
    setTabOrder(m_preview, m_pageSlider);
    setTabOrder(m_pageSlider, m_wholePage);
    setTabOrder(m_wholePage, m_pageWidth);
    setTabOrder(m_pageWidth, m_zoomSlider);
}

QWidget *TForm_Drukuj::createChoices()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelLewy"));
    panel->setFixedWidth(250);
    auto *v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);

    auto *printerLabel = new QLabel(QStringLiteral("&Drukarka:"), panel);
    m_printer = new QComboBox(panel);
    m_printer->setObjectName(QStringLiteral("cbDrukarka"));
    // Keeps a long printer name from asking for more width than the fixed panel has.
    m_printer->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    printerLabel->setBuddy(m_printer);
    v->addWidget(printerLabel);
    v->addWidget(m_printer);

    auto *copiesRow = new QHBoxLayout;
    auto *copiesLabel = new QLabel(QStringLiteral("&Kopii:"), panel);
    m_copies = new QSpinBox(panel);
    m_copies->setObjectName(QStringLiteral("seKopii"));
    m_copies->setRange(1, 999);
    copiesLabel->setBuddy(m_copies);
    m_collate = new QCheckBox(QStringLiteral("&Sortuj"), panel);
    m_collate->setObjectName(QStringLiteral("cbSortuj"));
    m_collate->setIconSize(kSheetsIcon);
    connect(m_collate, &QCheckBox::toggled, this, [this] { updateCollateIcon(); });
    copiesRow->addWidget(copiesLabel);
    copiesRow->addWidget(m_copies);
    copiesRow->addSpacing(10);
    copiesRow->addWidget(m_collate);
    copiesRow->addStretch();
    v->addLayout(copiesRow);

    auto *pages = new QGroupBox(QStringLiteral("Zakres wydruku"), panel);
    auto *grid = new QGridLayout(pages);
    m_allPages = new QRadioButton(QStringLiteral("&Wszystkie strony"), pages);
    m_allPages->setObjectName(QStringLiteral("rbWszystkie"));
    m_rangeOption = new QRadioButton(QStringLiteral("S&trony:"), pages);
    m_rangeOption->setObjectName(QStringLiteral("rbStrony"));
    m_range = new QLineEdit(pages);
    m_range->setObjectName(QStringLiteral("edStrony"));
    m_range->setPlaceholderText(QStringLiteral("np. 1,3,5-12"));
    m_range->setToolTip(QStringLiteral("Zakres stron, np. 1,3,5-12"));
    // Restricts only what can be typed. Whether the pages exist is decided in checkedPages(), when
    // the count is known.
    m_range->setValidator(new QRegularExpressionValidator(pageRangeInputPattern(), m_range));
    // Lets eventFilter() select the range option as soon as the field gets the focus.
    m_range->installEventFilter(this);
    auto *subsetLabel = new QLabel(QStringLiteral("&Podzbiór:"), pages);
    m_subset = new QComboBox(pages);
    m_subset->setObjectName(QStringLiteral("cbPodzbior"));
    // selection() goes by position: index 1 means even pages, index 2 odd ones. Reordering the
    // texts would change what is printed.
    m_subset->addItems({QStringLiteral("Wszystkie strony z zakresu"), QStringLiteral("Tylko strony parzyste"),
                        QStringLiteral("Tylko strony nieparzyste")});
    subsetLabel->setBuddy(m_subset);
    grid->addWidget(m_allPages, 0, 0, 1, 2);
    grid->addWidget(m_rangeOption, 1, 0);
    grid->addWidget(m_range, 1, 1);
    grid->addWidget(subsetLabel, 2, 0, 1, 2);
    grid->addWidget(m_subset, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    v->addWidget(pages);

    // The signal also comes when the button is switched off, hence the test. A range typed earlier
    // does not survive the choice of all pages.
    connect(m_allPages, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_range->clear();
    });
    // Choosing the option leads to the field, and focusing the field chooses the option. The focus
    // test ends this circle when the field came first.
    connect(m_rangeOption, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_range->hasFocus())
            m_range->setFocus(Qt::OtherFocusReason);
    });

    m_reverse = new QCheckBox(QStringLiteral("Drukuj strony w &odwrotnej kolejności"), panel);
    m_reverse->setObjectName(QStringLiteral("cbOdwrotnie"));
    v->addWidget(m_reverse);
    v->addStretch(1);

    auto *buttons = new QHBoxLayout;
    m_print = new QPushButton(QStringLiteral("D&rukuj"), panel);
    m_print->setObjectName(QStringLiteral("btnDrukuj"));
    // Enter prints unless another button takes the key over.
    m_print->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Anuluj"), panel);
    m_cancel->setObjectName(QStringLiteral("btnAnuluj"));
    m_cancel->setToolTip(QStringLiteral("Esc"));
    buttons->addWidget(m_print);
    buttons->addWidget(m_cancel);
    v->addLayout(buttons);
    m_export = new QPushButton(QStringLiteral("&Eksport do PDF"), panel);
    m_export->setObjectName(QStringLiteral("btnEksportPDF"));
    // With autoDefault the button would become the default one while focused and take Enter away
    // from m_print.
    m_export->setAutoDefault(false);
    v->addWidget(m_export);
    m_openAfter = new QCheckBox(QStringLiteral("Otwór&z po eksporcie"), panel);
    m_openAfter->setObjectName(QStringLiteral("cbOtworz"));
    v->addWidget(m_openAfter);

    connect(m_print, &QPushButton::clicked, this, &TForm_Drukuj::print);
    // Rejecting still passes through done(), so the choices kept for the next opening are stored
    // on cancel too.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_export, &QPushButton::clicked, this, &TForm_Drukuj::exportPdf);
    return panel;
}

QWidget *TForm_Drukuj::createPreviewBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("PanelDolny"));
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);

    m_pageSlider = new QSlider(Qt::Horizontal, bar);
    m_pageSlider->setObjectName(QStringLiteral("tbStrona"));
    m_pageSlider->setMinimumWidth(100);
    m_pageSlider->setToolTip(QStringLiteral("Strona"));
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setObjectName(QStringLiteral("lStrona"));
    // Room for the longest expected text is reserved, so the sliders do not shift as the numbers
    // grow.
    m_pageLabel->setMinimumWidth(m_pageLabel->fontMetrics().horizontalAdvance(QStringLiteral("Strona 8888/8888")));
    m_zoomLabel = new QLabel(bar);
    m_zoomLabel->setObjectName(QStringLiteral("lPowiekszenie"));
    m_zoomLabel->setMinimumWidth(m_zoomLabel->fontMetrics().horizontalAdvance(QStringLiteral("Powiększenie 888%")));
    m_wholePage = new QToolButton(bar);
    m_wholePage->setObjectName(QStringLiteral("btnCalaStrona"));
    m_wholePage->setText(QStringLiteral("&Cała strona"));
    m_wholePage->setCheckable(true);
    m_pageWidth = new QToolButton(bar);
    m_pageWidth->setObjectName(QStringLiteral("btnSzerokosc"));
    m_pageWidth->setText(QStringLiteral("Szerokość stro&ny"));
    m_pageWidth->setCheckable(true);
    // A tool button takes focus by Tab only unless told otherwise; this adds focus by click.
    for (QToolButton *b : {m_wholePage, m_pageWidth})
        b->setFocusPolicy(Qt::StrongFocus);
    m_zoomSlider = new QSlider(Qt::Horizontal, bar);
    m_zoomSlider->setObjectName(QStringLiteral("tbZoom"));
    m_zoomSlider->setRange(kZoomMin, kZoomMax);
    m_zoomSlider->setSingleStep(5);
    m_zoomSlider->setPageStep(25);
    m_zoomSlider->setTickInterval(25);
    m_zoomSlider->setTickPosition(QSlider::TicksBelow);
    m_zoomSlider->setMinimumWidth(140);
    // Set before the handler below is connected, so it does not touch the preview.
    m_zoomSlider->setValue(100);
    m_zoomSlider->setToolTip(QStringLiteral("Powiększenie (Ctrl + kółko myszy)"));

    h->addWidget(m_pageSlider, 1);
    h->addWidget(m_pageLabel);
    h->addWidget(m_zoomLabel);
    h->addWidget(m_wholePage);
    h->addWidget(m_pageWidth);
    h->addWidget(m_zoomSlider);

    // Reached when the slider is moved by the user; showPageState() moves it with signals blocked.
    // The comparison avoids scrolling a page back to its top when it is current already.
    connect(m_pageSlider, &QSlider::valueChanged, this, [this](int page) {
        if (page != m_preview->currentPage())
            m_preview->setCurrentPage(page);
        showPageState();
    });
    // Moving the slider also ends a fitting mode, because setZoomPercent() switches to Percent.
    connect(m_zoomSlider, &QSlider::valueChanged, this, [this](int percent) {
        m_preview->setZoomPercent(percent);
    });
    // The clicked signal is used because toggled would also fire when showZoomState() checks the
    // button. A click on a button already checked unchecks it, but setZoomMode() reports the zoom
    // even for an unchanged mode, and showZoomState() then checks it again.
    connect(m_wholePage, &QToolButton::clicked, this, [this] {
        m_preview->setZoomMode(ReportPreview::ZoomMode::WholePage);
    });
    connect(m_pageWidth, &QToolButton::clicked, this, [this] {
        m_preview->setZoomMode(ReportPreview::ZoomMode::PageWidth);
    });
    return bar;
}

void TForm_Drukuj::updateCollateIcon()
{
    m_collate->setIcon(QIcon(sheetsPicture(m_collate->isChecked())));
}

// Copies, range, subset and order start afresh at each opening. Collating and opening after export
// return to what done() stored last.
void TForm_Drukuj::resetChoices()
{
    m_copies->setValue(1);
    m_collate->setChecked(m_collateChoice);
    // Called directly, since toggled is not sent when the box already had this state, and the icon
    // would be missing at first.
    updateCollateIcon();
    m_allPages->setChecked(true);
    m_range->clear();
    m_subset->setCurrentIndex(0);
    m_reverse->setChecked(false);
    m_openAfter->setChecked(m_openAfterChoice);
}

void TForm_Drukuj::fillPrinters()
{
    const QStringList names = m_printerNames();
    m_printer->clear();
    m_printer->addItems(names);
    // The first printer of the list stands for "the system's current one".
    int index = m_lastPrinter.isEmpty() ? -1 : int(names.indexOf(m_lastPrinter));
    // A remembered printer that is no longer listed gives -1 as well, and the system's current one
    // is tried next.
    if (index < 0)
        index = int(names.indexOf(m_currentPrinter()));
    // If that is not listed either, the first printer is taken. An empty list leaves -1, which
    // print() tests for.
    m_printer->setCurrentIndex(names.isEmpty() ? -1 : std::max(0, index));
}

void TForm_Drukuj::applySavedZoom()
{
    // Must come before the fitting mode is set, because it switches the preview to Percent.
    m_preview->setZoomPercent(m_zoom);
    if (m_zoomMode == int(ReportPreview::ZoomMode::WholePage) || m_zoomMode == int(ReportPreview::ZoomMode::PageWidth))
        m_preview->setZoomMode(ReportPreview::ZoomMode(m_zoomMode));
    showZoomState();
}

void TForm_Drukuj::showPageState()
{
    const int count = m_preview->pageCount();
    const int page = m_preview->currentPage();
    {
        const QSignalBlocker block(m_pageSlider);
        m_pageSlider->setRange(1, std::max(1, count));
        m_pageSlider->setValue(std::max(1, page));
    }
    m_pageSlider->setEnabled(count > 1);
    // While the pages are counted their number grows.
    const bool counting = m_report && !m_report->counted();
    m_pageLabel->setText(QStringLiteral("Strona %1/%2%3").arg(page).arg(count).arg(counting ? QStringLiteral("…") : QString()));
}

void TForm_Drukuj::showZoomState()
{
    const int percent = m_preview->zoomPercent();
    {
        // Unblocked, the slider's handler would call setZoomPercent() and end the fitting mode
        // that has just been chosen.
        const QSignalBlocker block(m_zoomSlider);
        // Only the slider is limited. A page fitted at 10 % leaves it at 25 while the label says
        // 10 %.
        m_zoomSlider->setValue(std::clamp(percent, kZoomMin, kZoomMax));
    }
    m_zoomLabel->setText(QStringLiteral("Powiększenie %1%").arg(percent));
    m_wholePage->setChecked(m_preview->zoomMode() == ReportPreview::ZoomMode::WholePage);
    m_pageWidth->setChecked(m_preview->zoomMode() == ReportPreview::ZoomMode::PageWidth);
}

// --- settings ------------------------------------------------------------------

void TForm_Drukuj::loadSettings(IniFile &ini)
{
    m_zoom = std::clamp(ini.readInt(settingsSection(), QStringLiteral("Zoom"), 100), kZoomMin, kZoomMax);
    m_zoomMode = ini.readInt(settingsSection(), QStringLiteral("ZoomMode"), 0);
    // An unknown number in the settings falls back to Percent, the mode with value 0.
    if (m_zoomMode < 0 || m_zoomMode > 2)
        m_zoomMode = 0;
    // A placement that was read is worth writing back even if the window is not shown in this run.
    if (LoadWindowPlacement(this, ini, placementSection(), false, true))
        m_placed = true;
}

void TForm_Drukuj::saveSettings(IniFile &ini)
{
    // These are the values done() stored at the last closing, or those loaded if the window was
    // not used.
    ini.writeInt(settingsSection(), QStringLiteral("Zoom"), m_zoom);
    ini.writeInt(settingsSection(), QStringLiteral("ZoomMode"), m_zoomMode);
    // A window never shown has no size of its own to keep.
    if (m_placed)
        SaveWindowPlacement(this, ini, placementSection(), false, true);
}

std::function<void(const QString &)> TForm_Drukuj::desktopFileOpener()
{
    return [](const QString &path) {
        // The file is written by then: only opening it failed, which the user is told, naming it.
        DesktopOpener().openFile(path, [path](DesktopOpener::Failure, const QString &what) {
            const QString text = QStringLiteral("Plik PDF został zapisany, ale nie można go otworzyć: %1.\n\n%2\n\n"
                                                "Otwórz go programem do przeglądania plików PDF.")
                                     .arg(what, QDir::toNativeSeparators(path));
            if (TDM::exists())
                TDM::instance().ReportError(kOpenTag, text);
            Prompts::instance().warn(appTitle(), text);
        });
    };
}

// --- opening and closing ---------------------------------------------------------

int TForm_Drukuj::Open(const QString &templateName, const report::ReportSources &sources,
                       const QHash<QString, QImage> &pictures)
{
    m_template.reset();
    m_report.reset();
    m_title.clear();
    m_countStarted = false;
    const QString file = report::templateFileName(templateName);
    m_reportName = QFileInfo(file).completeBaseName();
    const QString path = AppPaths::programFolder() + QStringLiteral("Reports/") + file;
    // A template that is not there is no error: the window shows no pages.
    if (!file.isEmpty() && QFileInfo::exists(path))
        m_template = report::readTemplateFile(path);

    m_sources = sources;
    m_pictures = pictures;

    const auto discard = [this] {
        m_countTimer->stop();
        m_preview->setPages(nullptr);
        m_report.reset();
        m_template.reset();
        m_sources = report::ReportSources{};
        m_pictures.clear();
    };
    if (m_template) {
        // Laid out page by page as the pages are shown; counted once the window shows.
        m_report = std::make_unique<report::PagedReport>(*m_template, m_sources,
                                                         AppPaths::programFolder() + QStringLiteral("Reports/"),
                                                         m_pictures);
        m_title = m_report->title();
    }
    // The document's own name (its number, a list's title) names its file and print job.
    const QString proposed = report::documentFileName(documentName());
    m_pdfName = proposed.isEmpty() ? report::pdfFileName(file) : proposed + QStringLiteral(".pdf");
    resetChoices();
    fillPrinters();
    m_preview->setPages(m_report.get());
    applySavedZoom();
    showPageState();
    m_preview->setFocus(Qt::OtherFocusReason);

    const int result = exec();
    discard();
    return result;
}

void TForm_Drukuj::showEvent(QShowEvent *event)
{
    // Only the size is kept: the window opens centred over its owner.
    if (!isMaximized())
        PlaceCentred(this, size());
    m_placed = true;
    QDialog::showEvent(event);
    // When page 1 is not painted by then (a hidden window), counting starts anyway.
    QTimer::singleShot(kCountStartMs, this, [this] {
        if (!m_countStarted && m_report) {
            m_countStarted = true;
            m_countTimer->start();
        }
    });
}

// Both accept() and reject() end here, so the choices are collected in one place while the report
// is still shown.
void TForm_Drukuj::done(int result)
{
    // The slider's value lies within the limits that loadSettings() applies, unlike the preview's
    // percent in a fitting mode.
    m_zoom = m_zoomSlider->value();
    m_zoomMode = int(m_preview->zoomMode());
    m_collateChoice = m_collate->isChecked();
    m_openAfterChoice = m_openAfter->isChecked();
    QDialog::done(result);
}

bool TForm_Drukuj::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_range && event->type() == QEvent::FocusIn)
        m_rangeOption->setChecked(true);
    // Page 1 first: the count begins after the preview's first paint.
    if (watched == m_preview->viewport() && event->type() == QEvent::Paint && !m_countStarted && m_report) {
        m_countStarted = true;
        QTimer::singleShot(0, this, [this] {
            if (m_report && !m_report->counted())
                m_countTimer->start();
        });
    }
    return QDialog::eventFilter(watched, event);
}

// --- building the pages ---------------------------------------------------------

report::PreparedReport TForm_Drukuj::prepared() const
{
    if (!m_report)
        return report::PreparedReport{};
    return m_report->prepared();
}

bool TForm_Drukuj::pagesCounted() const
{
    return !m_report || m_report->counted();
}

void TForm_Drukuj::countSlice()
{
    if (!m_report) {
        m_countTimer->stop();
        return;
    }
    const int before = m_report->pageCount();
    const bool done = m_report->count(kCountSliceMs);
    if (done) {
        m_countTimer->stop();
        // Pages shown so far are laid out again with the count in place.
        m_title = m_report->title();
        m_preview->pagesChanged();
    } else if (m_report->pageCount() != before) {
        m_preview->morePagesCounted();
    }
    showPageState();
}

bool TForm_Drukuj::waitForCount()
{
    if (!m_report)
        return true;
    if (!m_report->counted()) {
        m_countTimer->stop();
        const WaitCursor wait;
        QProgressDialog progress(QStringLiteral("Liczenie stron…"), QStringLiteral("Anuluj"), 0, 0, this);
        progress.setObjectName(QStringLiteral("Postep"));
        progress.setWindowTitle(windowTitle());
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        // Not the dialog's own timer: it is shown below once the count has taken a while.
        progress.reset();
        QElapsedTimer since;
        since.start();
        while (!m_report->counted() && !progress.wasCanceled()) {
            countSlice();
            if (!progress.isVisible() && since.elapsed() >= kProgressDelayMs)
                progress.show();
            progress.setLabelText(QStringLiteral("Liczenie stron… %1").arg(m_report->pageCount()));
            QCoreApplication::processEvents();
        }
        if (!m_report->counted()) {
            m_countTimer->start();   // counted on in the background
            return false;
        }
    }
    return !m_report->cancelled();
}

// --- printing and export ----------------------------------------------------------

PrintSelection TForm_Drukuj::selection() const
{
    PrintSelection s;
    // Text left in the field counts only while its option is chosen; otherwise the range is empty.
    s.range = m_rangeOption->isChecked() ? m_range->text() : QString();
    s.subset = m_subset->currentIndex() == 1   ? PageSubset::Even
               : m_subset->currentIndex() == 2 ? PageSubset::Odd
                                               : PageSubset::All;
    s.reverse = m_reverse->isChecked();
    s.copies = m_copies->value();
    s.collate = m_collate->isChecked();
    return s;
}

std::optional<QList<int>> TForm_Drukuj::checkedPages(const PrintSelection &selection, bool forPrinting)
{
    const int count = m_report ? m_report->pageCount() : 0;
    const PageList list = forPrinting ? printPages(selection, count) : rangePages(selection.range, count);
    if (list.ok())
        return list.pages;
    Prompts::instance().warn(appTitle(), list.error);
    if (m_rangeOption->isChecked())
        m_range->setFocus(Qt::OtherFocusReason);
    return std::nullopt;
}

void TForm_Drukuj::print()
{
    const PrintSelection choice = selection();
    if (!waitForCount() || !checkedPages(choice, true))
        return;
    if (m_printer->currentIndex() < 0) {
        Prompts::instance().warn(appTitle(), QStringLiteral("W systemie nie ma żadnej drukarki."));
        return;
    }
    const QString printer = m_printer->currentText();
    m_lastPrinter = m_printer->currentIndex() == 0 ? QString() : printer;

    // The pages are laid out for the printer as they are printed.
    const std::optional<QList<int>> pages = checkedPages(choice, true);
    if (!pages)
        return;

    QString error;
    {
        const WaitCursor wait;
        error = sendToPrinter(*m_report, *pages, printer, m_jobTitle.isEmpty() ? documentName() : m_jobTitle);
    }
    if (!error.isEmpty()) {
        Prompts::instance().warn(appTitle(), QStringLiteral("Błąd drukowania:\n") + error);
        return;
    }
    accept();
}

void TForm_Drukuj::exportPdf()
{
    if (!waitForCount())
        return;
    const std::optional<QList<int>> pages = checkedPages(selection(), false);
    if (!pages)
        return;
    const QString folder = m_exportFolder.isEmpty() ? AppPaths::documentsFolder() : m_exportFolder;
    const QString path = Prompts::instance().saveFile(QStringLiteral("Eksport do PDF"), folder, m_pdfName,
                                                      QStringLiteral("Pliki PDF (*.pdf);;Wszystkie pliki (*)"));
    if (path.isEmpty())
        return;
    m_exportFolder = QFileInfo(path).absolutePath();

    QString error;
    bool stopped = false;
    {
        const WaitCursor wait;
        QProgressDialog progress(QStringLiteral("Eksport do PDF…"), QStringLiteral("Anuluj"), 0,
                                 int(pages->size()), this);
        progress.setObjectName(QStringLiteral("PostepPDF"));
        progress.setWindowTitle(windowTitle());
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setMinimumDuration(kProgressDelayMs);
        progress.setAutoClose(false);
        error = report::writePdf(*m_report, path, *pages, documentName(), [&](int done, int total) {
            progress.setMaximum(total);
            progress.setValue(done);
            stopped = progress.wasCanceled();
            return !stopped;
        });
    }
    if (stopped)
        return;   // the user's own choice: nothing to report, the window stays
    if (!error.isEmpty()) {
        if (TDM::exists())
            TDM::instance().ReportError(kExportTag, error);
        Prompts::instance().warn(appTitle(), QStringLiteral("Błąd eksportu do PDF:\n") + error);
        return;
    }
    if (m_openAfter->isChecked() && m_openFile)
        m_openFile(path);
    accept();
}

} // namespace hv
