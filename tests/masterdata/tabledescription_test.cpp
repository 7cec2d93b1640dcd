#include "masterdata/TableDescription.h"
#include "masterdata/ui/TableGrid.h"

#include <gtest/gtest.h>

using namespace hv;

namespace {

// A table with each kind of column: stored, a key the window needs, a
// field the window adds, one that may not order the list.
TableDescription rooms()
{
    using C = TableColumn;
    return TableDescription{
        QLatin1StringView("POKOJE"),
        {
            C::stored(QLatin1StringView("ID"), QString(), 40).rightAligned(),
            C::key(QLatin1StringView("STANDARD_ID")),
            C::stored(QLatin1StringView("NUMER"), QStringLiteral("Numer"), 80).filtered(),
            C::derived(QLatin1StringView("_StandardNazwa"), QStringLiteral("Standard"), 120),
            C::stored(QLatin1StringView("AKTYWNY"), QStringLiteral("Aktywny"), 60).editAs(RowKind::CheckBox),
            C::stored(QLatin1StringView("MIEJSC"), QStringLiteral("Miejsc"), 55).bounded(1, 100).unsortable(),
            C::stored(QLatin1StringView("OPIS"), QStringLiteral("Opis"), 260).editAs(RowKind::Memo).filtered(),
        },
        QStringLiteral("KOLEJ"),
    };
}

} // namespace

TEST(TableDescription, SelectReadsStoredAndKeyColumnsNeverDerivedOnes)
{
    const TableDescription t = rooms();
    EXPECT_EQ(t.select(), (QStringList{"select ID, STANDARD_ID, NUMER, AKTYWNY, MIEJSC, OPIS", "from POKOJE",
                                       "order by KOLEJ"}));
    EXPECT_EQ(t.selectHead(), t.select().mid(0, 2));
    // An order may name a read column only, and not one marked unsortable.
    EXPECT_EQ(t.orderFields(), (QStringList{"ID", "STANDARD_ID", "NUMER", "AKTYWNY", "OPIS"}));
    EXPECT_EQ(t.filterFields(), (QStringList{"NUMER", "OPIS"}));
}

TEST(TableDescription, ColumnIsFoundInAnyCaseOrNotAtAll)
{
    const TableDescription t = rooms();
    ASSERT_NE(t.column(u"numer"), nullptr);
    EXPECT_EQ(t.column(u"numer")->caption, "Numer");
    EXPECT_EQ(t.column(u"CENAZA"), nullptr);
}

TEST(TableDescription, GridShowsEveryColumnButKeysWithWhatTheDescriptionSays)
{
    const QList<GridColumn> grid = gridColumns(rooms());
    QStringList fields;
    for (const GridColumn &c : grid)
        fields << c.field;
    EXPECT_EQ(fields, (QStringList{"ID", "NUMER", "_StandardNazwa", "AKTYWNY", "MIEJSC", "OPIS"}));

    EXPECT_EQ(grid.at(0).caption, QString());
    EXPECT_EQ(grid.at(0).width, 40);
    EXPECT_EQ(grid.at(0).alignment, Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(grid.at(0).editMask, QString());   // edited by its field's type
    EXPECT_EQ(grid.at(1).alignment, Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(grid.at(2).caption, "Standard");
    // A check-box column shows T as "Tak", anything else as nothing.
    EXPECT_EQ(grid.at(3).editMask, "CHECKBOX");
    ASSERT_TRUE(grid.at(3).format);
    EXPECT_EQ(grid.at(3).format(QStringLiteral("T")), "Tak");
    EXPECT_EQ(grid.at(3).format(QStringLiteral("N")), QString());
    EXPECT_EQ(grid.at(4).spinMin, 1);
    EXPECT_EQ(grid.at(4).spinMax, 100);
    EXPECT_FALSE(grid.at(4).sortable);
    EXPECT_TRUE(grid.at(5).sortable);
    EXPECT_EQ(grid.at(5).editMask, "MEMO");
    EXPECT_FALSE(grid.at(5).format);
}

TEST(TableDescription, TheWindowDressesEachColumnAfterTheDescription)
{
    const QList<GridColumn> grid = gridColumns(rooms(), [](GridColumn &c) {
        if (c.field == QLatin1StringView("MIEJSC"))
            c.bounded(2, 8);
        c.width += 1;
    });
    EXPECT_EQ(grid.at(4).spinMin, 2);
    EXPECT_EQ(grid.at(4).spinMax, 8);
    EXPECT_EQ(grid.at(1).width, 81);
}
