#include "chart/ui/ChartPainter.h"

#include "chart/ChartModel.h"
#include "chart/ui/CleaningPicture.h"
#include "chart/ui/TFunGDIPlus.h"
#include "data/DataServices.h"

#include <QFontMetrics>
#include <QPainter>

namespace hv {

namespace {

constexpr int kTextLeft = 4;
constexpr int kTextTop = 2;

QColor fromBgr(quint32 bgr)
{
    return QColor::fromRgb(bgrToRgb(bgr));
}

QChar firstChar(const QString &s)
{
    return s.isEmpty() ? QChar() : s.at(0);
}

} // namespace

// ------------------------------------------------------------------ layout

ChartLayout ChartLayout::fromSettings(const ChartSettings &s)
{
    ChartLayout l;
    l.standardWidth = ChartSettings::clampFixedColumn(s.kolumnaStandard);
    l.numberWidth = ChartSettings::clampFixedColumn(s.kolumnaNumer);
    l.dayWidth = ChartSettings::clampDayWidth(s.szerokoscKolumn);
    l.rowHeight = ChartSettings::clampRowHeight(s.wysokoscWierszy);
    return l;
}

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
    setFont(QFont());
}

void ChartPainter::setFont(const QFont &font)
{
    m_font = font;
    m_boldFont = font;
    m_boldFont.setBold(true);
    m_placesReserve = QFontMetrics(m_font).horizontalAdvance(QStringLiteral("10+0"));
    setLayout(m_layout);
}

void ChartPainter::setLayout(const ChartLayout &layout)
{
    m_layout = layout;
    // Descriptions: the grid's font, its whole height two thirds of the row.
    m_descriptionFont = m_font;
    const int target = qMax(6, m_layout.rowHeight * 2 / 3);
    int size = target;
    m_descriptionFont.setPixelSize(size);
    while (size > 6 && QFontMetrics(m_descriptionFont).height() > target) {
        --size;
        m_descriptionFont.setPixelSize(size);
    }
    invalidate();
}

void ChartPainter::invalidate()
{
    m_texts.clear();
}

QColor ChartPainter::dayBackground(int row, int column) const
{
    if (m_model.isCellSelected(row, column))
        return selectedColour();
    if (!m_model.row(row).active)
        return inactiveColour();
    const ChartDay &day = m_model.day(column);
    if (day.dayOfWeek == 7 || !day.holiday.isEmpty())
        return holidayColour();
    if (day.dayOfWeek == 6)
        return saturdayColour();
    if (day.past)
        return pastColour();
    return normalColour();
}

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

int ChartPainter::barEnd(const TRezerwa &rez, int column0X) const
{
    const QDate first = m_model.firstDay();
    const qint64 column = first.isValid() ? first.daysTo(rez.departure) : 0;
    return column0X + int(column) * m_layout.dayPitch() + m_layout.dayWidth / 2;
}

bool ChartPainter::iconFits(const TRezerwa &rez, int row, int column0X) const
{
    return barStart(rez, row, column0X) + m_layout.rowHeight < barEnd(rez, column0X);
}

int ChartPainter::iconIndex(const TRezerwa &rez) const
{
    return m_settings.pokazIkonyWgOM == ChartSettings::ByCheckIn ? TFunGDIPlus::checkInIcon(firstChar(rez.checkIn))
                                                                 : TFunGDIPlus::paymentIcon(firstChar(rez.status));
}

QString ChartPainter::description(const TRezerwa &rez)
{
    QString address = rez.clientAddress;
    address.replace(QStringLiteral("\r\n"), QStringLiteral(", "));
    address.replace(QLatin1Char('\n'), QStringLiteral(", "));
    address.replace(QLatin1Char('\r'), QStringLiteral(", "));
    return rez.clientName + QStringLiteral(", ") + address;
}

QColor ChartPainter::descriptionColour(const TRezerwa &rez) const
{
    return fromBgr(m_settings.kolorOpisowWgOM == ChartSettings::ByCheckIn ? TDM::CheckInColor(rez.checkIn)
                                                                          : TDM::StatusColor(rez.status));
}

const QStaticText &ChartPainter::descriptionText(const TRezerwa &rez) const
{
    auto it = m_texts.find(rez.id);
    if (it == m_texts.end()) {
        QStaticText text(description(rez));
        text.setTextFormat(Qt::PlainText);
        text.setPerformanceHint(QStaticText::AggressiveCaching);
        text.prepare(QTransform(), m_descriptionFont);
        it = m_texts.insert(rez.id, text);
    }
    return it.value();
}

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
    if (!clip.isNull())
        partClip &= clip;
    if (partClip.isEmpty())
        return;
    p.save();
    if (c.arriving)
        paintPart(p, cell, partClip, row, column0X, c.arriving, PartKind::Arrival);
    if (c.leaving)
        paintPart(p, cell, partClip, row, column0X, c.leaving, PartKind::Departure);
    if (c.whole)
        paintPart(p, cell, partClip, row, column0X, c.whole, PartKind::Whole);
    p.restore();
}

void ChartPainter::paintPart(QPainter &p, const QRect &cell, const QRect &clip, int row, int column0X, qint64 id,
                             PartKind kind) const
{
    const TRezerwa *rez = m_model.findReservation(id);
    const TFunGDIPlus::Part part = kind == PartKind::Arrival     ? TFunGDIPlus::Arrival
                                   : kind == PartKind::Departure ? TFunGDIPlus::Departure
                                                                 : TFunGDIPlus::WholeDay;
    p.setClipRect(clip);
    if (m_pictures) {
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
        iconDrawn = true;
        const QRect square(start, cell.top(), h, h);
        if (m_pictures && square.intersects(clip))
            m_pictures->drawPicture(p, square, iconIndex(*rez));
    }
    if (!m_settings.pokazOpisyRezerw)
        return;
    const int textLeft = iconDrawn ? start + h : start + 8;
    QRect textClip = clip;
    if (kind == PartKind::Departure)
        textClip.setRight(qMin(textClip.right(), cell.left() + cell.width() / 2 - 6 - 1));
    if (textClip.isEmpty() || textLeft > textClip.right())
        return;
    const QStaticText &text = descriptionText(*rez);
    p.setClipRect(textClip);
    p.setFont(m_descriptionFont);
    p.setPen(descriptionColour(*rez));
    const int top = cell.top() + (cell.height() - int(text.size().height())) / 2;
    p.drawStaticText(QPointF(textLeft, top), text);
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
    const int reserve = m_settings.pokazStatSprzata ? 20 : 0;
    if (m_settings.pokazIloscMiejsc) {
        p.setFont(m_font);
        p.setPen(blueTextColour());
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
               Qt::AlignLeft | Qt::AlignTop, m_model.row(span.first).standardName);
    p.restore();
}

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
    const int first = m_model.firstSelectedColumn();
    const bool selected = first >= 0 && column >= first && column <= m_model.lastSelectedColumn();
    p.fillRect(cell, selected ? selectedColour() : day.past ? pastColour() : fixedColour());
    p.save();
    p.setClipRect(cell);
    p.setFont(m_font);
    QString name = shortDayName(day.dayOfWeek);
    if (cell.width() < 25)
        name = name.left(1);
    const int half = cell.height() / 2;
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
    const int space = label.indexOf(QLatin1Char(' '));
    const QString month = space < 0 ? label : label.left(space);
    const QString rest = space < 0 ? QString() : label.mid(space);
    p.save();
    const QRect shown = visible.isNull() ? cell : cell & visible;
    p.setClipRect(shown);
    const int left = qMax(cell.left(), shown.left()) + kTextLeft;
    const QRect area(left, cell.top() + kTextTop, qMax(0, cell.right() - left + 1), cell.height() - kTextTop);
    p.setFont(m_boldFont);
    p.setPen(Qt::black);
    QRect used;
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
    p.drawRect(block.adjusted(0, 0, -1, -1));
    p.restore();
}

} // namespace hv
