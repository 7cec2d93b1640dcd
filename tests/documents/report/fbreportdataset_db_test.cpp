/*
 * Runs a report over an open fb::Dataset through FbReportDataset, using a small table in a
 * temporary database. The builder walks the caller's own dataset, so the test checks both the
 * printed rows and that the caller's current row is restored afterwards.
 */
#include "data/fb/Dataset.h"
#include "data/fb/Transaction.h"
#include "documents/report/FbReportDataset.h"
#include "documents/report/ReportBuilder.h"
#include "documents/report/TemplateReader.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

using namespace hv;
using namespace hv::report;

namespace {

const char *kTables = R"(
create table RPT_POZYCJA (
  ID integer not null primary key,
  NAZWA varchar(32),
  CENA numeric(18,4)
);
insert into RPT_POZYCJA (ID, NAZWA, CENA) values (1, 'Nocleg', 1234.5);
insert into RPT_POZYCJA (ID, NAZWA, CENA) values (2, 'Parking', 20);
insert into RPT_POZYCJA (ID, NAZWA, CENA) values (3, 'Śniadanie', 35.25);
)";

} // namespace

TEST(FbReportDataset, PrintsTheWindowsRowsInItsOrderAndPutsTheRowBack)
{
    test::TempDatabase db(test::TempDatabase::Options{false, QString::fromUtf8(kTables)});
    fb::Transaction tr(db.connection());
    fb::Dataset rows(tr);
    rows.setSql(QStringList{QStringLiteral("select * from RPT_POZYCJA"), QStringLiteral("order by NAZWA desc")});
    rows.open();
    // Leaves the dataset on a known row before printing, so that the comparison after build() has
    // something to restore.
    ASSERT_TRUE(rows.locate(2));
    const int callersRow = rows.recNo();

    const ReportTemplate tpl = readTemplate(R"(<report>
  <band type="data" height="5" dataset="frxPozycje">
    <text x="0" y="0" width="100" height="5" format="money">[Line#] [frxPozycje."NAZWA"] [frxPozycje."CENA"] [PODGLAD]</text>
  </band>
</report>)", QStringLiteral("Pozycje.hvr"));
    FbReportDataset adapter(rows);
    ReportSources sources;
    sources.datasets.insert(QStringLiteral("frxPozycje"), &adapter);
    // The caller's function reads the row being printed.
    sources.variable = [&rows](const QString &) { return rows.value(QStringLiteral("ID")).toString(); };
    const PreparedReport r = ReportBuilder(tpl, sources).build();
    ASSERT_EQ(r.pages.size(), 1);
    const QString nb(QChar(0x00A0));
    // Descending names put Śniadanie first, so Line# counts 1,2,3 while the last number, the ID
    // read by the variable function, runs 3,2,1. The money format turns 1234.5 into 1 234,50 with
    // U+00A0 between the thousands.
    EXPECT_EQ(r.pages[0].plainText().toStdString(), QStringLiteral("1 Śniadanie 35,25 3\n2 Parking 20,00 2\n3 Nocleg 1%1234,50 1")
                                          .replace(QStringLiteral("%1"), nb).toStdString());
    EXPECT_EQ(rows.recNo(), callersRow);
    EXPECT_FALSE(adapter.hasField(QStringLiteral("BRAK")));
    // The column is NAZWA, so field names are found regardless of case.
    EXPECT_TRUE(adapter.hasField(QStringLiteral("nazwa")));
}
