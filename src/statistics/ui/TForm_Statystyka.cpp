#include "statistics/ui/TForm_Statystyka.h"

#include "calendar/TSwieta.h"
#include "core/schema/Schema.h"
#include "data/CsvWriter.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/PolishFormat.h"
#include "data/Prompts.h"
#include "data/Session.h"
#include "data/base/AppPaths.h"
#include "data/base/IniFile.h"
#include "documents/report/ReportData.h"
#include "documents/report/Printout.h"
#include "documents/ui/PrintoutWindow.h"
#include "statistics/StatsPrintout.h"
#include "statistics/StatsTable.h"
#include "ui/DateRangeFilter.h"
#include "ui/MainFrame.h"
#include "ui/WaitCursor.h"
#include "ui/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace hv {

namespace {

// Chart pictures on paper: the template's boxes are 277 × 70 and 136 × 70 mm.
const QSizeF kWideChartMm(277, 70);
const QSizeF kHalfChartMm(136, 70);

void reportError(const char *tag, const QString &text)
{
    // Without the TDM object the message is dropped quietly, so callers can report at any stage.
    if (TDM::exists())
        TDM::instance().ReportError(QString::fromLatin1(tag), text, true);
}

} // namespace

namespace statistics {

ChartView::ChartView(Chart chart, QWidget *parent)
    : QWidget(parent), m_chart(chart)
{
    setMinimumHeight(180);
    setAutoFillBackground(false);
}

void ChartView::paintEvent(QPaintEvent *)
{
    // The white ground is painted even when there is no result, which is how a view looks after a
    // failed count. At 96 dpi the scale passed on is about 3.78 pixels per millimetre.
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (m_input && m_input->stats)
        paintChart(p, QRectF(rect()).adjusted(6, 4, -6, -4), logicalDpiX() / 25.4, m_chart, *m_input);
}

} // namespace statistics

TForm_Statystyka::TForm_Statystyka(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm_Statystyka"));
    setWindowTitle(QStringLiteral("Statystyka"));
    resize(1100, 720);
    createLayout();
    claimInstance();
    if (MainFrame *mw = MainFrame::of(parent)) {
        m_main = parent;
        mw->settingsRegistry().set(SettingsSlot::Statistics, this);
        // Made after the settings were read: take its share now.
        loadSettings(mw->settings());
    }
}

TForm_Statystyka::~TForm_Statystyka()
{
    releaseInstance();
    // While the main window tears down its children it is no longer one.
    if (MainFrame *mw = MainFrame::of(m_main.data()))
        mw->settingsRegistry().release(SettingsSlot::Statistics, this);
}

void TForm_Statystyka::loadSettings(IniFile &ini)
{
    // m_placed is raised only if a placement was really read, so that saveSettings() doesn't write
    // the constructor's default size as if the user had chosen it.
    if (LoadWindowPlacement(this, ini, placementSection(), false, true))
        m_placed = true;
}

void TForm_Statystyka::saveSettings(IniFile &ini)
{
    // A window never shown has no size of its own to keep.
    if (m_placed)
        SaveWindowPlacement(this, ini, placementSection(), false, true);
}

void TForm_Statystyka::showEvent(QShowEvent *event)
{
    // A maximised window is left as it is; otherwise it is centred at its current size, whether
    // that was loaded or is the default.
    if (!isMaximized())
        PlaceCentred(this, size());
    // From now on the size is worth saving, even if no placement was loaded.
    m_placed = true;
    QDialog::showEvent(event);
}

void TForm_Statystyka::createLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    aPrzeladuj = new QAction(QIcon::fromTheme(QStringLiteral("view-refresh")), QStringLiteral("Przelicz"), this);
    aPrzeladuj->setObjectName(QStringLiteral("aPrzeladuj"));
    aPrzeladuj->setShortcut(QKeySequence(Qt::Key_F5));
    aPrzeladuj->setToolTip(QStringLiteral("Policz ponownie (F5)"));
    aDrukuj = new QAction(QIcon::fromTheme(QStringLiteral("document-print")), QStringLiteral("Drukuj..."), this);
    aDrukuj->setObjectName(QStringLiteral("aDrukuj"));
    aDrukuj->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    aDrukuj->setToolTip(QStringLiteral("Drukuj zestawienie z wykresami (Ctrl+P)"));
    aEksport = new QAction(QIcon::fromTheme(QStringLiteral("document-save-as")), QStringLiteral("Eksport do CSV..."), this);
    aEksport->setObjectName(QStringLiteral("aEksport"));
    aEksport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    aEksport->setToolTip(QStringLiteral("Zapisz tabelę do pliku CSV dla arkusza kalkulacyjnego (Ctrl+E)"));
    for (QAction *a : {aPrzeladuj, aDrukuj, aEksport}) {
        // The actions are added to the dialog itself as well as to the toolbar, so the shortcuts
        // work wherever the focus is in the window.
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(aPrzeladuj, &QAction::triggered, this, &TForm_Statystyka::recompute);
    connect(aDrukuj, &QAction::triggered, this, &TForm_Statystyka::print);
    connect(aEksport, &QAction::triggered, this, &TForm_Statystyka::exportCsv);

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("tbStatystyka"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->addAction(aPrzeladuj);
    toolBar->addSeparator();
    toolBar->addAction(aDrukuj);
    toolBar->addAction(aEksport);
    layout->addWidget(toolBar);

    // The period and the breakdown.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnOkres"));
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(2, 0, 2, 0);
    auto *periodLabel = new QLabel(QStringLiteral("&Okres:"), bar);
    bl->addWidget(periodLabel);
    m_dates = new DateRangeFilter(bar);
    m_dates->setRequiredWhen([] { return true; });   // a period is always counted
    m_dates->setMonthOnPress(true);
    periodLabel->setBuddy(m_dates->fromEdit());
    bl->addWidget(m_dates);
    m_yearButton = new QPushButton(QStringLiteral("Cały &rok"), bar);
    m_yearButton->setObjectName(QStringLiteral("btRok"));
    m_yearButton->setToolTip(QStringLiteral("Okres od 1 stycznia do 31 grudnia roku daty początkowej"));
    // Only the start date's year counts: a period from 20 December 2023 to 5 January 2024 becomes
    // the whole of 2023.
    connect(m_yearButton, &QPushButton::clicked, this, [this] { chooseYear(m_dates->from().year()); });
    bl->addWidget(m_yearButton);
    bl->addSpacing(16);
    auto *byLabel = new QLabel(QStringLiteral("&Według:"), bar);
    bl->addWidget(byLabel);
    m_breakdown = new QComboBox(bar);
    m_breakdown->setObjectName(QStringLiteral("cbWedlug"));
    // The order matters: recompute() takes index 1 as rooms and anything else as standards.
    m_breakdown->addItems({QStringLiteral("standardów"), QStringLiteral("pokoi")});
    byLabel->setBuddy(m_breakdown);
    bl->addWidget(m_breakdown);
    bl->addStretch(1);
    layout->addWidget(bar);
    connect(m_dates, &DateRangeFilter::reloadRequested, this, &TForm_Statystyka::recompute);
    // m_table doesn't exist yet at this point. The lambda captures this and reads the member only
    // when the signal comes, after the layout has been built.
    connect(m_dates, &DateRangeFilter::leaveRequested, this, [this] { m_table->setFocus(Qt::OtherFocusReason); });
    // activated comes only from the user's choice, so setting the index in code would not start a
    // count.
    connect(m_breakdown, &QComboBox::activated, this, &TForm_Statystyka::recompute);

    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("spStatystyka"));
    auto *top = new QWidget(split);
    auto *tl = new QVBoxLayout(top);
    tl->setContentsMargins(0, 0, 0, 0);
    m_table = new QTableWidget(top);
    m_table->setObjectName(QStringLiteral("grStatystyka"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    tl->addWidget(m_table, 1);
    m_payments = new QLabel(top);
    m_payments->setObjectName(QStringLiteral("lbWplaty"));
    m_owed = new QLabel(top);
    m_owed->setObjectName(QStringLiteral("lbPozostalo"));
    auto *sums = new QHBoxLayout;
    sums->addWidget(m_payments);
    sums->addSpacing(24);
    sums->addWidget(m_owed);
    sums->addStretch(1);
    tl->addLayout(sums);
    m_hint = new QLabel(top);
    m_hint->setObjectName(QStringLiteral("lbPodpowiedz"));
    m_hint->setWordWrap(true);
    m_hint->setText(QStringLiteral(
        "Przychód, ADR i RevPAR — w kolumnach netto i brutto; wpłaty i kwota pozostała do zapłaty — brutto. "
        "Kwota każdego pobytu jest rozłożona równo na jego noce. Dostępność liczy pokoje aktywne dziś; "
        "pobyty liczą się bez względu na status opłat."));
    m_hint->setStyleSheet(QStringLiteral("color: #4B70A0"));
    tl->addWidget(m_hint);

    m_charts = new QTabWidget(split);
    m_charts->setObjectName(QStringLiteral("pcWykresy"));
    using statistics::Chart;
    // The order here is the order of the tabs; each view carries its own Chart value, so the tabs
    // can be moved freely.
    const std::pair<Chart, QString> charts[] = {
        {Chart::DailyOccupancy, QStringLiteral("Obłożenie dzienne")},
        {Chart::MonthlyRevenue, QStringLiteral("Przychód w miesiącach")},
        {Chart::StandardOccupancy, QStringLiteral("Obłożenie wg standardów")},
    };
    for (const auto &[chart, title] : charts) {
        auto *view = new statistics::ChartView(chart, m_charts);
        // All views share the address of one member. Refreshing the charts therefore means
        // changing m_chartInput and calling update(), as showStats() does.
        view->setInput(&m_chartInput);
        m_views << view;
        m_charts->addTab(view, title);
    }
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Zamknij"), this);
    close->setObjectName(QStringLiteral("btZamknij"));
    // reject() ends in done(), where the pending reload and the month panel are dealt with.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // No result exists yet, so printing and export start disabled.
    updateActions();
}

void TForm_Statystyka::prepare(const QDate &today)
{
    // A reload still waiting from earlier edits would count a second time after the one below.
    m_dates->cancelReload();
    // The default period is the whole previous month. For 15 March 2024 it runs from 1 to 29
    // February 2024; in January it goes back to December of the year before.
    const QDate lastMonth = QDate(today.year(), today.month(), 1).addMonths(-1);
    m_dates->resetMonthChooser(lastMonth);
    m_dates->setRange(lastMonth, monthEnd(lastMonth));
    m_dates->setOn(true);
    m_table->setFocus(Qt::OtherFocusReason);
    recompute();
}

void TForm_Statystyka::execute()
{
    // The first count is finished before the dialog opens, so it appears already filled.
    prepare();
    exec();
}

void TForm_Statystyka::done(int result)
{
    // accept() and reject() both pass through here, so no delayed count or open month panel
    // outlasts the dialog, however it was closed.
    m_dates->cancelReload();
    m_dates->closeMonthPanel();
    QDialog::done(result);
}

void TForm_Statystyka::chooseYear(int year)
{
    // The explicit recompute() below takes the place of any reload still waiting.
    m_dates->cancelReload();
    m_dates->setRange(QDate(year, 1, 1), QDate(year, 12, 31));
    recompute();
}

void TForm_Statystyka::recompute()
{
    m_dates->cancelReload();
    QDate from = m_dates->from();
    QDate to = m_dates->to();
    // The check comes before m_stats is touched: after the warning the previous result stays on
    // screen and can still be printed or exported.
    if (to < from) {
        Prompts::instance().warn(appTitle(), QStringLiteral("Data końcowa okresu jest wcześniejsza niż początkowa."));
        return;
    }
    const auto breakdown = m_breakdown->currentIndex() == 1 ? statistics::Breakdown::Room : statistics::Breakdown::Standard;
    m_stats.reset();
    try {
        WaitCursor wait;
        Session *session = Session::instance();
        // Thrown and not reported on the spot, so that a missing connection takes the same way out
        // as a failed query.
        if (!session || !session->isConnected())
            throw std::runtime_error("Brak połączenia z bazą danych.");
        m_stats = statistics::compute(session->transaction(), from, to, breakdown);
        m_chartInput.holidays = holidaysOf(from, to);
    } catch (const std::exception &e) {
        // holidaysOf() runs after m_stats was assigned, so an exception there would otherwise
        // leave a result behind for a count reported as failed.
        m_stats.reset();
        reportError("ST.OBL.1", QStringLiteral("Nie udało się policzyć statystyki.\n%1").arg(errorMessage(e)));
    }
    // Reached after success and failure alike; with no result it empties the table and disables
    // the actions.
    showStats();
}

QSet<QDate> TForm_Statystyka::holidaysOf(const QDate &from, const QDate &to) const
{
    QSet<QDate> days;
    // daysTo() leaves out the last day, so a period of exactly kMaxChartDays days still gets its
    // holidays. A longer one gets an empty set, and only its weekends can be coloured.
    if (from.daysTo(to) >= statistics::kMaxChartDays)
        return days;
    // Built for the years of both ends, as a period may cross New Year.
    const TSwieta calendar(AppPaths::programFolder(), from.year(), to.year());
    for (QDate d = from; d <= to; d = d.addDays(1))
        if (!calendar.holiday(d).isEmpty())
            days.insert(d);
    return days;
}

void TForm_Statystyka::showStats()
{
    // Points at the value inside m_stats, so it is set again after each count. Null makes the
    // chart views stay white.
    m_chartInput.stats = m_stats ? &*m_stats : nullptr;
    // Without a result the titles fall back to the standards' breakdown, so the empty table still
    // shows its columns.
    const auto breakdown = m_stats ? m_stats->breakdown : statistics::Breakdown::Standard;
    // clear() drops the header texts along with the cells, which is why the titles are set again
    // each time.
    m_table->clear();
    m_table->setColumnCount(statistics::ColumnCount);
    // Two-line headers keep the money columns narrow enough that ADR and
    // RevPAR fit beside the rest.
    QStringList labels = statistics::headers(breakdown);
    // Only the last space is turned into a line break: "Średni pobyt (noce)" breaks before
    // "(noce)", while a single word such as "Osobonoce" has no space and stays whole.
    for (QString &label : labels)
        if (const qsizetype space = label.lastIndexOf(u' '); space > 0)
            label[space] = u'\n';
    m_table->setHorizontalHeaderLabels(labels);
    if (!m_stats) {
        m_table->setRowCount(0);
        m_payments->clear();
        m_owed->clear();
    } else {
        const statistics::Statistics &s = *m_stats;
        // One more row than the data has, for the total.
        m_table->setRowCount(int(s.rows.size()) + 1);
        // Fills one table row from a list of cells: the name is aligned left, figures right. The
        // table takes ownership of the items.
        auto put = [this](int row, const QStringList &cells, bool bold) {
            for (int c = 0; c < cells.size(); ++c) {
                auto *item = new QTableWidgetItem(cells[c]);
                item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
                if (bold) {
                    QFont f = item->font();
                    f.setBold(true);
                    item->setFont(f);
                }
                m_table->setItem(row, c, item);
            }
        };
        for (int r = 0; r < s.rows.size(); ++r)
            put(r, statistics::cells(s.rows[r], statistics::TextStyle::Screen), false);
        // Rows count from 0, so the index equal to the number of data rows is the extra last one.
        put(int(s.rows.size()), statistics::totalCells(s.total, statistics::TextStyle::Screen), true);
        m_payments->setText(QStringLiteral("Wpłaty w okresie: <b>%1 zł</b>").arg(formatMoney(s.paymentsReceived)));
        m_owed->setText(QStringLiteral("Pozostało do zapłaty za pobyty zakończone w okresie: <b>%1 zł</b> (rezerwacji: %2)")
                            .arg(formatMoney(s.owed))
                            .arg(s.owingBookings));
    }
    // Widths depend on the texts, so this has to follow the filling.
    m_table->resizeColumnsToContents();
    for (statistics::ChartView *v : std::as_const(m_views))
        v->update();
    updateActions();
}

void TForm_Statystyka::updateActions()
{
    // print() and exportCsv() test m_stats again themselves, so neither depends on its action
    // being disabled.
    aDrukuj->setEnabled(m_stats.has_value());
    aEksport->setEnabled(m_stats.has_value());
}

QHash<QString, QImage> TForm_Statystyka::printPictures() const
{
    using statistics::Chart;
    // Drawn anew from the same input as the views on screen, at chartImage()'s default of 300 dpi
    // and in paper millimetres, so the window's size has no effect on them.
    return {
        {QStringLiteral("WykresDni"), statistics::chartImage(Chart::DailyOccupancy, m_chartInput, kWideChartMm)},
        {QStringLiteral("WykresMiesiace"), statistics::chartImage(Chart::MonthlyRevenue, m_chartInput, kHalfChartMm)},
        {QStringLiteral("WykresStandardy"), statistics::chartImage(Chart::StandardOccupancy, m_chartInput, kHalfChartMm)},
    };
}

void TForm_Statystyka::print()
{
    if (!m_stats)
        return;
    openPrintout(this, QStringLiteral("ST.DRUK.1"), [this] {
        report::Printout printout(PrintoutId::Statistics);
        QVector<QVariantList> rows;
        for (const statistics::Row &row : m_stats->rows) {
            QVariantList values;
            for (const QString &cell : statistics::cells(row, statistics::TextStyle::Screen))
                values << cell;
            rows << values;
        }
        printout.setDataset(QStringLiteral("frxStatystyka"), &printout.hold(std::make_unique<report::MemoryDataset>(
                                                                 statistics::fieldNames(), rows)));
        printout.setValues(statistics::printValues(*m_stats));
        const QHash<QString, QImage> pictures = printPictures();
        for (auto it = pictures.begin(); it != pictures.end(); ++it)
            printout.setPicture(it.key(), it.value());
        return printout;
    });
}

void TForm_Statystyka::exportCsv()
{
    if (!m_stats)
        return;
    if (m_exportFolder.isEmpty())
        m_exportFolder = AppPaths::documentsFolder();
    const QString name = QStringLiteral("Statystyka_%1_%2.csv")
                             .arg(m_stats->from.toString(QStringLiteral("yyyy-MM-dd")),
                                  m_stats->to.toString(QStringLiteral("yyyy-MM-dd")));
    const QString path = Prompts::instance().saveFile(QStringLiteral("Eksport do CSV"), m_exportFolder, name,
                                                      QStringLiteral("Pliki CSV (*.csv);;Wszystkie pliki (*)"));
    if (path.isEmpty())
        return;
    m_exportFolder = QFileInfo(path).absolutePath();
    QString error;
    bool saved = false;
    {
        WaitCursor wait;
        saved = csv::save(path, statistics::csvTable(*m_stats), &error);
    }
    if (!saved)
        reportError("ST.CSV.1", error);
}

} // namespace hv
