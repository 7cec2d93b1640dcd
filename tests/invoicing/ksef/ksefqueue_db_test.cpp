// The queue of invoices for KSeF as the database keeps it: one workstation
// claims an invoice at a time, a claim of a workstation that died is taken
// over after the time-out (asking KSeF first about what it had sent), the
// answers move the state, and everything outlives a restart of the program.
#include "invoicing/ksef/KsefQueue.h"
#include "invoicing/ksef/KsefQueueRun.h"

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/FakeKsefPort.h"
#include "support/TempDatabase.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::invoicing::ksef;
using hv::test::FakeKsef;
using hv::test::FakeKsefPort;

namespace {

class KsefQueueDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = std::make_unique<hv::test::TempDatabase>();
        db->runScript(QStringLiteral(
            "insert into KLIENCI (ID, NAZWISKO) values (1, 'Nowak');\n"));
        trA = std::make_unique<fb::Transaction>(db->connection());
        other = std::make_unique<fb::Connection>();
        other->open(db->path(), hv::test::TempDatabase::connectParams());
        trB = std::make_unique<fb::Transaction>(*other);
    }

    void TearDown() override
    {
        trB.reset();
        other.reset();
        trA.reset();
        db.reset();
    }

    static QByteArray fileOf(int id) { return QStringLiteral("<Faktura><P_2>FV/2027/%1</P_2></Faktura>").arg(id).toUtf8(); }

    void issue(int from, int to, const QString &state = QStringLiteral("W"))
    {
        for (int id = from; id <= to; ++id) {
            fb::Statement st(*trA, QStringLiteral(
                "insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, ZAMKNIETE, KSEF, KSEFPLIK, KSEFSKROT, KSEFCZAS)"
                " values (:ID, 1, 'F', :N, '2027-01-05', 'T', :S, :P, :H, dateadd(second, :ID, timestamp '2027-01-05 08:00'))"));
            st.setInt(QStringLiteral("ID"), id);
            st.setString(QStringLiteral("N"), QStringLiteral("FV/2027/%1").arg(id));
            st.setString(QStringLiteral("S"), state);
            st.setBlob(QStringLiteral("P"), fileOf(id));
            st.setString(QStringLiteral("H"), QString::fromLatin1(
                QCryptographicHash::hash(fileOf(id), QCryptographicHash::Sha256).toBase64()));
            st.execute();
        }
        trA->commitRetaining();
    }

    QStringList rows(const QString &sql)
    {
        fb::Connection c;
        c.open(db->path(), hv::test::TempDatabase::connectParams());
        fb::Transaction t(c);
        fb::Statement st(t, sql);
        st.execute();
        QStringList out;
        while (st.next()) {
            QStringList cols;
            for (int i = 0; i < st.columnCount(); ++i)
                cols << (st.isNull(i) ? QStringLiteral("null") : st.value(i).toString());
            out << cols.join(u'|');
        }
        return out;
    }

    // A workstation silent since an hour ago.
    void ageClaims() { trA->connection(); exec(QStringLiteral(
        "update FAKTURY set KSEFZAJETACZAS = dateadd(hour, -1, current_timestamp) where KSEFZAJETA is not null")); }

    void exec(const QString &sql)
    {
        fb::Statement st(*trA, sql);
        st.execute();
        trA->commitRetaining();
    }

    static KsefRunOptions fast()
    {
        KsefRunOptions o;
        o.statusPollMs = 1;
        o.statusLimitMs = 2000;
        o.sendLimits = {0, 0, 0};
        return o;
    }

    std::unique_ptr<hv::test::TempDatabase> db;
    std::unique_ptr<fb::Transaction> trA;
    std::unique_ptr<fb::Connection> other;
    std::unique_ptr<fb::Transaction> trB;
};

TEST_F(KsefQueueDb, AnInvoiceIsClaimedByOneWorkstationUntilItsClaimTimesOut)
{
    issue(1, 4);
    KsefQueue a(*trA, QStringLiteral("recepcja/1"));
    KsefQueue b(*trB, QStringLiteral("biuro/7"));

    const QList<KsefClaim> mine = a.claim(3);
    ASSERT_EQ(mine.size(), 3);
    EXPECT_EQ(mine[0].number, QStringLiteral("FV/2027/1")) << "oldest first";
    EXPECT_EQ(mine[0].xml, fileOf(1));
    EXPECT_EQ(mine[0].sha256, QCryptographicHash::hash(fileOf(1), QCryptographicHash::Sha256));

    const QList<KsefClaim> theirs = b.claim(10);
    ASSERT_EQ(theirs.size(), 1) << "only the one nobody holds";
    EXPECT_EQ(theirs[0].id, 4);
    EXPECT_FALSE(b.claimOne(1)) << "held by a live workstation";
    EXPECT_FALSE(b.markAccepted(1, QStringLiteral("x"), "u")) << "only the holder writes";

    // recepcja/1 dies; after the time-out its claims are taken over.
    ageClaims();
    KsefClaim taken;
    ASSERT_TRUE(b.claimOne(2, &taken));
    EXPECT_EQ(taken.previousHolder, QStringLiteral("recepcja/1"));
    EXPECT_FALSE(a.markAccepted(2, QStringLiteral("7251801126-20270105-000000000002-00"), "u"))
        << "a claim taken over is no longer the old holder's";
    EXPECT_TRUE(b.markAccepted(2, QStringLiteral("7251801126-20270105-000000000002-00"), "<UPO/>"));
    EXPECT_EQ(rows(QStringLiteral("select KSEF, KSEFNUMER, KSEFZAJETA, cast(KSEFUPO as varchar(20)) from FAKTURY where ID = 2")),
              QStringList{QStringLiteral("K|7251801126-20270105-000000000002-00|null|<UPO/>")});
}

TEST_F(KsefQueueDb, AnswersMoveTheStateAndAPassingFailureWaitsLongerEachTime)
{
    issue(1, 3);
    issue(4, 4, QStringLiteral("K"));
    KsefQueue a(*trA, QStringLiteral("recepcja/1"));
    ASSERT_EQ(a.claim(10).size(), 3) << "an accepted invoice is never claimed";

    EXPECT_TRUE(a.markRejected(1, 450, QStringLiteral("Błąd weryfikacji semantyki dokumentu faktury")));
    EXPECT_TRUE(a.markSent(3, QStringLiteral("S-1"), QStringLiteral("R-1")));
    EXPECT_TRUE(a.markRetry(2, QStringLiteral("Błąd po stronie KSeF (HTTP 503)"), KsefQueue::retryPauseSeconds(1)));
    EXPECT_TRUE(a.release(3, 60));
    EXPECT_EQ(rows(QStringLiteral(
                  "select ID, KSEF, KSEFKOD, KSEFPOWOD, KSEFPROBY, KSEFBLAD, KSEFSESJA, KSEFREF, KSEFZAJETA,"
                  " iif(KSEFNASTEPNA > current_timestamp, 'later', 'now') from FAKTURY where ID < 4 order by ID")),
              (QStringList{QStringLiteral("1|O|450|Błąd weryfikacji semantyki dokumentu faktury|null|null|null|null|null|now"),
                           QStringLiteral("2|W|null|null|1|Błąd po stronie KSeF (HTTP 503)|null|null|null|later"),
                           QStringLiteral("3|W|null|null|null|null|S-1|R-1|null|later")}));
    EXPECT_TRUE(a.claim(10).isEmpty()) << "nothing is due before its pause ends";

    exec(QStringLiteral("update FAKTURY set KSEFNASTEPNA = null where ID = 3"));
    const QList<KsefClaim> again = a.claim(10);
    ASSERT_EQ(again.size(), 1);
    EXPECT_TRUE(again[0].sentBefore()) << "its references come along: KSeF is asked first";

    EXPECT_EQ(KsefQueue::retryPauseSeconds(1), 60);
    EXPECT_EQ(KsefQueue::retryPauseSeconds(2), 120);
    EXPECT_EQ(KsefQueue::retryPauseSeconds(4), 480);
    EXPECT_EQ(KsefQueue::retryPauseSeconds(30), 3600);
}

TEST_F(KsefQueueDb, ARunSendsEachInvoiceOnceAndALostAnswerEndsAsTheSameNumber)
{
    // A lost answer: the session is asked whether the file arrived; when it
    // cannot say, the file goes again and KSeF's 440 names the first number.
    for (const bool lookupFails : {false, true}) {
        SCOPED_TRACE(lookupFails ? "the session cannot be asked" : "the session is asked");
        exec(QStringLiteral("delete from FAKTURY"));
        issue(1, 25);
        FakeKsef ksef;
        ksef.dropEvery = 4;
        ksef.processingReads = 1;
        ksef.lookupFails = lookupFails;
        FakeKsefPort port(ksef);
        KsefQueue a(*trA, QStringLiteral("recepcja/1"));
        int lastDone = -1, lastTotal = -1;
        KsefQueueRun run(port, a, fast(), {[&](int d, int t, const QString &) { lastDone = d; lastTotal = t; }, {}, {}});
        KsefRunReport report = run.run();
        for (int i = 0; i < 5 && rows(QStringLiteral("select ID from FAKTURY where KSEF = 'W'")).size(); ++i) {
            exec(QStringLiteral("update FAKTURY set KSEFNASTEPNA = null"));
            KsefQueueRun again(port, a, fast(), {});
            report.accepted += again.run().accepted;
        }
        EXPECT_EQ(report.accepted, 25);
        EXPECT_EQ(lastTotal, 25);
        EXPECT_GT(lastDone, 0);
        EXPECT_TRUE(rows(QStringLiteral("select ID from FAKTURY where KSEF <> 'K'")).isEmpty());
        EXPECT_EQ(ksef.acceptedBy.size(), 25);
        EXPECT_EQ(ksef.lookups, ksef.sends / 4) << "one look-up per lost answer";
        if (lookupFails)
            EXPECT_EQ(ksef.sends, 25 + ksef.lookups) << "each lost one sent once more";
        else
            EXPECT_EQ(ksef.sends, 25) << "nothing sent twice";
        // Each invoice holds the number KSeF gave its file first, with its receipt.
        for (const QString &row : rows(QStringLiteral("select NUMER, KSEFNUMER, KSEFUPO from FAKTURY"))) {
            const QStringList c = row.split(u'|');
            EXPECT_EQ(c[1], ksef.byReference.value(ksef.acceptedBy.value(c[0])).ksefNumber) << row.toStdString();
            EXPECT_TRUE(c[2].contains(c[1]));
        }
    }
}

TEST_F(KsefQueueDb, RejectionsDuplicatesAndFailuresEndWhereTheyShould)
{
    issue(1, 4);
    FakeKsef ksef;
    FakeKsefPort port(ksef);
    // FV/2027/3 is in KSeF already with other bytes: a real duplicate.
    KsefSendFile earlier;
    earlier.number = QStringLiteral("FV/2027/3");
    earlier.xml = "other";
    earlier.sha256 = QCryptographicHash::hash(earlier.xml, QCryptographicHash::Sha256);
    QString earlierReference;
    port.sendInvoice(QStringLiteral("S-0"), earlier, earlierReference);
    ksef.rejectCodes = {450};
    api::KsefError busy;
    busy.failure = api::KsefFailure::ServerError;
    busy.httpStatus = 503;
    ksef.sendFailures = {api::KsefError(), busy};
    KsefQueue a(*trA, QStringLiteral("recepcja/1"));
    KsefQueueRun run(port, a, fast(), {});
    const KsefRunReport report = run.run();
    EXPECT_EQ(report.accepted, 1);
    EXPECT_EQ(report.rejected, 2);
    EXPECT_EQ(report.deferred, 1);
    EXPECT_EQ(rows(QStringLiteral("select ID, KSEF, KSEFKOD, KSEFPROBY from FAKTURY order by ID")),
              (QStringList{QStringLiteral("1|O|450|null"), QStringLiteral("2|W|null|1"),
                           QStringLiteral("3|O|440|null"), QStringLiteral("4|K|null|null")}));
    const QStringList reasons = rows(QStringLiteral("select KSEFPOWOD from FAKTURY where KSEF = 'O' order by ID"));
    ASSERT_EQ(reasons.size(), 2);
    EXPECT_FALSE(reasons[0].isEmpty());
    EXPECT_NE(reasons[0], reasons[1]);
    EXPECT_EQ(report.rejections.size(), 2);
    EXPECT_TRUE(report.rejections[0].startsWith(QStringLiteral("FV/2027/1: ")));
}

TEST_F(KsefQueueDb, AStoppedProgramsSendsAreAskedAfterOnTheNextStartAndNotSentAgain)
{
    issue(1, 6);
    FakeKsef ksef;
    ksef.processingReads = 1000;   // KSeF takes its time: the first program ends first
    {
        FakeKsefPort port(ksef);
        KsefQueue a(*trA, QStringLiteral("recepcja/1"));
        KsefRunOptions o = fast();
        o.statusLimitMs = 10;
        KsefQueueRun run(port, a, o, {});
        const KsefRunReport r = run.run();
        EXPECT_EQ(r.accepted, 0);
        EXPECT_EQ(r.deferred, 6);
    }
    EXPECT_EQ(ksef.sends, 6);
    // The program ends; the state is in the database only.
    trA.reset();
    db->reopen();
    trA = std::make_unique<fb::Transaction>(db->connection());
    exec(QStringLiteral("update FAKTURY set KSEFNASTEPNA = null"));
    for (auto &h : ksef.byReference)
        h.statusReadsLeft = 0;
    FakeKsefPort port(ksef);
    KsefQueue a(*trA, QStringLiteral("recepcja/1"));
    KsefQueueRun run(port, a, fast(), {});
    EXPECT_EQ(run.run().accepted, 6);
    EXPECT_EQ(ksef.sends, 6) << "nothing sent twice";
    EXPECT_EQ(ksef.sessionsOpened, 1) << "no session needed to ask";
}

TEST_F(KsefQueueDb, ATakerAsksAfterTheDeadWorkstationsSendFirst)
{
    issue(1, 1);
    FakeKsef ksef;
    FakeKsefPort port(ksef);
    KsefQueue a(*trA, QStringLiteral("recepcja/1"));
    QList<KsefClaim> c = a.claim(1);
    ASSERT_EQ(c.size(), 1);
    QString session, reference;
    ASSERT_FALSE(port.openSession(session).isError());
    KsefSendFile file;
    file.number = c[0].number;
    file.xml = c[0].xml;
    file.sha256 = c[0].sha256;
    ASSERT_FALSE(port.sendInvoice(session, file, reference).isError());
    ASSERT_TRUE(a.markSent(1, session, reference));
    // recepcja/1 dies here, before it read the answer.
    ageClaims();
    KsefQueue b(*trB, QStringLiteral("biuro/7"));
    KsefQueueRun run(port, b, fast(), {});
    EXPECT_EQ(run.run().accepted, 1);
    EXPECT_EQ(ksef.sends, 1);
    EXPECT_EQ(rows(QStringLiteral("select KSEF, KSEFNUMER from FAKTURY")),
              QStringList{QStringLiteral("K|") + ksef.byReference.value(reference).ksefNumber});
}

TEST_F(KsefQueueDb, KSeFOutOfReachStopsTheRunAndKeepsEveryInvoice)
{
    issue(1, 5);
    FakeKsef ksef;
    ksef.openFails = true;
    FakeKsefPort port(ksef);
    KsefQueue a(*trA, QStringLiteral("recepcja/1"));
    KsefQueueRun run(port, a, fast(), {});
    const KsefRunReport r = run.run();
    EXPECT_TRUE(r.stoppedEarly());
    EXPECT_EQ(r.failure.failure, api::KsefFailure::Unreachable);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from FAKTURY where KSEF = 'W' and KSEFZAJETA is null")),
              QStringList{QStringLiteral("5")});
}

TEST_F(KsefQueueDb, ATechnicalCorrectionGoesInsteadOfTheFileAndAnOfflineOneNamesTheOriginal)
{
    issue(1, 2);
    const QByteArray corrected = "<Faktura><P_2>poprawiona</P_2></Faktura>";
    const QByteArray correctedHash = QCryptographicHash::hash(corrected, QCryptographicHash::Sha256);
    for (int id : {1, 2}) {
        fb::Statement st(*trA, QStringLiteral(
            "update FAKTURY set KSEFPLIKKOR = :P, KSEFSKROTKOR = :H, KSEFOFFLINE = :O where ID = :ID"));
        st.setBlob(QStringLiteral("P"), corrected);
        st.setString(QStringLiteral("H"), QString::fromLatin1(correctedHash.toBase64()));
        // 1 was issued offline, 2 online (rejected, then corrected)
        id == 1 ? st.setString(QStringLiteral("O"), QStringLiteral("T")) : st.setNull(QStringLiteral("O"));
        st.setInt(QStringLiteral("ID"), id);
        st.execute();
    }
    trA->commitRetaining();
    FakeKsef ksef;
    FakeKsefPort port(ksef);
    KsefQueue a(*trA, QStringLiteral("recepcja/1"));
    KsefQueueRun run(port, a, fast(), {});
    EXPECT_EQ(run.run().accepted, 2);
    ASSERT_EQ(ksef.files.size(), 2);
    for (const KsefSendFile &f : ksef.files) {
        EXPECT_EQ(f.xml, corrected);
        EXPECT_EQ(f.sha256, correctedHash);
    }
    EXPECT_TRUE(ksef.files[0].offline);
    EXPECT_EQ(ksef.files[0].hashOfCorrected, QCryptographicHash::hash(fileOf(1), QCryptographicHash::Sha256))
        << "an offline invoice names the file its codes were printed with";
    EXPECT_FALSE(ksef.files[1].offline);
    EXPECT_TRUE(ksef.files[1].hashOfCorrected.isEmpty()) << "a rejected online invoice goes again without it";
    EXPECT_EQ(rows(QStringLiteral("select count(*) from FAKTURY where KSEF = 'K' and KSEFPLIK is not null")),
              QStringList{QStringLiteral("2")}) << "the original file stays";
}

TEST_F(KsefQueueDb, AnInvoiceJustIssuedGoesFirstAndOnce)
{
    issue(1, 3);
    exec(QStringLiteral("update FAKTURY set KSEFNASTEPNA = dateadd(hour, 1, current_timestamp) where ID = 3"));
    FakeKsef ksef;
    FakeKsefPort port(ksef);
    KsefQueue a(*trA, QStringLiteral("recepcja/1"));
    KsefQueueRun first(port, a, fast(), {});
    EXPECT_EQ(first.run(2).accepted, 2) << "the due ones";
    ASSERT_EQ(ksef.files.size(), 2) << "each once, the one claimed first too";
    EXPECT_EQ(ksef.files[0].number, QStringLiteral("FV/2027/2"));
    EXPECT_EQ(ksef.files[1].number, QStringLiteral("FV/2027/1"));
    KsefQueueRun next(port, a, fast(), {});
    EXPECT_EQ(next.run(3).accepted, 1) << "sent whether due or not";
    EXPECT_EQ(ksef.files.size(), 3);
}

} // namespace
