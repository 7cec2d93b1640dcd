#pragma once

#include "data/Money.h"
#include "masterdata/Season.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace hv {

namespace fb { class Dataset; class Transaction; }

// A standard row of the price list.
struct PriceStandard
{
    qint64 id = 0;
    QString cenaZa;      // "O" per person, "P" per room
    QString name;
};

// The price list as the window shows it: one row per standard, one column
// per season, and two pages of money texts (the price of a place or room,
// the price of an extra bed). Cells hold what the user sees.
class PriceTable
{
public:
    enum Page { PlacePrice = 0, ExtraBedPrice = 1 };
    static constexpr int kPages = 2;

    // Sets the shape; every cell of both pages becomes "0,00".
    void setShape(const QList<Season> &seasons, const QList<PriceStandard> &standards);
    void clear();

    int rowCount() const { return int(m_standards.size()); }
    int columnCount() const { return int(m_seasons.size()); }
    const QList<Season> &seasons() const { return m_seasons; }
    const QList<PriceStandard> &standards() const { return m_standards; }
    int columnOf(qint64 seasonId) const;      // -1 when absent
    int rowOf(qint64 standardId) const;       // -1 when absent

    QString text(int page, int row, int column) const;
    void setText(int page, int row, int column, const QString &text);
    // The cell read as money (0 when unreadable).
    Money price(int page, int row, int column) const;

    // Writes one stored price-list row into its cells; false when its season
    // or standard is not in the table.
    bool setPrices(qint64 seasonId, qint64 standardId, Money placePrice, Money extraBedPrice);

    // How a cell's text is shown once the user leaves it ("1234,5" -> "1 234,50",
    // unreadable -> "0,00").
    static QString normalised(const QString &text);
    // Whether the text may stand in a cell while typing: digits, spaces and
    // one decimal comma or point, nothing negative.
    static bool isAcceptableInput(const QString &text);

    // The save: one entry per (standard, season) pair, standards from top to
    // bottom and seasons from left to right within each.
    struct SaveItem
    {
        qint64 seasonId = 0;
        qint64 standardId = 0;
        Money placePrice;
        Money extraBedPrice;
    };
    std::vector<SaveItem> savePlan() const;

private:
    QList<Season> m_seasons;
    QList<PriceStandard> m_standards;
    std::vector<QStringList> m_cells[kPages];   // [page][row][column]
};

namespace pricelist {

// "select ID, KOLOR, NAZWA from SEZONY order by MIES1, DZIEN1, ID". Throws fb::Error.
QList<Season> readSeasons(fb::Transaction &transaction);
// "select ID, CENAZA, NAZWA from STANDARDY order by KOLEJ". Throws fb::Error.
QList<PriceStandard> readStandards(fb::Transaction &transaction);
// The select of the price-list rows the window keeps open.
QString rowsSql();
// Copies the open price-list rows into the table's cells (a later row of a
// pair overrides an earlier one). Throws on a bad value.
void loadPrices(PriceTable &table, const fb::Dataset &rows);
// Writes every pair of the plan through the open price-list dataset: the
// row of the pair is edited when there is one, otherwise a row is appended;
// each is posted. No commit here. Throws fb::Error on the first failure and
// leaves no record in insert or edit state.
void savePrices(const PriceTable &table, fb::Dataset &rows);
// Row of the dataset holding the pair, -1 when none.
int findPair(const fb::Dataset &rows, qint64 seasonId, qint64 standardId);

} // namespace pricelist

} // namespace hv
