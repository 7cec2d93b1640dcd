#pragma once

#include "statistics/Occupancy.h"

#include <QColor>
#include <QDate>
#include <QImage>
#include <QRectF>
#include <QSet>
#include <QSizeF>

class QPainter;

namespace hv::statistics {

// The statistics' charts, painted with QPainter alone (no widgets), so the
// window and the printout draw exactly the same picture. Sizes are given in
// millimetres through the painter's pixels per millimetre: fonts and lines
// keep their proportions on screen and paper.
enum class Chart { DailyOccupancy, MonthlyRevenue, StandardOccupancy };

struct ChartInput
{
    const Statistics *stats = nullptr;
    QSet<QDate> holidays;        // marked like Sundays
};

// Paints the chart into rect; pxPerMm: the device's pixels per millimetre.
void paintChart(QPainter &painter, const QRectF &rect, double pxPerMm, Chart chart, const ChartInput &input);

// The chart as a picture of sizeMm at dpi (for the printout).
QImage chartImage(Chart chart, const ChartInput &input, const QSizeF &sizeMm, int dpi = 300);

// The chart's title ("Obłożenie dzienne", ...).
QString chartTitle(Chart chart, const Statistics &stats);

// Colours of the day bars: as the occupancy chart marks its days.
QColor dayColour(const QDate &day, bool holiday);

} // namespace hv::statistics
