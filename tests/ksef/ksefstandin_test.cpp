// The stand-in KSeF walked with plain HTTPS calls and the tools of Debian
// (openssl, xmlsec1, xmllint), never with the program's own client: the ways
// in, a session with one invoice, its KSeF number and receipt, the refusals,
// the limits and every fault a test can order.
#include "invoicing/ksef/Fa3Builder.h"
#include "invoicing/ksef/GrossAmounts.h"

#include "support/KsefSchema.h"
#include "support/KsefStandIn.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::invoicing::ksef;
using namespace hv::test;
using Reply = KsefStandIn::Reply;

namespace {

const QString kNip = QStringLiteral("7251801126");
const QString kOtherNip = QStringLiteral("5265877635");

struct Tool
{
    int code = -1;
    QByteArray out;
    QByteArray err;
};

Tool run(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    Tool r;
    if (!p.waitForFinished(60000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<QPair<QByteArray, QByteArray>> bearer(const QByteArray &token)
{
    return {{"Authorization", "Bearer " + token}};
}

// CRC-8, polynomial 0x07, initial 0x00, over the number's first 32 characters.
bool ksefNumberValid(const QString &number, const QString &nip)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d{10})-(\\d{8})-([0-9A-F]{12})-([0-9A-F]{2})$"));
    const auto m = shape.match(number);
    if (number.size() != 35 || !m.hasMatch() || m.captured(1) != nip)
        return false;
    quint8 crc = 0;
    for (const char c : number.left(32).toLatin1()) {
        crc ^= static_cast<quint8>(c);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x80) ? static_cast<quint8>((crc << 1) ^ 0x07) : static_cast<quint8>(crc << 1);
    }
    return number.right(2) == QStringLiteral("%1").arg(crc, 2, 16, QLatin1Char('0')).toUpper();
}

Fa3Invoice invoice(const QString &number, const QString &sellerNip = kNip)
{
    Fa3Invoice inv;
    inv.seller.nip = sellerNip;
    inv.seller.name = QStringLiteral("Hotel Pod Lipami");
    inv.seller.address = QStringLiteral("ul. Lipowa 1¦34-500 Zakopane");
    inv.buyer.kind = BuyerKind::PolishCompany;
    inv.buyer.name = QStringLiteral("Firma Górska sp. z o.o.");
    inv.buyer.taxId = QStringLiteral("9590001122");
    inv.buyer.address = QStringLiteral("ul. Długa 5\r\n31-147 Kraków");
    inv.number = number;
    inv.town = QStringLiteral("Zakopane");
    inv.issued = QDate::currentDate();
    inv.sold = inv.issued;
    inv.created = QDateTime::currentDateTimeUtc();
    inv.systemInfo = QStringLiteral("Halvora 2 test");
    Fa3Line line;
    line.name = QStringLiteral("Pobyt, pokój 12");
    line.vatRate = QStringLiteral("8");
    Money gross;
    Money::fromDecimalText(QStringLiteral("420.00"), gross);
    line.grossGrosze = grossGrosze(gross);
    inv.lines = {line};
    inv.paymentForm = 1;
    return inv;
}

QByteArray fa3(const QString &number, const QString &sellerNip = kNip)
{
    const Fa3Outcome out = buildFa3(invoice(number, sellerNip));
    EXPECT_TRUE(out.ok()) << out.reasons.join(QLatin1Char('\n')).toStdString();
    return out.xml;
}

// The stand-in with the served keys as PEM certificates, and the calls a client makes.
class StandInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HV_REQUIRE_KSEF_STANDIN();
        HV_REQUIRE_KSEF_SCHEMA();
        standIn = std::make_unique<KsefStandIn>();
        ASSERT_TRUE(standIn->isRunning()) << standIn->error().toStdString();
        const Reply keys = standIn->call("GET", QStringLiteral("/v2/security/public-key-certificates"));
        ASSERT_EQ(keys.status, 200) << keys.body.toStdString();
        const QJsonArray list = QJsonDocument::fromJson(keys.body).array();
        ASSERT_EQ(list.size(), 2);
        for (const auto &v : list) {
            const QJsonObject o = v.toObject();
            const QString usage = o.value(QStringLiteral("usage")).toArray().first().toString();
            const QByteArray der = QByteArray::fromBase64(o.value(QStringLiteral("certificate")).toString().toLatin1());
            const QString path = dir.filePath(usage + QStringLiteral(".pem"));
            ASSERT_TRUE(writeFile(path, QSslCertificate(der, QSsl::Der).toPem()));
            keyIds.insert(usage, o.value(QStringLiteral("publicKeyId")).toString());
            EXPECT_EQ(keyIds.value(usage).size(), 44);
        }
        ASSERT_TRUE(keyIds.contains(QStringLiteral("KsefTokenEncryption")));
        ASSERT_TRUE(keyIds.contains(QStringLiteral("SymmetricKeyEncryption")));
    }

    // RSA-OAEP with SHA-256 and MGF1-SHA-256, as openssl does it.
    QByteArray oaep(const QString &usage, const QByteArray &plain)
    {
        const Tool r = run(QStringLiteral("openssl"),
                          {QStringLiteral("pkeyutl"), QStringLiteral("-encrypt"), QStringLiteral("-certin"),
                           QStringLiteral("-inkey"), dir.filePath(usage + QStringLiteral(".pem")),
                           QStringLiteral("-pkeyopt"), QStringLiteral("rsa_padding_mode:oaep"),
                           QStringLiteral("-pkeyopt"), QStringLiteral("rsa_oaep_md:sha256"),
                           QStringLiteral("-pkeyopt"), QStringLiteral("rsa_mgf1_md:sha256")},
                          plain);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        return r.out;
    }

    QByteArray aes(const QByteArray &plain)
    {
        const QString in = dir.filePath(QStringLiteral("plain.xml"));
        EXPECT_TRUE(writeFile(in, plain));
        const Tool r = run(QStringLiteral("openssl"),
                          {QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"),
                           QString::fromLatin1(key.toHex()), QStringLiteral("-iv"), QString::fromLatin1(iv.toHex()),
                           QStringLiteral("-in"), in});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        return r.out;
    }

    QJsonObject challenge()
    {
        const Reply r = standIn->call("POST", QStringLiteral("/v2/auth/challenge"));
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        return r.json();
    }

    // Polls an authentication until it is no longer "in progress"; its status.
    QJsonObject authOutcome(const QString &ref, const QByteArray &operationToken)
    {
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            const Reply r = standIn->call("GET", QStringLiteral("/v2/auth/") + ref, {}, bearer(operationToken));
            EXPECT_EQ(r.status, 200) << r.body.toStdString();
            const QJsonObject status = r.json().value(QStringLiteral("status")).toObject();
            if (status.value(QStringLiteral("code")).toInt() != 100 || r.status != 200)
                return status;
            QThread::msleep(100);
        }
        return {};
    }

    // Token way in; the access and refresh tokens.
    QPair<QByteArray, QByteArray> tokenLogin(const QString &token, const QString &nip = kNip)
    {
        const QJsonObject ch = challenge();
        const QByteArray plain = token.toUtf8() + '|' + QByteArray::number(ch.value(QStringLiteral("timestampMs")).toInteger());
        const QJsonObject body{{QStringLiteral("challenge"), ch.value(QStringLiteral("challenge"))},
                               {QStringLiteral("contextIdentifier"),
                                QJsonObject{{QStringLiteral("type"), QStringLiteral("Nip")}, {QStringLiteral("value"), nip}}},
                               {QStringLiteral("encryptedToken"),
                                QString::fromLatin1(oaep(QStringLiteral("KsefTokenEncryption"), plain).toBase64())},
                               {QStringLiteral("publicKeyId"), keyIds.value(QStringLiteral("KsefTokenEncryption"))}};
        const Reply started = standIn->call("POST", QStringLiteral("/v2/auth/ksef-token"), QJsonDocument(body).toJson());
        EXPECT_EQ(started.status, 202) << started.body.toStdString();
        return redeemed(started);
    }

    QPair<QByteArray, QByteArray> redeemed(const Reply &started)
    {
        const QString ref = started.json().value(QStringLiteral("referenceNumber")).toString();
        const QByteArray op = started.json().value(QStringLiteral("authenticationToken")).toObject()
                                  .value(QStringLiteral("token")).toString().toLatin1();
        lastOutcome = authOutcome(ref, op);
        if (lastOutcome.value(QStringLiteral("code")).toInt() != 200)
            return {};
        const Reply tokens = standIn->call("POST", QStringLiteral("/v2/auth/token/redeem"), {}, bearer(op));
        EXPECT_EQ(tokens.status, 200) << tokens.body.toStdString();
        const Reply again = standIn->call("POST", QStringLiteral("/v2/auth/token/redeem"), {}, bearer(op));
        EXPECT_EQ(again.status, 400) << "tokens are handed out once";
        const QJsonObject t = tokens.json();
        return {t.value(QStringLiteral("accessToken")).toObject().value(QStringLiteral("token")).toString().toLatin1(),
                t.value(QStringLiteral("refreshToken")).toObject().value(QStringLiteral("token")).toString().toLatin1()};
    }

    QString openSession(const QByteArray &access)
    {
        key = QByteArray(32, Qt::Uninitialized);
        iv = QByteArray(16, Qt::Uninitialized);
        for (char &c : key)
            c = static_cast<char>(QRandomGenerator::global()->generate());
        for (char &c : iv)
            c = static_cast<char>(QRandomGenerator::global()->generate());
        const QJsonObject body{
            {QStringLiteral("formCode"), QJsonObject{{QStringLiteral("systemCode"), QStringLiteral("FA (3)")},
                                                     {QStringLiteral("schemaVersion"), QStringLiteral("1-0E")},
                                                     {QStringLiteral("value"), QStringLiteral("FA")}}},
            {QStringLiteral("encryption"),
             QJsonObject{{QStringLiteral("encryptedSymmetricKey"),
                          QString::fromLatin1(oaep(QStringLiteral("SymmetricKeyEncryption"), key).toBase64())},
                         {QStringLiteral("initializationVector"), QString::fromLatin1(iv.toBase64())},
                         {QStringLiteral("publicKeyId"), keyIds.value(QStringLiteral("SymmetricKeyEncryption"))}}}};
        const Reply r = standIn->call("POST", QStringLiteral("/v2/sessions/online"), QJsonDocument(body).toJson(),
                                      bearer(access));
        EXPECT_EQ(r.status, 201) << r.body.toStdString();
        return r.json().value(QStringLiteral("referenceNumber")).toString();
    }

    static QString b64sha(const QByteArray &data)
    {
        return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toBase64());
    }

    Reply send(const QByteArray &access, const QString &session, const QByteArray &plain,
               const QByteArray &encryptedOverride = {}, QJsonObject extra = {})
    {
        const QByteArray encrypted = encryptedOverride.isEmpty() ? aes(plain) : encryptedOverride;
        QJsonObject body{{QStringLiteral("invoiceHash"), b64sha(plain)},
                         {QStringLiteral("invoiceSize"), plain.size()},
                         {QStringLiteral("encryptedInvoiceHash"), b64sha(encrypted)},
                         {QStringLiteral("encryptedInvoiceSize"), encrypted.size()},
                         {QStringLiteral("encryptedInvoiceContent"), QString::fromLatin1(encrypted.toBase64())},
                         {QStringLiteral("offlineMode"), false}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            body.insert(it.key(), it.value());
        return standIn->call("POST", QStringLiteral("/v2/sessions/online/%1/invoices").arg(session),
                             QJsonDocument(body).toJson(), bearer(access));
    }

    // The invoice's status once processed.
    QJsonObject processed(const QByteArray &access, const QString &session, const QString &invoiceRef)
    {
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            const Reply r = standIn->call("GET", QStringLiteral("/v2/sessions/%1/invoices/%2").arg(session, invoiceRef),
                                          {}, bearer(access));
            EXPECT_EQ(r.status, 200) << r.body.toStdString();
            if (r.status != 200 || r.json().value(QStringLiteral("status")).toObject().value(QStringLiteral("code")).toInt() >= 200)
                return r.json();
            QThread::msleep(100);
        }
        return {};
    }

    static int code(const QJsonObject &invoiceStatus)
    {
        return invoiceStatus.value(QStringLiteral("status")).toObject().value(QStringLiteral("code")).toInt();
    }

    static int exceptionCode(const Reply &r)
    {
        return r.json().value(QStringLiteral("exception")).toObject().value(QStringLiteral("exceptionDetailList"))
            .toArray().first().toObject().value(QStringLiteral("exceptionCode")).toInt();
    }

    // xmllint against the UPO schema, after the receiving party's name is set to the
    // schema's fixed value (the test environment writes its own).
    Tool validateUpo(const QByteArray &upo, bool fixName = true)
    {
        QByteArray xml = upo;
        if (fixName)
            xml.replace("Ministerstwo Finansów - środowisko testowe (TE)", "Ministerstwo Finansów");
        const QString path = dir.filePath(QStringLiteral("upo.xml"));
        EXPECT_TRUE(writeFile(path, xml));
        return run(QStringLiteral("xmllint"),
                   {QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"),
                    ksefSchemaDir() + QStringLiteral("/docs/faktury/upo/schemy/upo-v4-3.xsd"), path});
    }

    QTemporaryDir dir;
    std::unique_ptr<KsefStandIn> standIn;
    QMap<QString, QString> keyIds;
    QByteArray key;
    QByteArray iv;
    QJsonObject lastOutcome;
};

TEST_F(StandInTest, TokenSessionNumberAndReceipts)
{
    ASSERT_TRUE(standIn->addToken(QStringLiteral("token-recepcja-1"), kNip));
    const auto [access, refresh] = tokenLogin(QStringLiteral("token-recepcja-1"));
    ASSERT_FALSE(access.isEmpty()) << QJsonDocument(lastOutcome).toJson().toStdString();

    const QString session = openSession(access);
    ASSERT_EQ(session.size(), 36);
    const QByteArray plain = fa3(QStringLiteral("FV/2027/1"));
    const Reply sent = send(access, session, plain);
    ASSERT_EQ(sent.status, 202) << sent.body.toStdString();
    const QString invoiceRef = sent.json().value(QStringLiteral("referenceNumber")).toString();
    const QJsonObject status = processed(access, session, invoiceRef);
    ASSERT_EQ(code(status), 200) << QJsonDocument(status).toJson().toStdString();

    const QString number = status.value(QStringLiteral("ksefNumber")).toString();
    EXPECT_TRUE(ksefNumberValid(number, kNip)) << number.toStdString();
    EXPECT_EQ(number.mid(11, 8), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    EXPECT_EQ(status.value(QStringLiteral("invoiceNumber")).toString(), QStringLiteral("FV/2027/1"));
    EXPECT_EQ(status.value(QStringLiteral("invoiceHash")).toString(), b64sha(plain));

    // The receipt names this invoice, carries its hash, and validates once the name is fixed.
    const Reply upo = standIn->call("GET", QStringLiteral("/v2/sessions/%1/invoices/%2/upo").arg(session, invoiceRef),
                                    {}, bearer(access));
    ASSERT_EQ(upo.status, 200) << upo.body.toStdString();
    EXPECT_EQ(upo.header("x-ms-meta-hash"), b64sha(upo.body).toLatin1());
    EXPECT_TRUE(upo.body.contains("<NumerKSeFDokumentu>" + number.toLatin1() + "</NumerKSeFDokumentu>"));
    EXPECT_TRUE(upo.body.contains("<NumerFaktury>FV/2027/1</NumerFaktury>"));
    EXPECT_TRUE(upo.body.contains("<SkrotDokumentu>" + b64sha(plain).toLatin1() + "</SkrotDokumentu>"));
    const Tool valid = validateUpo(upo.body);
    EXPECT_EQ(valid.code, 0) << valid.err.toStdString();
    EXPECT_NE(validateUpo(upo.body, false).code, 0) << "the test environment's own name is not the schema's";
    const Reply byNumber = standIn->call("GET", QStringLiteral("/v2/sessions/%1/invoices/ksef/%2/upo").arg(session, number),
                                         {}, bearer(access));
    EXPECT_EQ(byNumber.body, upo.body);
    // The download link works without the access token.
    const QString link = status.value(QStringLiteral("upoDownloadUrl")).toString();
    ASSERT_TRUE(link.startsWith(standIn->origin())) << link.toStdString();
    EXPECT_EQ(standIn->call("GET", link.mid(standIn->origin().size())).body, upo.body);

    // Closing gives the session's receipt.
    EXPECT_EQ(standIn->call("POST", QStringLiteral("/v2/sessions/online/%1/close").arg(session), {}, bearer(access)).status, 204);
    QJsonObject sessionStatus;
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        sessionStatus = standIn->call("GET", QStringLiteral("/v2/sessions/") + session, {}, bearer(access)).json();
        if (sessionStatus.value(QStringLiteral("status")).toObject().value(QStringLiteral("code")).toInt() == 200)
            break;
        QThread::msleep(100);
    }
    ASSERT_EQ(sessionStatus.value(QStringLiteral("status")).toObject().value(QStringLiteral("code")).toInt(), 200);
    EXPECT_EQ(sessionStatus.value(QStringLiteral("successfulInvoiceCount")).toInt(), 1);
    const QString upoRef = sessionStatus.value(QStringLiteral("upo")).toObject().value(QStringLiteral("pages")).toArray()
                               .first().toObject().value(QStringLiteral("referenceNumber")).toString();
    const Reply sessionUpo = standIn->call("GET", QStringLiteral("/v2/sessions/%1/upo/%2").arg(session, upoRef), {},
                                           bearer(access));
    ASSERT_EQ(sessionUpo.status, 200);
    EXPECT_EQ(validateUpo(sessionUpo.body).code, 0) << validateUpo(sessionUpo.body).err.toStdString();
    // A closed session takes no more invoices.
    EXPECT_EQ(exceptionCode(send(access, session, fa3(QStringLiteral("FV/2027/2")))), 21180);

    // The refresh token gives a new access token that works.
    const Reply refreshed = standIn->call("POST", QStringLiteral("/v2/auth/token/refresh"), {}, bearer(refresh));
    ASSERT_EQ(refreshed.status, 200) << refreshed.body.toStdString();
    const QByteArray access2 = refreshed.json().value(QStringLiteral("accessToken")).toObject()
                                   .value(QStringLiteral("token")).toString().toLatin1();
    EXPECT_EQ(standIn->call("GET", QStringLiteral("/v2/sessions/") + session, {}, bearer(access2)).status, 200);
    EXPECT_EQ(standIn->call("GET", QStringLiteral("/v2/sessions/") + session, {}, bearer(refresh)).status, 401);
    EXPECT_EQ(standIn->call("GET", QStringLiteral("/v2/sessions/") + session).status, 401);

    const QJsonArray held = standIn->invoices();
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held.first().toObject().value(QStringLiteral("ksefNumber")).toString(), number);
    EXPECT_EQ(held.first().toObject().value(QStringLiteral("sellerNip")).toString(), kNip);
}

TEST_F(StandInTest, TokenRefusals)
{
    ASSERT_TRUE(standIn->addToken(QStringLiteral("token-a"), kNip));
    EXPECT_TRUE(tokenLogin(QStringLiteral("token-nieznany")).first.isEmpty());
    EXPECT_EQ(lastOutcome.value(QStringLiteral("code")).toInt(), 450);
    EXPECT_TRUE(tokenLogin(QStringLiteral("token-a"), kOtherNip).first.isEmpty());
    EXPECT_EQ(lastOutcome.value(QStringLiteral("code")).toInt(), 415);

    // A challenge is used once.
    const QJsonObject ch = challenge();
    const QByteArray plain = "token-a|" + QByteArray::number(ch.value(QStringLiteral("timestampMs")).toInteger());
    const QJsonObject body{{QStringLiteral("challenge"), ch.value(QStringLiteral("challenge"))},
                           {QStringLiteral("contextIdentifier"),
                            QJsonObject{{QStringLiteral("type"), QStringLiteral("Nip")}, {QStringLiteral("value"), kNip}}},
                           {QStringLiteral("encryptedToken"),
                            QString::fromLatin1(oaep(QStringLiteral("KsefTokenEncryption"), plain).toBase64())}};
    EXPECT_EQ(standIn->call("POST", QStringLiteral("/v2/auth/ksef-token"), QJsonDocument(body).toJson()).status, 202);
    const Reply replayed = standIn->call("POST", QStringLiteral("/v2/auth/ksef-token"), QJsonDocument(body).toJson());
    EXPECT_EQ(replayed.status, 400);
    EXPECT_EQ(exceptionCode(replayed), 21111);
}

TEST_F(StandInTest, InvoiceRefusals)
{
    ASSERT_TRUE(standIn->addToken(QStringLiteral("token-b"), kNip));
    const QByteArray access = tokenLogin(QStringLiteral("token-b")).first;
    ASSERT_FALSE(access.isEmpty());
    const QString session = openSession(access);
    const QByteArray first = fa3(QStringLiteral("FV/2027/10"));
    const Reply original = send(access, session, first);
    ASSERT_EQ(original.status, 202);
    const QJsonObject accepted = processed(access, session, original.json().value(QStringLiteral("referenceNumber")).toString());
    ASSERT_EQ(code(accepted), 200);

    // Refused on arrival: the hashes and sizes of both forms, and the IV where the prose puts it.
    Reply r = send(access, session, first, aes(first + " "));
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(exceptionCode(r), 21402);
    r = send(access, session, first, {}, {{QStringLiteral("encryptedInvoiceHash"), b64sha("inna treść")}});
    EXPECT_EQ(exceptionCode(r), 21403) << r.body.toStdString();
    r = send(access, session, first, {}, {{QStringLiteral("invoiceHash"), b64sha(first + " ")}});
    EXPECT_EQ(exceptionCode(r), 21403) << r.body.toStdString();
    r = send(access, session, fa3(QStringLiteral("FV/2027/11")), iv + aes(fa3(QStringLiteral("FV/2027/11"))));
    EXPECT_EQ(r.status, 400) << "the IV goes in the session's EncryptionInfo, not before the ciphertext";

    // Refused after processing, each with its documented code.
    struct Case
    {
        const char *name;
        QJsonObject order;
        QByteArray file;
        int code;
    };
    const Case cases[] = {
        {"the same seller, kind and number again", {}, fa3(QStringLiteral("FV/2027/10")), 440},
        {"another seller's NIP", {}, fa3(QStringLiteral("FV/2027/12"), kOtherNip), 410},
        {"not FA(3)", {}, QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Faktura/>"), 430},
        {"ordered rejection", QJsonObject{{QStringLiteral("reject"),
                                           QJsonObject{{QStringLiteral("code"), 450},
                                                       {QStringLiteral("description"), QStringLiteral("Błąd semantyki")}}}},
         fa3(QStringLiteral("FV/2027/13")), 450},
        {"ordered duplicate", QJsonObject{{QStringLiteral("duplicate"), true}}, fa3(QStringLiteral("FV/2027/14")), 440},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.order.isEmpty()) {
            ASSERT_TRUE(standIn->control(c.order));
        }
        const Reply s = send(access, session, c.file);
        ASSERT_EQ(s.status, 202) << s.body.toStdString();
        const QJsonObject st = processed(access, session, s.json().value(QStringLiteral("referenceNumber")).toString());
        EXPECT_EQ(code(st), c.code) << QJsonDocument(st).toJson().toStdString();
        EXPECT_FALSE(st.contains(QStringLiteral("ksefNumber")));
        if (c.code == 440) {
            const QString originalNumber = st.value(QStringLiteral("status")).toObject().value(QStringLiteral("extensions"))
                                               .toObject().value(QStringLiteral("originalKsefNumber")).toString();
            EXPECT_TRUE(ksefNumberValid(originalNumber, kNip)) << originalNumber.toStdString();
        }
    }
    EXPECT_EQ(code(processed(access, session, original.json().value(QStringLiteral("referenceNumber")).toString())), 200);
    // Each invoice number accepted once.
    QMap<QString, int> acceptedPerNumber;
    for (const auto &v : standIn->invoices())
        if (v.toObject().value(QStringLiteral("status")).toInt() == 200)
            ++acceptedPerNumber[v.toObject().value(QStringLiteral("invoiceNumber")).toString()];
    EXPECT_EQ(acceptedPerNumber.value(QStringLiteral("FV/2027/10")), 1);
    EXPECT_EQ(acceptedPerNumber.value(QStringLiteral("FV/2027/14")), 1);
    for (auto it = acceptedPerNumber.begin(); it != acceptedPerNumber.end(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
}

// offline/korekta-techniczna.md: a rejected offline invoice corrected once, with
// offlineMode and the original's hash; never an accepted one, never twice.
TEST_F(StandInTest, TechnicalCorrection)
{
    ASSERT_TRUE(standIn->addToken(QStringLiteral("token-d"), kNip));
    const QByteArray access = tokenLogin(QStringLiteral("token-d")).first;
    ASSERT_FALSE(access.isEmpty());
    const QString session = openSession(access);
    const QJsonObject offline{{QStringLiteral("offlineMode"), true}};

    ASSERT_TRUE(standIn->control(QJsonObject{{QStringLiteral("reject"), QJsonObject{{QStringLiteral("code"), 430}}}}));
    const QByteArray rejectedFile = fa3(QStringLiteral("FV/2027/40"));
    const Reply rejected = send(access, session, rejectedFile, {}, offline);
    ASSERT_EQ(rejected.status, 202);
    ASSERT_EQ(code(processed(access, session, rejected.json().value(QStringLiteral("referenceNumber")).toString())), 430);

    QJsonObject correction = offline;
    correction.insert(QStringLiteral("hashOfCorrectedInvoice"), b64sha(rejectedFile));
    QJsonObject online = correction;
    online.insert(QStringLiteral("offlineMode"), false);
    QByteArray rebuilt = fa3(QStringLiteral("FV/2027/40"));
    rebuilt.replace("</Faktura>", "</Faktura>\n");
    EXPECT_EQ(exceptionCode(send(access, session, rebuilt, {}, online)), 21405);
    const Reply corrected = send(access, session, rebuilt, {}, correction);
    ASSERT_EQ(corrected.status, 202) << corrected.body.toStdString();
    const QJsonObject st = processed(access, session, corrected.json().value(QStringLiteral("referenceNumber")).toString());
    EXPECT_EQ(code(st), 200);
    EXPECT_EQ(st.value(QStringLiteral("invoicingMode")).toString(), QStringLiteral("Offline"));
    const Reply upo = standIn->call("GET", QStringLiteral("/v2/sessions/%1/invoices/%2/upo")
                                               .arg(session, corrected.json().value(QStringLiteral("referenceNumber")).toString()),
                                    {}, bearer(access));
    EXPECT_TRUE(upo.body.contains("<TrybWysylki>Offline</TrybWysylki>"));

    QByteArray third = rebuilt + "\n";
    EXPECT_EQ(exceptionCode(send(access, session, third, {}, correction)), 21166);
    QJsonObject ofAccepted = offline;
    ofAccepted.insert(QStringLiteral("hashOfCorrectedInvoice"), b64sha(rebuilt));
    EXPECT_EQ(exceptionCode(send(access, session, third, {}, ofAccepted)), 21167);

    bool found = false;
    for (const auto &v : standIn->invoices()) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("status")).toInt() == 200) {
            found = true;
            EXPECT_EQ(o.value(QStringLiteral("hashOfCorrectedInvoice")).toString(), b64sha(rejectedFile));
            EXPECT_TRUE(o.value(QStringLiteral("offlineMode")).toBool());
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(StandInTest, LimitsAnswer429WithRetryAfter)
{
    ASSERT_TRUE(standIn->control(QJsonObject{{QStringLiteral("rateLimits"),
                                              QJsonObject{{QStringLiteral("GET /security/public-key-certificates"),
                                                           QJsonObject{{QStringLiteral("perMinute"), 3}}}}}}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(standIn->call("GET", QStringLiteral("/v2/security/public-key-certificates")).status, 200);
    const Reply over = standIn->call("GET", QStringLiteral("/v2/security/public-key-certificates"));
    EXPECT_EQ(over.status, 429);
    EXPECT_GE(over.header("Retry-After").toInt(), 1);
    EXPECT_EQ(over.json().value(QStringLiteral("status")).toObject().value(QStringLiteral("code")).toInt(), 429);
    // Other endpoints count apart.
    EXPECT_EQ(standIn->call("POST", QStringLiteral("/v2/auth/challenge")).status, 200);
    ASSERT_TRUE(standIn->control(QJsonObject{{QStringLiteral("reset"), true}}));
    EXPECT_EQ(standIn->call("GET", QStringLiteral("/v2/security/public-key-certificates")).status, 200);
}

TEST_F(StandInTest, OrderedFaults)
{
    const QString keys = QStringLiteral("/v2/security/public-key-certificates");
    ASSERT_TRUE(standIn->control(QJsonObject{{QStringLiteral("fail5xx"), 2}}));
    EXPECT_EQ(standIn->call("GET", keys).status, 500);
    EXPECT_EQ(standIn->call("GET", keys).status, 500);
    EXPECT_EQ(standIn->call("GET", keys).status, 200);

    ASSERT_TRUE(standIn->control(QJsonObject{{QStringLiteral("throttle"),
                                              QJsonObject{{QStringLiteral("count"), 1}, {QStringLiteral("retryAfter"), 7}}}}));
    const Reply throttled = standIn->call("GET", keys);
    EXPECT_EQ(throttled.status, 429);
    EXPECT_EQ(throttled.header("Retry-After"), QByteArrayLiteral("7"));
    EXPECT_EQ(standIn->call("GET", keys).status, 200);

    // A slow answer outlasts a short wait and arrives within a long one.
    ASSERT_TRUE(standIn->control(QJsonObject{{QStringLiteral("slow"), 1500}}));
    EXPECT_EQ(standIn->call("GET", keys, {}, {}, 300).status, 0);
    EXPECT_EQ(standIn->call("GET", keys, {}, {}, 20000).status, 200);
    ASSERT_TRUE(standIn->control(QJsonObject{{QStringLiteral("slow"), 0}}));

    QString why;
    EXPECT_FALSE(standIn->control(QJsonObject{{QStringLiteral("nonsense"), 1}}, &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST_F(StandInTest, DroppedAnswerDownAndRestartKeepTheWork)
{
    ASSERT_TRUE(standIn->addToken(QStringLiteral("token-c"), kNip));
    const QByteArray access = tokenLogin(QStringLiteral("token-c")).first;
    ASSERT_FALSE(access.isEmpty());
    const QString session = openSession(access);

    // Every second send: the invoice is taken, the answer never comes.
    ASSERT_TRUE(standIn->control(QJsonObject{{QStringLiteral("dropEvery"), 2}}));
    EXPECT_EQ(send(access, session, fa3(QStringLiteral("FV/2027/20"))).status, 202);
    EXPECT_EQ(send(access, session, fa3(QStringLiteral("FV/2027/21"))).status, 0);
    ASSERT_TRUE(standIn->control(QJsonObject{{QStringLiteral("dropEvery"), 0}}));
    QDeadlineTimer settle(30000);
    QJsonArray held;
    while (!settle.hasExpired()) {
        held = standIn->invoices();
        if (held.size() == 2)
            break;
        QThread::msleep(100);
    }
    ASSERT_EQ(held.size(), 2);
    EXPECT_EQ(held.at(1).toObject().value(QStringLiteral("invoiceNumber")).toString(), QStringLiteral("FV/2027/21"));
    EXPECT_EQ(held.at(1).toObject().value(QStringLiteral("status")).toInt(), 200);
    // Sent again after the lost answer: a duplicate naming the accepted original.
    const Reply again = send(access, session, fa3(QStringLiteral("FV/2027/21")));
    ASSERT_EQ(again.status, 202);
    const QJsonObject dup = processed(access, session, again.json().value(QStringLiteral("referenceNumber")).toString());
    EXPECT_EQ(code(dup), 440);
    EXPECT_EQ(dup.value(QStringLiteral("status")).toObject().value(QStringLiteral("extensions")).toObject()
                  .value(QStringLiteral("originalKsefNumber")).toString(),
              held.at(1).toObject().value(QStringLiteral("ksefNumber")).toString());

    // Down for a while: refused, then back on the same port with the same state.
    ASSERT_TRUE(standIn->control(QJsonObject{{QStringLiteral("down"), 2}}));
    QThread::msleep(600);
    EXPECT_EQ(standIn->call("GET", QStringLiteral("/v2/sessions/") + session, {}, bearer(access), 2000).status, 0);
    QDeadlineTimer back(30000);
    int status = 0;
    while (!back.hasExpired() && status == 0) {
        status = standIn->call("GET", QStringLiteral("/v2/sessions/") + session, {}, bearer(access), 2000).status;
        if (status == 0)
            QThread::msleep(200);
    }
    EXPECT_EQ(status, 200);

    // Its own restart keeps sessions, invoices, numbers and the tokens it gave.
    ASSERT_TRUE(standIn->restart()) << standIn->error().toStdString();
    EXPECT_EQ(standIn->invoices(), standIn->invoices());
    EXPECT_EQ(standIn->invoices().size(), 3);
    const Reply afterRestart = standIn->call("GET", QStringLiteral("/v2/sessions/") + session, {}, bearer(access));
    EXPECT_EQ(afterRestart.status, 200) << afterRestart.body.toStdString();
    EXPECT_EQ(afterRestart.json().value(QStringLiteral("invoiceCount")).toInt(), 3);
}

// The XAdES way in, signed by Debian's xmlsec1 from a template with the XAdES
// SignedProperties: accepted; tampered after signing: refused; signed by a
// certificate of an authority the stand-in does not trust: failed with 460.
class XadesTest : public StandInTest
{
protected:
    // A certificate authority and a person's certificate naming the NIP (serialNumber TINPL-...).
    bool makeCertificates(const QString &prefix, const QString &nip, bool ecdsa = false)
    {
        const QString ca = dir.filePath(prefix + QStringLiteral("ca"));
        const QString user = dir.filePath(prefix + QStringLiteral("user"));
        const QList<QStringList> steps = {
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-keyout"), ca + QStringLiteral(".key"), QStringLiteral("-out"),
             ca + QStringLiteral(".pem"), QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
             QStringLiteral("/CN=Test CA %1").arg(prefix)},
            {QStringLiteral("req"), QStringLiteral("-newkey"), ecdsa ? QStringLiteral("ec") : QStringLiteral("rsa:2048"),
             QStringLiteral("-pkeyopt"), ecdsa ? QStringLiteral("ec_paramgen_curve:P-256") : QStringLiteral("rsa_keygen_bits:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-keyout"), user + QStringLiteral(".key"), QStringLiteral("-out"), user + QStringLiteral(".csr"),
             QStringLiteral("-subj"),
             QStringLiteral("/C=PL/CN=Jan Testowy/serialNumber=TINPL-%1/givenName=Jan/surname=Testowy").arg(nip)},
            {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), user + QStringLiteral(".csr"),
             QStringLiteral("-CA"), ca + QStringLiteral(".pem"), QStringLiteral("-CAkey"), ca + QStringLiteral(".key"),
             QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), user + QStringLiteral(".pem"),
             QStringLiteral("-days"), QStringLiteral("30")}};
        for (const QStringList &step : steps) {
            const Tool r = run(QStringLiteral("openssl"), step);
            if (r.code != 0) {
                ADD_FAILURE() << r.err.toStdString();
                return false;
            }
        }
        return true;
    }

    QByteArray signedRequest(const QString &prefix, const QString &challengeValue, const QString &nip,
                             const QByteArray &method = "rsa-sha256")
    {
        const QString user = dir.filePath(prefix + QStringLiteral("user"));
        const QSslCertificate cert = QSslCertificate::fromPath(user + QStringLiteral(".pem")).first();
        const QByteArray digest = QCryptographicHash::hash(cert.toDer(), QCryptographicHash::Sha256).toBase64();
        const QByteArray issuer = run(QStringLiteral("openssl"),
                                      {QStringLiteral("x509"), QStringLiteral("-in"), user + QStringLiteral(".pem"),
                                       QStringLiteral("-noout"), QStringLiteral("-issuer"), QStringLiteral("-nameopt"),
                                       QStringLiteral("RFC2253")}).out.trimmed().mid(7);
        bool ok = false;
        const QByteArray serialHex = cert.serialNumber().replace(':', "");
        // The serial in decimal, as X509SerialNumber wants it (up to 160 bits: by long division).
        QByteArray decimal;
        QList<int> digits;
        for (const char c : serialHex)
            digits.append(QByteArray(1, c).toInt(&ok, 16));
        while (!digits.isEmpty()) {
            QList<int> next;
            int rest = 0;
            for (int d : digits) {
                rest = rest * 16 + d;
                if (!next.isEmpty() || rest / 10)
                    next.append(rest / 10);
                rest %= 10;
            }
            decimal.prepend(char('0' + rest));
            digits = next;
        }
        const QByteArray now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toLatin1();
        const QByteArray tpl =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<AuthTokenRequest xmlns=\"http://ksef.mf.gov.pl/auth/token/2.0\">\n"
            "  <Challenge>" + challengeValue.toLatin1() + "</Challenge>\n"
            "  <ContextIdentifier>\n    <Nip>" + nip.toLatin1() + "</Nip>\n  </ContextIdentifier>\n"
            "  <SubjectIdentifierType>certificateSubject</SubjectIdentifierType>\n"
            "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"Signature-1\"><ds:SignedInfo>"
            "<ds:CanonicalizationMethod Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\"/>"
            "<ds:SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#" + method + "\"/>"
            "<ds:Reference URI=\"\"><ds:Transforms>"
            "<ds:Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
            "<ds:Transform Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\"/></ds:Transforms>"
            "<ds:DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/><ds:DigestValue/></ds:Reference>"
            "<ds:Reference Type=\"http://uri.etsi.org/01903#SignedProperties\" URI=\"#SignedProperties-1\">"
            "<ds:Transforms><ds:Transform Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\"/></ds:Transforms>"
            "<ds:DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/><ds:DigestValue/></ds:Reference>"
            "</ds:SignedInfo><ds:SignatureValue/><ds:KeyInfo><ds:X509Data><ds:X509Certificate/></ds:X509Data></ds:KeyInfo>"
            "<ds:Object><xades:QualifyingProperties xmlns:xades=\"http://uri.etsi.org/01903/v1.3.2#\" Target=\"#Signature-1\">"
            "<xades:SignedProperties Id=\"SignedProperties-1\"><xades:SignedSignatureProperties>"
            "<xades:SigningTime>" + now + "</xades:SigningTime><xades:SigningCertificate><xades:Cert><xades:CertDigest>"
            "<ds:DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/>"
            "<ds:DigestValue>" + digest + "</ds:DigestValue></xades:CertDigest><xades:IssuerSerial>"
            "<ds:X509IssuerName>" + issuer + "</ds:X509IssuerName>"
            "<ds:X509SerialNumber>" + decimal + "</ds:X509SerialNumber></xades:IssuerSerial></xades:Cert>"
            "</xades:SigningCertificate></xades:SignedSignatureProperties></xades:SignedProperties>"
            "</xades:QualifyingProperties></ds:Object></ds:Signature></AuthTokenRequest>\n";
        const QString in = dir.filePath(prefix + QStringLiteral("template.xml"));
        const QString out = dir.filePath(prefix + QStringLiteral("signed.xml"));
        EXPECT_TRUE(writeFile(in, tpl));
        const QString idAttr = QStringLiteral("--id-attr:Id");
        const QString props = QStringLiteral("http://uri.etsi.org/01903/v1.3.2#:SignedProperties");
        const Tool signedRun = run(QStringLiteral("xmlsec1"),
                                  {QStringLiteral("--sign"), QStringLiteral("--privkey-pem"),
                                   user + QStringLiteral(".key,") + user + QStringLiteral(".pem"), idAttr, props,
                                   QStringLiteral("--output"), out, in});
        EXPECT_EQ(signedRun.code, 0) << signedRun.err.toStdString();
        // The template itself is sound: xmlsec1 verifies what it signed.
        const Tool verified = run(QStringLiteral("xmlsec1"),
                                 {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"),
                                  dir.filePath(prefix + QStringLiteral("ca.pem")), idAttr, props, out});
        EXPECT_EQ(verified.code, 0) << verified.err.toStdString();
        return readFile(out);
    }

    void SetUp() override
    {
        StandInTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        HV_REQUIRE_TOOL(QStringLiteral("xmlsec1"), QStringLiteral("xmlsec1"));
    }
};

TEST_F(XadesTest, SignedRequestAcceptedTamperedRefusedUntrustedFailed)
{
    ASSERT_TRUE(makeCertificates(QStringLiteral("a"), kNip));
    ASSERT_TRUE(makeCertificates(QStringLiteral("b"), kNip));
    ASSERT_TRUE(makeCertificates(QStringLiteral("e"), kNip, true));
    ASSERT_TRUE(standIn->trustAuthority(dir.filePath(QStringLiteral("eca.pem"))));
    ASSERT_TRUE(standIn->trustAuthority(dir.filePath(QStringLiteral("aca.pem"))));
    const QString xades = QStringLiteral("/v2/auth/xades-signature");
    const QList<QPair<QByteArray, QByteArray>> xml{{"Content-Type", "application/xml"}};

    const QByteArray good = signedRequest(QStringLiteral("a"), challenge().value(QStringLiteral("challenge")).toString(), kNip);
    const Reply started = standIn->call("POST", xades, good, xml);
    ASSERT_EQ(started.status, 202) << started.body.toStdString();
    const QByteArray access = redeemed(started).first;
    EXPECT_FALSE(access.isEmpty()) << QJsonDocument(lastOutcome).toJson().toStdString();
    const QString session = openSession(access);
    const Reply sent = send(access, session, fa3(QStringLiteral("FV/2027/30")));
    ASSERT_EQ(sent.status, 202);
    EXPECT_EQ(code(processed(access, session, sent.json().value(QStringLiteral("referenceNumber")).toString())), 200);

    // ECDSA P-256, its signature as R||S (64 bytes), as xmlsec1 writes it.
    const QByteArray ec = signedRequest(QStringLiteral("e"), challenge().value(QStringLiteral("challenge")).toString(),
                                        kNip, "ecdsa-sha256");
    const QByteArray ecValue = QByteArray::fromBase64(
        ec.mid(ec.indexOf("<ds:SignatureValue>") + 19, ec.indexOf("</ds:SignatureValue>") - ec.indexOf("<ds:SignatureValue>") - 19)
            .simplified().replace(' ', ""));
    EXPECT_EQ(ecValue.size(), 64);
    const Reply ecStarted = standIn->call("POST", xades, ec, xml);
    ASSERT_EQ(ecStarted.status, 202) << ecStarted.body.toStdString();
    EXPECT_FALSE(redeemed(ecStarted).first.isEmpty()) << QJsonDocument(lastOutcome).toJson().toStdString();

    // Another context written in after signing: the digest no longer matches.
    QByteArray tampered = signedRequest(QStringLiteral("a"), challenge().value(QStringLiteral("challenge")).toString(), kNip);
    tampered.replace("<Nip>" + kNip.toLatin1() + "</Nip>", "<Nip>" + kOtherNip.toLatin1() + "</Nip>");
    const Reply refused = standIn->call("POST", xades, tampered, xml);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(exceptionCode(refused), 9105) << refused.body.toStdString();
    // Unsigned: no signature at all.
    QByteArray unsignedRequest = good;
    unsignedRequest.truncate(unsignedRequest.indexOf("<ds:Signature"));
    unsignedRequest += "</AuthTokenRequest>\n";
    EXPECT_EQ(exceptionCode(standIn->call("POST", xades, unsignedRequest, xml)), 9102);
    // A used challenge is refused.
    EXPECT_EQ(exceptionCode(standIn->call("POST", xades, good, xml)), 21111);

    // A sound signature from an authority the stand-in does not trust.
    const QByteArray stranger = signedRequest(QStringLiteral("b"), challenge().value(QStringLiteral("challenge")).toString(), kNip);
    const Reply strangerStarted = standIn->call("POST", xades, stranger, xml);
    ASSERT_EQ(strangerStarted.status, 202) << strangerStarted.body.toStdString();
    EXPECT_TRUE(redeemed(strangerStarted).first.isEmpty());
    EXPECT_EQ(lastOutcome.value(QStringLiteral("code")).toInt(), 460);
}

} // namespace
