// Document numbers drawn from the counters in PARAMETRY: per type and year,
// raised in the unit that numbers the document (a pro-forma's creation, a VAT
// invoice's issuing) and undone with it.
#include "invoicing/InvoiceDocuments.h"
#include "invoicing/InvoiceIssue.h"
#include "invoicing/InvoiceNumbering.h"

#include "data/UnitOfWork.h"
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/InvoicingRows.h"
#include "support/IssueRows.h"
#include "support/ServicesFixture.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <ibase.h>

using namespace hv;
using namespace hv::invoicing;

namespace {

class NumberingTest : public hv::test::ServicesFixture
{
protected:
    QString fixture() const override
    {
        return QString::fromUtf8(hv::test::kInvoicingRows) + QString::fromUtf8(hv::test::kPropertyRows);
    }

    fb::Transaction &tr() { return session.transaction(); }

    void setParam(const char *name, const QString &value)
    {
        tdm->SetParam(QStringLiteral("Faktura"), QString::fromLatin1(name), value);
    }
    // The committed counter, "-" when it has no row.
    QString counter(const char *name)
    {
        // A missing row must stay distinct from an empty value, since undoing a first counter has
        // to remove its row altogether.
        const QStringList rows = committed(QStringLiteral(
            "select WARTOSC from PARAMETRY where GRUPA = 'Faktura' and NAZWA = '%1'").arg(QLatin1String(name)));
        return rows.isEmpty() ? QStringLiteral("-") : rows.first();
    }

    // A pro-forma is numbered as it is created; a VAT invoice is created as
    // a draft and numbered when it is issued on that day (a refusal thrown as
    // InvoiceError). The number as committed: empty inside an outer unit.
    QString create(char type, const QDate &issued)
    {
        TDaneDoFaktury d;
        d.clientId = 1;
        d.type = type;
        d.issued = d.sold = d.due = issued;
        const qint64 id = createDocument(tr(), d);
        if (type == kVatInvoice) {
            fb::Statement line(tr(), QStringLiteral(
                "insert into FAKTURYDETAL (ID, FAKTURA_ID, TABELA, REKORD, NAZWA1, NETTO, SVAT, BRUTTO)"
                " values (gen_id(GEN_FAKTURYDETAL_ID, 1), :ID, 'REZERWACJE', 100, 'Pobyt', 100, '23 %', 123)"));
            line.setInt(QStringLiteral("ID"), id);
            line.execute();
            const IssueOutcome out = issueInvoice(tr(), *tdm, id, QStringLiteral("test"), QDateTime(issued, QTime(12, 0)));
            if (!out.ok()) {
                exec(QStringLiteral("delete from FAKTURYDETAL where FAKTURA_ID = %1").arg(id));
                exec(QStringLiteral("delete from FAKTURY where ID = %1").arg(id));
                throw InvoiceError(out.message().toStdString());
            }
        }
        return committed(QStringLiteral("select NUMER from FAKTURY where ID = %1").arg(id)).value(0);
    }

    int documents() { return committed(QStringLiteral("select count(*) from FAKTURY")).value(0).toInt(); }
};

TEST_F(NumberingTest, TypesAndYearsCountSeparately)
{
    EXPECT_EQ(create('F', QDate(2025, 3, 3)), "FV/2025/1");
    EXPECT_EQ(counter("ANumerF2025"), "1");
    EXPECT_EQ(create('F', QDate(2025, 3, 3)), "FV/2025/2");
    // A pro-forma after two VAT invoices of the year starts at 1.
    EXPECT_EQ(create('P', QDate(2025, 3, 4)), "Pro/2025/1");
    EXPECT_EQ(counter("ANumerF2025"), "2");
    EXPECT_EQ(counter("ANumerP2025"), "1");

    // A new year starts at 1 whatever the last one ended at.
    setParam("ANumerF2025", QStringLiteral("480"));
    // The year comes from the issue date, not from the last number drawn: after a 2026 invoice,
    // one dated 31 December 2025 still continues from 480 to 481.
    EXPECT_EQ(create('F', QDate(2026, 1, 2)), "FV/2026/1");
    EXPECT_EQ(create('F', QDate(2025, 12, 31)), "FV/2025/481");
}

TEST_F(NumberingTest, StoredPatternsAndCounters)
{
    // The digit in <nr3> is a minimum width: 6 + 1 gives 007, while <nr2> below prints 100 after
    // 99 without cutting it. <mc> is the month and <rr> the year, two digits each.
    setParam("FormatNumeru", QStringLiteral("<nr3>/<mc>/<rr>"));
    setParam("ANumerF2025", QStringLiteral("6"));
    EXPECT_EQ(create('F', QDate(2025, 7, 9)), "007/07/25");

    setParam("FormatProforma", QStringLiteral("<nr2>"));
    setParam("ANumerP2025", QStringLiteral("99"));
    EXPECT_EQ(create('P', QDate(2025, 7, 9)), "100");

    EXPECT_EQ(patternOf(*tdm, 'F'), "<nr3>/<mc>/<rr>");
    EXPECT_EQ(patternOf(*tdm, 'P'), "<nr2>");
    // With its row gone the pro-forma falls back to the built-in pattern, and the next patternOf
    // call already shows it.
    exec(QStringLiteral("delete from PARAMETRY where NAZWA = 'FormatProforma'"));
    EXPECT_EQ(patternOf(*tdm, 'P'), "Pro/<rrrr>/<nr>");
}

TEST_F(NumberingTest, CounterTextThatIsNoNumberCountsAsZero)
{
    // The whole text has to be a number once outer spaces are gone, so "12x" counts as 0 and not
    // as 12. Signs are accepted, which is why "-3" leads to -2, and twenty nines exceed 64 bits
    // and start again at 1.
    struct Case { const char *stored; qint64 next; };
    const Case cases[] = {{"abc", 1}, {"", 1}, {" 7 ", 8}, {"12x", 1}, {"-3", -2}, {"+4", 5},
                          {"99999999999999999999", 1}};
    for (const Case &c : cases) {
        setParam("ANumerF2030", QString::fromLatin1(c.stored));
        UnitOfWork unit(tr());
        EXPECT_EQ(raiseCounter(tr(), 'F', 2030), c.next) << c.stored;
        // The commit has to come before counter(), which reads committed rows only.
        unit.commit();
        EXPECT_EQ(counter("ANumerF2030"), QString::number(c.next)) << c.stored;
    }
}

TEST_F(NumberingTest, RollingTheUnitBackUndoesTheCounter)
{
    EXPECT_EQ(create('F', QDate(2025, 3, 3)), "FV/2025/1");
    {
        // This unit is never committed, so the end of the block rolls back both the raised F
        // counter and the P counter row that was new in it.
        UnitOfWork unit(tr());
        EXPECT_EQ(assignNumber(tr(), 'F', QDate(2025, 3, 3)), "FV/2025/2");
        EXPECT_EQ(assignNumber(tr(), 'P', QDate(2025, 3, 3)), "Pro/2025/1");
        // Not committed: the other workstation sees the old counter.
        EXPECT_EQ(counter("ANumerF2025"), "1");
    }
    EXPECT_EQ(seen(QStringLiteral("select WARTOSC from PARAMETRY where NAZWA = 'ANumerF2025'")).value(0), "1");
    EXPECT_EQ(counter("ANumerP2025"), "-");
    // The number drawn in the undone unit is free again, so 2 is given out a second time and no
    // gap remains.
    EXPECT_EQ(create('F', QDate(2025, 3, 3)), "FV/2025/2");

    // An outer unit that goes without commit takes the created document along.
    {
        UnitOfWork outer(tr());
        EXPECT_EQ(create('F', QDate(2025, 3, 3)), QString());   // not committed: not seen elsewhere
    }
    // The two documents are FV/2025/1 and the FV/2025/2 made after the first rollback. The third
    // had raised the counter to 3 only inside the outer unit.
    EXPECT_EQ(counter("ANumerF2025"), "2");
    EXPECT_EQ(documents(), 2);
}

TEST_F(NumberingTest, ADeletedProformaLeavesAGapADeletedDraftNone)
{
    create('P', QDate(2025, 3, 3));
    create('P', QDate(2025, 3, 3));
    exec(QStringLiteral("delete from FAKTURY where NUMER = 'Pro/2025/2'"));
    EXPECT_EQ(create('P', QDate(2025, 3, 3)), "Pro/2025/3");

    // A draft VAT invoice draws no number, so deleting it leaves none unused.
    TDaneDoFaktury d;
    d.clientId = 1;
    d.type = kVatInvoice;
    d.issued = d.sold = d.due = QDate(2025, 3, 3);
    const qint64 draft = createDocument(tr(), d);
    EXPECT_EQ(committed(QStringLiteral("select coalesce(NUMER, 'null') from FAKTURY where ID = %1").arg(draft)),
              QStringList({"null"}));
    exec(QStringLiteral("delete from FAKTURY where ID = %1").arg(draft));
    EXPECT_EQ(counter("ANumerF2025"), "-");
    EXPECT_EQ(create('F', QDate(2025, 3, 3)), "FV/2025/1");
}

TEST_F(NumberingTest, NumberTooLongForItsColumnKeepsNothing)
{
    create('F', QDate(2025, 3, 3));
    // The length counts after expansion: 18 characters, 5 digits, 8 characters and a 4-digit year
    // make 35.
    const QString pattern = QStringLiteral("Faktura VAT numer <nr5> z roku <rrrr>");   // 35 characters expanded
    setParam("FormatNumeru", pattern);
    try {
        create('F', QDate(2025, 3, 3));
        FAIL() << "a number longer than 32 characters was accepted";
    } catch (const InvoiceError &e) {
        // The message has to name the pattern, the length reached and the limit, so that the user
        // can see what to shorten.
        const QString text = QString::fromUtf8(e.what());
        EXPECT_TRUE(text.contains(pattern)) << e.what();
        EXPECT_TRUE(text.contains(QStringLiteral("ma 35 znaków"))) << e.what();
        EXPECT_TRUE(text.contains(QStringLiteral("najwyżej 32"))) << e.what();
    }
    // The text can only be measured once its number is drawn, so the refusal has to undo the
    // raised counter along with the document.
    EXPECT_EQ(counter("ANumerF2025"), "1");
    EXPECT_EQ(documents(), 1);
    EXPECT_EQ(seen(QStringLiteral("select count(*) from FAKTURY")).value(0), "1");

    // 33 characters do not fit, exactly 32 do.
    setParam("FormatNumeru", QStringLiteral("<nr9>/<nr9>/<nr9>/<rr>-"));
    // Three numbers of 9 digits, three slashes and a 2-digit year make 32, and the trailing hyphen
    // makes 33. The number that fits is 2, as neither refused attempt used one up.
    EXPECT_THROW(create('F', QDate(2025, 3, 3)), InvoiceError);
    setParam("FormatNumeru", QStringLiteral("<nr9>/<nr9>/<nr9>/<rr>"));
    EXPECT_EQ(create('F', QDate(2025, 3, 3)), "000000002/000000002/000000002/25");
    EXPECT_EQ(counter("ANumerF2025"), "2");
}

TEST_F(NumberingTest, ASecondWorkstationNeverDrawsTheSameNumber)
{
    create('F', QDate(2025, 3, 3));
    fb::Connection other;
    openOther(other);
    // Default options do not wait for a lock. A waiting transaction would hang here, because A
    // commits later on this same thread.
    fb::Transaction b(other);
    {
        UnitOfWork a(tr());
        EXPECT_EQ(assignNumber(tr(), 'F', QDate(2025, 5, 5)), "FV/2025/2");
        // B raises the same counter while A's unit is open: refused at once.
        try {
            assignNumber(b, 'F', QDate(2025, 5, 5));
            FAIL() << "B drew a number while A held the counter";
        } catch (const fb::Error &e) {
            EXPECT_TRUE(e.isLockConflict()) << e.message().toStdString();
        }
        // B gives up its failed attempt before A commits. The same transaction object is used
        // again below and then reads A's 2, so it draws 3.
        b.rollback();
        a.commit();
    }
    // After A's commit B continues after A's number.
    EXPECT_EQ(assignNumber(b, 'F', QDate(2025, 5, 5)), "FV/2025/3");
    b.commit();
    EXPECT_EQ(counter("ANumerF2025"), "3");
}

TEST_F(NumberingTest, AFirstCounterMadeMeanwhileIsAConflict)
{
    fb::Connection other;
    openOther(other);
    fb::Transaction b(other);
    UnitOfWork a(tr());
    // No counter row exists for 2031, so A inserts one and leaves it uncommitted. B cannot see
    // that row and tries to insert its own, which must surface as a lock conflict, not as a key
    // error.
    EXPECT_EQ(raiseCounter(tr(), 'P', 2031), 1);
    try {
        raiseCounter(b, 'P', 2031);
        FAIL() << "B made a second first counter";
    } catch (const fb::Error &e) {
        EXPECT_TRUE(e.isLockConflict()) << e.gdsCode() << " " << e.message().toStdString();
    }
    b.rollback();
    a.commit();
    // Had A committed between B's update and insert, B's insert meets the key:
    // the code the counter turns into a conflict.
    {
        // The insert bypasses raiseCounter to show the server's own error. Firebird reports a
        // duplicate with one code for a unique constraint and another for a plain unique index, so
        // both are accepted.
        fb::Statement dup(b, QStringLiteral(
            "insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values ('Faktura', 'ANumerP2031', '1')"));
        try {
            dup.execute();
            FAIL() << "a second counter row was stored";
        } catch (const fb::Error &e) {
            EXPECT_TRUE(e.gdsCode() == isc_unique_key_violation || e.gdsCode() == isc_no_dup)
                << e.gdsCode() << " " << e.message().toStdString();
        }
    }
    // The failed insert undid only itself, so B's transaction can go on and raises A's committed 1
    // to 2.
    EXPECT_EQ(raiseCounter(b, 'P', 2031), 2);
    b.commit();
}

TEST_F(NumberingTest, YearsWithCounters)
{
    setParam("ANumerF2023", QStringLiteral("5"));
    setParam("ANumerP2025", QStringLiteral("1"));
    setParam("ANumerF2025", QStringLiteral("2"));
    // Years come in ascending order, and 2025 appears once although both types have a counter. The
    // year passed in is added when it has no counter, as 2026 here, and is not doubled when it has
    // one.
    EXPECT_EQ(counterYears(tr(), 2026), QStringList({"2023", "2025", "2026"}));
    EXPECT_EQ(counterYears(tr(), 2025), QStringList({"2023", "2025"}));
}

TEST_F(NumberingTest, PrintAsTitle)
{
    EXPECT_EQ(printAsTitle(*tdm), "Faktura");
    setParam("DrukujJako", QStringLiteral("Rachunek"));
    EXPECT_EQ(printAsTitle(*tdm), "Rachunek");
    // A title of spaces alone counts as not set, so the default returns.
    setParam("DrukujJako", QStringLiteral(" "));
    EXPECT_EQ(printAsTitle(*tdm), "Faktura");
}

} // namespace
