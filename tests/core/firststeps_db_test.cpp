#include "core/FirstSteps.h"

#include "data/fb/Transaction.h"
#include "support/QtPrinters.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

using namespace hv;

namespace {

QList<bool> doneFlags(const HotelSetup &setup)
{
    QList<bool> out;
    for (const FirstStep &s : firstSteps(setup))
        out << s.done;
    return out;
}

TEST(FirstSteps, EachStepIsDoneWhenItsTableHasRowsAndTheyStopWithRoomsAndPrices)
{
    test::TempDatabase db;
    auto read = [&db] {
        fb::Transaction tr(db.connection());
        tr.start();
        return readHotelSetup(tr);
    };
    HotelSetup setup = read();
    EXPECT_TRUE(setup.needsFirstSteps());
    EXPECT_EQ(doneFlags(setup), (QList<bool>{false, false, false, false}));
    const std::vector<FirstStep> steps = firstSteps(setup);
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].action, QStringLiteral("aParametry"));
    EXPECT_EQ(steps[1].action, QStringLiteral("aStandardy"));
    EXPECT_EQ(steps[2].action, QStringLiteral("aPokoje"));
    EXPECT_EQ(steps[3].action, QStringLiteral("aCennik"));

    db.runScript(QStringLiteral(
        "insert into STAWKIVAT (ID, STAWKA, ZWOL) values (1, 8, 'N');\n"
        "insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (1, 1, 1, 'Dwuosobowy', 'O');\n"
        "insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) "
        "values (1, 1, 1, '101', 2, 0, 'T', 'T');\n"));
    setup = read();
    setup.named = true;
    EXPECT_EQ(doneFlags(setup), (QList<bool>{true, true, true, false}));
    EXPECT_TRUE(setup.needsFirstSteps()) << "nothing can be booked without a price";

    db.runScript(QStringLiteral(
        "insert into CENNIK (ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE) values (1, 1, 1, 150, 50);\n"));
    setup = read();
    EXPECT_FALSE(setup.needsFirstSteps());
    EXPECT_EQ(setup.rooms, 1);
    EXPECT_EQ(setup.prices, 1);
}

} // namespace
