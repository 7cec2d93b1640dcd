#include "masterdata/ClientList.h"

#include "data/Session.h"
#include "data/fb/Dataset.h"
#include "data/fb/FbError.h"
#include "support/ServicesFixture.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace hv;

namespace {

// The rows are chosen for awkward text: a quote in client 3's name and in client 4's address, a
// percent sign in name 5, an underscore in name 6, and a lower-case initial in name 2. Client 6
// has no KONTAKT, which matters when sorting by it.
const char *const kFixture = R"SQL(
insert into KLIENCI (ID, NAZWISKO, ADRES, KONTAKT, EMAIL, NIP, RABAT)
  values (1, 'Kowalski Jan', 'ul. Polna 3', '501 100 200', 'jan@example.pl', '5260001122', 10);
insert into KLIENCI (ID, NAZWISKO, ADRES, KONTAKT, RABAT)
  values (2, 'kowalczyk Anna', 'Rynek 1, Kraków', '600 200 300', 0);
insert into KLIENCI (ID, NAZWISKO, ADRES, KONTAKT, EMAIL, RABAT)
  values (3, 'O''Brien Patrick', 'Dublin Road 5', '700 300 400', 'pat@example.ie', 5);
insert into KLIENCI (ID, NAZWISKO, ADRES, KONTAKT, EMAIL, NRDOWODU, RABAT)
  values (4, 'Łukasiewicz Ewa', 'ul. O''Connora 2, Gdańsk', '800 400 500', 'ewa@example.pl', 'XYZ987654', 15);
insert into KLIENCI (ID, NAZWISKO, ADRES, KONTAKT, PESEL, RABAT)
  values (5, 'Zieliński Marek 100%', 'pl. Wolności 9', '900 500 600', '75050512345', 0);
insert into KLIENCI (ID, NAZWISKO, ADRES, EMAIL, NIP, RABAT)
  values (6, 'Nowak_Firma Sp. z o.o.', 'ul. Długa 1', 'biuro@nowak.pl', '1234567890', 20);
)SQL";

class ClientListTest : public test::ServicesFixture
{
protected:
    QString fixture() const override { return QString::fromUtf8(kFixture); }

    QList<qint64> listed(const ClientFilter &filter, const QString &order = ClientList::defaultOrder())
    {
        // Reads the identifiers row by row from the opened dataset, so the result keeps the order
        // the list would show.
        fb::Dataset ds(session.transaction());
        ClientList::open(ds, filter, order);
        QList<qint64> ids;
        for (int r = 0; r < ds.rowCount(); ++r)
            ids << ds.value(r, ds.idField()).toLongLong();
        return ids;
    }
};

TEST_F(ClientListTest, FiltersAreCaseInsensitiveContainsWithTextTakenLiterally)
{
    struct Case
    {
        bool on;
        const char *name;
        const char *address;
        const char *field;
        const char *fieldText;
        QList<qint64> expected;
    };
    // Names sort by character code, not alphabetically: the capitals K, N, O, Z come first, then
    // the small k of client 2, then Ł, which gives 1, 6, 3, 5, 2, 4. The same order holds in
    // filtered results, so "00 3" yields 3 before 2.
    const Case cases[] = {
        {false, "", "", "KONTAKT", "", {1, 6, 3, 5, 2, 4}},   // no filter: everybody, by name
        {true, "", "", "KONTAKT", "", {}},                     // ticked, nothing typed: nobody
        {true, "  ", "", "KONTAKT", " ", {}},
        {false, "KOW", "", "KONTAKT", "", {1, 2}},
        {true, "  kow  ", "", "KONTAKT", "", {1, 2}},
        {false, "kow", "kraków", "KONTAKT", "", {2}},          // the boxes add up
        {false, "o'", "", "KONTAKT", "", {3}},                 // a quote is a character
        {false, "", "o'c", "KONTAKT", "", {4}},
        {false, "%", "", "KONTAKT", "", {5}},                  // no wildcards
        {false, "_", "", "KONTAKT", "", {6}},
        {false, "k_f", "", "KONTAKT", "", {6}},
        {false, "' or 1=1 --", "", "KONTAKT", "", {}},
        {false, "", "", "EMAIL", "EXAMPLE.PL", {1, 4}},
        {false, "", "", "nip", "1234", {6}},                   // the field's name in any case
        {false, "", "", "PESEL", "7505", {5}},
        {false, "", "", "NRDOWODU", "xyz", {4}},
        {false, "", "", "KONTAKT", "00 3", {3, 2}},
    };
    for (const Case &c : cases) {
        ClientFilter f;
        f.on = c.on;
        f.name = QString::fromUtf8(c.name);
        f.address = QString::fromUtf8(c.address);
        f.field = QString::fromLatin1(c.field);
        f.fieldText = QString::fromUtf8(c.fieldText);
        SCOPED_TRACE(testing::Message() << c.on << " | " << c.name << " | " << c.address << " | " << c.field << "="
                                        << c.fieldText);
        EXPECT_EQ(listed(f), c.expected);
        // Typed text is a parameter, never part of the statement.
        const ListQuery q = ClientList::query(f, ClientList::defaultOrder());
        // Placeholders are cut out first, because their names could contain the typed text by
        // chance: a typed "_" also occurs in ":F_NAZWISKO".
        const QString sql = q.sql.join(u'\n').remove(QRegularExpression(QStringLiteral(":F_\\w+")));
        // Parameters carry the trimmed text, so "  kow  " is looked for as "kow"; blank boxes give
        // nothing to check.
        for (const QString &typed : {f.name, f.address, f.fieldText}) {
            if (!typed.trimmed().isEmpty()) {
                EXPECT_FALSE(sql.contains(typed.trimmed(), Qt::CaseInsensitive)) << qPrintable(sql);
                EXPECT_TRUE(q.params.values().contains(typed.trimmed()));
            }
        }
    }
}

TEST_F(ClientListTest, OrderIsAColumnOfTheListOrTheDefault)
{
    struct Case
    {
        const char *order;
        const char *used;
        QList<qint64> expected;
    };
    // One known column with an optional direction is taken, and its name is put in the list's own
    // spelling. Anything more, such as a second column or a subquery, drops the whole order,
    // direction included. By KONTAKT, client 6 comes first because its value is null.
    const Case cases[] = {
        {"NAZWISKO", "NAZWISKO", {1, 6, 3, 5, 2, 4}},
        {"nazwisko desc", "NAZWISKO desc", {4, 2, 5, 3, 6, 1}},
        {"ID desc", "ID desc", {6, 5, 4, 3, 2, 1}},
        {"kontakt", "KONTAKT", {6, 1, 2, 3, 4, 5}},
        {"NAZWISKO; delete from KLIENCI", "NAZWISKO", {1, 6, 3, 5, 2, 4}},
        {"(select 1 from rdb$database)", "NAZWISKO", {1, 6, 3, 5, 2, 4}},
        {"NAZWISKO desc, ID", "NAZWISKO", {1, 6, 3, 5, 2, 4}},
        {"NIEISTNIEJE", "NAZWISKO", {1, 6, 3, 5, 2, 4}},
        {"", "NAZWISKO", {1, 6, 3, 5, 2, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order);
        const QString order = QString::fromLatin1(c.order);
        EXPECT_EQ(ClientList::query(ClientFilter(), order).sql.last(), "order by " + QString::fromLatin1(c.used));
        EXPECT_EQ(listed(ClientFilter(), order), c.expected);
    }
    // All six clients are still there after the order text that carried a delete.
    EXPECT_EQ(seen("select count(*) from KLIENCI"), QStringList{"6"});
}

TEST_F(ClientListTest, StatementAsTheListShowsIt)
{
    ClientFilter f;
    f.name = QStringLiteral("kow");
    f.field = QStringLiteral("EMAIL");
    f.fieldText = QStringLiteral("pl");
    const ListQuery q = ClientList::query(f, QStringLiteral("RABAT desc"));
    EXPECT_EQ(q.sql, (QStringList{"select ID, NAZWISKO, ADRES, KRAJ, KONTAKT, EMAIL, RODZAJ, NIP, PESEL, NRDOWODU, RABAT, OPIS, JST, GV",
                                  "from KLIENCI", "where lower(NAZWISKO) containing lower(:F_NAZWISKO)",
                                  "  and lower(EMAIL) containing lower(:F_POLE)", "order by RABAT desc"}));
    EXPECT_EQ(q.params, (QVariantMap{{"F_NAZWISKO", "kow"}, {"F_POLE", "pl"}}));
}

TEST_F(ClientListTest, AFilterFieldOutsideTheListIsRefused)
{
    // NAZWISKO and OPIS are columns of the list and still refused: being selected does not make a
    // column a filter field. The filter needs text to reach this check with a real condition.
    for (const char *field : {"NAZWISKO", "OPIS", "KONTAKT) or (1=1", ""}) {
        SCOPED_TRACE(field);
        ClientFilter f;
        f.field = QString::fromLatin1(field);
        f.fieldText = QStringLiteral("x");
        EXPECT_THROW(ClientList::query(f, ClientList::defaultOrder()), fb::Error);
        fb::Dataset ds(session.transaction());
        EXPECT_THROW(ClientList::open(ds, f, ClientList::defaultOrder()), fb::Error);
        // The refusal comes before the dataset is opened, so no half-built list is left behind.
        EXPECT_FALSE(ds.isOpen());
    }
}

} // namespace
