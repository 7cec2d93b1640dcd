/*
 * Draws three bar charts of the statistics on any QPainter, or into an image of a given paper
 * size. paintChart saves the painter's state and hands over to one routine per chart; each of
 * these first calls drawFrame for the title, grid and value axis, then fills its bars into the
 * plot rectangle it gets back. drawFrame also leaves the regular font set on the painter, and the
 * routines measure their own labels with it. Lengths given in millimetres are multiplied by the
 * pixels per millimetre passed down through the calls.
 */
#include "statistics/ui/StatsCharts.h"

#include "chart/ui/ChartPainter.h"
#include "data/PolishFormat.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>

namespace hv::statistics {

namespace {

const QColor kBar(0x4B, 0x70, 0xA0);          // the program's blue
const QColor kBarGross(0xA6, 0xCA, 0xF0);
const QColor kAxis(0x40, 0x40, 0x40);
const QColor kGrid(0xC8, 0xC8, 0xC8);

double toDouble(Money m)
{
    return double(m.units()) / double(Money::kScale);   // drawing only, never stored
}

struct Frame
{
    QRectF plot;       // the bars' area
    double mm = 1;
};

// Title, value axis with grid lines from 0 to top and the plot's rectangle.
Frame drawFrame(QPainter &p, const QRectF &rect, double mm, const QString &title, double top,
                const std::function<QString(double)> &label)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // Text is 3 mm high: at 300 dpi (11.81 px per mm) that gives 35 px. The lower bound of 1 is
    // there because Qt needs a pixel size above zero.
    font.setPixelSize(qMax(1, qRound(3.0 * mm)));
    p.setFont(font);
    const QFontMetricsF fm(font);
    p.setPen(Qt::black);
    QFont bold = font;
    bold.setBold(true);
    p.setFont(bold);
    const double titleH = fm.height() * 1.4;
    p.drawText(QRectF(rect.left(), rect.top(), rect.width(), titleH), Qt::AlignLeft | Qt::AlignVCenter, title);
    // The bold font is for the title only. The regular one goes back now because the axis labels
    // below and the callers, through p.font(), rely on it.
    p.setFont(font);

    // The widest of the five axis labels is measured first, since the plot's left edge depends on
    // it.
    double labelW = 0;
    const int steps = 4;
    for (int i = 0; i <= steps; ++i)
        labelW = qMax(labelW, fm.horizontalAdvance(label(top * i / steps)));
    Frame f;
    f.mm = mm;
    // The label column and a 2 mm gap are taken off on the left, 1 mm on the right. The height
    // kept free below the plot holds the captions the callers write under the axis.
    f.plot = QRectF(rect.left() + labelW + 2 * mm, rect.top() + titleH + fm.height() / 2,
                    rect.width() - labelW - 3 * mm, rect.height() - titleH - fm.height() * 2.2);
    // With no room left for a plot, only the title is drawn.
    if (f.plot.width() < 1 || f.plot.height() < 1)
        return f;
    for (int i = 0; i <= steps; ++i) {
        // Painter coordinates grow downwards, so values are counted up from the bottom edge. Step
        // 0 is the base line and gets the darker axis colour.
        const double y = f.plot.bottom() - f.plot.height() * i / steps;
        p.setPen(QPen(i == 0 ? kAxis : kGrid, qMax(1.0, 0.2 * mm)));
        p.drawLine(QPointF(f.plot.left(), y), QPointF(f.plot.right(), y));
        p.setPen(Qt::black);
        p.drawText(QRectF(rect.left(), y - fm.height() / 2, labelW, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   label(top * i / steps));
    }
    return f;
}

// A round top for the value axis.
double niceTop(double max)
{
    // An empty or non-positive series still needs a top above zero, as the callers divide by it.
    if (max <= 0)
        return 1;
    double step = 1;
    // For max of 1 or more the loop stops with step <= max < step * 10, so one of the factors
    // below must reach max. For 3400 the step is 1000; 1000, 2000 and 2500 are too low, and 5000
    // is returned.
    while (step * 10 <= max)
        step *= 10;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (step * m >= max)
            return step * m;
    return step * 10;
}

QString percentLabel(double v)
{
    return QStringLiteral("%1 %").arg(qRound(v));
}

QString amountLabel(double v)
{
    return formatGrouped(Money::fromInt(qRound64(v)), 0);
}

void paintDaily(QPainter &p, const QRectF &rect, double mm, const ChartInput &in)
{
    const Statistics &s = *in.stats;
    const Frame f = drawFrame(p, rect, mm, chartTitle(Chart::DailyOccupancy, s), 100, percentLabel);
    const int n = int(s.days.size());
    if (n == 0 || f.plot.width() < 1)
        return;
    const double w = f.plot.width() / n;
    const QFontMetricsF fm(p.font());
    // Day backgrounds as on the occupancy chart, then the bars over them.
    for (int i = 0; i < n; ++i) {
        const QDate day = s.days[i].day;
        const QColor bg = dayColour(day, in.holidays.contains(day));
        // Ordinary days are skipped, which leaves the grid lines visible behind them; a coloured
        // day covers the grid in its slot.
        if (bg != ChartPainter::normalColour())
            p.fillRect(QRectF(f.plot.left() + i * w, f.plot.top(), w, f.plot.height()), bg);
    }
    const qint64 rooms = s.total.rooms;
    for (int i = 0; i < n; ++i) {
        // Eight occupied rooms out of ten fill 0.8 of the plot's height. The share is capped at 1
        // so a bar can't leave the plot, and without rooms it is 0 instead of a division by zero.
        const double share = rooms > 0 ? qMin(1.0, double(s.days[i].occupied) / double(rooms)) : 0.0;
        const QRectF bar(f.plot.left() + i * w + w * 0.15, f.plot.bottom() - f.plot.height() * share, w * 0.7,
                         f.plot.height() * share);
        p.fillRect(bar, kBar);
    }
    // Day numbers under the axis, as many as fit.
    const double labelW = fm.horizontalAdvance(QStringLiteral("00.00")) * 1.2;
    // With labels 36 px wide and slots of 10 px, 3.6 rounds up to 4 and every fourth day is
    // labelled.
    const int every = qMax(1, int(std::ceil(labelW / w)));
    p.setPen(Qt::black);
    for (int i = 0; i < n; i += every) {
        const QDate day = s.days[i].day;
        // Beyond 62 days the month is written as well, since a bare day number would recur too
        // often to tell the dates apart.
        const QString text = n > 62 ? day.toString(QStringLiteral("dd.MM")) : QString::number(day.day());
        // The box may be wider than the day's slot, so it is centred on the slot's middle and not
        // fitted inside it.
        p.drawText(QRectF(f.plot.left() + i * w - labelW / 2 + w / 2, f.plot.bottom() + 0.5 * mm, labelW, fm.height()),
                   Qt::AlignHCenter | Qt::AlignTop, text);
    }
}

void paintMonthly(QPainter &p, const QRectF &rect, double mm, const ChartInput &in)
{
    const Statistics &s = *in.stats;
    double max = 0;
    // The scale comes from gross alone and so relies on net not being higher than gross.
    for (const MonthRevenue &m : s.months)
        max = qMax(max, toDouble(m.gross));
    const Frame f = drawFrame(p, rect, mm, chartTitle(Chart::MonthlyRevenue, s), niceTop(max), amountLabel);
    if (s.months.isEmpty() || f.plot.width() < 1)
        return;
    const double top = niceTop(max);
    const double w = f.plot.width() / s.months.size();
    const QFontMetricsF fm(p.font());
    for (int i = 0; i < s.months.size(); ++i) {
        const MonthRevenue &m = s.months[i];
        const double x = f.plot.left() + i * w;
        // A negative month is drawn with no height, so no bar hangs below the axis.
        const double hg = f.plot.height() * qMax(0.0, toDouble(m.gross)) / top;
        const double hn = f.plot.height() * qMax(0.0, toDouble(m.net)) / top;
        // Gross goes first and net is painted over it in the same place; the light part left
        // showing on top is the difference between them. In the reverse order gross would hide
        // net.
        p.fillRect(QRectF(x + w * 0.15, f.plot.bottom() - hg, w * 0.7, hg), kBarGross);
        p.fillRect(QRectF(x + w * 0.15, f.plot.bottom() - hn, w * 0.7, hn), kBar);
        p.setPen(Qt::black);
        const QString name = polish::locale().standaloneMonthName(m.month, QLocale::ShortFormat);
        p.drawText(QRectF(x, f.plot.bottom() + 0.5 * mm, w, fm.height()), Qt::AlignHCenter | Qt::AlignTop, name);
    }
    // Legend.
    const double box = fm.height() * 0.7;
    // The legend is laid out from the right edge leftwards: x moves back by an entry's whole width
    // before it is drawn, so "netto" ends up to the left of "brutto".
    double x = f.plot.right();
    for (const auto &[text, colour] : {std::pair{QStringLiteral("brutto"), kBarGross}, std::pair{QStringLiteral("netto"), kBar}}) {
        x -= fm.horizontalAdvance(text) + box + 3 * mm;
        p.fillRect(QRectF(x, rect.top() + (fm.height() * 1.4 - box) / 2, box, box), colour);
        p.setPen(Qt::black);
        // Drawing at a point places the text's baseline, so half the ascent less half the descent
        // centres it on the title line.
        p.drawText(QPointF(x + box + mm, rect.top() + fm.height() * 0.7 + fm.ascent() / 2 - fm.descent() / 2), text);
    }
}

void paintStandards(QPainter &p, const QRectF &rect, double mm, const ChartInput &in)
{
    const Statistics &s = *in.stats;
    // Starting from 100 keeps the axis at 100 % in the usual case; an occupancy of 120 would raise
    // the top to 200.
    double max = 100;
    for (const Row &r : s.standards)
        max = qMax(max, toDouble(r.figures.occupancy()));
    const double top = niceTop(max);
    const Frame f = drawFrame(p, rect, mm, chartTitle(Chart::StandardOccupancy, s), top, percentLabel);
    if (s.standards.isEmpty() || f.plot.width() < 1)
        return;
    const double w = f.plot.width() / s.standards.size();
    const QFontMetricsF fm(p.font());
    for (int i = 0; i < s.standards.size(); ++i) {
        const Row &r = s.standards[i];
        const double value = toDouble(r.figures.occupancy());
        const double x = f.plot.left() + i * w;
        const double h = f.plot.height() * value / top;
        // The cap of 25 mm stops one or two standards from turning into huge blocks.
        const double bw = qMin(w * 0.6, 25 * mm);
        p.fillRect(QRectF(x + (w - bw) / 2, f.plot.bottom() - h, bw, h), kBar);
        p.setPen(Qt::black);
        p.drawText(QRectF(x, f.plot.bottom() - h - fm.height(), w, fm.height()), Qt::AlignHCenter | Qt::AlignBottom,
                   formatGrouped(r.figures.occupancy(), 1) + QStringLiteral(" %"));
        p.drawText(QRectF(x, f.plot.bottom() + 0.5 * mm, w, fm.height()), Qt::AlignHCenter | Qt::AlignTop,
                   fm.elidedText(r.name, Qt::ElideRight, w));
    }
}

} // namespace

QColor dayColour(const QDate &day, bool holiday)
{
    // Checked before Saturday, so a holiday that falls on a Saturday takes the holiday colour. Qt
    // counts Monday as 1 and Sunday as 7.
    if (holiday || day.dayOfWeek() == 7)
        return ChartPainter::holidayColour();
    if (day.dayOfWeek() == 6)
        return ChartPainter::saturdayColour();
    return ChartPainter::normalColour();
}

QString chartTitle(Chart chart, const Statistics &stats)
{
    switch (chart) {
    case Chart::DailyOccupancy:
        return QStringLiteral("Obłożenie dzienne %1 – %2").arg(formatDate(stats.from), formatDate(stats.to));
    case Chart::MonthlyRevenue:
        return QStringLiteral("Przychód z pokoi w miesiącach roku %1").arg(stats.year);
    case Chart::StandardOccupancy:
        return QStringLiteral("Obłożenie według standardów");
    }
    return {};
}

void paintChart(QPainter &painter, const QRectF &rect, double pxPerMm, Chart chart, const ChartInput &input)
{
    // Without statistics nothing is painted, not even the title; the background is left to the
    // caller.
    if (!input.stats)
        return;
    painter.save();
    // Smoothing is off for shapes so that the edges of bars and grid lines stay sharp, and on for
    // text.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    switch (chart) {
    case Chart::DailyOccupancy:
        paintDaily(painter, rect, pxPerMm, input);
        break;
    case Chart::MonthlyRevenue:
        paintMonthly(painter, rect, pxPerMm, input);
        break;
    case Chart::StandardOccupancy:
        paintStandards(painter, rect, pxPerMm, input);
        break;
    }
    painter.restore();
}

QImage chartImage(Chart chart, const ChartInput &input, const QSizeF &sizeMm, int dpi)
{
    const double pxPerMm = dpi / 25.4;
    // At 300 dpi a chart of 277 × 70 mm becomes 3272 × 827 pixels.
    QImage image(qRound(sizeMm.width() * pxPerMm), qRound(sizeMm.height() * pxPerMm), QImage::Format_RGB32);
    // The resolution is stored in dots per metre, 11811 at 300 dpi, so the picture carries its
    // real paper size.
    image.setDotsPerMeterX(qRound(pxPerMm * 1000));
    image.setDotsPerMeterY(qRound(pxPerMm * 1000));
    // A new QImage has undefined contents, and paintChart doesn't clear the background.
    image.fill(Qt::white);
    QPainter p(&image);
    paintChart(p, QRectF(QPointF(0, 0), QSizeF(image.size())), pxPerMm, chart, input);
    p.end();
    return image;
}

} // namespace hv::statistics
