// The stored file of an issued invoice read back as every later copy, code and
// export reads it: the exact bytes, their hash, the seller's NIP from the file
// and the KSeF state; drafts, pro-formas and invoices of before hold none.
#include "invoicing/IssuedInvoice.h"

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/InvoicingRows.h"
#include "support/ServicesFixture.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::invoicing;

namespace {

// Bytes as an issued file holds them: a NIP in Podmiot2 first would be the
// buyer's; the seller's is the one under Podmiot1.
const QByteArray kFile = QByteArray(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Faktura xmlns=\"http://crd.gov.pl/wzor/2025/06/25/13775/\">"
    "<Naglowek><KodFormularza>FA</KodFormularza></Naglowek>"
    "<Podmiot2><DaneIdentyfikacyjne><NIP>5260001128</NIP><Nazwa>Nowak</Nazwa></DaneIdentyfikacyjne></Podmiot2>"
    "<Podmiot1><DaneIdentyfikacyjne><NIP>7251801126</NIP><Nazwa>Hotel \xc5\x81\xc4\x85ka</Nazwa>"
    "</DaneIdentyfikacyjne></Podmiot1>"
    "<Fa><P_2>FV/2026/7</P_2></Fa></Faktura>\r\n");

class IssuedInvoiceTest : public hv::test::ServicesFixture
{
protected:
    QString fixture() const override
    {
        return QString::fromUtf8(hv::test::kInvoicingRows) + QStringLiteral(
            "insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, ZAMKNIETE, KSEF) "
            "values (1, 1, 'F', null, '2026-05-13', 'N', null);\n"
            "insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, ZAMKNIETE, KSEF) "
            "values (2, 1, 'F', 'FV/2025/3', '2025-12-01', 'T', 'P');\n"
            "insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, ZAMKNIETE, KSEF) "
            "values (3, 1, 'P', 'Pro/2026/1', '2026-05-13', 'N', null);\n");
    }

    void storeFile(qint64 id, const QString &state, const QString &number, const QString &reason,
                   const QString &offline)
    {
        fb::Statement st(session.transaction(), QStringLiteral(
            "insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, ZAMKNIETE, KSEF, KSEFPLIK, KSEFSKROT, "
            "KSEFNUMER, KSEFPOWOD, KSEFOFFLINE) values (:ID, 1, 'F', :NUMER, '2026-05-13', 'T', :KSEF, :PLIK, "
            ":SKROT, :KNR, :POWOD, :OFF)"));
        st.setInt(QStringLiteral("ID"), id);
        st.setString(QStringLiteral("NUMER"), QStringLiteral("FV/2026/%1").arg(id));
        st.setString(QStringLiteral("KSEF"), state);
        st.setBlob(QStringLiteral("PLIK"), kFile);
        st.setString(QStringLiteral("SKROT"),
                     QString::fromLatin1(QCryptographicHash::hash(kFile, QCryptographicHash::Sha256).toBase64()));
        number.isEmpty() ? st.setNull(QStringLiteral("KNR")) : st.setString(QStringLiteral("KNR"), number);
        reason.isEmpty() ? st.setNull(QStringLiteral("POWOD")) : st.setString(QStringLiteral("POWOD"), reason);
        offline.isEmpty() ? st.setNull(QStringLiteral("OFF")) : st.setString(QStringLiteral("OFF"), offline);
        st.execute();
    }
};

TEST_F(IssuedInvoiceTest, TheStoredBytesWithTheirHashAndState)
{
    storeFile(10, QStringLiteral("W"), {}, {}, QStringLiteral("T"));
    storeFile(11, QStringLiteral("K"), QStringLiteral("7251801126-20260513-0100A0B1C2D3-4E"), {}, {});
    storeFile(12, QStringLiteral("O"), {}, QStringLiteral("Błąd weryfikacji semantyki"), QStringLiteral("N"));

    const auto waiting = readIssuedInvoice(session.transaction(), 10);
    ASSERT_TRUE(waiting.has_value());
    EXPECT_EQ(waiting->id, 10);
    EXPECT_EQ(waiting->number, "FV/2026/10");
    EXPECT_EQ(waiting->issued, QDate(2026, 5, 13));
    EXPECT_EQ(waiting->xml, kFile);   // byte for byte, the trailing CR LF too
    EXPECT_EQ(waiting->sha256, QCryptographicHash::hash(kFile, QCryptographicHash::Sha256));
    EXPECT_EQ(waiting->sha256.size(), 32);
    EXPECT_EQ(waiting->sellerNip, "7251801126");
    EXPECT_EQ(waiting->ksefState, 'W');
    EXPECT_TRUE(waiting->offline);
    EXPECT_TRUE(waiting->ksefNumber.isEmpty());

    const auto accepted = readIssuedInvoice(session.transaction(), 11);
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->ksefState, 'K');
    EXPECT_EQ(accepted->ksefNumber, "7251801126-20260513-0100A0B1C2D3-4E");
    EXPECT_FALSE(accepted->offline);

    const auto rejected = readIssuedInvoice(session.transaction(), 12);
    ASSERT_TRUE(rejected.has_value());
    EXPECT_EQ(rejected->ksefState, 'O');
    EXPECT_EQ(rejected->rejection, "Błąd weryfikacji semantyki");
    EXPECT_FALSE(rejected->offline);
}

TEST_F(IssuedInvoiceTest, DocumentsWithoutAFileHaveNone)
{
    // A draft, one of before ("poza KSeF"), a pro-forma and no invoice at all.
    for (qint64 id : {1, 2, 3, 99})
        EXPECT_FALSE(readIssuedInvoice(session.transaction(), id).has_value()) << id;
}

TEST(SellerNipOf, OnlyPodmiot1Counts)
{
    EXPECT_EQ(sellerNipOf(kFile), "7251801126");
    EXPECT_EQ(sellerNipOf("<Faktura><Podmiot2><DaneIdentyfikacyjne><NIP>5260001128</NIP>"
                          "</DaneIdentyfikacyjne></Podmiot2></Faktura>"), "");
    EXPECT_EQ(sellerNipOf("not xml"), "");
}

} // namespace
