// Reading the shared settings and saving only what was changed.
#include "parameters/ParameterValues.h"

#include "data/DbAccess.h"
#include "invoicing/ksef/KsefSettings.h"
#include "invoicing/ksef/PaymentForms.h"
#include "data/UnitOfWork.h"
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include "support/ServicesFixture.h"

#include <QDate>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::parameters;

namespace {

class ParameterValuesTest : public hv::test::ServicesFixture
{
protected:
    fb::Transaction &tr() { return session.transaction(); }

    // What PARAMETRY holds under group/name, committed; "missing" when there is no row.
    QString stored(const QString &group, const QString &name)
    {
        // The names are pasted into the text, so this helper suits only names without a quote.
        const QStringList rows = committed(QStringLiteral(
            "select WARTOSC from PARAMETRY where GRUPA = '%1' and NAZWA = '%2'").arg(group, name));
        return rows.isEmpty() ? QStringLiteral("missing") : rows.first();
    }
    // The raw text, not trimmed (the fixture's helpers trim).
    QString storedRaw(const QString &group, const QString &name)
    {
        // A connection of its own sees only what was committed, not what the session still holds
        // pending.
        fb::Connection other;
        openOther(other);
        fb::Transaction t(other);
        fb::Statement st(t, QStringLiteral("select WARTOSC from PARAMETRY where GRUPA = :G and NAZWA = :N"));
        st.setString(QStringLiteral("G"), group);
        st.setString(QStringLiteral("N"), name);
        st.execute();
        // The same marker as in stored, so a missing row is not taken for an empty value.
        const QString value = st.next() ? st.toString(0) : QStringLiteral("missing");
        st.close();
        t.commit();
        return value;
    }

    // Another workstation writes a parameter and commits.
    void otherWrites(const QString &group, const QString &name, const QString &value)
    {
        fb::Connection other;
        openOther(other);
        fb::Transaction t(other);
        writeParameter(t, group, name, value);
        t.commit();
    }

    // Saves in one unit as the window's OK does; returns the keys written.
    QStringList save(const ParameterValues &shown, const ParameterValues &edited)
    {
        // If saving throws, the function is left before commit, and the unit takes back whatever
        // was already written. The tests of refused counters depend on this.
        UnitOfWork unit(session);
        const QStringList written = saveParameterValues(unit.transaction(), shown, edited);
        unit.commit();
        return written;
    }
};

TEST_F(ParameterValuesTest, MissingParametersReadAsTheirDefaults)
{
    const ParameterValues v = readParameterValues(*tdm, 2026);
    EXPECT_EQ(v.name, "");
    EXPECT_EQ(v.nip, "");
    EXPECT_EQ(v.nazwa1, "Pobyt w hotelu, pokój <pokoj>");
    EXPECT_EQ(v.nazwa2, "<okres>");
    EXPECT_EQ(v.maxRabat, 50);
    EXPECT_EQ(v.pplataProc, 10);
    EXPECT_EQ(v.pplataZaokr, 2);
    EXPECT_EQ(v.formatNumeru, "FV/<rrrr>/<nr>");
    EXPECT_EQ(v.formatProforma, "Pro/<rrrr>/<nr>");
    EXPECT_EQ(v.formatKorekty, "KOR/<rrrr>/<nr>");
    EXPECT_EQ(v.counters, (YearCounters{2026, 0, 0}));
    EXPECT_EQ(v.terminDni, 14);
    EXPECT_EQ(v.waluta, "PLN");
    EXPECT_EQ(v.sposobyZaplaty, "gotówka\nprzelew");
    EXPECT_EQ(v.tekstZaplacono, "ZAPŁACONO");
    EXPECT_EQ(v.tekstNiezaplac, "");
    EXPECT_EQ(v.dopisek, "");
    EXPECT_EQ(v.drukujJako, "Faktura");
    EXPECT_EQ(v.ksefEnvironment, "produkcja");
    EXPECT_EQ(v.exemptionBasis, "");
    EXPECT_EQ(v.exemptionSource, "ustawa");
    EXPECT_EQ(v.paymentForms, "");
    EXPECT_EQ(v.ksefApiAddress, "");
    EXPECT_EQ(v.ksefCaFile, "");
    EXPECT_EQ(v.clientMaxRabat, 50);
    EXPECT_TRUE(v.autoNotCleaned);
}

TEST_F(ParameterValuesTest, StoredValuesAreReadInTheFormShown)
{
    // The inserts name no columns, so the three values have to stay in the order group, name,
    // value.
    exec(QStringLiteral("insert into PARAMETRY values ('DaneObiektu', 'ObjNazwa', 'Hotel Lipa¦Spa')"));
    exec(QStringLiteral("insert into PARAMETRY values ('DaneObiektu', 'ObjNIP', '521-000-11-22')"));
    exec(QStringLiteral("insert into PARAMETRY values ('Faktura', 'Dopisek', 'Dziękujemy' || ascii_char(13) || ascii_char(10) || 'Zapraszamy')"));
    exec(QStringLiteral("insert into PARAMETRY values ('Faktura', 'ANumerF2025', '17')"));
    exec(QStringLiteral("insert into PARAMETRY values ('Faktura', 'ANumerP2025', 'abc')"));
    exec(QStringLiteral("insert into PARAMETRY values ('Pokoje', 'AutoNieposprz', '0')"));
    const ParameterValues v = readParameterValues(*tdm, 2025);
    EXPECT_EQ(v.name, "Hotel Lipa\nSpa");
    EXPECT_EQ(v.nip, "521-000-11-22");
    EXPECT_EQ(v.dopisek, "Dziękujemy\nZapraszamy");
    // Text that is not a number counts as 0, as when a number is drawn.
    EXPECT_EQ(v.counters, (YearCounters{2025, 17, 0}));
    // The separate counter reader has to agree with the full reader, including on the text that is
    // no number.
    EXPECT_EQ(readYearCounters(tr(), 2025), v.counters);
    // The stored '0' turns the setting off; without a row it would be on.
    EXPECT_FALSE(v.autoNotCleaned);
}

TEST_F(ParameterValuesTest, TwoLineNameIsStoredWithTheSeparatorAndReadBackAsTwoLines)
{
    const ParameterValues shown = readParameterValues(*tdm, 2026);
    ParameterValues edited = shown;
    // The blanks in front and the empty line at the end are dropped, and the break between the two
    // lines becomes one separator.
    edited.name = QStringLiteral("  Hotel Pod Lipami\nul. Długa 5\n");
    // CR LF has to count as one line break, or two separators would be stored.
    edited.address = QStringLiteral("ul. Długa 5\r\n00-001 Warszawa");
    save(shown, edited);
    EXPECT_EQ(stored("DaneObiektu", "ObjNazwa"), "Hotel Pod Lipami¦ul. Długa 5");
    EXPECT_EQ(stored("DaneObiektu", "ObjAdres"), "ul. Długa 5¦00-001 Warszawa");
    const ParameterValues again = readParameterValues(*tdm, 2026);
    EXPECT_EQ(again.name, "Hotel Pod Lipami\nul. Długa 5");
    EXPECT_EQ(again.address, "ul. Długa 5\n00-001 Warszawa");
}

// Values shown from defaults are not written back. Otherwise the first OK would freeze today's
// defaults into the table.
TEST_F(ParameterValuesTest, NothingChangedWritesNothing)
{
    const ParameterValues shown = readParameterValues(*tdm, 2026);
    EXPECT_TRUE(save(shown, shown).isEmpty());
    EXPECT_TRUE(committed(QStringLiteral("select NAZWA from PARAMETRY")).isEmpty());
}

// Each field, changed alone, goes to its own row in its stored form and nothing else is written.
TEST_F(ParameterValuesTest, EachChangedFieldGoesToItsOwnRow)
{
    struct Case
    {
        const char *key;
        std::function<void(ParameterValues &)> change;
        const char *stored;
    };
    const std::vector<Case> cases{
        {"DaneObiektu/ObjNIP", [](auto &v) { v.nip = "521-000-11-22"; }, "521-000-11-22"},
        {"DaneObiektu/ObjWWW", [](auto &v) { v.www = "www.lipa.pl"; }, "www.lipa.pl"},
        {"DaneObiektu/ObjEmail", [](auto &v) { v.email = "recepcja@lipa.pl"; }, "recepcja@lipa.pl"},
        {"DaneObiektu/ObjTelef", [](auto &v) { v.phone = "22 123 45 67"; }, "22 123 45 67"},
        {"DaneObiektu/ObjBank", [](auto &v) { v.bank = "Bank Spółdzielczy"; }, "Bank Spółdzielczy"},
        {"DaneObiektu/ObjKonto", [](auto &v) { v.account = "12 3456"; }, "12 3456"},
        {"DaneObiektu/Miejscowosc", [](auto &v) { v.town = "Łódź"; }, "Łódź"},
        {"Rezerwacja/MaxRabat", [](auto &v) { v.maxRabat = 30; }, "30"},
        {"Rezerwacja/PPlataProc", [](auto &v) { v.pplataProc = 0; }, "0"},
        {"Rezerwacja/PPlataZaokr", [](auto &v) { v.pplataZaokr = 3; }, "3"},
        {"Rezerwacja/Nazwa1", [](auto &v) { v.nazwa1 = "Nocleg <okres>"; }, "Nocleg <okres>"},
        {"Rezerwacja/Nazwa2", [](auto &v) { v.nazwa2 = "<dni> dni"; }, "<dni> dni"},
        {"Rezerwacja/PKWiU", [](auto &v) { v.pkwiu = "55.10.10"; }, "55.10.10"},
        {"Faktura/FormatNumeru", [](auto &v) { v.formatNumeru = "<nr3>/<mc>/<rr>"; }, "<nr3>/<mc>/<rr>"},
        {"Faktura/FormatProforma", [](auto &v) { v.formatProforma = "P-<nr>"; }, "P-<nr>"},
        {"Faktura/TerminDni", [](auto &v) { v.terminDni = 7; }, "7"},
        {"Faktura/Waluta", [](auto &v) { v.waluta = "EUR"; }, "EUR"},
        {"Faktura/TekstZaplacono", [](auto &v) { v.tekstZaplacono = "OPŁACONO"; }, "OPŁACONO"},
        {"Faktura/TekstNiezaplac", [](auto &v) { v.tekstNiezaplac = "DO ZAPŁATY"; }, "DO ZAPŁATY"},
        {"Faktura/DrukujJako", [](auto &v) { v.drukujJako = "Rachunek"; }, "Rachunek"},
        {"KSeF/Srodowisko", [](auto &v) { v.ksefEnvironment = "demo"; }, "demo"},
        {"KSeF/PodstawaZwolnienia", [](auto &v) { v.exemptionBasis = "art. 43 ust. 1 pkt 36\n"; }, "art. 43 ust. 1 pkt 36"},
        {"KSeF/ZrodloZwolnienia", [](auto &v) { v.exemptionSource = "inne"; }, "inne"},
        {"KSeF/FormyPlatnosci", [](auto &v) { v.paymentForms = "gotówka=1\nBLIK=7"; }, "gotówka=1\r\nBLIK=7"},
        {"KSeF/AdresApi", [](auto &v) { v.ksefApiAddress = " https://127.0.0.1:8443/v2 "; }, "https://127.0.0.1:8443/v2"},
        {"Klienci/MaxRabat", [](auto &v) { v.clientMaxRabat = 100; }, "100"},
        {"Pokoje/AutoNieposprz", [](auto &v) { v.autoNotCleaned = false; }, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        exec(QStringLiteral("delete from PARAMETRY"));
        const ParameterValues shown = readParameterValues(*tdm, 2026);
        ParameterValues edited = shown;
        c.change(edited);
        EXPECT_EQ(save(shown, edited), QStringList{QString::fromUtf8(c.key)});
        const QStringList key = QString::fromUtf8(c.key).split(u'/');
        EXPECT_EQ(stored(key[0], key[1]), QString::fromUtf8(c.stored));
        EXPECT_EQ(committed(QStringLiteral("select NAZWA from PARAMETRY")).size(), 1);
    }
}

TEST_F(ParameterValuesTest, PaymentMethodsLoseTrailingEmptyLinesAndTheNoteIsKeptAsTyped)
{
    const ParameterValues shown = readParameterValues(*tdm, 2026);
    ParameterValues edited = shown;
    // Three line feeds at the end would offer empty payment methods, so they are cut. The note
    // below ends in two, and both have to stay.
    edited.sposobyZaplaty = QStringLiteral("przelew\ngotówka\nkarta\n\n\n");
    edited.dopisek = QStringLiteral("Dziękujemy\n\n");
    save(shown, edited);
    // Read untrimmed, because stored would hide line ends left at the end. Each single line feed
    // is kept in the database as CR LF.
    EXPECT_EQ(storedRaw("Faktura", "SposobyZaplaty"), "przelew\r\ngotówka\r\nkarta");
    EXPECT_EQ(storedRaw("Faktura", "Dopisek"), "Dziękujemy\r\n\r\n");
    EXPECT_EQ(readParameterValues(*tdm, 2026).sposobyZaplaty, "przelew\ngotówka\nkarta");
}

TEST_F(ParameterValuesTest, KsefValuesAreWhatTheInvoicesReadBack)
{
    exec(QStringLiteral("insert into PARAMETRY values ('KSeF', 'Srodowisko', 'cokolwiek')"));
    const ParameterValues shown = readParameterValues(*tdm, 2026);
    EXPECT_EQ(shown.ksefEnvironment, "produkcja");   // an unknown word is production, and shown so
    ParameterValues edited = shown;
    edited.ksefEnvironment = QStringLiteral("test");
    edited.exemptionBasis = QStringLiteral("art. 113 ust. 1\nustawy o VAT");
    edited.exemptionSource = QStringLiteral("dyrektywa");
    edited.paymentForms = QStringLiteral("gotówka=1\nprzelew=6\nBLIK=7\n");
    save(shown, edited);
    EXPECT_EQ(storedRaw("KSeF", "PodstawaZwolnienia"), "art. 113 ust. 1\r\nustawy o VAT");
    const invoicing::ksef::KsefSettings k = invoicing::ksef::readKsefSettings(*tdm);
    EXPECT_EQ(k.environment, invoicing::ksef::KsefEnvironment::Test);
    EXPECT_EQ(k.exemptionSource, invoicing::ksef::ExemptionSource::Directive);
    EXPECT_EQ(invoicing::ksef::paymentFormCode(QStringLiteral("BLIK"), k.paymentFormMapping), 7);
    EXPECT_EQ(invoicing::ksef::paymentFormCode(QStringLiteral("przelew"), k.paymentFormMapping), 6);
    const ParameterValues again = readParameterValues(*tdm, 2026);
    EXPECT_EQ(again.ksefEnvironment, "test");
    EXPECT_EQ(again.exemptionBasis, "art. 113 ust. 1\nustawy o VAT");
    EXPECT_EQ(again.exemptionSource, "dyrektywa");
    EXPECT_EQ(again.paymentForms, "gotówka=1\nprzelew=6\nBLIK=7");
}

// What counts as changed is the difference between shown and edited, not between edited and the
// database. Only the phone differs here, so the values written by the other workstation stay,
// although edited still holds the old ones.
TEST_F(ParameterValuesTest, ValuesChangedElsewhereWhileOpenAreNotOverwritten)
{
    exec(QStringLiteral("insert into PARAMETRY values ('Faktura', 'ANumerF2026', '4')"));
    const ParameterValues shown = readParameterValues(*tdm, 2026);
    otherWrites("DaneObiektu", "ObjEmail", "nowy@lipa.pl");
    otherWrites("Faktura", "TerminDni", "21");
    otherWrites("Faktura", "ANumerF2026", "5");   // an invoice issued meanwhile
    ParameterValues edited = shown;
    edited.phone = QStringLiteral("22 000 00 00");
    // The invoice counter moved from 4 to 5 meanwhile, but the user did not touch it, so it is
    // neither written nor a reason to refuse the save.
    EXPECT_EQ(save(shown, edited), QStringList{"DaneObiektu/ObjTelef"});
    EXPECT_EQ(stored("DaneObiektu", "ObjEmail"), "nowy@lipa.pl");
    EXPECT_EQ(stored("Faktura", "TerminDni"), "21");
    EXPECT_EQ(stored("Faktura", "ANumerF2026"), "5");
    EXPECT_EQ(stored("DaneObiektu", "ObjTelef"), "22 000 00 00");
}

TEST_F(ParameterValuesTest, ChangedCounterIsWrittenWhileTheDatabaseHoldsTheValueShown)
{
    exec(QStringLiteral("insert into PARAMETRY values ('Faktura', 'ANumerF2026', '4')"));
    const ParameterValues shown = readParameterValues(*tdm, 2026);
    ParameterValues edited = shown;
    edited.counters.invoice = 10;
    edited.counters.proforma = 2;   // no row yet: created
    edited.counters.correction = 3;
    EXPECT_EQ(save(shown, edited), (QStringList{"Faktura/ANumerF2026", "Faktura/ANumerP2026", "Faktura/ANumerK2026"}));
    EXPECT_EQ(stored("Faktura", "ANumerF2026"), "10");
    EXPECT_EQ(stored("Faktura", "ANumerP2026"), "2");
    EXPECT_EQ(stored("Faktura", "ANumerK2026"), "3");
    EXPECT_EQ(readParameterValues(*tdm, 2026).counters, (YearCounters{2026, 10, 2, 3}));
}

// The counter shown is stale: saving it would repeat or skip numbers.
TEST_F(ParameterValuesTest, CounterChangedElsewhereStopsTheWholeSave)
{
    struct Case
    {
        const char *name;
        const char *before;   // nullptr: no row at opening
        const char *meanwhile;
        int shown;
    };
    // The stored counter moves up, appears for the first time, or moves down. Any difference from
    // the value shown has to stop the save, not only a higher number.
    const std::vector<Case> cases{
        {"raised", "4", "5", 4},
        {"created", nullptr, "1", 0},
        {"lowered", "9", "3", 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from PARAMETRY"));
        if (c.before)
            exec(QStringLiteral("insert into PARAMETRY values ('Faktura', 'ANumerF2026', '%1')").arg(c.before));
        const ParameterValues shown = readParameterValues(*tdm, 2026);
        EXPECT_EQ(shown.counters.invoice, c.shown);
        // Comes after the values were read and before they are saved, which is what makes the
        // counter shown out of date.
        otherWrites("Faktura", "ANumerF2026", QString::fromLatin1(c.meanwhile));
        ParameterValues edited = shown;
        edited.phone = QStringLiteral("22 000 00 00");   // written before the counters
        // In the "created" case this equals the 1 now stored, and the save is still refused: the
        // database is compared with the value shown, not with the new one.
        edited.counters.invoice = 1;
        edited.waluta = QStringLiteral("EUR");            // after them
        // Caught by hand and not with EXPECT_THROW, because the key and the text of the exception
        // are checked as well.
        try {
            save(shown, edited);
            ADD_FAILURE() << "a counter changed elsewhere was overwritten";
        } catch (const CounterChanged &e) {
            EXPECT_EQ(e.key(), "ANumerF2026");
            EXPECT_TRUE(e.text().contains("faktur roku 2026")) << e.text().toStdString();
            // The message has to tell the value now in the database, so the user can see what it
            // became.
            EXPECT_TRUE(e.text().contains(QStringLiteral("jest %1").arg(c.meanwhile))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains("Nie zapisano")) << e.text().toStdString();
        }
        EXPECT_EQ(stored("Faktura", "ANumerF2026"), QString::fromLatin1(c.meanwhile));
        // The phone came before the failed counter and was already written in the unit, so its
        // absence shows that the unit was undone as a whole.
        EXPECT_EQ(stored("DaneObiektu", "ObjTelef"), "missing");
        EXPECT_EQ(stored("Faktura", "Waluta"), "missing");
        // Looks through the session itself, where a leftover pending row would still be visible.
        EXPECT_EQ(seen(QStringLiteral("select NAZWA from PARAMETRY")), QStringList{"ANumerF2026"});
    }
}

TEST_F(ParameterValuesTest, CounterHeldByAnotherWorkstationsOpenWorkIsRefused)
{
    exec(QStringLiteral("insert into PARAMETRY values ('Faktura', 'ANumerP2026', '3')"));
    const ParameterValues shown = readParameterValues(*tdm, 2026);
    fb::Connection other;
    openOther(other);
    fb::Transaction otherTr(other);
    // Written but not committed, so this transaction keeps the row locked while the save below
    // tries to change it.
    writeParameter(otherTr, QStringLiteral("Faktura"), QStringLiteral("ANumerP2026"), QStringLiteral("4"));
    ParameterValues edited = shown;
    edited.counters.proforma = 7;
    try {
        save(shown, edited);
        ADD_FAILURE() << "the counter was written while another unit held it";
    } catch (const fb::Error &e) {
        // The save has to fail with a lock conflict and not wait: the other unit is ended further
        // down in this same thread, so an endless wait would hang the test.
        EXPECT_TRUE(e.isLockConflict()) << e.what();
    }
    // The other unit can still finish its work, and its 4 stands, not the 7 from the refused save.
    otherTr.commit();
    EXPECT_EQ(stored("Faktura", "ANumerP2026"), "4");
}

TEST_F(ParameterValuesTest, CountersOfAnotherYearThanTheOneShownAreNotWritten)
{
    const ParameterValues shown = readParameterValues(*tdm, 2026);
    ParameterValues edited = shown;
    // Both counters differ from the zeros shown for 2026, but they belong to 2025. Comparing
    // values of two years would prove nothing, so they are passed over.
    edited.counters = YearCounters{2025, 8, 8};
    EXPECT_TRUE(save(shown, edited).isEmpty());
}

TEST_F(ParameterValuesTest, CounterYearsAreTheStoredOnesAndTheCurrentSortedAsText)
{
    // 2025 is stored for both kinds of counter and must be listed once. "ANumerPxx" has no year
    // after the prefix and "FormatNumeru" is no counter, so neither adds an entry.
    for (const char *name : {"ANumerF2025", "ANumerP2025", "ANumerF2023", "ANumerPxx", "FormatNumeru"})
        exec(QStringLiteral("insert into PARAMETRY values ('Faktura', '%1', '1')").arg(name));
    // The right name in another group must not count, so 2019 stays out of the list.
    exec(QStringLiteral("insert into PARAMETRY values ('Inne', 'ANumerF2019', '1')"));
    EXPECT_EQ(counterYears(tr(), 2026), (QStringList{"2023", "2025", "2026"}));
    // The current year is added only when it is not stored: 2026 joined the list above, while 2025
    // is not doubled here.
    EXPECT_EQ(counterYears(tr(), 2025), (QStringList{"2023", "2025"}));
}

TEST_F(ParameterValuesTest, StoredFormsOfLinesAndMemos)
{
    // CR LF, a lone CR and a lone LF each give one separator, and the blanks and the line break at
    // the outer ends are dropped.
    EXPECT_EQ(linesToStored(QStringLiteral(" A\r\nB\rC\n ")), "A¦B¦C");
    EXPECT_EQ(linesFromStored(QStringLiteral("A¦B")), "A\nB");
    // An existing CR LF is left as it is, not given a second CR.
    EXPECT_EQ(memoToStored(QStringLiteral("A\nB\r\nC")), "A\r\nB\r\nC");
    EXPECT_EQ(memoFromStored(QStringLiteral("A\r\nB\rC")), "A\nB\nC");
}

} // namespace

namespace {

// Numbers KSeF would hold as duplicates are never drawn: a counter for VAT
// invoices stays at or above the highest number issued in its year, and a
// pattern holds a running number and fits the column.
TEST_F(ParameterValuesTest, NumberingRulesRefuseTheWholeSave)
{
    exec(QStringLiteral("insert into KLIENCI (ID, NAZWISKO) values (1, 'Nowak')"));
    exec(QStringLiteral("insert into PARAMETRY values ('Faktura', 'FormatNumeru', '<nr3>/<mc>/<rrrr>')"));
    exec(QStringLiteral("insert into PARAMETRY values ('Faktura', 'ANumerF2026', '12')"));
    exec(QStringLiteral("insert into PARAMETRY values ('Faktura', 'ANumerK2026', '4')"));
    // Issued in 2026 under the pattern, one of before under the default, another year, a pro-forma, a draft.
    for (const char *row : {"(1, 'F', '011/03/2026', '2026-03-02')", "(2, 'F', 'FV/2026/9', '2026-01-05')",
                            "(3, 'F', '040/12/2025', '2025-12-30')", "(4, 'P', '077/03/2026', '2026-03-02')",
                            "(5, 'F', null, '2026-03-04')", "(6, 'K', 'KOR/2026/4', '2026-03-05')"})
        exec(QStringLiteral("insert into FAKTURY (ID, TYP, NUMER, DATAW, KLIENT_ID, ZAMKNIETE) values ")
             + QString::fromLatin1(row).replace(QStringLiteral("')"), QStringLiteral("', 1, 'T')")));
    struct Case
    {
        const char *what;
        std::function<void(ParameterValues &)> change;
        const char *refusal;   // nullptr: saved
    };
    const std::vector<Case> cases{
        {"below the highest number issued", [](auto &v) { v.counters.invoice = 10; }, "poniżej najwyższego wystawionego numeru (11)"},
        {"at the highest number issued", [](auto &v) { v.counters.invoice = 11; }, nullptr},
        {"a pattern without a running number", [](auto &v) { v.formatNumeru = "FV/<rrrr>"; }, "nie zawiera numeru kolejnego"},
        {"a pro-forma pattern without one", [](auto &v) { v.formatProforma = "PRO-<mc>"; }, "nie zawiera numeru kolejnego"},
        {"a pattern too long", [](auto &v) { v.formatNumeru = "Faktura VAT nr <nr> z roku <rrrr> r."; }, "mieści się najwyżej 32"},
        {"a padded pattern that fits", [](auto &v) { v.formatNumeru = "FV/<nr5>/<mc>/<rrrr>"; }, nullptr},
        {"corrections below the highest issued", [](auto &v) { v.counters.correction = 3; },
         "Licznika korekt roku 2026 nie można ustawić poniżej najwyższego wystawionego numeru (4)"},
        {"a correction pattern without one", [](auto &v) { v.formatKorekty = "KOR-<mc>"; }, "nie zawiera numeru kolejnego"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("update PARAMETRY set WARTOSC = '12' where NAZWA = 'ANumerF2026'"));
        exec(QStringLiteral("update PARAMETRY set WARTOSC = '<nr3>/<mc>/<rrrr>' where NAZWA = 'FormatNumeru'"));
        exec(QStringLiteral("update PARAMETRY set WARTOSC = '4' where NAZWA = 'ANumerK2026'"));
        exec(QStringLiteral("delete from PARAMETRY where NAZWA in ('ObjTelef', 'FormatProforma', 'FormatKorekty')"));
        const ParameterValues shown = readParameterValues(*tdm, 2026);
        ParameterValues edited = shown;
        edited.phone = QStringLiteral("22 000 00 00");
        c.change(edited);
        if (!c.refusal) {
            EXPECT_NO_THROW(save(shown, edited));
            EXPECT_EQ(stored("DaneObiektu", "ObjTelef"), "22 000 00 00");
            continue;
        }
        try {
            save(shown, edited);
            ADD_FAILURE() << "saved";
        } catch (const ParameterRefused &e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.refusal))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains("Nie zapisano")) << e.text().toStdString();
        }
        EXPECT_EQ(stored("DaneObiektu", "ObjTelef"), "missing");
        EXPECT_EQ(stored("Faktura", "ANumerF2026"), "12");
        EXPECT_EQ(stored("Faktura", "FormatNumeru"), "<nr3>/<mc>/<rrrr>");
    }
}

} // namespace
