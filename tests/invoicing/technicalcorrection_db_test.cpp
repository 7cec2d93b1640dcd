// The technical correction against the stand-in KSeF through the program's
// client: two invoices rejected for their file (430), put right by a
// technical correction after the buyer's address was fixed, sent again and
// accepted. The offline one goes with offlineMode and hashOfCorrectedInvoice
// naming the original file (whose KOD I stays valid), the online one without
// it; what KSeF holds is the corrected file's hash.
#include "invoicing/InvoiceDocuments.h"
#include "invoicing/InvoiceIssue.h"
#include "invoicing/IssuedInvoice.h"
#include "invoicing/TechnicalCorrection.h"
#include "invoicing/ksef/KsefClientPort.h"
#include "invoicing/ksef/KsefQueue.h"
#include "invoicing/ksef/KsefQueueRun.h"

#include "data/fb/Transaction.h"
#include "support/IssueRows.h"
#include "support/KsefSchema.h"
#include "support/KsefStandIn.h"
#include "support/ServicesFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::invoicing;

namespace {

const QString kNip = QStringLiteral("7251801126");
const QString kToken = QStringLiteral("20270105-EC-0123456789-ABCDEF0123-01|nip-7251801126|0a1b2c3d4e5f");

class TechnicalCorrectionTest : public hv::test::ServicesFixture
{
protected:
    QString fixture() const override
    {
        return QString::fromUtf8(hv::test::kPropertyRows) + QString::fromUtf8(hv::test::kIssueRows);
    }

    fb::Transaction &tr() { return session.transaction(); }

    qint64 issued(const char *gross, bool offline)
    {
        TDaneDoFaktury d;
        d.clientId = 1;
        d.payment = QStringLiteral("przelew");
        d.currency = QStringLiteral("PLN");
        d.issued = d.sold = QDate::currentDate();
        const qint64 id = createDocument(tr(), d);
        const qint64 stay = ++m_stay;
        exec(QStringLiteral("insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, MELDUNEK, NETTO, "
                            "SVAT, BRUTTO, FAKTURA, PROFORMA) values (%1, 1, 1, 10, current_date - 2, current_date, 'N', "
                            "0, '8 %', %2, 0, 0)").arg(stay).arg(QLatin1String(gross)));
        TZobow z;
        z.name1 = QStringLiteral("Pobyt, pokój 101");
        z.vatRate = QStringLiteral("8 %");
        Money::fromDecimalText(QString::fromLatin1(gross), z.gross);
        z.table = QStringLiteral("REZERWACJE");
        z.record = stay;
        addLines(tr(), id, kVatInvoice, {z});
        const IssueOutcome out = issueInvoice(tr(), *tdm, id, QStringLiteral("recepcja-1"));
        EXPECT_TRUE(out.ok()) << out.message().toStdString();
        if (offline)
            exec(QStringLiteral("update FAKTURY set KSEFOFFLINE = 'T' where ID = %1").arg(id));
        tr().commit();
        return id;
    }

    ksef::KsefRunReport send(test::KsefStandIn &standIn)
    {
        const ksef::KsefEndpoint endpoint{QUrl(standIn.url()), standIn.caCertificatePath()};
        ksef::KsefClientPort port(endpoint, ksef::api::KsefAuthCredential::ksefToken(kToken), kNip);
        ksef::KsefQueue queue(tr(), QStringLiteral("recepcja-1"));
        ksef::KsefRunOptions options;
        options.statusPollMs = 100;
        options.statusLimitMs = 30000;
        ksef::KsefQueueRun run(port, queue, options, {});
        const ksef::KsefRunReport report = run.run();
        tr().commit();
        return report;
    }

    QString value(const QString &sql) { return committed(sql).value(0, QStringLiteral("-")); }

    qint64 m_stay = 1000;
};

TEST_F(TechnicalCorrectionTest, RejectedFilesCorrectedTechnicallyAreAcceptedAsTheDocumentsSay)
{
    HV_REQUIRE_KSEF_SCHEMA();
    HV_REQUIRE_KSEF_STANDIN();
    test::KsefStandIn standIn;
    ASSERT_TRUE(standIn.isRunning()) << standIn.error().toStdString();
    ASSERT_TRUE(standIn.addToken(kToken, kNip));

    // Each rejected for its file as it arrives.
    const QJsonObject reject{{QStringLiteral("reject"), QJsonObject{{QStringLiteral("code"), 430},
                                                                    {QStringLiteral("description"),
                                                                     QStringLiteral("Błąd weryfikacji pliku faktury")}}}};
    const qint64 online = issued("500", false);
    ASSERT_TRUE(standIn.control(reject));
    EXPECT_EQ(send(standIn).rejected, 1);
    const qint64 offline = issued("400", true);
    ASSERT_TRUE(standIn.control(reject));
    EXPECT_EQ(send(standIn).rejected, 1);
    for (const qint64 id : {online, offline})
        EXPECT_EQ(value(QStringLiteral("select KSEF || '|' || KSEFKOD from FAKTURY where ID = %1").arg(id)), "O|430");

    const QByteArray onlineHash = readIssuedInvoice(tr(), online)->sha256;
    const QByteArray offlineHash = readIssuedInvoice(tr(), offline)->sha256;
    exec("update KLIENCI set ADRES = 'ul. Polna 1A' || ascii_char(13) || ascii_char(10) || '30-001 Kraków' where ID = 1");
    const ksef::KsefSettings settings = readKsefSettings(tr());
    QHash<qint64, QByteArray> corrected;
    for (const qint64 id : {online, offline}) {
        const TechnicalOutcome t = technicalCorrection(tr(), settings, id);
        ASSERT_TRUE(t.ok) << t.message.toStdString();
        corrected.insert(id, t.sha256);
    }
    tr().commit();

    const ksef::KsefRunReport again = send(standIn);
    EXPECT_EQ(again.accepted, 2) << again.rejections.join(u'\n').toStdString() << again.failure.userText().toStdString();
    for (const qint64 id : {online, offline}) {
        EXPECT_EQ(value(QStringLiteral("select KSEF from FAKTURY where ID = %1").arg(id)), "K");
        // The original stays the invoice's file and hash (its KOD I).
        EXPECT_EQ(readIssuedInvoice(tr(), id)->sha256, id == online ? onlineHash : offlineHash);
    }

    // What KSeF holds: the first two rejected, then the corrected files.
    const QString onlineNumber = value(QStringLiteral("select NUMER from FAKTURY where ID = %1").arg(online));
    int accepted = 0;
    for (const QJsonValue &v : standIn.invoices()) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("ksefNumber")).toString().isEmpty())
            continue;
        ++accepted;
        const bool isOnline = o.value(QStringLiteral("invoiceNumber")).toString() == onlineNumber;
        SCOPED_TRACE(o.value(QStringLiteral("invoiceNumber")).toString().toStdString());
        const qint64 id = isOnline ? online : offline;
        EXPECT_EQ(o.value(QStringLiteral("invoiceHash")).toString(), QString::fromLatin1(corrected.value(id).toBase64()));
        EXPECT_EQ(o.value(QStringLiteral("offlineMode")).toBool(), !isOnline);
        if (isOnline)
            EXPECT_TRUE(o.value(QStringLiteral("hashOfCorrectedInvoice")).toString().isEmpty());
        else
            EXPECT_EQ(o.value(QStringLiteral("hashOfCorrectedInvoice")).toString(),
                      QString::fromLatin1(offlineHash.toBase64()));
    }
    EXPECT_EQ(accepted, 2);
}

} // namespace
