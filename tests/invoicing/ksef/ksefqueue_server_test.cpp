// Two workstations send one queue of 200 issued invoices at once, on a real
// Firebird server, through the program's KSeF client to the stand-in KSeF,
// which breaks off its answer to every tenth send. Each invoice ends accepted
// exactly once with the number and receipt KSeF holds for it; none is left.
#include "invoicing/ksef/KsefClientPort.h"
#include "invoicing/ksef/KsefQueue.h"
#include "invoicing/ksef/KsefQueueRun.h"

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/KsefSchema.h"
#include "support/KsefStandIn.h"
#include "support/KsefTestInvoice.h"
#include "support/ServerFixture.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::invoicing::ksef;

namespace {

const QString kNip = QStringLiteral("7251801126");
const QString kToken = QStringLiteral("20270105-EC-0123456789-ABCDEF0123-01|nip-7251801126|0a1b2c3d4e5f");
constexpr int kInvoices = 200;

QByteArray fa3(const QString &number) { return test::ksefTestInvoice(number, kNip); }

class KsefQueueServer : public test::TwoWorkstations
{
protected:
    QString prefix() const override { return QStringLiteral("ksefq"); }
    QString fixtureRows() const override
    {
        return QStringLiteral("insert into KLIENCI (ID, NAZWISKO) values (1, 'Firma Górska sp. z o.o.');\n");
    }

    void issueAll()
    {
        fb::Transaction tr(m_db);
        fb::Statement st(tr, QStringLiteral(
            "insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, ZAMKNIETE, KSEF, KSEFPLIK, KSEFSKROT, KSEFCZAS)"
            " values (:ID, 1, 'F', :N, current_date, 'T', 'W', :P, :H, current_timestamp)"));
        for (int id = 1; id <= kInvoices; ++id) {
            const QString number = QStringLiteral("FV/2027/%1").arg(id);
            const QByteArray xml = fa3(number);
            st.setInt(QStringLiteral("ID"), id);
            st.setString(QStringLiteral("N"), number);
            st.setBlob(QStringLiteral("P"), xml);
            st.setString(QStringLiteral("H"), QString::fromLatin1(
                QCryptographicHash::hash(xml, QCryptographicHash::Sha256).toBase64()));
            st.execute();
        }
        tr.commit();
    }

    QStringList rows(const QString &sql)
    {
        fb::Transaction tr(m_db);
        fb::Statement st(tr, sql);
        st.execute();
        QStringList out;
        while (st.next()) {
            QStringList cells;
            for (int i = 0; i < st.columnCount(); ++i)
                cells << (st.isNull(i) ? QStringLiteral("null")
                          : st.columnInfo(i).type == fb::FieldType::Blob ? QString::fromUtf8(st.toBlob(i))
                                                                          : st.toString(i).trimmed());
            out << cells.join(u'|');
        }
        tr.commit();
        return out;
    }

    void exec(const QString &sql)
    {
        fb::Transaction tr(m_db);
        fb::Statement st(tr, sql);
        st.execute();
        tr.commit();
    }
};

// One workstation's sender: its own attachment, client and thread.
struct Workstation
{
    fb::Connection &connection;
    QString name;
    KsefEndpoint endpoint;
    int accepted = 0;
    int runs = 0;
    QStringList problems;

    void runOnce()
    {
        std::unique_ptr<QThread> thread(QThread::create([this] {
            try {
                fb::Transaction tr(connection);
                KsefQueue queue(tr, name);
                KsefClientPort port(endpoint, api::KsefAuthCredential::ksefToken(kToken), kNip);
                KsefRunOptions options;
                options.statusPollMs = 200;
                options.statusLimitMs = 30000;
                options.sendLimits = sendLimits(true);
                KsefQueueRun run(port, queue, options, {});
                const KsefRunReport r = run.run();
                accepted += r.accepted;
                problems += r.rejections;
                if (r.stoppedEarly())
                    problems << r.failure.userText();
                tr.commit();
            } catch (const std::exception &e) {
                problems << QString::fromUtf8(e.what());
            }
        }));
        thread->start();
        thread->wait();
        ++runs;
    }
};

TEST_F(KsefQueueServer, TwoWorkstationsSendOneQueueAndEachInvoiceIsAcceptedOnce)
{
    if (!ready())
        return;
    HV_REQUIRE_KSEF_STANDIN();
    test::KsefStandIn standIn;
    ASSERT_TRUE(standIn.isRunning()) << standIn.error().toStdString();
    ASSERT_TRUE(standIn.addToken(kToken, kNip));
    QString why;
    ASSERT_TRUE(standIn.control(QJsonObject{{QStringLiteral("dropEvery"), 10}}, &why)) << why.toStdString();
    issueAll();

    const KsefEndpoint endpoint{QUrl(standIn.url()), standIn.caCertificatePath()};
    Workstation a{m_a, QStringLiteral("recepcja/1"), endpoint, 0, 0, {}};
    Workstation b{m_b, QStringLiteral("biuro/2"), endpoint, 0, 0, {}};
    // Both at once; an invoice left for later (a pause after a passing
    // failure) is due again on the next round, as time would make it.
    for (int round = 0; round < 4; ++round) {
        std::unique_ptr<QThread> other(QThread::create([&] { b.runOnce(); }));
        other->start();
        a.runOnce();
        other->wait();
        if (rows(QStringLiteral("select ID from FAKTURY where KSEF <> 'K'")).isEmpty())
            break;
        exec(QStringLiteral("update FAKTURY set KSEFNASTEPNA = null where KSEF = 'W'"));
    }
    EXPECT_TRUE(a.problems.isEmpty()) << a.problems.join(u'\n').toStdString();
    EXPECT_TRUE(b.problems.isEmpty()) << b.problems.join(u'\n').toStdString();
    EXPECT_GT(a.accepted, 0);
    EXPECT_GT(b.accepted, 0);
    EXPECT_EQ(a.accepted + b.accepted, kInvoices) << "each invoice settled by one of them";
    EXPECT_TRUE(rows(QStringLiteral("select NUMER from FAKTURY where KSEF <> 'K' or KSEFZAJETA is not null")).isEmpty());

    // What KSeF holds: one accepted file per invoice, the one in the database.
    QHash<QString, QString> numberOf;   // invoice number → KSeF number
    int answers = 0;
    for (const QJsonValue &v : standIn.invoices()) {
        const QJsonObject o = v.toObject();
        ++answers;
        if (o.value(QStringLiteral("status")).toInt() != 200)
            continue;
        const QString number = o.value(QStringLiteral("invoiceNumber")).toString();
        EXPECT_FALSE(numberOf.contains(number)) << "accepted twice: " << number.toStdString();
        numberOf.insert(number, o.value(QStringLiteral("ksefNumber")).toString());
    }
    EXPECT_EQ(numberOf.size(), kInvoices);
    EXPECT_GE(answers, kInvoices);
    for (const QString &row : rows(QStringLiteral("select NUMER, KSEFNUMER, KSEFUPO from FAKTURY order by ID"))) {
        const QStringList c = row.split(u'|');
        ASSERT_EQ(c.size(), 3);
        EXPECT_EQ(c[1], numberOf.value(c[0])) << row.left(80).toStdString();
        EXPECT_TRUE(c[2].contains(c[1])) << "the receipt names its number: " << c[0].toStdString();
        EXPECT_TRUE(c[2].contains(c[0])) << "and the invoice: " << c[0].toStdString();
    }
}

TEST_F(KsefQueueServer, AfterARestartOrATakeOverKSeFIsAskedFirstAndNothingGoesTwice)
{
    if (!ready())
        return;
    HV_REQUIRE_KSEF_STANDIN();
    test::KsefStandIn standIn;
    ASSERT_TRUE(standIn.isRunning()) << standIn.error().toStdString();
    ASSERT_TRUE(standIn.addToken(kToken, kNip));
    // KSeF takes its time: the first program ends before the numbers come.
    ASSERT_TRUE(standIn.control(QJsonObject{{QStringLiteral("processingMs"), 3000}}));
    {
        fb::Transaction tr(m_db);
        fb::Statement st(tr, QStringLiteral(
            "insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, ZAMKNIETE, KSEF, KSEFPLIK, KSEFSKROT, KSEFCZAS)"
            " values (:ID, 1, 'F', :N, current_date, 'T', 'W', :P, :H, current_timestamp)"));
        for (int id = 1; id <= 4; ++id) {
            const QByteArray xml = fa3(QStringLiteral("FV/2027/%1").arg(id));
            st.setInt(QStringLiteral("ID"), id);
            st.setString(QStringLiteral("N"), QStringLiteral("FV/2027/%1").arg(id));
            st.setBlob(QStringLiteral("P"), xml);
            st.setString(QStringLiteral("H"), QString::fromLatin1(
                QCryptographicHash::hash(xml, QCryptographicHash::Sha256).toBase64()));
            st.execute();
        }
        tr.commit();
    }
    const KsefEndpoint endpoint{QUrl(standIn.url()), standIn.caCertificatePath()};
    const auto runOn = [&](fb::Connection &c, const QString &name, int statusLimitMs, bool dieAfterSending) {
        KsefRunReport report;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            fb::Transaction tr(c);
            KsefQueue queue(tr, name);
            KsefClientPort port(endpoint, api::KsefAuthCredential::ksefToken(kToken), kNip);
            if (dieAfterSending) {
                // Claims two, sends them, and is gone before it reads an answer.
                for (const KsefClaim &claim : queue.claim(2)) {
                    QString session, reference;
                    if (port.openSession(session).isError())
                        return;
                    KsefSendFile file;
                    file.number = claim.number;
                    file.xml = claim.xml;
                    file.sha256 = claim.sha256;
                    if (!port.sendInvoice(session, file, reference).isError())
                        queue.markSent(claim.id, session, reference);
                }
                tr.commit();
                return;
            }
            KsefRunOptions options;
            options.statusPollMs = 200;
            options.statusLimitMs = statusLimitMs;
            options.sendLimits = sendLimits(true);
            KsefQueueRun run(port, queue, options, {});
            report = run.run();
            tr.commit();
        }));
        thread->start();
        thread->wait();
        return report;
    };

    // Workstation A sends two and dies; the program on B sends the other
    // two and stops before KSeF answers.
    runOn(m_a, QStringLiteral("recepcja/1"), 0, true);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from FAKTURY where KSEFZAJETA = 'recepcja/1' and KSEFREF is not null")),
              QStringList{QStringLiteral("2")});
    const KsefRunReport first = runOn(m_b, QStringLiteral("biuro/2"), 100, false);
    EXPECT_EQ(first.accepted, 0);
    EXPECT_EQ(first.deferred, 2);
    EXPECT_EQ(standIn.invoices().size(), 4);

    // A's claims time out, B's pause ends; B starts again (a new attachment, a new client).
    exec(QStringLiteral("update FAKTURY set KSEFZAJETACZAS = dateadd(hour, -1, current_timestamp)"
                        " where KSEFZAJETA = 'recepcja/1'"));
    exec(QStringLiteral("update FAKTURY set KSEFNASTEPNA = null"));
    fb::Connection restarted;
    restarted.open(m_name, test::ServerDatabase::account());
    const KsefRunReport second = runOn(restarted, QStringLiteral("biuro/2"), 20000, false);
    EXPECT_EQ(second.accepted, 4) << second.failure.userText().toStdString();
    EXPECT_TRUE(second.rejections.isEmpty()) << second.rejections.join(u'\n').toStdString();
    EXPECT_EQ(standIn.invoices().size(), 4) << "each status asked, nothing sent again";
    EXPECT_TRUE(rows(QStringLiteral("select ID from FAKTURY where KSEF <> 'K' or KSEFUPO is null")).isEmpty());
    restarted.close();
}

} // namespace
