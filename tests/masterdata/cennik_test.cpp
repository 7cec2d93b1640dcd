#include "masterdata/PriceList.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace hv;

namespace {

// The thousands separator in shown prices is a no-break space, so expected texts are built with
// it; an ordinary blank would not compare equal.
const QString nbsp(QChar(0x00A0));

PriceTable shapedTable()
{
    PriceTable t;
    t.setShape({{.id = 1, .name = QStringLiteral("Podstawowy"), .color = 0xFFFFFF},
                {.id = 5, .name = QStringLiteral("Lato"), .color = 0x00FF00}},
               {{10, QStringLiteral("O"), QStringLiteral("Dwójka")}, {20, QStringLiteral("P"), QStringLiteral("Apartament")},
                {30, QStringLiteral("O"), QStringLiteral("Jedynka")}});
    return t;
}

} // namespace

TEST(PriceTable, NewShapeHoldsZeroEverywhere)
{
    const PriceTable t = shapedTable();
    ASSERT_EQ(t.rowCount(), 3);
    ASSERT_EQ(t.columnCount(), 2);
    for (int page = 0; page < PriceTable::kPages; ++page)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                EXPECT_EQ(t.text(page, r, c), "0,00");
    EXPECT_EQ(t.columnOf(5), 1);
    EXPECT_EQ(t.rowOf(30), 2);
    EXPECT_EQ(t.columnOf(99), -1);
    EXPECT_EQ(t.rowOf(99), -1);
    EXPECT_EQ(t.text(0, 3, 0), "");   // outside the table
}

TEST(PriceTable, StoredRowsGoToTheirCellsOnBothPages)
{
    PriceTable t = shapedTable();
    // Arguments are season, then standard. Money units are ten-thousandths, so 12345000 units are
    // 1234.50; season 5 is column 1 and standard 20 is row 1.
    EXPECT_TRUE(t.setPrices(5, 20, Money::fromUnits(1234'5000), Money::fromInt(40)));
    EXPECT_EQ(t.text(PriceTable::PlacePrice, 1, 1), "1" + nbsp + "234,50");
    EXPECT_EQ(t.text(PriceTable::ExtraBedPrice, 1, 1), "40,00");
    EXPECT_EQ(t.text(PriceTable::PlacePrice, 1, 0), "0,00");
    // A row of a season or standard not in the table is passed over.
    EXPECT_FALSE(t.setPrices(99, 20, Money::fromInt(1), Money::fromInt(1)));
    EXPECT_FALSE(t.setPrices(5, 99, Money::fromInt(1), Money::fromInt(1)));
}

TEST(PriceTable, CellTextIsNormalisedAsMoney)
{
    struct Case { QString typed; QString shown; };
    const Case cases[] = {
        {"1234,5", "1" + nbsp + "234,50"},
        {"1 234,5", "1" + nbsp + "234,50"},
        {"1" + nbsp + "234,50", "1" + nbsp + "234,50"},
        {"12.3", "12,30"},
        {"abc", "0,00"},
        {"", "0,00"},
        {",", "0,00"},
        {"0,005", "0,01"},
    };
    // Either kind of space and either decimal sign is understood, text without a number becomes
    // zero, and 0,005 rounds up to 0,01.
    for (const Case &c : cases)
        EXPECT_EQ(PriceTable::normalised(c.typed), c.shown) << c.typed.toStdString();
}

TEST(PriceTable, InputTakesNonNegativeDecimalsOnly)
{
    // Empty text and "7," pass because they occur while a number is still being typed.
    for (const QString &ok : {QString("12"), QString("12,5"), QString("1 234,50"), QString("0.25"), QString(""),
                             QString("7,")})
        EXPECT_TRUE(PriceTable::isAcceptableInput(ok)) << ok.toStdString();
    for (const QString &bad : {QString("-5"), QString("1,2,3"), QString("12a"), QString("1e5"), QString("+3")})
        EXPECT_FALSE(PriceTable::isAcceptableInput(bad)) << bad.toStdString();
}

TEST(PriceTable, SavePlanHasOnePairPerCellStandardsFirst)
{
    PriceTable t = shapedTable();
    t.setText(PriceTable::PlacePrice, 0, 1, "100,00");
    t.setText(PriceTable::ExtraBedPrice, 0, 1, "30");
    t.setText(PriceTable::PlacePrice, 2, 0, "nie liczba");
    const auto plan = t.savePlan();
    ASSERT_EQ(plan.size(), 6u);
    // The season changes fastest, so cell (row, column) is at row * 2 + column: row 2, column 0 is
    // entry 4.
    const std::pair<qint64, qint64> order[] = {{1, 10}, {5, 10}, {1, 20}, {5, 20}, {1, 30}, {5, 30}};
    for (size_t i = 0; i < plan.size(); ++i) {
        EXPECT_EQ(plan[i].seasonId, order[i].first) << i;
        EXPECT_EQ(plan[i].standardId, order[i].second) << i;
    }
    EXPECT_EQ(plan[1].placePrice, Money::fromInt(100));
    EXPECT_EQ(plan[1].extraBedPrice, Money::fromInt(30));
    EXPECT_EQ(plan[4].placePrice, Money());   // unreadable counts as 0
}

TEST(PriceTable, ClearEmptiesTheShape)
{
    PriceTable t = shapedTable();
    t.clear();
    EXPECT_EQ(t.rowCount(), 0);
    EXPECT_EQ(t.columnCount(), 0);
    EXPECT_TRUE(t.savePlan().empty());
}
