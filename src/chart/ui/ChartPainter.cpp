#include "chart/ui/ChartPainter.h"

#include "chart/ChartModel.h"
#include "chart/ui/CleaningPicture.h"
#include "chart/ui/TFunGDIPlus.h"
#include "data/DataServices.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QVarLengthArray>

#include <algorithm>

namespace hv {

namespace {

constexpr int kTextLeft = 4;
constexpr int kTextTop = 2;

// QColor::fromRgb ignores any alpha in the value, so the colour is opaque whatever the top byte
// holds.
QColor fromBgr(quint32 bgr)
{
    return QColor::fromRgb(bgrToRgb(bgr));
}

// An empty code gives a null QChar, because at(0) on an empty string is out of range.
QChar firstChar(const QString &s)
{
    return s.isEmpty() ? QChar() : s.at(0);
}

} // namespace

// ------------------------------------------------------------------ layout

ChartLayout ChartLayout::fromSettings(const ChartSettings &s)
{
    // The settings are clamped here once, so the painting code does its arithmetic on these widths
    // and heights without checking them again.
    ChartLayout l;
    l.standardWidth = ChartSettings::clampFixedColumn(s.kolumnaStandard);
    l.numberWidth = ChartSettings::clampFixedColumn(s.kolumnaNumer);
    l.dayWidth = ChartSettings::clampDayWidth(s.szerokoscKolumn);
    l.rowHeight = ChartSettings::clampRowHeight(s.wysokoscWierszy);
    return l;
}

// Adds each height above the row plus its grid line: row 2 starts at 23 + 1 + 23 + 1 = 48. An
// index past the last row stops at the full header height, 82.
int ChartLayout::headerTop(int headerRow)
{
    int top = 0;
    for (int i = 0; i < headerRow && i < kHeaderRows; ++i)
        top += kHeaderHeights[i] + kGridLine;
    return top;
}

int ChartLayout::headerHeight()
{
    return headerTop(kHeaderRows);
}

// ------------------------------------------------------------------ painter

ChartPainter::ChartPainter(const ChartModel &model, const ChartSettings &settings, const TFunGDIPlus *pictures)
    : m_model(model)
    , m_settings(settings)
    , m_pictures(pictures)
{
    // Sets up the fonts, the measured widths and the default layout, so the painter can be used
    // before its owner calls a setter.
    setFont(QFont());
}

// The description font is derived from m_font inside setLayout, so that call has to come last. It
// also drops the texts and strips made with the old font.
void ChartPainter::setFont(const QFont &font)
{
    m_font = font;
    m_boldFont = font;
    m_boldFont.setBold(true);
    // Measured in the plain font because the places text is drawn with it, not with the bold one
    // of the room number.
    m_placesReserve = QFontMetrics(m_font).horizontalAdvance(QStringLiteral("10+0"));
    setLayout(m_layout);
}

void ChartPainter::setLayout(const ChartLayout &layout)
{
    m_layout = layout;
    // Descriptions: the grid's font, its whole height two thirds of the row.
    m_descriptionFont = m_font;
    // A row of 30 gives a target of 20 pixels; rows lower than 9 stay at 6.
    const int target = qMax(6, m_layout.rowHeight * 2 / 3);
    int size = target;
    m_descriptionFont.setPixelSize(size);
    // The pixel size is not the height of the font, whose ascent and descent together are often
    // taller. The size shrinks until they fit, or stops at 6 even if they still do not.
    while (size > 6 && QFontMetrics(m_descriptionFont).height() > target) {
        --size;
        m_descriptionFont.setPixelSize(size);
    }
    // drawTextSlice looks this far to the left of a clip for glyphs that begin outside it and
    // reach in.
    m_maxGlyphWidth = QFontMetricsF(m_descriptionFont).maxWidth();
    invalidate();
}

// Texts are found by reservation id alone, so a changed name or address shows only after this
// call. The byte count has to return to zero together with the strips it measures.
void ChartPainter::invalidate()
{
    m_texts.clear();
    m_strips.clear();
    m_stripBytes = 0;
}

QColor ChartPainter::dayBackground(int row, int column) const
{
    if (m_model.isCellSelected(row, column))
        return selectedColour();
    if (!m_model.row(row).active)
        return inactiveColour();
    const ChartDay &day = m_model.day(column);
    // Tested before Saturday and past, so a holiday falling on a Saturday, or a Sunday already
    // gone, keeps the holiday colour.
    if (day.dayOfWeek == 7 || !day.holiday.isEmpty())
        return holidayColour();
    if (day.dayOfWeek == 6)
        return saturdayColour();
    if (day.past)
        return pastColour();
    return normalColour();
}

// With days 30 wide (pitch 31), column0X 0 and arrival in column 2, the cell begins at 62 and the
// bar at 62 + 15 + 1 = 78. If this row's cell does not name the reservation as arriving, the bar
// begins at 60, two pixels before the cell.
int ChartPainter::barStart(const TRezerwa &rez, int row, int column0X) const
{
    const int arrivalColumn = m_model.columnOfDate(rez.arrival);
    if (arrivalColumn >= 0) {
        const int left = column0X + arrivalColumn * m_layout.dayPitch();
        if (m_model.cell(row, arrivalColumn).arriving == rez.id)
            return left + m_layout.dayWidth / 2 + 1;
        return left - 2;
    }
    return column0X - 2;
}

// Counts days from the first one instead of asking for a column, so a departure beyond the range
// still gets a position. Column 5 at pitch 31 ends at 155 + 15 = 170. An invalid date counts as
// column 0.
int ChartPainter::barEnd(const TRezerwa &rez, int column0X) const
{
    const QDate first = m_model.firstDay();
    const qint64 column = first.isValid() ? first.daysTo(rez.departure) : 0;
    return column0X + int(column) * m_layout.dayPitch() + m_layout.dayWidth / 2;
}

// Must stay the same test as the one in paintPart. The comparison is strict: with a start of 78
// and rows of 30, the end has to be at least 109.
bool ChartPainter::iconFits(const TRezerwa &rez, int row, int column0X) const
{
    return barStart(rez, row, column0X) + m_layout.rowHeight < barEnd(rez, column0X);
}

// Any setting other than ByCheckIn falls back to the payment icon.
int ChartPainter::iconIndex(const TRezerwa &rez) const
{
    return m_settings.pokazIkonyWgOM == ChartSettings::ByCheckIn ? TFunGDIPlus::checkInIcon(firstChar(rez.checkIn))
                                                                 : TFunGDIPlus::paymentIcon(firstChar(rez.status));
}

QString ChartPainter::description(const TRezerwa &rez)
{
    QString address = rez.clientAddress;
    // The pair goes first; replaced one by one, its two characters would leave two separators for
    // one line break.
    address.replace(QStringLiteral("\r\n"), QStringLiteral(", "));
    address.replace(QLatin1Char('\n'), QStringLiteral(", "));
    address.replace(QLatin1Char('\r'), QStringLiteral(", "));
    return rez.clientName + QStringLiteral(", ") + address;
}

// The colour is not part of the cached text, but it is painted into the strips, which is why
// stripSettingsKey includes its setting.
QColor ChartPainter::descriptionColour(const TRezerwa &rez) const
{
    return fromBgr(m_settings.kolorOpisowWgOM == ChartSettings::ByCheckIn ? TDM::CheckInColor(rez.checkIn)
                                                                          : TDM::StatusColor(rez.status));
}

// Lays the description out on first use and afterwards answers from m_texts. The reference points
// into the hash, so use it before another text is inserted or the hash is cleared.
const ChartPainter::LaidOutText &ChartPainter::descriptionText(const TRezerwa &rez) const
{
    auto it = m_texts.find(rez.id);
    if (it != m_texts.end())
        return it.value();
    LaidOutText out;
    QTextLayout layout(description(rez), m_descriptionFont);
    QTextOption option;
    // Only one line is created below, so the text must not wrap or its remainder would be lost.
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (line.isValid()) {
        out.height = line.height();
        out.width = line.naturalTextWidth();
        for (const QGlyphRun &run : layout.glyphRuns()) {
            std::vector<qreal> xs;
            const QList<QPointF> positions = run.positions();
            xs.reserve(size_t(positions.size()));
            for (const QPointF &pt : positions)
                xs.push_back(pt.x());
            // Only left-to-right runs are sliced; anything else is drawn whole.
            if (!std::is_sorted(xs.begin(), xs.end()))
                xs.clear();
            // Runs and positions grow in step, since drawTextSlice pairs them by index. An empty
            // position list marks a run to be drawn whole.
            out.runs.push_back(run);
            out.xs.push_back(std::move(xs));
        }
    }
    return m_texts.insert(rez.id, out).value();
}

// For a clip from 124 to 154, text starting at x 108 and a widest glyph of 20, the glyphs kept
// have positions from 124 - 108 - 20 = -4 to 155 - 108 = 47. The slice may be a little too wide;
// the clip set by the caller trims the edges.
void ChartPainter::drawTextSlice(QPainter &p, const LaidOutText &text, const QPointF &origin, const QRect &clip) const
{
    // Glyphs that may reach into the clip: starting at most one glyph width
    // before its left edge, and not after its right edge.
    const qreal from = clip.left() - origin.x() - m_maxGlyphWidth;
    // QRect::right() is the last pixel inside, hence the + 1 to reach the true edge.
    const qreal to = clip.right() + 1 - origin.x();
    for (size_t i = 0; i < text.runs.size(); ++i) {
        const QGlyphRun &run = text.runs[i];
        const std::vector<qreal> &xs = text.xs[i];
        if (xs.empty()) {
            p.drawGlyphRun(origin, run);
            continue;
        }
        // Both searches are binary and depend on the ascending order checked when the text was
        // laid out.
        const auto first = std::lower_bound(xs.begin(), xs.end(), from);
        const auto last = std::upper_bound(first, xs.end(), to);
        if (first == last)
            continue;
        const qsizetype a = first - xs.begin();
        const qsizetype n = last - first;
        // The copy keeps the run's font. Indexes and positions must be cut with the same start and
        // count, or glyphs would land in each other's places.
        QGlyphRun slice = run;
        slice.setGlyphIndexes(run.glyphIndexes().mid(a, n));
        slice.setPositions(run.positions().mid(a, n));
        p.drawGlyphRun(origin, slice);
    }
}

// A booking id of 0 means nothing is selected; without that test, reservations whose own id is 0
// would look selected. Reservations sharing a booking are marked together.
bool ChartPainter::isSelectedBooking(const TRezerwa &rez) const
{
    const qint64 booking = m_model.selection().bookingId;
    return booking != 0 && rez.bookingId == booking;
}

void ChartPainter::paintDayCell(QPainter &p, const QRect &cell, int row, int column, int column0X,
                                const QRect &clip) const
{
    p.fillRect(cell, dayBackground(row, column));
    const ChartCell &c = m_model.cell(row, column);
    if (c.isEmpty())
        return;
    // Bars cover the grid line on the cell's right so that they run on unbroken.
    QRect partClip = cell.adjusted(0, 0, ChartLayout::kGridLine, 0);
    // A null clip means no limit. A clip that is given but misses the cell leaves partClip empty,
    // and then just the background is painted.
    if (!clip.isNull())
        partClip &= clip;
    if (partClip.isEmpty())
        return;
    // paintPart changes the clip and the pen and does not restore them.
    p.save();
    if (c.arriving)
        paintPart(p, cell, partClip, row, column0X, c.arriving, PartKind::Arrival);
    if (c.leaving)
        paintPart(p, cell, partClip, row, column0X, c.leaving, PartKind::Departure);
    if (c.whole)
        paintPart(p, cell, partClip, row, column0X, c.whole, PartKind::Whole);
    p.restore();
}

// Paints one cell's share of the bar, icon and description, for paintDayCell and strip alike. Icon
// and text are placed from the start of the whole bar, not from this cell, so neighbouring cells
// show adjoining pieces of one picture. The caller saves the painter's state.
void ChartPainter::paintPart(QPainter &p, const QRect &cell, const QRect &clip, int row, int column0X, qint64 id,
                             PartKind kind) const
{
    const TRezerwa *rez = m_model.findReservation(id);
    const TFunGDIPlus::Part part = kind == PartKind::Arrival     ? TFunGDIPlus::Arrival
                                   : kind == PartKind::Departure ? TFunGDIPlus::Departure
                                                                 : TFunGDIPlus::WholeDay;
    p.setClipRect(clip);
    if (m_pictures) {
        // An id without a reservation still gets a bar, drawn with code 'R' and unselected, but no
        // icon or text.
        const QChar status = rez ? firstChar(rez->status) : QLatin1Char('R');
        const int index = TFunGDIPlus::barIndex(part, status, rez && isSelectedBooking(*rez));
        m_pictures->drawBarPart(p, cell, part, index);
    }
    if (!rez)
        return;

    const int h = m_layout.rowHeight;
    const int start = barStart(*rez, row, column0X);
    bool iconDrawn = false;
    if (m_settings.pokazIkonyRezerw && start + h < barEnd(*rez, column0X)) {
        // Set even when the square lies outside this clip or there are no pictures, because the
        // text must begin at the same x in each cell of the stay.
        iconDrawn = true;
        const QRect square(start, cell.top(), h, h);
        if (m_pictures && square.intersects(clip))
            m_pictures->drawPicture(p, square, iconIndex(*rez));
    }
    if (!m_settings.pokazOpisyRezerw)
        return;
    // For a bar starting at 78 in a row of 30, text begins at 108 after the icon, or at 86 without
    // it.
    const int textLeft = iconDrawn ? start + h : start + 8;
    QRect textClip = clip;
    // On the departure day the text stops 6 pixels short of the cell's middle, where the bar ends.
    // In a cell 30 wide the last usable pixel is left + 15 - 7 = left + 8.
    if (kind == PartKind::Departure)
        textClip.setRight(qMin(textClip.right(), cell.left() + cell.width() / 2 - 6 - 1));
    if (textClip.isEmpty() || textLeft > textClip.right())
        return;
    const LaidOutText &text = descriptionText(*rez);
    // The text has already ended to the left of this cell, so there is nothing to slice.
    if (textLeft + text.width < textClip.left())
        return;
    // Replaces the wider clip used for the bar and icon; the next part sets its own again.
    p.setClipRect(textClip);
    p.setPen(descriptionColour(*rez));
    const qreal top = cell.top() + qRound((cell.height() - text.height) / 2);
    drawTextSlice(p, text, QPointF(textLeft, top), textClip);
}

// Packs the settings that change a strip's look: bit 0 icons, bit 1 descriptions, bits 8 to 15 the
// icon source, bits 16 to 23 the colour source. Icons and descriptions on, with sources 1 and 0,
// give 0x80000103. The top bit keeps the key from equalling the initial 0 of m_stripKey.
quint32 ChartPainter::stripSettingsKey() const
{
    return (m_settings.pokazIkonyRezerw ? 1u : 0u) | (m_settings.pokazOpisyRezerw ? 2u : 0u)
           | (quint32(m_settings.pokazIkonyWgOM & 0xFF) << 8) | (quint32(m_settings.kolorOpisowWgOM & 0xFF) << 16)
           | 0x80000000u;
}

// Finds or paints the strip of one reservation. The reference points into m_strips, and a later
// call may insert or clear, so copy from it before asking for the next strip.
const ChartPainter::Strip &ChartPainter::strip(qint64 id, int row) const
{
    const TRezerwa *rez = m_model.findReservation(id);
    const bool selected = rez && isSelectedBooking(*rez);
    // The low bit holds the selection: id 5 gives 10, or 11 when selected. Both looks can be
    // cached together, so selecting a booking needs no clearing.
    const quint64 key = (quint64(id) << 1) | (selected ? 1u : 0u);
    auto it = m_strips.constFind(key);
    if (it != m_strips.constEnd())
        return it.value();

    // The columns of this row that hold a part of the reservation.
    const int days = m_model.dayCount();
    // Without a reservation there are no dates to narrow the search, so it covers the whole range.
    int first = 0, last = days - 1;
    if (rez) {
        const int a = m_model.columnOfDate(rez->arrival);
        const int d = m_model.columnOfDate(rez->departure);
        // A date outside the range is moved to an edge: an arrival before the first day becomes
        // column 0, and a departure after the last day becomes the last column.
        first = a >= 0 ? a : (rez->arrival < m_model.firstDay() ? 0 : days - 1);
        last = d >= 0 ? d : (rez->departure > m_model.lastDay() ? days - 1 : 0);
    }
    // Skips leading columns where this row holds no part of the reservation, so the strip begins
    // at its first part. The search ends at the last column even if nothing matched.
    while (first < last) {
        const ChartCell &c = m_model.cell(row, first);
        if (c.arriving == id || c.leaving == id || c.whole == id)
            break;
        ++first;
    }
    Strip s;
    s.firstColumn = first;
    const int pitch = m_layout.dayPitch();
    const int h = m_layout.rowHeight;
    // Columns 2 to 5 at pitch 31 make 4 * 31 = 124 pixels. The minimum of 1 avoids a null image
    // when the columns come out reversed.
    s.image = QImage(qMax(1, (last - first + 1) * pitch), h, QImage::Format_ARGB32_Premultiplied);
    // Strips carry no background, so the day colours filled beforehand show through wherever no
    // part is drawn.
    s.image.fill(Qt::transparent);
    {
        // The inner block ends this painter before the image is copied into the hash.
        QPainter p(&s.image);
        // Puts the first column at x 0 of the image. With first = 2 column 0 lies at -62, and a
        // bar arriving there starts at 16.
        const int column0X = -first * pitch;
        for (int col = first; col <= last; ++col) {
            const ChartCell &c = m_model.cell(row, col);
            const QRect cell((col - first) * pitch, 0, m_layout.dayWidth, h);
            const QRect clip = cell.adjusted(0, 0, ChartLayout::kGridLine, 0);
            if (c.arriving == id)
                paintPart(p, cell, clip, row, column0X, id, PartKind::Arrival);
            if (c.leaving == id)
                paintPart(p, cell, clip, row, column0X, id, PartKind::Departure);
            if (c.whole == id)
                paintPart(p, cell, clip, row, column0X, id, PartKind::Whole);
        }
    }
    // Kept within a bound: a long session of scrolling does not grow without end.
    constexpr qint64 kMaxStripBytes = 96ll * 1024 * 1024;
    // Everything is dropped at once instead of the oldest strip. The new strip is stored
    // afterwards in any case, even if it alone exceeded the bound.
    if (m_stripBytes + s.image.sizeInBytes() > kMaxStripBytes) {
        m_strips.clear();
        m_stripBytes = 0;
    }
    m_stripBytes += s.image.sizeInBytes();
    return m_strips.insert(key, s).value();
}

// strip() does not compare settings itself, so the cached painting functions call this before they
// ask for one. Laid-out texts stay, since none of these settings affects their layout.
void ChartPainter::checkStripSettings() const
{
    if (m_stripKey != stripSettingsKey()) {
        m_strips.clear();
        m_stripBytes = 0;
        m_stripKey = stripSettingsKey();
    }
}

// Works in two passes: backgrounds are filled while runs of neighbouring cells are collected, then
// each run is copied in one piece. Copying during the first pass would let the next cell's
// background cover the part of the run already drawn there.
void ChartPainter::paintRowCached(QPainter &p, int row, int top, int first, int last, int left) const
{
    const int pitch = m_layout.dayPitch();
    const int h = m_layout.rowHeight;
    struct Run { qint64 id; int first; int last; };
    QVarLengthArray<Run, 32> runs;
    // Three slots are enough because a cell names at most three reservations: arriving, leaving
    // and whole.
    int open[3] = {-1, -1, -1};   // runs that reached the previous column
    for (int col = first; col <= last; ++col) {
        p.fillRect(QRect(left + (col - first) * pitch, top, m_layout.dayWidth, h), dayBackground(row, col));
        const ChartCell &c = m_model.cell(row, col);
        int next[3] = {-1, -1, -1};
        int n = 0;
        for (const qint64 id : {c.arriving, c.leaving, c.whole}) {
            if (!id)
                continue;
            // Looks only among runs that reached the previous column. Id 7 in columns 3, 4 and 5
            // becomes one run from 3 to 5; after a gap it would start a new one.
            int found = -1;
            for (const int r : open)
                if (r >= 0 && runs[r].id == id)
                    found = r;
            if (found >= 0) {
                runs[found].last = col;
            } else {
                runs.append(Run{id, col, col});
                found = int(runs.size()) - 1;
            }
            next[n++] = found;
        }
        // Done after the whole cell, so ids within one cell are compared with the previous column
        // and not with each other.
        std::copy(std::begin(next), std::end(next), std::begin(open));
    }
    if (runs.isEmpty())
        return;
    checkStripSettings();
    for (const Run &run : runs) {
        const Strip &s = strip(run.id, row);
        // Never begins before the strip does, which keeps sourceX from going negative.
        const int from = qMax(run.first, s.firstColumn);
        const int sourceX = (from - s.firstColumn) * pitch;
        // A run from 3 to 5 in a strip starting at column 2 copies from x 31 a width of 2 * 31 +
        // 30 + 1 = 93, including the last cell's grid line. The strip's own width limits it.
        const int width = qMin((run.last - from) * pitch + m_layout.dayWidth + ChartLayout::kGridLine,
                               s.image.width() - sourceX);
        if (width <= 0)
            continue;
        p.drawImage(QPoint(left + (from - first) * pitch, top), s.image, QRect(sourceX, 0, width, h));
    }
}

void ChartPainter::paintDayCellCached(QPainter &p, const QRect &cell, int row, int column) const
{
    p.fillRect(cell, dayBackground(row, column));
    const ChartCell &c = m_model.cell(row, column);
    if (c.isEmpty())
        return;
    checkStripSettings();
    const int pitch = m_layout.dayPitch();
    const int width = m_layout.dayWidth + ChartLayout::kGridLine;
    // The same order as in paintDayCell, so parts that overlap stack alike in both pictures.
    for (const qint64 id : {c.arriving, c.leaving, c.whole}) {
        if (!id)
            continue;
        const Strip &s = strip(id, row);
        const int sourceX = (column - s.firstColumn) * pitch;
        // The strip may not reach this column; then there is no piece of it to copy.
        if (sourceX < 0 || sourceX >= s.image.width())
            continue;
        p.drawImage(cell.topLeft(), s.image, QRect(sourceX, 0, width, m_layout.rowHeight));
    }
}

QString ChartPainter::placesText(const ChartRow &row)
{
    QString text = QString::number(row.places);
    if (row.extraBeds > 0)
        text += QLatin1Char('+') + QString::number(row.extraBeds);
    return text;
}

void ChartPainter::paintRoomNumberCell(QPainter &p, const QRect &cell, int row) const
{
    const ChartRow &r = m_model.row(row);
    p.fillRect(cell, m_model.isRoomSelected(row) ? selectedRoomColour() : fixedColour());
    p.save();
    p.setClipRect(cell);
    p.setFont(m_boldFont);
    p.setPen(r.active ? QColor(Qt::black) : inactiveTextColour());
    p.drawText(cell.adjusted(kTextLeft, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, r.number);
    // The space for the cleaning picture is kept even in rows of cleaned rooms, so the places text
    // starts at the same x in each row.
    const int reserve = m_settings.pokazStatSprzata ? 20 : 0;
    if (m_settings.pokazIloscMiejsc) {
        p.setFont(m_font);
        p.setPen(blueTextColour());
        // In a cell 120 wide, with "10+0" measuring 30 and the reserve on, the text starts 120 -
        // 30 - 20 = 70 pixels from the left edge.
        const int left = cell.left() + cell.width() - m_placesReserve - reserve;
        p.drawText(QRect(left, cell.top(), cell.right() - left + 1, cell.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   placesText(r));
    }
    if (m_settings.pokazStatSprzata && !r.cleaned)
        drawCleaningPicture(p, QPoint(cell.left() + cell.width() - 22,
                                      cell.top() + (cell.height() - kCleaningPictureSize) / 2));
    p.restore();
}

void ChartPainter::paintStandardCell(QPainter &p, const QRect &cell, const ChartSpan &span,
                                     const QRect &visible) const
{
    p.fillRect(cell, fixedColour());
    if (span.first < 0 || span.first >= m_model.rowCount())
        return;
    p.save();
    const QRect shown = visible.isNull() ? cell : cell & visible;
    p.setClipRect(shown);
    p.setFont(m_font);
    p.setPen(Qt::black);
    // The name stays in sight while its rows scroll.
    const int top = qMax(cell.top(), shown.top());
    p.drawText(QRect(cell.left() + kTextLeft, top + kTextTop, cell.width() - kTextLeft, cell.bottom() - top),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_model.row(span.first).standardName);
    p.restore();
}

int ChartPainter::standardNameWidth(const QString &name, int height) const
{
    // The narrowest column that shows the name whole in the rows of its
    // group, wrapped at its blanks; a group too low for more lines gets it on one.
    const QFontMetrics fm(m_font);
    const int margin = kTextLeft + 2;
    int widest = 0;
    for (const QString &word : name.split(u' ', Qt::SkipEmptyParts))
        widest = qMax(widest, fm.horizontalAdvance(word));
    const int whole = fm.horizontalAdvance(name);
    const int lines = qMax(1, (height - kTextTop) / qMax(1, fm.lineSpacing()));
    if (lines < 2 || widest >= whole)
        return whole + margin;
    for (int w = widest; w < whole; w += 2) {
        if (fm.boundingRect(QRect(0, 0, w, 100000), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, name).height()
            <= lines * fm.lineSpacing())
            return w + margin;
    }
    return whole + margin;
}

int ChartPainter::standardColumnFit(const ChartLayout &layout) const
{
    int fit = 0;
    for (const ChartSpan &span : m_model.standardSpans()) {
        if (span.first < 0 || span.first >= m_model.rowCount())
            continue;
        fit = qMax(fit, standardNameWidth(m_model.row(span.first).standardName,
                                          span.count * layout.rowPitch() - ChartLayout::kGridLine));
    }
    return fit;
}

// Days count from 1 for Monday to 7 for Sunday; other numbers give an empty name.
QString ChartPainter::shortDayName(int dayOfWeek)
{
    static const QString names[7] = {QStringLiteral("Pn"), QStringLiteral("Wt"), QStringLiteral("Śr"),
                                     QStringLiteral("Cz"), QStringLiteral("Pt"), QStringLiteral("So"),
                                     QStringLiteral("Nd")};
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? names[dayOfWeek - 1] : QString();
}

void ChartPainter::paintDateHeaderCell(QPainter &p, const QRect &cell, int column) const
{
    const ChartDay &day = m_model.day(column);
    // A negative first column means there is no selection, so it is tested before the range.
    const int first = m_model.firstSelectedColumn();
    const bool selected = first >= 0 && column >= first && column <= m_model.lastSelectedColumn();
    p.fillRect(cell, selected ? selectedColour() : day.past ? pastColour() : fixedColour());
    p.save();
    p.setClipRect(cell);
    p.setFont(m_font);
    QString name = shortDayName(day.dayOfWeek);
    // Narrow columns keep one letter, so "Pn" and "Pt" both read "P".
    if (cell.width() < 25)
        name = name.left(1);
    const int half = cell.height() / 2;
    // The two lines turn red separately: the name on Sundays, the day number on holidays. A Sunday
    // without a holiday name has a red name over a black number.
    p.setPen(day.dayOfWeek == 7 ? redTextColour() : blueTextColour());
    p.drawText(QRect(cell.left(), cell.top() + kTextTop, cell.width(), half - kTextTop), Qt::AlignHCenter | Qt::AlignVCenter,
               name);
    p.setPen(day.holiday.isEmpty() ? QColor(Qt::black) : redTextColour());
    p.drawText(QRect(cell.left(), cell.top() + half, cell.width(), cell.height() - half), Qt::AlignHCenter | Qt::AlignVCenter,
               day.date.toString(QStringLiteral("dd")));
    p.restore();
}

void ChartPainter::paintMonthCell(QPainter &p, const QRect &cell, const ChartSpan &span, const QRect &visible) const
{
    p.fillRect(cell, fixedColour());
    if (span.first < 0 || span.first >= m_model.dayCount())
        return;
    const QString label = m_model.day(span.first).monthLabel;
    // The split is at the first space, which stays with the second part and so makes the gap
    // between the two: "03 2025" becomes "03" and " 2025". A label without a space is drawn all in
    // bold.
    const int space = label.indexOf(QLatin1Char(' '));
    const QString month = space < 0 ? label : label.left(space);
    const QString rest = space < 0 ? QString() : label.mid(space);
    p.save();
    const QRect shown = visible.isNull() ? cell : cell & visible;
    p.setClipRect(shown);
    // Starts at the visible edge when the month's beginning is scrolled off, so the label stays in
    // sight.
    const int left = qMax(cell.left(), shown.left()) + kTextLeft;
    const QRect area(left, cell.top() + kTextTop, qMax(0, cell.right() - left + 1), cell.height() - kTextTop);
    p.setFont(m_boldFont);
    p.setPen(Qt::black);
    QRect used;
    // Reports the rectangle the bold text took up; its width shifts the rest of the label to the
    // right.
    p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, month, &used);
    p.setFont(m_font);
    p.setPen(blueTextColour());
    p.drawText(area.adjusted(used.width(), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, rest);
    p.restore();
}

void ChartPainter::paintSeasonCell(QPainter &p, const QRect &cell, const ChartSpan &span, const QRect &visible) const
{
    if (span.first < 0 || span.first >= m_model.dayCount()) {
        p.fillRect(cell, fixedColour());
        return;
    }
    // The first day of the span supplies the name and the colour for the whole merged cell.
    const ChartDay &day = m_model.day(span.first);
    p.fillRect(cell, QColor::fromRgb(day.seasonRgb));
    p.save();
    const QRect shown = visible.isNull() ? cell : cell & visible;
    p.setClipRect(shown);
    const int left = qMax(cell.left(), shown.left()) + kTextLeft;
    p.setFont(m_font);
    p.setPen(Qt::black);
    p.drawText(QRect(left, cell.top() + kTextTop, qMax(0, cell.right() - left + 1), cell.height() - kTextTop),
               Qt::AlignLeft | Qt::AlignVCenter, day.seasonName);
    p.restore();
}

void ChartPainter::paintCorner(QPainter &p, const QRect &block) const
{
    p.fillRect(block, fixedColour());
    p.save();
    p.setPen(gridLineColour().darker(130));
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so it is
    // shrunk to stay inside the block.
    p.drawRect(block.adjusted(0, 0, -1, -1));
    p.restore();
}

} // namespace hv
