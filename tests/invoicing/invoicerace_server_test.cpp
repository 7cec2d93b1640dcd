// Two workstations issue documents and invoice stays on a real Firebird
// server: first stepped through by hand, one step of each between the other's,
// then both at full speed. VAT invoices draw their numbers when they are
// issued, pro-formas when they are created. Afterwards every number of a type
// and year is used once, VAT invoice numbers run without gaps (a deleted draft
// never drew one), pro-forma numbers without gaps but for deleted ones, a stay
// is on at most one VAT invoice and one pro-forma, and a refused piece of work
// left nothing behind.
#include "invoicing/InvoiceDocuments.h"
#include "invoicing/InvoiceIssue.h"
#include "invoicing/InvoiceNumbering.h"
#include "invoicing/StayLines.h"

#include "data/UnitOfWork.h"
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/InvoicingRows.h"
#include "support/IssueRows.h"
#include "support/QtPrinters.h"
#include "support/ServerFixture.h"

#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <mutex>
#include <thread>

using namespace hv;
using namespace hv::invoicing;

namespace {

const QDate kDay(2025, 3, 3);

class InvoiceRace : public test::TwoWorkstations
{
protected:
    QString prefix() const override { return QStringLiteral("inv"); }
    QString fixtureRows() const override
    {
        return QString::fromUtf8(hv::test::kInvoicingRows) + QString::fromUtf8(hv::test::kPropertyRows);
    }

    // Committed rows, one line each, columns joined by "|".
    QStringList rows(const QString &sql)
    {
        fb::Transaction tr(m_db);
        fb::Statement st(tr, sql);
        st.execute();
        QStringList out;
        while (st.next()) {
            QStringList cells;
            for (int i = 0; i < st.columnCount(); ++i)
                cells << (st.isNull(i) ? QStringLiteral("null") : st.toString(i).trimmed());
            out << cells.join(u'|');
        }
        tr.commit();
        return out;
    }

    static TDaneDoFaktury data(char type, qint64 proformaId = 0)
    {
        TDaneDoFaktury d;
        d.clientId = 1;
        d.type = type;
        d.issued = d.sold = d.due = kDay;
        d.proformaId = proformaId;
        return d;
    }

    // A VAT invoice numbered as the program numbers it: a draft with a line,
    // issued on kDay, in one unit. Throws fb::Error (a lock conflict) when the
    // other workstation holds the counter, InvoiceError when refused.
    static qint64 issueNew(fb::Transaction &tr, const QString &workstation = QStringLiteral("A"))
    {
        UnitOfWork unit(tr);
        const qint64 id = createDocument(tr, data('F'));
        fb::Statement line(tr, QStringLiteral(
            "insert into FAKTURYDETAL (ID, FAKTURA_ID, TABELA, REKORD, NAZWA1, NETTO, SVAT, BRUTTO)"
            " values (gen_id(GEN_FAKTURYDETAL_ID, 1), :ID, 'REZERWACJE', 100, 'Pobyt', 100, '23 %', 123)"));
        line.setInt(QStringLiteral("ID"), id);
        line.execute();
        const IssueOutcome out = issueInvoice(tr, ksef::KsefSettings{}, id, workstation, QDateTime(kDay, QTime(12, 0)));
        if (out.busy)
            throw fb::Error(fb::ErrorKind::LockConflict, out.message());
        if (!out.ok())
            throw InvoiceError(out.message().toStdString());
        unit.commit();
        return id;
    }

    static TZobow stayLine(qint64 stay)
    {
        return TZobow{QStringLiteral("Pobyt %1").arg(stay), {}, {}, QStringLiteral("23 %"), Money::fromInt(100),
                      Money::fromInt(123), QStringLiteral("REZERWACJE"), stay};
    }

    // A refused piece of work: a lock or update conflict (the other
    // workstation holds the row) or our own refusal once it committed.
    template<typename Work>
    static bool refused(Work work)
    {
        try {
            work();
            return false;
        } catch (const fb::Error &e) {
            EXPECT_TRUE(e.isLockConflict() || e.kind() == fb::ErrorKind::Other) << e.message().toStdString();
            return true;
        } catch (const InvoiceError &) {
            return true;
        }
    }

    // Numbers of a type as committed: the running part of "FV/2025/n".
    QList<int> runningNumbers(char type)
    {
        QList<int> numbers;
        for (const QString &n : rows(QStringLiteral("select NUMER from FAKTURY where TYP = '%1' order by ID")
                                         .arg(QChar::fromLatin1(type))))
            numbers << n.section(u'/', 2).toInt();
        return numbers;
    }
    QString counter(char type)
    {
        return rows(QStringLiteral("select WARTOSC from PARAMETRY where NAZWA = '%1'").arg(counterKey(type, 2025)))
            .value(0);
    }

    // Every stay is on at most one VAT invoice and one pro-forma, and its
    // marks name the documents its lines are on.
    void checkStays()
    {
        const QStringList twice = rows(QStringLiteral(
            "select D.REKORD, F.TYP, count(*) from FAKTURYDETAL D join FAKTURY F on F.ID = D.FAKTURA_ID\n"
            "group by D.REKORD, F.TYP having count(*) > 1"));
        EXPECT_TRUE(twice.isEmpty()) << twice.join(u' ').toStdString();
        const QStringList wrong = rows(QStringLiteral(
            "select R.ID, R.FAKTURA, R.PROFORMA,\n"
            "  (select max(D.FAKTURA_ID) from FAKTURYDETAL D join FAKTURY F on F.ID = D.FAKTURA_ID\n"
            "   where D.REKORD = R.ID and F.TYP = 'F'),\n"
            "  (select max(D.FAKTURA_ID) from FAKTURYDETAL D join FAKTURY F on F.ID = D.FAKTURA_ID\n"
            "   where D.REKORD = R.ID and F.TYP = 'P')\n"
            "from REZERWACJE R\n"
            "where coalesce(R.FAKTURA, 0) is distinct from coalesce((select max(D.FAKTURA_ID) from FAKTURYDETAL D\n"
            "        join FAKTURY F on F.ID = D.FAKTURA_ID where D.REKORD = R.ID and F.TYP = 'F'), 0)\n"
            "   or (coalesce(R.PROFORMA, 0) is distinct from coalesce((select max(D.FAKTURA_ID) from FAKTURYDETAL D\n"
            "        join FAKTURY F on F.ID = D.FAKTURA_ID where D.REKORD = R.ID and F.TYP = 'P'), 0)\n"
            "       and R.ID <> 103)"));   // 103 stands on a pro-forma the fixture only names
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u' ').toStdString();
    }
};

TEST_F(InvoiceRace, NumbersSteppedThroughByHand)
{
    fb::Transaction a(m_a), b(m_b);
    // A creates a pro-forma, its unit still open; B creates one too: the
    // first of the year, so both insert the counter row. B is refused at once.
    {
        UnitOfWork ua(a);
        createDocument(a, data('P'));
        EXPECT_TRUE(refused([&] { createDocument(b, data('P')); }));
        ua.commit();
    }
    EXPECT_EQ(rows(QStringLiteral("select NUMER from FAKTURY")), QStringList({"Pro/2025/1"}));
    // B repeats after A's commit and continues after A's number.
    createDocument(b, data('P'));
    EXPECT_EQ(runningNumbers('P'), QList<int>({1, 2}));

    // The counter row exists now: A raises, B tries, A commits, B again.
    {
        UnitOfWork ua(a);
        issueNew(a);
        issueNew(a);
        EXPECT_TRUE(refused([&] { issueNew(b, QStringLiteral("B")); }));
        // Nothing of B's attempt is pending in its transaction.
        fb::Statement st(b, QStringLiteral("select count(*) from FAKTURY"));
        st.execute();
        st.next();
        EXPECT_EQ(st.toInt(0), 2);
        st.close();
        ua.commit();
    }
    issueNew(b, QStringLiteral("B"));
    EXPECT_EQ(runningNumbers('F'), QList<int>({1, 2, 3}));

    // A rolls back: its number is free again, B takes it.
    {
        UnitOfWork ua(a);
        issueNew(a);
        EXPECT_TRUE(refused([&] { issueNew(b, QStringLiteral("B")); }));
    }
    issueNew(b, QStringLiteral("B"));
    EXPECT_EQ(runningNumbers('F'), QList<int>({1, 2, 3, 4}));
    EXPECT_EQ(counter('F'), "4");
    EXPECT_EQ(counter('P'), "2");
}

TEST_F(InvoiceRace, AWaitingWorkstationNeverDuplicates)
{
    fb::Transaction a(m_a);
    issueNew(a);
    fb::Transaction::Options waiting;
    waiting.wait = true;
    fb::Transaction b(m_b, waiting);
    QString bNumber;
    bool bRefused = false;
    {
        UnitOfWork ua(a);
        issueNew(a);
        std::atomic<bool> started{false};
        std::thread tb([&] {
            started = true;
            try {
                const qint64 id = issueNew(b, QStringLiteral("B"));
                fb::Statement st(b, QStringLiteral("select NUMER from FAKTURY where ID = :ID"));
                st.setInt(QStringLiteral("ID"), id);
                st.execute();
                st.next();
                bNumber = st.toString(0);
                st.close();
            } catch (const fb::Error &e) {
                // After A's commit the server may refuse the changed row instead of waiting on.
                EXPECT_TRUE(e.isLockConflict()) << e.message().toStdString();
                bRefused = true;
            }
        });
        while (!started)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));   // let B reach the counter row
        ua.commit();
        tb.join();
    }
    b.commit();
    if (bRefused) {
        EXPECT_EQ(runningNumbers('F'), QList<int>({1, 2}));
        EXPECT_EQ(counter('F'), "2");
    } else {
        EXPECT_EQ(bNumber, "FV/2025/3");
        EXPECT_EQ(runningNumbers('F'), QList<int>({1, 2, 3}));
    }
    std::printf("the waiting workstation was %s\n", bRefused ? "refused" : "served after the commit");
}

TEST_F(InvoiceRace, ManyDocumentsAtOnce)
{
    constexpr int kRounds = 100;
    std::atomic<int> created{0}, refusedCount{0};
    std::mutex deletedLock;
    QList<int> deleted;   // pro-forma numbers
    std::barrier sync(2);
    auto workstation = [&](fb::Connection &c, bool deletes) {
        fb::Transaction tr(c);
        const QString name = deletes ? QStringLiteral("A") : QStringLiteral("B");
        for (int i = 0; i < kRounds; ++i) {
            sync.arrive_and_wait();   // both start each round together
            const char type = i % 4 == 3 ? 'P' : 'F';
            // Now and then a VAT invoice's draft is deleted before another is issued: it drew no number.
            if (deletes && type == 'F' && i % 10 == 0) {
                try {
                    UnitOfWork unit(tr);
                    const qint64 draft = createDocument(tr, data('F'));
                    fb::Statement del(tr, QStringLiteral("delete from FAKTURY where ID = :ID"));
                    del.setInt(QStringLiteral("ID"), draft);
                    del.execute();
                    unit.commit();
                } catch (const fb::Error &e) {
                    ADD_FAILURE() << "draft: " << e.message().toStdString();
                }
            }
            qint64 id = 0;
            try {
                id = type == 'F' ? issueNew(tr, name) : createDocument(tr, data('P'));
                ++created;
            } catch (const fb::Error &e) {
                if (!e.isLockConflict())
                    ADD_FAILURE() << e.message().toStdString();
                ++refusedCount;
                continue;
            } catch (const InvoiceError &e) {
                ADD_FAILURE() << e.what();
                continue;
            }
            // Now and then a pro-forma is deleted again: its number stays a gap.
            if (deletes && type == 'P' && i % 8 == 3) {
                try {
                    UnitOfWork unit(tr);
                    fb::Statement num(tr, QStringLiteral("select NUMER from FAKTURY where ID = :ID"));
                    num.setInt(QStringLiteral("ID"), id);
                    num.execute();
                    num.next();
                    const QString number = num.toString(0);
                    num.close();
                    fb::Statement del(tr, QStringLiteral("delete from FAKTURY where ID = :ID"));
                    del.setInt(QStringLiteral("ID"), id);
                    del.execute();
                    unit.commit();
                    std::lock_guard<std::mutex> lock(deletedLock);
                    deleted << number.section(u'/', 2).toInt();
                } catch (const fb::Error &e) {
                    ADD_FAILURE() << "delete: " << e.message().toStdString();
                }
            }
        }
        tr.commit();
    };
    std::thread a([&] { workstation(m_a, true); });
    std::thread b([&] { workstation(m_b, false); });
    a.join();
    b.join();
    std::printf("created %d, refused %d, deleted %lld\n", created.load(), refusedCount.load(),
                static_cast<long long>(deleted.size()));
    EXPECT_EQ(created + refusedCount, 2 * kRounds);
    EXPECT_GT(created.load(), 0);

    for (char type : {'F', 'P'}) {
        QList<int> numbers = runningNumbers(type);
        if (type == 'P')
            numbers += deleted;
        std::sort(numbers.begin(), numbers.end());
        QList<int> expected;
        for (int n = 1; n <= numbers.size(); ++n)
            expected << n;
        EXPECT_EQ(numbers, expected) << "type " << type << ": a number twice or a gap";
        EXPECT_EQ(counter(type), QString::number(numbers.size())) << type;
    }
    // Every refused creation left nothing: the documents are the created ones less the deleted.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from FAKTURY")).value(0).toInt(), created - deleted.size());
    // Each VAT invoice issued once, with its file, by the workstation that drew its number.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from FAKTURY where TYP = 'F' and (KSEF is distinct from 'W'"
                                  " or KSEFPLIK is null or KSEFSTANOWISKO not in ('A', 'B'))")),
              QStringList({"0"}));
    EXPECT_EQ(rows(QStringLiteral("select count(distinct KSEFSTANOWISKO) from FAKTURY where TYP = 'F'")),
              QStringList({"2"}));
}

TEST_F(InvoiceRace, TheSameStaySteppedThroughByHand)
{
    fb::Transaction a(m_a), b(m_b);
    const qint64 invA = createDocument(a, data('F'));
    const qint64 invB = createDocument(b, data('F'));
    a.commitRetaining();
    b.commitRetaining();

    // A puts stay 100 on its invoice, not committed yet; B tries the same stay.
    {
        UnitOfWork ua(a);
        addLines(a, invA, 'F', {stayLine(100)});
        EXPECT_TRUE(refused([&] { addLines(b, invB, 'F', {stayLine(101), stayLine(100)}); }));
        ua.commit();
    }
    // After A's commit B finds the stay taken; stay 101 of its attempt went too.
    try {
        addLines(b, invB, 'F', {stayLine(101), stayLine(100)});
        FAIL() << "B put a stay on its invoice that A had invoiced";
    } catch (const InvoiceError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Pobyt z pozycji „Pobyt 100” jest już na innej fakturze."));
    }
    EXPECT_EQ(rows(QStringLiteral("select FAKTURA_ID, REKORD from FAKTURYDETAL")),
              QStringList({QStringLiteral("%1|100").arg(invA)}));
    EXPECT_EQ(rows(QStringLiteral("select FAKTURA from REZERWACJE where ID in (100, 101) order by ID")),
              QStringList({QString::number(invA), "0"}));

    // Two VAT invoices from one closed pro-forma at the same moment.
    const qint64 pro = createDocument(a, data('P'));
    addLines(a, pro, 'P', {stayLine(101), stayLine(102)});
    {
        fb::Statement st(a, QStringLiteral("update FAKTURY set ZAMKNIETE = 'T' where ID = :ID"));
        st.setInt(QStringLiteral("ID"), pro);
        st.execute();
    }
    a.commitRetaining();
    const QStringList before = rows(QStringLiteral("select count(*) from FAKTURY"));
    {
        UnitOfWork ua(a);
        createDocument(a, dataFromProforma(a, pro, kDay));
        EXPECT_TRUE(refused([&] { createDocument(b, dataFromProforma(b, pro, kDay)); }));
        ua.commit();
    }
    b.commitRetaining();   // B sees A's commit from a fresh statement
    EXPECT_THROW(dataFromProforma(b, pro, kDay), InvoiceError);
    EXPECT_THROW(createDocument(b, data('F', pro)), InvoiceError);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from FAKTURY")).value(0).toInt(), before.value(0).toInt() + 1);
    // The pro-forma names the one VAT invoice made from it, a draft.
    EXPECT_EQ(rows(QStringLiteral("select coalesce(F.NUMER, 'szkic') from FAKTURY P join FAKTURY F"
                                  " on F.ID = P.FAKTURAPROF where P.ID = %1 and F.TYP = 'F'").arg(pro)),
              QStringList({"szkic"}));
    checkStays();
    EXPECT_EQ(rows(QStringLiteral("select count(*) from FAKTURY where TYP = 'F' and NUMER is null")),
              QStringList({"3"}));
}

TEST_F(InvoiceRace, ManyStaysAtOnce)
{
    constexpr int kStays = 60;
    // Stays 1000.. of client 1, each to be put on a VAT invoice and a pro-forma by both workstations.
    {
        fb::Transaction tr(m_db);
        fb::Statement st(tr, QStringLiteral(
            "insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, NETTO, SVAT,\n"
            "  BRUTTO, FAKTURA, PROFORMA)\n"
            "values (:ID, 1, 1, 10, '2025-08-01', '2025-08-02', 1, 'N', 100, '23 %', 123, 0, 0)"));
        for (int i = 0; i < kStays; ++i) {
            st.setInt(QStringLiteral("ID"), 1000 + i);
            st.execute();
        }
        tr.commit();
    }
    std::atomic<int> added{0}, refusedCount{0};
    std::barrier sync(2);
    auto workstation = [&](fb::Connection &c) {
        fb::Transaction tr(c);
        // The two workstations' own documents, drawn again when their numbers collide.
        auto create = [&](char type) {
            for (;;) {
                try {
                    return createDocument(tr, data(type));
                } catch (const fb::Error &e) {
                    if (!e.isLockConflict())
                        throw;
                }
            }
        };
        const qint64 invoice = create('F');
        const qint64 proforma = create('P');
        for (int i = 0; i < kStays; ++i) {
            for (const auto &[doc, type] : {std::pair{invoice, 'F'}, std::pair{proforma, 'P'}}) {
                sync.arrive_and_wait();
                const bool lost = refused([&] { addLines(tr, doc, type, {stayLine(1000 + i)}); });
                ++(lost ? refusedCount : added);
            }
        }
        tr.commit();
    };
    std::thread a([&] { workstation(m_a); });
    std::thread b([&] { workstation(m_b); });
    a.join();
    b.join();
    std::printf("added %d, refused %d\n", added.load(), refusedCount.load());
    // Each stay reached exactly one VAT invoice and one pro-forma; the losers kept nothing.
    EXPECT_EQ(added.load(), 2 * kStays);
    EXPECT_EQ(refusedCount.load(), 2 * kStays);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from FAKTURYDETAL")).value(0).toInt(), added.load());
    EXPECT_TRUE(rows(QStringLiteral("select ID from REZERWACJE where ID >= 1000 and (FAKTURA = 0 or PROFORMA = 0)"))
                    .isEmpty());
    checkStays();
}

} // namespace
