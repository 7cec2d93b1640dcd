#include "masterdata/PriceList.h"

#include "data/PolishFormat.h"
#include "data/fb/Dataset.h"
#include "data/fb/Statement.h"

#include <QRegularExpression>

namespace hv {

// ---------------------------------------------------------------- table

void PriceTable::setShape(const QList<Season> &seasons, const QList<PriceStandard> &standards)
{
    m_seasons = seasons;
    m_standards = standards;
    const QString zero = formatMoney(Money());
    for (auto &page : m_cells)
        page.assign(size_t(standards.size()), QStringList(QList<QString>(seasons.size(), zero)));
}

void PriceTable::clear()
{
    setShape({}, {});
}

int PriceTable::columnOf(qint64 seasonId) const
{
    for (int i = 0; i < m_seasons.size(); ++i)
        if (m_seasons.at(i).id == seasonId)
            return i;
    return -1;
}

int PriceTable::rowOf(qint64 standardId) const
{
    for (int i = 0; i < m_standards.size(); ++i)
        if (m_standards.at(i).id == standardId)
            return i;
    return -1;
}

QString PriceTable::text(int page, int row, int column) const
{
    // A position outside the table reads as an empty text, so a caller may pass the -1 of columnOf
    // or rowOf without a check.
    if (page < 0 || page >= kPages || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return m_cells[page][size_t(row)].at(column);
}

void PriceTable::setText(int page, int row, int column, const QString &text)
{
    if (page < 0 || page >= kPages || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    m_cells[page][size_t(row)][column] = text;
}

Money PriceTable::price(int page, int row, int column) const
{
    return parseMoney(text(page, row, column));
}

bool PriceTable::setPrices(qint64 seasonId, qint64 standardId, Money placePrice, Money extraBedPrice)
{
    const int column = columnOf(seasonId);
    const int row = rowOf(standardId);
    // Both positions are checked before either page is written, so a rejected row leaves the two
    // pages as they were.
    if (column < 0 || row < 0)
        return false;
    setText(PlacePrice, row, column, formatMoney(placePrice));
    setText(ExtraBedPrice, row, column, formatMoney(extraBedPrice));
    return true;
}

QString PriceTable::normalised(const QString &text)
{
    // Parsing and formatting again gives typed text the same form that setPrices writes.
    return formatMoney(parseMoney(text));
}

bool PriceTable::isAcceptableInput(const QString &text)
{
    // Both digit groups may be empty, so an empty cell, "12," and ",5" pass while the user is
    // typing. "1 234,5" passes too, but "-5" and "1,2,3" do not. The \x{00A0} admits the
    // non-breaking space beside the plain one.
    static const QRegularExpression pattern(QStringLiteral("^[0-9 \\x{00A0}]*([,.][0-9]*)?$"));
    return pattern.match(text).hasMatch();
}

std::vector<PriceTable::SaveItem> PriceTable::savePlan() const
{
    std::vector<SaveItem> plan;
    plan.reserve(size_t(rowCount() * columnCount()));
    // Cells at zero are included: 3 standards and 4 seasons give 12 entries whatever was typed.
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            plan.push_back({m_seasons.at(c).id, m_standards.at(r).id, price(PlacePrice, r, c),
                            price(ExtraBedPrice, r, c)});
    return plan;
}

// ---------------------------------------------------------------- database

namespace pricelist {

QList<Season> readSeasons(fb::Transaction &transaction)
{
    return loadSeasons(transaction);
}

QList<PriceStandard> readStandards(fb::Transaction &transaction)
{
    fb::Statement st(transaction, QStringLiteral("select ID, CENAZA, NAZWA\nfrom STANDARDY\norder by KOLEJ"));
    st.execute();
    QList<PriceStandard> out;
    while (st.next())
        out.append({st.toInt(0), st.toString(1).trimmed(), st.toString(2)});
    return out;
}

QString rowsSql()
{
    return QStringLiteral("select *\nfrom CENNIK");
}

namespace {
Money moneyOf(const QVariant &v)
{
    // An invalid variant counts as a zero amount.
    return v.isValid() ? v.value<Money>() : Money();
}
} // namespace

void loadPrices(PriceTable &table, const fb::Dataset &rows)
{
    // The field positions are looked up once, ahead of the row loop.
    const int season = rows.fieldIndex(QStringLiteral("SEZON_ID"));
    const int standard = rows.fieldIndex(QStringLiteral("STANDARD_ID"));
    const int place = rows.fieldIndex(QStringLiteral("ZAMIEJSCE"));
    const int extra = rows.fieldIndex(QStringLiteral("ZADOSTAWKE"));
    for (int r = 0; r < rows.rowCount(); ++r)
        table.setPrices(rows.value(r, season).toLongLong(), rows.value(r, standard).toLongLong(),
                        moneyOf(rows.value(r, place)), moneyOf(rows.value(r, extra)));
}

int findPair(const fb::Dataset &rows, qint64 seasonId, qint64 standardId)
{
    const int season = rows.fieldIndex(QStringLiteral("SEZON_ID"));
    const int standard = rows.fieldIndex(QStringLiteral("STANDARD_ID"));
    // If a pair occurs twice, the first of its rows is returned.
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.value(r, season).toLongLong() == seasonId && rows.value(r, standard).toLongLong() == standardId)
            return r;
    return -1;
}

void savePrices(const PriceTable &table, fb::Dataset &rows)
{
    // Declared outside the try block, so it is still in force when the handler cancels a record.
    fb::Dataset::AfterScrollBlocker quiet(rows);
    try {
        for (const PriceTable::SaveItem &item : table.savePlan()) {
            // Searched again for each item, because records appended earlier in this loop change
            // the set of rows.
            const int row = findPair(rows, item.seasonId, item.standardId);
            if (row >= 0) {
                rows.setRecNo(row);
                rows.edit();
            } else {
                rows.append();
                // The two key columns are set on a new record alone; an existing one was found by
                // them and keeps them.
                rows.setValue(QStringLiteral("SEZON_ID"), item.seasonId);
                rows.setValue(QStringLiteral("STANDARD_ID"), item.standardId);
            }
            rows.setValue(QStringLiteral("ZAMIEJSCE"), QVariant::fromValue(item.placePrice));
            rows.setValue(QStringLiteral("ZADOSTAWKE"), QVariant::fromValue(item.extraBedPrice));
            rows.post();
        }
    } catch (...) {
        // A failure in setValue or post can leave the record open, so it is cancelled before the
        // error travels on. Records posted earlier in the loop are not undone here; that is left
        // to the caller's transaction.
        if (rows.isEditing())
            rows.cancel();
        throw;
    }
}

} // namespace pricelist

} // namespace hv
