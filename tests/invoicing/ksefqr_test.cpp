// KOD I: the verification link of an issued file and its QR code, read back
// from a rendered picture by a real scanner program (zbarimg).
#include "documents/report/QrImage.h"
#include "invoicing/ksef/Fa3Builder.h"
#include "invoicing/ksef/KsefLink.h"
#include "documents/report/QrMatrix.h"

#include "support/KsefSchema.h"
#include "support/QrScan.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::invoicing::ksef;
using namespace hv::report;

namespace {

// What zbarimg reads from a picture, or why it could not.
QString scan(const QImage &image)
{
    return hv::test::scanQr(image).join(u'\n');
}

TEST(KsefLink, AsTheMinistryShowsIt)
{
    const QByteArray hash = QByteArray::fromBase64("UtQp9Gpc51y-u3xApZjIjgkpZ01js-J8KflSPW8WzIE",
                                                   QByteArray::Base64UrlEncoding);
    ASSERT_EQ(hash.size(), 32);
    EXPECT_EQ(invoiceVerificationLink(KsefEnvironment::Test, QStringLiteral("1111111111"), QDate(2026, 2, 1), hash),
              QStringLiteral("https://qr-test.ksef.mf.gov.pl/invoice/1111111111/01-02-2026/"
                             "UtQp9Gpc51y-u3xApZjIjgkpZ01js-J8KflSPW8WzIE"));
    EXPECT_EQ(qrServiceAddress(KsefEnvironment::Demo), QStringLiteral("https://qr-demo.ksef.mf.gov.pl"));
    EXPECT_EQ(qrServiceAddress(KsefEnvironment::Production), QStringLiteral("https://qr.ksef.mf.gov.pl"));
    // Base64URL: "-" and "_" in place of "+" and "/", no "=".
    const QByteArray ff(32, char(0xFB));
    EXPECT_EQ(base64UrlHash(ff), QStringLiteral("-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_s"));
}

TEST(KsefLink, QrOfAnIssuedFileScansBackToItsLink)
{
    HV_REQUIRE_TOOL(QStringLiteral("zbarimg"), QStringLiteral("zbar-tools"));
    Fa3Invoice inv;
    inv.seller = {QStringLiteral("7251801126"), QStringLiteral("Hotel"), QStringLiteral("ul. Lipowa 1"), {}, {}};
    inv.buyer.name = QStringLiteral("Jan Kowalski");
    inv.number = QStringLiteral("FV/2026/3");
    inv.issued = QDate(2026, 3, 9);
    inv.lines = {Fa3Line{QStringLiteral("Pobyt"), {}, {}, QStringLiteral("8"), 42000}};
    const Fa3Outcome out = buildFa3(inv);
    ASSERT_TRUE(out.ok()) << out.reasons.join(u'\n').toStdString();

    const QString hash = QString::fromLatin1(QCryptographicHash::hash(out.xml, QCryptographicHash::Sha256)
                                                 .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    const QString link = invoiceVerificationLink(KsefEnvironment::Production, QStringLiteral("7251801126"),
                                                 inv.issued, out.sha256);
    EXPECT_EQ(link, QStringLiteral("https://qr.ksef.mf.gov.pl/invoice/7251801126/09-03-2026/") + hash);
    EXPECT_EQ(hash.size(), 43);

    const QrMatrix matrix = encodeQr(link);
    ASSERT_FALSE(matrix.isNull());
    EXPECT_EQ((matrix.size - 17) % 4, 0) << "a QR version's size";
    for (const int pixels : {3, 5}) {
        const QImage image = qrImage(matrix, pixels);
        EXPECT_EQ(image.width(), (matrix.size + 8) * pixels);
        EXPECT_EQ(scan(image), link) << pixels << " pixels a module";
    }
    // Each environment's link scans as itself.
    const QString demo = invoiceVerificationLink(KsefEnvironment::Demo, QStringLiteral("7251801126"), inv.issued,
                                                 out.sha256);
    EXPECT_EQ(scan(qrImage(encodeQr(demo), 4)), demo);
}

TEST(KsefLink, WhatCannotBeEncoded)
{
    EXPECT_TRUE(encodeQr(QString()).isNull());
    EXPECT_TRUE(encodeQr(QString(4000, u'x')).isNull());   // beyond version 40 at level M
    EXPECT_TRUE(qrImage(QrMatrix{}, 4).isNull());
    EXPECT_TRUE(qrImage(encodeQr(QStringLiteral("x")), 0).isNull());
}

} // namespace
