#pragma once

#include "chart/ChartSettings.h"
#include "chart/ChartTypes.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QGlyphRun>
#include <vector>

class QPainter;

namespace hv {

class ChartModel;
class TFunGDIPlus;

// Sizes of the chart's parts. A cell's rectangle excludes the one-pixel grid
// line on its right and bottom, so a column takes its width + 1.
struct ChartLayout
{
    static constexpr int kHeaderRows = 3;
    static constexpr int kHeaderHeights[kHeaderRows] = {23, 23, 33};
    static constexpr int kGridLine = 1;

    int standardWidth = 80;   // KolumnaStandard
    int numberWidth = 120;    // KolumnaNumer
    int dayWidth = 30;        // SzerokoscKolumn
    int rowHeight = 30;       // WysokoscWierszy

    static ChartLayout fromSettings(const ChartSettings &s);

    static int headerTop(int headerRow);
    static int headerHeight();                       // all three rows with their lines
    int fixedWidth() const { return standardWidth + numberWidth + 2 * kGridLine; }
    int dayPitch() const { return dayWidth + kGridLine; }
    int rowPitch() const { return rowHeight + kGridLine; }
    // Left edge of a day column and top edge of a room row, in chart coordinates
    // (the whole chart unscrolled, header and fixed columns included).
    int dayLeft(int column) const { return fixedWidth() + column * dayPitch(); }
    int rowTop(int row) const { return headerHeight() + row * rowPitch(); }
    int contentWidth(int days) const { return dayLeft(days); }
    int contentHeight(int rows) const { return rowTop(rows); }
};

// Paints the chart's cells from the model. Every function paints one cell
// (or one merged cell) into the rectangle it is given, so each can be checked
// by painting into an image.
class ChartPainter
{
public:
    // Colours of the chart.
    static QColor selectedColour() { return QColor(0xA6, 0xCA, 0xF0); }
    static QColor inactiveColour() { return QColor(0xEE, 0xEE, 0xEE); }
    static QColor holidayColour() { return QColor(0xFF, 0xF0, 0xF0); }
    static QColor saturdayColour() { return QColor(0xFF, 0xFF, 0xEA); }
    static QColor pastColour() { return QColor(0xD3, 0xE0, 0xEB); }
    static QColor selectedRoomColour() { return QColor(0xC1, 0xDB, 0xFC); }
    static QColor inactiveTextColour() { return QColor(0x80, 0x80, 0x80); }
    static QColor blueTextColour() { return QColor(0x4B, 0x70, 0xA0); }
    static QColor redTextColour() { return QColor(0xBF, 0x2D, 0x2D); }
    static QColor normalColour() { return QColor(Qt::white); }
    static QColor fixedColour() { return QColor(0xF0, 0xF0, 0xF0); }
    static QColor gridLineColour() { return QColor(0xC8, 0xC8, 0xC8); }

    ChartPainter(const ChartModel &model, const ChartSettings &settings, const TFunGDIPlus *pictures);

    // The grid's font; the descriptions use it at two thirds of the row height.
    void setFont(const QFont &font);
    void setLayout(const ChartLayout &layout);
    const ChartLayout &layout() const { return m_layout; }
    // Forget texts laid out for the last reload or size.
    void invalidate();
    // The width the standard column needs so that every group's name shows
    // whole (wrapped within its rows) at this layout's row height and the
    // grid's font; 0 without rows.
    int standardColumnFit(const ChartLayout &layout) const;
    int standardNameWidth(const QString &name, int height) const;

    // Background of a day cell: selected, inactive room, Sunday or holiday,
    // Saturday, past, normal, in that order of priority.
    QColor dayBackground(int row, int column) const;

    // Where a reservation's bar starts and ends in this row, in the painter's
    // x coordinates when day column 0 begins at column0X. Start: the middle of
    // its arrival cell + 1, or 2 pixels left of the first column for a stay
    // that began before the range. End: the middle of its departure cell
    // (counted on past the last column for a stay that goes on after it).
    int barStart(const TRezerwa &rez, int row, int column0X) const;
    int barEnd(const TRezerwa &rez, int column0X) const;
    // The status icon fits when its h x h square ends before the bar's end.
    bool iconFits(const TRezerwa &rez, int row, int column0X) const;
    // The icon a reservation shows (PokazIkonyWgOM), -1 for an unknown code.
    int iconIndex(const TRezerwa &rez) const;
    // Name, ", " and the address with its line breaks as ", ".
    static QString description(const TRezerwa &rez);
    QColor descriptionColour(const TRezerwa &rez) const;
    QFont descriptionFont() const { return m_descriptionFont; }

    // A day cell of a room row: background, then the arrival, departure and
    // whole-day parts of its reservations with their icons and descriptions.
    // The parts are clipped to the cell and the grid line on its right, and
    // to clip when that is not empty (the visible part of the chart).
    void paintDayCell(QPainter &p, const QRect &cell, int row, int column, int column0X,
                      const QRect &clip = QRect()) const;
    // The same picture as paintDayCell, for the window: each reservation's
    // parts in this row are painted once into a strip image (by paintDayCell's
    // own part painting) and every cell copies its piece of the strips.
    // Strips are made again after invalidate(), a new layout or changed
    // display settings.
    void paintDayCellCached(QPainter &p, const QRect &cell, int row, int column) const;
    // A row's visible day cells from column first to last, the leftmost at
    // x = left: the backgrounds, then each reservation's visible run of cells
    // copied from its strip at once (the picture paintDayCellCached gives).
    void paintRowCached(QPainter &p, int row, int top, int first, int last, int left) const;
    // Strips held now (tests of the cache).
    int cachedStrips() const { return int(m_strips.size()); }

    // The room-number cell: number, places, not-cleaned picture.
    void paintRoomNumberCell(QPainter &p, const QRect &cell, int row) const;
    // A merged standard cell spanning rows; its text stays in visible.
    void paintStandardCell(QPainter &p, const QRect &cell, const ChartSpan &span, const QRect &visible) const;
    // Header row 2: weekday and day of month.
    void paintDateHeaderCell(QPainter &p, const QRect &cell, int column) const;
    // Header row 1: merged month label ("03" bold, " 2025" blue).
    void paintMonthCell(QPainter &p, const QRect &cell, const ChartSpan &span, const QRect &visible) const;
    // Header row 0: merged season name on the season's colour.
    void paintSeasonCell(QPainter &p, const QRect &cell, const ChartSpan &span, const QRect &visible) const;
    // The blank block above the standard and room-number columns.
    void paintCorner(QPainter &p, const QRect &block) const;

    // Short weekday name of the date header ("Pn" .. "Nd").
    static QString shortDayName(int dayOfWeek);
    // The places text of a room: "2" or "2+1".
    static QString placesText(const ChartRow &row);

private:
    enum class PartKind { Arrival, Departure, Whole };
    void paintPart(QPainter &p, const QRect &cell, const QRect &clip, int row, int column0X, qint64 id,
                   PartKind kind) const;
    // A description laid out once: its glyph runs, from which each cell draws
    // only the glyphs that reach into it.
    struct LaidOutText
    {
        std::vector<QGlyphRun> runs;
        std::vector<std::vector<qreal>> xs;   // glyph x positions of each run, ascending
        qreal height = 0;
        qreal width = 0;
    };
    const LaidOutText &descriptionText(const TRezerwa &rez) const;
    void drawTextSlice(QPainter &p, const LaidOutText &text, const QPointF &origin, const QRect &clip) const;
    struct Strip
    {
        int firstColumn = 0;
        QImage image;
    };
    const Strip &strip(qint64 id, int row) const;
    quint32 stripSettingsKey() const;
    void checkStripSettings() const;
    bool isSelectedBooking(const TRezerwa &rez) const;

    const ChartModel &m_model;
    const ChartSettings &m_settings;
    const TFunGDIPlus *m_pictures;
    ChartLayout m_layout;
    QFont m_font;
    QFont m_boldFont;
    QFont m_descriptionFont;
    int m_placesReserve = 0;   // width of "10+0"
    qreal m_maxGlyphWidth = 0;
    mutable QHash<qint64, LaidOutText> m_texts;
    mutable QHash<quint64, Strip> m_strips;   // (reservation id, selected) -> strip
    mutable qint64 m_stripBytes = 0;
    mutable quint32 m_stripKey = 0;
};

} // namespace hv
