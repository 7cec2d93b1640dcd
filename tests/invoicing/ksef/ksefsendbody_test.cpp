// The body of an invoice send: the stored bytes encrypted with the session's
// key and IV (no IV before the cipher text), the hashes and sizes of both forms.
#include "invoicing/ksef/api/KsefCipher.h"
#include "invoicing/ksef/api/KsefOnlineSession.h"
#include "support/KsefSchema.h"
#include "support/ToolRun.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace hv::invoicing::ksef::api;
using namespace hv::test;

namespace {
KsefOnlineSession session()
{
    KsefOnlineSession s;
    s.referenceNumber = QStringLiteral("20250625-SO-2C3E6C8000-B675CF5D68-07");
    s.key = randomBytes(32);
    s.iv = randomBytes(16);
    return s;
}
} // namespace

TEST(KsefSendBody, CarriesTheEncryptedFileWithBothHashesAndSizes)
{
    HV_REQUIRE_TOOL("openssl", "openssl");
    const KsefOnlineSession s = session();
    // The stored bytes exactly, a BOM-less UTF-8 file with Polish letters.
    const QByteArray file = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Faktura>Zażółć gęślą jaźń</Faktura>\r\n");
    const QJsonObject body = QJsonDocument::fromJson(sendInvoiceBody(s, file, {})).object();
    const QByteArray cipher = QByteArray::fromBase64(body.value("encryptedInvoiceContent").toString().toLatin1());

    EXPECT_EQ(body.value("invoiceHash").toString(), sha256Base64(file));
    EXPECT_EQ(body.value("invoiceSize").toInteger(), file.size());
    EXPECT_EQ(body.value("encryptedInvoiceHash").toString(), sha256Base64(cipher));
    EXPECT_EQ(body.value("encryptedInvoiceSize").toInteger(), cipher.size());
    EXPECT_EQ(cipher.size(), (file.size() / 16 + 1) * 16);
    EXPECT_FALSE(body.value("offlineMode").toBool(true));
    EXPECT_FALSE(body.contains("hashOfCorrectedInvoice"));

    const ToolRun plain = runTool("openssl", {"enc", "-d", "-aes-256-cbc", "-K", QString::fromLatin1(s.key.toHex()),
                                              "-iv", QString::fromLatin1(s.iv.toHex())},
                                  cipher);
    ASSERT_TRUE(plain.ok()) << plain.err.constData();
    EXPECT_EQ(plain.out, file);
}

TEST(KsefSendBody, OfflineAndTechnicalCorrection)
{
    const KsefOnlineSession s = session();
    const QString rejected = sha256Base64("the rejected file");
    const QJsonObject body =
        QJsonDocument::fromJson(sendInvoiceBody(s, "<Faktura/>", {true, rejected})).object();
    EXPECT_TRUE(body.value("offlineMode").toBool());
    EXPECT_EQ(body.value("hashOfCorrectedInvoice").toString(), rejected);
    EXPECT_EQ(rejected.size(), 44);
}
