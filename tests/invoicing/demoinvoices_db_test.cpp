// The demo hotel's issued invoices: one for a company with a Polish NIP at
// 8 %, a private guest, an EU company and a school with a "zw" line, each
// issued through the program's own service, stored with its file, and every
// file valid against the official schema; the property's NIP holds its checksum.
#include "invoicing/DemoInvoices.h"
#include "invoicing/IssuedInvoice.h"

#include "core/DemoHotel.h"
#include "data/TaxIds.h"
#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/KsefSchema.h"
#include "support/QtPrinters.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

using namespace hv;
using namespace hv::invoicing;

namespace {

class DemoInvoices : public ::testing::TestWithParam<QDate>
{
};

TEST_P(DemoInvoices, AreIssuedAndEveryFileValidates)
{
    HV_REQUIRE_KSEF_SCHEMA();
    const QDate today = GetParam();
    test::TempDatabase db;
    fillDemoHotel(db.connection(), today);
    issueDemoInvoices(db.connection(), today);

    fb::Transaction tr(db.connection());
    {
        fb::Statement nip(tr, QStringLiteral("select WARTOSC from PARAMETRY where NAZWA = 'ObjNIP'"));
        nip.execute();
        ASSERT_TRUE(nip.next());
        EXPECT_TRUE(isValidNip(nip.toString(0))) << nip.toString(0).toStdString();
        nip.close();
    }
    fb::Statement st(tr, QStringLiteral(
        "select F.ID, F.NUMER, F.KSEF, F.ZAMKNIETE, K.RODZAJ from FAKTURY F join KLIENCI K on K.ID = F.KLIENT_ID"
        " where F.TYP = 'F' order by F.ID"));
    st.execute();
    QStringList kinds, numbers;
    QList<qint64> ids;
    while (st.next()) {
        ids << st.toInt(0);
        numbers << st.toString(1);
        EXPECT_EQ(st.toString(2), "W");
        EXPECT_EQ(st.toString(3), "T");
        kinds << st.toString(4);
    }
    EXPECT_EQ(kinds, QStringList({"F", "O", "U", "F"}));
    const QString year = QString::number(today.year());
    EXPECT_EQ(numbers, QStringList({"FV/" + year + "/1", "FV/" + year + "/2", "FV/" + year + "/3", "FV/" + year + "/4"}));

    QList<QMap<QString, QStringList>> files;
    for (qint64 id : ids) {
        const auto issued = readIssuedInvoice(tr, id);
        ASSERT_TRUE(issued.has_value());
        EXPECT_EQ(issued->sellerNip, "7361002426");
        const test::SchemaCheck check = test::validateFa3(issued->xml);
        EXPECT_TRUE(check.valid) << issued->number.toStdString() << "\n" << check.output.toStdString();
        files << test::fa3Fields(issued->xml);
    }
    ASSERT_EQ(files.size(), 4);
    // A company at 8 %.
    EXPECT_EQ(files[0].value("Faktura/Podmiot2/DaneIdentyfikacyjne/NIP"), QStringList({"7365260183"}));
    EXPECT_FALSE(files[0].value("Faktura/Fa/P_13_2").isEmpty());
    // A private guest, paid.
    EXPECT_EQ(files[1].value("Faktura/Podmiot2/DaneIdentyfikacyjne/BrakID"), QStringList({"1"}));
    EXPECT_EQ(files[1].value("Faktura/Fa/Platnosc/Zaplacono"), QStringList({"1"}));
    // An EU company.
    EXPECT_EQ(files[2].value("Faktura/Podmiot2/DaneIdentyfikacyjne/KodUE"), QStringList({"DE"}));
    // A school, a unit of local government, with a "zw" line and its basis.
    EXPECT_EQ(files[3].value("Faktura/Podmiot2/JST"), QStringList({"1"}));
    EXPECT_FALSE(files[3].value("Faktura/Fa/P_13_7").isEmpty());
    EXPECT_EQ(files[3].value("Faktura/Fa/Adnotacje/Zwolnienie/P_19A"),
              QStringList({"art. 43 ust. 1 pkt 26 lit. a ustawy o VAT"}));
    EXPECT_TRUE(files[3].value("Faktura/Fa/FaWiersz/P_12").contains("zw"));
    EXPECT_TRUE(files[3].value("Faktura/Fa/FaWiersz/P_12").contains("8"));
}

// A winter day, a summer day and a day early in the year (the stays lie in the previous one).
INSTANTIATE_TEST_SUITE_P(Days, DemoInvoices,
                         ::testing::Values(QDate::currentDate(), QDate(2026, 7, 15), QDate(2027, 1, 10)));

} // namespace
