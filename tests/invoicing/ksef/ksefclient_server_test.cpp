// The KSeF client end to end against the project's stand-in KSeF (HTTPS on
// loopback, its own test authority): both ways of authentication, a session
// with an accepted invoice, its number and receipt, and every fault the
// stand-in can be told to produce.
#include "invoicing/ksef/Fa3Builder.h"
#include "invoicing/ksef/GrossAmounts.h"
#include "invoicing/ksef/api/KsefCipher.h"
#include "invoicing/ksef/api/KsefClient.h"
#include "invoicing/ksef/api/KsefNumber.h"
#include "invoicing/ksef/api/UpoCheck.h"
#include "support/KsefSchema.h"
#include "support/KsefStandIn.h"
#include "support/KsefTestCertificates.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::invoicing::ksef;
using namespace hv::invoicing::ksef::api;
using namespace hv::test;

namespace {

const QString kNip = QStringLiteral("7251801126");
const QString kToken = QStringLiteral("20260105-EC-0123456789-ABCDEF0123-45|nip-7251801126|0f1e2d3c4b5a69788796a5b4c3d2e1f0");

// An FA(3) invoice of the seller, issued today (KSeF refuses a later date).
QByteArray invoiceFile(const QString &number, const char *gross = "420.00",
                       const QString &systemInfo = QStringLiteral("Halvora 2 test"))
{
    Fa3Invoice inv;
    inv.seller.nip = kNip;
    inv.seller.name = QStringLiteral("Hotel¦Pod Lipami");
    inv.seller.address = QStringLiteral("ul. Lipowa 1¦34-500 Zakopane");
    inv.buyer.name = QStringLiteral("Jan Kowalski");
    inv.number = number;
    inv.town = QStringLiteral("Zakopane");
    inv.issued = QDate::currentDate();
    inv.sold = inv.issued;
    inv.created = QDateTime::currentDateTimeUtc();
    inv.systemInfo = systemInfo;
    Fa3Line line;
    line.name = QStringLiteral("Pobyt, pokój 3");
    line.vatRate = QStringLiteral("8");
    Money m;
    Money::fromDecimalText(QString::fromLatin1(gross), m);
    line.grossGrosze = grossGrosze(m);
    inv.lines = {line};
    inv.paymentForm = 1;
    const Fa3Outcome out = buildFa3(inv);
    EXPECT_TRUE(out.ok()) << qPrintable(out.reasons.join(QLatin1Char(10)));
    return out.xml;
}

class KsefClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HV_REQUIRE_KSEF_SCHEMA();
        HV_REQUIRE_KSEF_STANDIN();
        standIn = std::make_unique<KsefStandIn>();
        ASSERT_TRUE(standIn->isRunning()) << qPrintable(standIn->error());
        // The hotel's authentication certificate comes from a test authority the stand-in trusts.
        folder = standIn->stateDir() + QStringLiteral("/client");
        QDir().mkpath(folder);
        authority = makeTestAuthority(folder, QStringLiteral("Testowe CA hotelu"));
        ASSERT_TRUE(authority.isValid());
        ASSERT_TRUE(standIn->trustAuthority(authority.certificatePem));
        ASSERT_TRUE(standIn->addToken(kToken, kNip));
    }

    KsefEndpoint endpoint() const { return {QUrl(standIn->url()), standIn->caCertificatePath()}; }

    KsefHttpOptions options()
    {
        KsefHttpOptions o;
        o.transferTimeoutMs = 10000;
        o.log = [this](const QString &line) { log << line; };
        return o;
    }

    KsefAuthCredential certificate(TestKeyKind kind = TestKeyKind::Rsa)
    {
        const TestCertificate c = makeSignedCertificate(folder,
                                                        kind == TestKeyKind::Rsa ? "hotel-rsa" : "hotel-ec", kind,
                                                        kNip, "4B53654601020304", authority);
        EXPECT_TRUE(c.isValid());
        return KsefAuthCredential::certificate(c.certificateDer, c.privateKeyDer);
    }

    // Sends one file in a fresh session and waits for KSeF's verdict.
    KsefInvoiceOutcome sendOne(KsefClient &client, const QString &number, const QByteArray &file,
                               const KsefSendOptions &send = {})
    {
        KsefOnlineSession session;
        EXPECT_FALSE(client.openSession(session).isError());
        KsefSentInvoice sent;
        const KsefError e = client.send(session, file, send, sent);
        EXPECT_FALSE(e.isError()) << qPrintable(e.userText());
        EXPECT_FALSE(client.close(session.referenceNumber).isError());
        return client.awaitOutcome(session.referenceNumber, sent.referenceNumber, number, file, 30000);
    }

    int heldWithStatus(int code)
    {
        int n = 0;
        for (const QJsonValue &v : standIn->invoices())
            n += v.toObject().value("status").toInt() == code ? 1 : 0;
        return n;
    }

    void expectNoSecretInLog(const QList<QByteArray> &secrets)
    {
        const QString all = log.join('\n');
        for (const QByteArray &s : secrets)
            EXPECT_FALSE(all.contains(QString::fromUtf8(s))) << "a secret in the log";
        EXPECT_FALSE(all.contains("Bearer"));
        EXPECT_FALSE(all.contains("sig="));
    }

    std::unique_ptr<KsefStandIn> standIn;
    QString folder;
    TestCertificate authority;
    QStringList log;
};

} // namespace

TEST_F(KsefClientTest, AnInvoiceAcceptedWithItsNumberAndReceipt_CertificateRsa)
{
    // The NIP as the parameters may keep it.
    KsefClient client(endpoint(), certificate(TestKeyKind::Rsa), QStringLiteral("725-180-11-26"), options());
    ASSERT_FALSE(client.authenticate().isError()) << qPrintable(log.join('\n'));
    const QByteArray file = invoiceFile("FV/1/2026");
    const KsefInvoiceOutcome out = sendOne(client, "FV/1/2026", file);
    ASSERT_EQ(out.state, KsefInvoiceOutcome::State::Accepted) << qPrintable(out.userText + out.error.userText());
    EXPECT_TRUE(isValidKsefNumber(out.ksefNumber));
    EXPECT_TRUE(out.ksefNumber.startsWith(kNip + '-'));
    EXPECT_FALSE(out.upoError.isError()) << qPrintable(out.upoError.userText());
    EXPECT_EQ(checkUpo(out.upo, out.ksefNumber, "FV/1/2026", sha256Base64(file)), UpoVerdict::Names);
    EXPECT_FALSE(out.duplicate);

    const QJsonArray held = standIn->invoices();
    ASSERT_EQ(held.size(), 1);
    const QJsonObject one = held.first().toObject();
    EXPECT_EQ(one.value("ksefNumber").toString(), out.ksefNumber);
    EXPECT_EQ(one.value("invoiceHash").toString(), sha256Base64(file));
    EXPECT_FALSE(one.value("offlineMode").toBool(true));
    EXPECT_TRUE(log.join('\n').contains("KSeF POST /v2/auth/xades-signature 202"));
}

TEST_F(KsefClientTest, CertificateEcAndKsefTokenAuthenticate)
{
    {
        KsefClient client(endpoint(), certificate(TestKeyKind::Ec), kNip, options());
        const KsefError e = client.authenticate();
        EXPECT_FALSE(e.isError()) << qPrintable(e.userText());
    }
    KsefClient client(endpoint(), KsefAuthCredential::ksefToken(kToken), kNip, options());
    const KsefError e = client.authenticate();
    ASSERT_FALSE(e.isError()) << qPrintable(e.userText());
    EXPECT_TRUE(log.join('\n').contains("KSeF POST /v2/auth/ksef-token 202"));
    const QByteArray file = invoiceFile("FV/2/2026");
    EXPECT_EQ(sendOne(client, "FV/2/2026", file).state, KsefInvoiceOutcome::State::Accepted);
    expectNoSecretInLog({kToken.toUtf8()});
}

TEST_F(KsefClientTest, AWrongTokenOrAnotherSellerIsRefusedInPolish)
{
    KsefClient wrongToken(endpoint(), KsefAuthCredential::ksefToken("not-registered"), kNip, options());
    KsefError e = wrongToken.authenticate();
    EXPECT_EQ(e.failure, KsefFailure::Unauthorized);
    EXPECT_EQ(e.code, 450);
    EXPECT_TRUE(e.userText().startsWith(QStringLiteral("Uwierzytelnienie w KSeF nie powiodło się: błędny token KSeF.")))
        << qPrintable(e.userText());
    EXPECT_FALSE(e.retryable());

    KsefClient otherSeller(endpoint(), certificate(), QStringLiteral("5265877635"), options());
    e = otherSeller.authenticate();
    EXPECT_EQ(e.code, 415) << qPrintable(e.userText());
    EXPECT_FALSE(otherSeller.isAuthenticated());
}

TEST_F(KsefClientTest, TheAccessTokenIsRefreshedWhenItRunsOut)
{
    ASSERT_TRUE(standIn->control(QJsonObject{{"accessTokenSeconds", 2}}));
    KsefClient client(endpoint(), KsefAuthCredential::ksefToken(kToken), kNip, options());
    ASSERT_FALSE(client.authenticate().isError());
    const QByteArray file = invoiceFile("FV/3/2026");
    EXPECT_EQ(sendOne(client, "FV/3/2026", file).state, KsefInvoiceOutcome::State::Accepted);
    EXPECT_TRUE(log.join('\n').contains("KSeF POST /v2/auth/token/refresh 200")) << qPrintable(log.join('\n'));
}

TEST_F(KsefClientTest, ARejectionKeepsItsCodeAndPolishReason)
{
    KsefClient client(endpoint(), KsefAuthCredential::ksefToken(kToken), kNip, options());
    ASSERT_TRUE(standIn->control(QJsonObject{
        {"reject", QJsonObject{{"code", 450}, {"description", "Błąd weryfikacji semantyki dokumentu faktury"},
                               {"details", QJsonArray{"Nieprawidłowa stawka."}}}}}));
    const KsefInvoiceOutcome out = sendOne(client, "FV/4/2026", invoiceFile("FV/4/2026"));
    ASSERT_EQ(out.state, KsefInvoiceOutcome::State::Rejected);
    EXPECT_EQ(out.code, 450);
    EXPECT_EQ(out.description, QStringLiteral("Błąd weryfikacji semantyki dokumentu faktury"));
    EXPECT_EQ(out.userText, QStringLiteral("KSeF odrzucił fakturę: błąd weryfikacji treści faktury. Szczegóły: "
                                           "Nieprawidłowa stawka."));
    EXPECT_EQ(out.remedy, RejectionRemedy::TechnicalCorrection);
    EXPECT_TRUE(out.ksefNumber.isEmpty());
    EXPECT_EQ(heldWithStatus(200), 0);
}

TEST_F(KsefClientTest, ADuplicateOfThisVeryFileCountsAsAccepted)
{
    KsefClient client(endpoint(), KsefAuthCredential::ksefToken(kToken), kNip, options());
    // As if an earlier send had been accepted and its answer lost.
    ASSERT_TRUE(standIn->control(QJsonObject{{"duplicate", true}}));
    const QByteArray file = invoiceFile("FV/5/2026");
    const KsefInvoiceOutcome out = sendOne(client, "FV/5/2026", file);
    ASSERT_EQ(out.state, KsefInvoiceOutcome::State::Accepted) << qPrintable(out.userText + out.error.userText());
    EXPECT_TRUE(out.duplicate);
    EXPECT_TRUE(isValidKsefNumber(out.ksefNumber));
    EXPECT_EQ(checkUpo(out.upo, out.ksefNumber, "FV/5/2026", sha256Base64(file)), UpoVerdict::Names);
    EXPECT_EQ(heldWithStatus(200), 1);

    // The same number with other content is a true duplicate: rejected.
    const KsefInvoiceOutcome other = sendOne(client, "FV/5/2026", invoiceFile("FV/5/2026", "99.00"));
    EXPECT_EQ(other.state, KsefInvoiceOutcome::State::Rejected);
    EXPECT_EQ(other.code, 440);
    EXPECT_FALSE(other.duplicate);
}

TEST_F(KsefClientTest, RateLimitsAreWaitedOutOrHandedBack)
{
    KsefClient client(endpoint(), KsefAuthCredential::ksefToken(kToken), kNip, options());
    ASSERT_FALSE(client.authenticate().isError());
    KsefOnlineSession session;
    ASSERT_FALSE(client.openSession(session).isError());
    ASSERT_TRUE(standIn->control(QJsonObject{{"throttle", QJsonObject{{"count", 2}, {"retryAfter", 1}}}}));
    const QByteArray file = invoiceFile("FV/6/2026");
    KsefSentInvoice sent;
    const KsefError e = client.send(session, file, {}, sent);
    EXPECT_FALSE(e.isError()) << qPrintable(e.userText());
    EXPECT_EQ(log.filter("429").size(), 2) << qPrintable(log.join('\n'));

    // A wait longer than the client's own goes back to the caller, retryable.
    ASSERT_TRUE(standIn->control(QJsonObject{{"throttle", QJsonObject{{"count", 1}, {"retryAfter", 120}}}}));
    KsefInvoiceStatus status;
    const KsefError limited = client.status(session.referenceNumber, sent.referenceNumber, status);
    EXPECT_EQ(limited.failure, KsefFailure::RateLimited);
    EXPECT_EQ(limited.retryAfterSeconds, 120);
    EXPECT_TRUE(limited.retryable());
    EXPECT_EQ(heldWithStatus(200) + heldWithStatus(100) + heldWithStatus(150), 1);
}

TEST_F(KsefClientTest, ADroppedAnswerIsFoundAgainByTheFileHash)
{
    KsefClient client(endpoint(), KsefAuthCredential::ksefToken(kToken), kNip, options());
    ASSERT_FALSE(client.authenticate().isError());
    KsefOnlineSession session;
    ASSERT_FALSE(client.openSession(session).isError());
    ASSERT_TRUE(standIn->control(QJsonObject{{"dropEvery", 1}}));
    const QByteArray file = invoiceFile("FV/7/2026");
    KsefSentInvoice sent;
    const KsefError e = client.send(session, file, {}, sent);
    ASSERT_EQ(e.failure, KsefFailure::NoAnswer) << qPrintable(e.userText() + log.join(QLatin1Char(10)));
    EXPECT_TRUE(e.retryable());
    ASSERT_TRUE(standIn->control(QJsonObject{{"dropEvery", 0}}));

    // Before sending again, what the session holds is read: the invoice is there.
    KsefInvoiceStatus status;
    bool found = false;
    ASSERT_FALSE(client.findInvoice(session.referenceNumber, sha256Base64(file), status, &found).isError());
    ASSERT_TRUE(found);
    const KsefInvoiceOutcome out =
        client.awaitOutcome(session.referenceNumber, status.referenceNumber, "FV/7/2026", file, 30000);
    EXPECT_EQ(out.state, KsefInvoiceOutcome::State::Accepted);
    EXPECT_EQ(standIn->invoices().size(), 1) << qPrintable(log.join('\n'));

    // The session's own count agrees once it is closed.
    ASSERT_FALSE(client.close(session.referenceNumber).isError());
    KsefSessionStatus closed;
    ASSERT_FALSE(client.sessionStatus(session.referenceNumber, closed).isError());
    EXPECT_TRUE(closed.code == 170 || closed.code == 200) << closed.code;
    EXPECT_EQ(closed.invoiceCount, 1);
}

TEST_F(KsefClientTest, ServerErrorsAreRetryableAndTheNextCallWorks)
{
    KsefClient client(endpoint(), KsefAuthCredential::ksefToken(kToken), kNip, options());
    ASSERT_FALSE(client.authenticate().isError());
    ASSERT_TRUE(standIn->control(QJsonObject{{"fail5xx", 1}}));
    KsefOnlineSession session;
    const KsefError e = client.openSession(session);
    EXPECT_EQ(e.failure, KsefFailure::ServerError);
    EXPECT_TRUE(e.retryable());
    EXPECT_FALSE(client.openSession(session).isError());
}

TEST_F(KsefClientTest, OfflineModeAndTechnicalCorrectionReachKsef)
{
    KsefClient client(endpoint(), KsefAuthCredential::ksefToken(kToken), kNip, options());
    // An offline invoice rejected for a technical fault...
    ASSERT_TRUE(standIn->control(QJsonObject{
        {"reject", QJsonObject{{"code", 430}, {"description", "Błąd weryfikacji pliku faktury"}}}}));
    const QByteArray rejected = invoiceFile("FV/8/2026");
    const KsefInvoiceOutcome first = sendOne(client, "FV/8/2026", rejected, {true, {}});
    ASSERT_EQ(first.state, KsefInvoiceOutcome::State::Rejected);
    EXPECT_EQ(first.remedy, RejectionRemedy::TechnicalCorrection);
    // ...goes again rebuilt, naming the rejected file's hash.
    const QByteArray rebuilt = invoiceFile("FV/8/2026", "420.00", QStringLiteral("Halvora 2 test, korekta"));
    ASSERT_NE(rebuilt, rejected);
    const KsefInvoiceOutcome out = sendOne(client, "FV/8/2026", rebuilt, {true, sha256Base64(rejected)});
    EXPECT_EQ(out.state, KsefInvoiceOutcome::State::Accepted) << qPrintable(out.userText + out.error.userText());
    EXPECT_EQ(checkUpo(out.upo, out.ksefNumber, "FV/8/2026", sha256Base64(rebuilt)), UpoVerdict::Names);
    const QJsonArray held = standIn->invoices();
    ASSERT_EQ(held.size(), 2);
    EXPECT_TRUE(held.at(0).toObject().value("offlineMode").toBool());
    EXPECT_TRUE(held.at(1).toObject().value("offlineMode").toBool());
    EXPECT_EQ(held.at(1).toObject().value("hashOfCorrectedInvoice").toString(), sha256Base64(rejected));
    EXPECT_EQ(held.at(1).toObject().value("status").toInt(), 200);
}

TEST_F(KsefClientTest, TlsIsVerifiedWithoutTheTestAuthority)
{
    KsefClient client({QUrl(standIn->url()), {}}, KsefAuthCredential::ksefToken(kToken), kNip, options());
    const KsefError e = client.authenticate();
    EXPECT_EQ(e.failure, KsefFailure::Tls) << qPrintable(e.userText());
    EXPECT_EQ(e.userText(), QStringLiteral("Nie można potwierdzić tożsamości serwera KSeF (certyfikat TLS)."));
}

TEST_F(KsefClientTest, ASlowAnswerTimesOutAndADownServerIsUnreachable_BothRetryable)
{
    KsefHttpOptions quick = options();
    quick.transferTimeoutMs = 1000;
    KsefClient client(endpoint(), KsefAuthCredential::ksefToken(kToken), kNip, quick);
    ASSERT_FALSE(client.authenticate().isError());
    ASSERT_TRUE(standIn->control(QJsonObject{{"slow", 3000}}));
    KsefOnlineSession session;
    KsefError e = client.openSession(session);
    EXPECT_EQ(e.failure, KsefFailure::NoAnswer) << qPrintable(e.userText());
    EXPECT_TRUE(e.retryable());
    ASSERT_TRUE(standIn->control(QJsonObject{{"slow", 0}}));

    ASSERT_TRUE(standIn->control(QJsonObject{{"down", 3}}));
    QThread::msleep(500);
    e = client.openSession(session);
    EXPECT_EQ(e.failure, KsefFailure::Unreachable) << qPrintable(e.userText());
    EXPECT_TRUE(e.retryable());
    EXPECT_EQ(e.userText(), QStringLiteral("Brak połączenia z KSeF."));
}

TEST_F(KsefClientTest, RunsInAWorkerThreadAndStopsWhenCancelled)
{
    std::atomic_bool cancel = false;
    std::atomic_bool firstDone = false;
    std::atomic_bool go = false;
    KsefHttpOptions o = options();   // its log is written by the worker only
    o.cancel = &cancel;
    KsefError first;
    KsefError second;
    // The client is made and used in the worker, as the queue will do.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        KsefClient client(endpoint(), KsefAuthCredential::ksefToken(kToken), kNip, o);
        first = client.authenticate();
        firstDone = true;
        while (!go)
            QThread::msleep(10);
        second = client.authenticate();
    }));
    worker->start();
    while (!firstDone && !worker->isFinished())
        QThread::msleep(10);
    ASSERT_TRUE(standIn->control(QJsonObject{{"slow", 20000}}));
    go = true;
    QThread::msleep(500);
    cancel = true;
    ASSERT_TRUE(worker->wait(10000));
    EXPECT_FALSE(first.isError()) << qPrintable(first.userText());
    EXPECT_EQ(second.failure, KsefFailure::Cancelled);
    EXPECT_EQ(second.userText(), QStringLiteral("Wysyłka do KSeF przerwana."));
}
