// Two workstations race to save overlapping stays of the same rooms on a real
// Firebird server. Each workstation is a process of its own (this program run
// again as a worker) doing what the reservation editor does: a new booking in
// its own transaction, its lines, then "OK". Afterwards no room may hold two
// overlapping stays, and a save that was refused must have left nothing.
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "reservations/ReservationEdit.h"

#include "support/ReservationFixture.h"
#include "support/ServerDatabase.h"
#include "support/ServerFixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace hv;
using hv::test::ServerDatabase;

namespace {

const char *kDbVar = "HV_RACE_DB";
const char *kSeedVar = "HV_RACE_SEED";
const char *kRoundsVar = "HV_RACE_ROUNDS";
const char *kStartVar = "HV_RACE_START";
constexpr int kRounds = 200;

qint64 scalar(fb::Connection &c, const QString &sql)
{
    fb::Transaction tr(c);
    fb::Statement st(tr, sql);
    st.execute();
    const qint64 v = st.next() ? st.toInt(0) : -1;
    st.close();
    tr.commit();
    return v;
}

class DoubleBooking : public test::ServerFixture
{
protected:
    QString prefix() const override { return QStringLiteral("race"); }
    QString fixtureRows() const override { return QString::fromUtf8(hv::test::kReservationFixture); }

    void SetUp() override
    {
        ServerFixture::SetUp();
        if (!ready())
            return;
        // A slow server: the save's write of the booking takes a while, so the
        // time between a workstation's conflict check and its commit is long
        // enough for the other one to run its own check in between.
        m_db.executeScript(QStringLiteral("set term ^ ;\n"
                                          "create trigger UNIA_POWOLI for UNIA before update as\n"
                                          "declare variable i integer = 0;\n"
                                          "begin\n"
                                          "  while (i < 1000000) do i = i + 1;\n"
                                          "end^\n"
                                          "set term ; ^\n"));
    }
};

struct WorkerReport
{
    QSet<qint64> saved;
    QSet<qint64> refused;
    int conflicts = 0;
    int busy = 0;
    bool done = false;
};

WorkerReport parseReport(const QByteArray &out)
{
    WorkerReport r;
    for (const QByteArray &raw : out.split('\n')) {
        const QList<QByteArray> parts = raw.trimmed().split(' ');
        if (parts.size() == 2 && parts[0] == "SAVED")
            r.saved << parts[1].toLongLong();
        else if (parts.size() == 3 && parts[0] == "REFUSED") {
            r.refused << parts[2].toLongLong();
            (parts[1] == "busy" ? r.busy : r.conflicts)++;
        } else if (parts.size() == 1 && parts[0] == "DONE")
            r.done = true;
    }
    return r;
}

TEST_F(DoubleBooking, TwoWorkstationsRaceForTheSameRooms)
{
    const qint64 startAt = QDateTime::currentMSecsSinceEpoch() + 1500;
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int w = 0; w < 2; ++w) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QString::fromLatin1(kDbVar), m_name);
        e.insert(QString::fromLatin1(kSeedVar), QString::number(1000 + w));
        e.insert(QString::fromLatin1(kRoundsVar), QString::number(kRounds));
        e.insert(QString::fromLatin1(kStartVar), QString::number(startAt));
        p->setProcessEnvironment(e);
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=DoubleBookingWorker.*"), QStringLiteral("--gtest_brief=1")});
        ASSERT_TRUE(p->waitForStarted(10000));
        workers.push_back(std::move(p));
    }
    std::vector<WorkerReport> reports;
    for (auto &p : workers) {
        ASSERT_TRUE(p->waitForFinished(240000)) << "a worker did not finish";
        const QByteArray out = p->readAllStandardOutput();
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString() << p->readAllStandardError().toStdString();
        reports.push_back(parseReport(out));
        ASSERT_TRUE(reports.back().done) << out.toStdString();
    }

    QSet<qint64> saved, refused;
    int conflicts = 0, busy = 0;
    for (const WorkerReport &r : reports) {
        saved += r.saved;
        refused += r.refused;
        conflicts += r.conflicts;
        busy += r.busy;
    }
    std::printf("saved %lld, refused by the conflict check %d, refused as busy %d\n", qint64(saved.size()), conflicts, busy);
    // The race must really have happened: both kinds of refusal and successes.
    EXPECT_GT(saved.size(), 10);
    EXPECT_GT(conflicts, 0);
    EXPECT_EQ(saved.size() + refused.size(), 2 * kRounds);

    // No room holds two overlapping stays.
    EXPECT_EQ(scalar(m_db, QStringLiteral("select count(*) from REZERWACJE A join REZERWACJE B\n"
                                          "  on B.POKOJ_ID = A.POKOJ_ID and B.ID > A.ID\n"
                                          " and B.DATA1 < A.DATA2 and A.DATA1 < B.DATA2")),
              0);
    // Exactly the saved bookings exist (plus the one of the fixture), each with its lines.
    EXPECT_EQ(scalar(m_db, QStringLiteral("select count(*) from UNIA")), saved.size() + 1);
    EXPECT_EQ(scalar(m_db, QStringLiteral("select count(*) from UNIA U where not exists "
                                          "(select 1 from REZERWACJE R where R.UNIA_ID = U.ID)")),
              0);
    for (qint64 id : refused) {
        EXPECT_EQ(scalar(m_db, QStringLiteral("select count(*) from UNIA where ID = %1").arg(id)), 0) << id;
        EXPECT_EQ(scalar(m_db, QStringLiteral("select count(*) from REZERWACJE where UNIA_ID = %1").arg(id)), 0) << id;
    }
    for (qint64 id : saved)
        EXPECT_EQ(scalar(m_db, QStringLiteral("select count(*) from UNIA where ID = %1 and STATUS = 'R' and BRUTTO > 0").arg(id)), 1) << id;
    // The rooms are free again: nothing is left locked.
    fb::Transaction tr(m_db);
    fb::Statement lock(tr, QStringLiteral("select ID from POKOJE where ID in (1, 2) with lock"));
    EXPECT_NO_THROW({
        lock.execute();
        while (lock.next()) {
        }
    });
    tr.rollback();
}

// One workstation of the race above; only runs when started by it.
TEST(DoubleBookingWorker, OneWorkstation)
{
    const QString name = qEnvironmentVariable(kDbVar);
    if (name.isEmpty())
        GTEST_SKIP() << "a worker process of DoubleBooking.TwoWorkstationsRaceForTheSameRooms";
    QRandomGenerator rnd(quint32(qEnvironmentVariableIntValue(kSeedVar)));
    const int rounds = qEnvironmentVariableIntValue(kRoundsVar);
    const qint64 startAt = qEnvironmentVariable(kStartVar).toLongLong();

    fb::Connection c;
    c.open(name, ServerDatabase::account());
    ReservationEdit edit(c);
    while (QDateTime::currentMSecsSinceEpoch() < startAt)
        QThread::msleep(5);

    const QDate base(2027, 6, 1);
    for (int i = 0; i < rounds; ++i) {
        // A stay of 1 to 4 nights in June or July in room 101, 102 or both:
        // the two workstations keep meeting each other.
        const QDate arrival = base.addDays(rnd.bounded(60));
        const QDate departure = arrival.addDays(1 + rnd.bounded(4));
        const int rooms = rnd.bounded(3);
        const qint64 id = edit.createBooking(1 + rnd.bounded(3), base.addDays(-30));
        if (rooms != 1)
            edit.addLine(1, arrival, departure);
        if (rooms != 0)
            edit.addLine(2, arrival, departure);
        const BookingTotals t = edit.totals();
        ReservationEdit::SaveOutcome out = edit.save(t.brutto, edit.prepaymentFor(t.brutto));
        // Told that the other workstation is saving, the user tries again a
        // few times; once the other save is in, the check sees its stays.
        for (int retry = 0; retry < 3 && out.result == ReservationEdit::SaveResult::RoomBusy; ++retry) {
            QThread::msleep(20);
            out = edit.save(t.brutto, edit.prepaymentFor(t.brutto));
        }
        switch (out.result) {
        case ReservationEdit::SaveResult::Saved:
            std::printf("SAVED %lld\n", id);
            break;
        case ReservationEdit::SaveResult::Conflicts:
            std::printf("REFUSED conflict %lld\n", id);
            break;
        case ReservationEdit::SaveResult::RoomBusy:
            std::printf("REFUSED busy %lld\n", id);
            break;
        }
        // The window closes: whatever was not saved is rolled back.
        edit.close();
    }
    std::printf("DONE\n");
    std::fflush(stdout);
}

} // namespace
