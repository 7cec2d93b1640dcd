/*
 * Checks that a table model over a Firebird dataset mirrors it: opening, closing and reopening
 * reset the model, while append, post and delete reach it as row and data signals. The fixture
 * builds a temporary database with three rows, stacks transaction, dataset, model and Qt's model
 * tester on it, and leaves the dataset closed. A test therefore calls ds.open() itself and
 * attaches its signal spies before the steps it counts. Edits travel the other way, from setData()
 * into the dataset.
 */
#include "data/Money.h"
#include "data/fb/Dataset.h"
#include "data/fb/DatasetModel.h"
#include "data/fb/Transaction.h"
#include "support/TempDatabase.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::fb;

namespace {

// The generator stands at 3, the highest ID used, so the next row gets 4, as the append test
// expects. Row 3 has no price, for the null check.
const char *kTables = R"(
create table FBT_SEZON (ID integer not null primary key, NAZWA varchar(32) not null, CENA numeric(18,4), OD date);
create generator GEN_FBT_SEZON_ID;
set generator GEN_FBT_SEZON_ID to 3;
insert into FBT_SEZON values (1, 'Bazowy', 100, '2000-01-01');
insert into FBT_SEZON values (2, 'Lato', 150.25, '2000-07-01');
insert into FBT_SEZON values (3, 'Święta', null, '2000-12-20');
)";

class DatasetModelDb : public ::testing::Test
{
protected:
    // Only configures the dataset; the model stays empty until ds.open(). The tester runs in
    // Warning mode, so what it finds goes to the log and does not fail a test by itself.
    DatasetModelDb()
        : db(test::TempDatabase::Options{true, QString::fromUtf8(kTables)})
        , tr(db.connection())
        , ds(tr)
        , model(&ds)
        , tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning)
    {
        ds.setSql(QStringList{QStringLiteral("select ID, NAZWA, CENA, OD"), QStringLiteral("from FBT_SEZON"),
                              QStringLiteral("order by ID")});
        ds.addCalculatedField(QStringLiteral("_Dni"), FieldType::Integer);
        // A null OD turns into an invalid date, whose dayOfYear() would be 0; the empty QVariant
        // keeps the field null instead. For example, 2000-01-01 gives 1 and 2000-02-01 gives 32.
        ds.setCalcHandler([](Dataset::CalcRow &row) {
            const QDate od = row.value(QStringLiteral("OD")).toDate();
            row.setValue(QStringLiteral("_Dni"), od.isValid() ? QVariant(od.dayOfYear()) : QVariant());
        });
    }

    // Each member is built from the one above it and destroyed before it, so the declaration order
    // matters.
    test::TempDatabase db;
    Transaction tr;
    Dataset ds;
    DatasetModel model;
    QAbstractItemModelTester tester;
};

TEST_F(DatasetModelDb, ShowsTypedValuesAndHeaders)
{
    EXPECT_EQ(model.rowCount(), 0);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    ds.open();
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(model.rowCount(), 3);
    // Four selected columns plus the calculated one, which comes last, at index 4.
    ASSERT_EQ(model.columnCount(), 5);

    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("Lato"));
    const QVariant price = model.data(model.index(1, 2));
    ASSERT_EQ(price.metaType(), QMetaType::fromType<Money>());   // raw value; the view formats it
    // Units are ten-thousandths: 150.25 is 1502500.
    EXPECT_EQ(price.value<Money>().units(), 1502500);
    EXPECT_EQ(model.data(model.index(1, 3), Qt::EditRole).toDate(), QDate(2000, 7, 1));
    EXPECT_FALSE(model.data(model.index(2, 2)).isValid());        // null stays null
    EXPECT_EQ(model.data(model.index(0, 4)).toInt(), 1);           // calculated field
    EXPECT_EQ(model.data(model.index(0, 0), DatasetModel::FieldNameRole).toString(), QStringLiteral("ID"));

    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("NAZWA"));
    // The field is found whatever the case of its name. Only the displayed text changes;
    // FieldNameRole goes on giving NAZWA.
    model.setHeader(QStringLiteral("nazwa"), QStringLiteral("Nazwa sezonu"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nazwa sezonu"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, DatasetModel::FieldNameRole).toString(), QStringLiteral("NAZWA"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, DatasetModel::FieldTypeRole).toInt(), int(FieldType::Money));
    EXPECT_EQ(model.fieldColumn(QStringLiteral("_Dni")), 4);

    ds.reopen();
    EXPECT_EQ(resets.count(), 3);   // close and open
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nazwa sezonu"));   // kept
    ds.close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(DatasetModelDb, FollowsRowsAndTheCurrentRow)
{
    ds.open();
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy current(&model, &DatasetModel::currentRowChanged);

    EXPECT_TRUE(model.data(model.index(0, 0), DatasetModel::IsCurrentRowRole).toBool());
    EXPECT_TRUE(model.setCurrentRow(2));
    EXPECT_EQ(ds.currentId(), 3);
    EXPECT_EQ(model.currentRow(), 2);
    EXPECT_EQ(current.count(), 1);
    EXPECT_FALSE(model.data(model.index(0, 0), DatasetModel::IsCurrentRowRole).toBool());
    EXPECT_TRUE(model.data(model.index(2, 0), DatasetModel::IsCurrentRowRole).toBool());
    // Only rows 0 to 2 exist, so the move is refused.
    EXPECT_FALSE(model.setCurrentRow(7));

    // The new row goes after the last one and becomes current before it is posted.
    ds.append();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.currentRow(), 3);
    ds.setValue(QStringLiteral("NAZWA"), QStringLiteral("Zima"));
    ds.setValue(QStringLiteral("OD"), QDate(2000, 2, 1));
    ds.post();
    EXPECT_EQ(model.data(model.index(3, 0)).toInt(), 4);    // the generated ID shows
    EXPECT_EQ(model.data(model.index(3, 4)).toInt(), 32);   // and the recalculated field
    EXPECT_GT(changed.count(), 0);

    // The deleted row was the last, so the current row steps back from 3 to 2 rather than pointing
    // past the end.
    ds.deleteCurrent();
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.currentRow(), 2);
}

TEST_F(DatasetModelDb, EditingThroughTheModelIsOptInAndChecked)
{
    ds.open();
    const QModelIndex name = model.index(0, 1);
    EXPECT_FALSE(model.flags(name) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(name, QStringLiteral("x")));
    model.setEditable(true);
    EXPECT_TRUE(model.flags(name) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 4)) & Qt::ItemIsEditable);   // calculated

    // The first accepted edit takes the dataset from Browse to Edit, and the model shows the new
    // text before it is posted.
    EXPECT_TRUE(model.setData(name, QStringLiteral("Podstawowy")));
    EXPECT_EQ(ds.state(), Dataset::State::Edit);
    EXPECT_EQ(model.data(name).toString(), QStringLiteral("Podstawowy"));

    QSignalSpy failures(&model, &DatasetModel::editFailed);
    // Words are not an amount. The model answers with false and one editFailed signal, and the
    // edit already begun on the name can still be posted.
    EXPECT_FALSE(model.setData(model.index(0, 2), QStringLiteral("sto złotych")));
    EXPECT_EQ(failures.count(), 1);
    ds.post();
    EXPECT_EQ(ds.state(), Dataset::State::Browse);
}

} // namespace
