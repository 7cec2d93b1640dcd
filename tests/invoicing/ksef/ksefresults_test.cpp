// What the client checks of KSeF's answers: the number and the receipt.
#include "invoicing/ksef/api/KsefNumber.h"
#include "invoicing/ksef/api/UpoCheck.h"
#include "support/KsefSchema.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace hv::invoicing::ksef::api;

TEST(KsefNumber, TheDocumentsOwnExamplesAreValid)
{
    // Every number the ministry's documents and API examples quote.
    for (const char *n : {"5265877635-20250826-0100001AF629-AF", "5265877635-20250626-010080DD2B5E-26",
                          "5265877635-20250916-010040741B3E-46", "5265877635-20250916-0200A0D6723E-C2",
                          "5265877635-20250925-010020A0A242-0A", "5555555555-20250828-010080615740-E4"}) {
        EXPECT_TRUE(isValidKsefNumber(QString::fromLatin1(n))) << n;
    }
    EXPECT_EQ(ksefCrc8("5265877635-20250826-0100001AF629"), 0xAF);
    EXPECT_EQ(ksefNumberSellerNip("5265877635-20250826-0100001AF629-AF"), QStringLiteral("5265877635"));
}

TEST(KsefNumber, DamagedNumbersAreRefused)
{
    for (const char *n : {
             "5265877635-20250826-0100001AF629-AE",    // CRC off by one
             "5265877635-20250826-0100001AF628-AF",    // a changed technical digit
             "5265877636-20250826-0100001AF629-AF",    // a changed NIP digit
             "5265877635-20250826-0100001af629-AF",    // lower-case hex
             "5265877635-20250826-0100001AF629-af",
             "5265877635-20250826-010000-1AF629-AF",   // the 36-character form of KSeF 1.0
             "5265877635-20250826-0100001AF629",       // no CRC
             "0265877635-20250826-0100001AF629-AF",    // a NIP cannot start with 0
             "5265877635-20251326-0100001AF629-AF",    // month 13
             " 5265877635-20250826-0100001AF629-AF",
             ""}) {
        EXPECT_FALSE(isValidKsefNumber(QString::fromLatin1(n))) << n;
    }
    EXPECT_TRUE(ksefNumberSellerNip("5265877635-20250826-0100001AF629-AE").isEmpty());
}

namespace {
QByteArray example(const char *name)
{
    QFile f(hv::test::ksefSchemaDir() + QStringLiteral("/docs/faktury/upo/przyklady/v4-3/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(UpoCheck, TheOfficialExamplesNameTheirInvoices)
{
    HV_REQUIRE_KSEF_SCHEMA();
    const QByteArray one = example("kontekst-nip/upo-faktura-kontekst-id-nip.xml");
    ASSERT_FALSE(one.isEmpty());
    const QString number = QStringLiteral("5265877635-20250916-0200A0D6723E-C2");
    const QString invoice = QStringLiteral("FA/XVQUD-9997622510/04/2027");
    const QString hash = QStringLiteral("GZMGNVzs3krF6URKgvaw77OOeG3nJ+WGziT5xguliQ8=");
    EXPECT_EQ(checkUpo(one, number, invoice, hash), UpoVerdict::Names);
    // The session receipt lists two documents; each is found in it.
    const QByteArray session = example("kontekst-nip/upo-sesja-kontekst-id-nip.xml");
    EXPECT_EQ(checkUpo(session, number, invoice, hash), UpoVerdict::Names);
    EXPECT_EQ(checkUpo(session, "5265877635-20250916-010040741B3E-46", "FA/SIGTF-3388125147/11/2025",
                       "jli86Kp2Kw7jppX59P8VmjWRcwLTvsPK3DcPEB87mNk="),
              UpoVerdict::Names);
    EXPECT_EQ(checkUpo(example("kontekst-id-zlozony-vat-ue/upo-faktura-id-zlozony-vat-ue.xml"), number, invoice,
                       hash),
              UpoVerdict::Names);
}

TEST(UpoCheck, AReceiptOfAnotherInvoiceOrNoReceiptIsRefused)
{
    HV_REQUIRE_KSEF_SCHEMA();
    const QByteArray one = example("kontekst-nip/upo-faktura-kontekst-id-nip.xml");
    const QString number = QStringLiteral("5265877635-20250916-0200A0D6723E-C2");
    const QString invoice = QStringLiteral("FA/XVQUD-9997622510/04/2027");
    const QString hash = QStringLiteral("GZMGNVzs3krF6URKgvaw77OOeG3nJ+WGziT5xguliQ8=");
    EXPECT_EQ(checkUpo(one, number, invoice, "jli86Kp2Kw7jppX59P8VmjWRcwLTvsPK3DcPEB87mNk="),
              UpoVerdict::OtherInvoice);
    EXPECT_EQ(checkUpo(one, number, "FA/1/2027", hash), UpoVerdict::OtherInvoice);
    EXPECT_EQ(checkUpo(one, "5265877635-20250916-010040741B3E-46", invoice, hash), UpoVerdict::OtherInvoice);
    // The three values must come from one document, not from two.
    const QByteArray session = example("kontekst-nip/upo-sesja-kontekst-id-nip.xml");
    EXPECT_EQ(checkUpo(session, number, "FA/SIGTF-3388125147/11/2025", hash), UpoVerdict::OtherInvoice);
    EXPECT_EQ(checkUpo(one.left(one.size() - 20), number, invoice, hash), UpoVerdict::NotXml);
    EXPECT_EQ(checkUpo("<html><body>Błąd</body></html>", number, invoice, hash), UpoVerdict::NotReceipt);
    QByteArray otherNamespace = one;
    otherNamespace.replace("http://upo.schematy.mf.gov.pl/KSeF/v4-3", "urn:something-else");
    EXPECT_EQ(checkUpo(otherNamespace, number, invoice, hash), UpoVerdict::NotReceipt);
    EXPECT_EQ(checkUpo({}, number, invoice, hash), UpoVerdict::NotXml);
}
