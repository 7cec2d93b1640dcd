#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

namespace hv {

// Colours in the database are 0x00BBGGRR (red in the lowest byte). The chart
// hands them on also as 0xFFRRGGBB, the layout of QRgb (no Gui header here).
constexpr quint32 bgrToRgb(quint32 bgr)
{
    return 0xFF000000u | ((bgr & 0xFFu) << 16) | (bgr & 0xFF00u) | ((bgr >> 16) & 0xFFu);
}

// One room row of the chart (rooms query, in the chosen order).
struct ChartRow
{
    qint64 roomId = 0;          // POKOJE.ID
    QString standardName;       // STANDARDY.NAZWA
    QString number;             // POKOJE.NUMER
    int places = 0;             // MIEJSC (null = 0)
    int extraBeds = 0;          // DOSTAWEK (null = 0)
    bool active = false;        // AKTYWNY = 'T'
    bool cleaned = true;        // POSPRZATANY is not 'N'
};

// One day column of the chart.
struct ChartDay
{
    QDate date;
    QString key;                // "DD-MM-YYYY": identifies the column
    QString seasonName;         // from the season lookup; empty when no season matches
    quint32 seasonColor = 0xFFFFFF;   // SEZONY.KOLOR as stored (0x00BBGGRR); white when none
    quint32 seasonRgb = 0xFFFFFFFF;   // the same as 0xFFRRGGBB
    QString monthLabel;         // "%02d %d": "03 2025"
    int dayOfWeek = 0;          // 1 Monday .. 7 Sunday
    QString dayName;            // "Poniedziałek" (full name, capital first letter)
    QString holiday;            // public holiday name, empty when none
    bool past = false;          // before the day the last reload took as today
};

// A run of equal neighbours merged into one header cell: columns (seasons,
// months) or rows (standards).
struct ChartSpan
{
    int first = 0;
    int count = 0;
    int last() const { return first + count - 1; }
    bool contains(int i) const { return i >= first && i < first + count; }
    bool operator==(const ChartSpan &) const = default;
};

// A day cell of a room row. The text is built by the mapping rules from
// reservation ids (REZERWACJE.ID) and the markers "<" (arrival, afternoon
// half) and ">" (departure, morning half):
//   ""        free
//   "n"       reservation n occupies the whole day
//   "<n"      n arrives (afternoon)
//   "m>"      m leaves (morning)
//   "m><n"    m leaves, n arrives
// The three ids are the same text read apart once, for painting and hits.
// Overlapping stays (which the editor refuses) can produce other texts; they
// are read the same way: the id before a ">" (or before the first "<" when
// there is no ">") is the leaving one, the id after the last "<" the arriving
// one, and only a text without markers is a whole day.
struct ChartCell
{
    QString text;
    qint64 leaving = 0;         // morning half: reservation that leaves
    qint64 arriving = 0;        // afternoon half: reservation that arrives
    qint64 whole = 0;           // both halves: a night before and after this day

    bool isEmpty() const { return text.isEmpty(); }
    bool isWhole() const { return whole != 0; }

    // The reservation under the pointer: a whole-day id in either half;
    // otherwise the leaving id in the left half, the arriving id in the
    // right half (0 = none).
    qint64 hit(bool rightHalf) const { return whole ? whole : (rightHalf ? arriving : leaving); }

    // Reads a cell text into the three ids (see above).
    static ChartCell parse(const QString &text);
};

// Which half of a cell of the given width a pointer at x (0 = the cell's
// left edge) is in: the right half starts at the middle.
constexpr bool isRightHalf(int x, int cellWidth)
{
    return 2 * x >= cellWidth;
}

// One reservation row of the range (chart reservation record).
struct TRezerwa
{
    qint64 id = 0;              // REZERWACJE.ID
    qint64 bookingId = 0;       // UNIA_ID
    qint64 clientId = 0;        // KLIENT_ID
    qint64 roomId = 0;          // POKOJ_ID
    QString bookingNumber;      // "57/14.03.2025" (BookingNumber)
    QDate arrival;              // DATA1
    QDate departure;            // DATA2
    QString clientName;         // KLIENCI.NAZWISKO
    QString clientAddress;      // KLIENCI.ADRES (line breaks kept)
    QString status;             // UNIA.STATUS: "R", "P", "Z"
    QString checkIn;            // REZERWACJE.MELDUNEK: "N", "Z", "W"
    int datasetRow = -1;        // its row in ChartModel::reservations()
};

} // namespace hv
