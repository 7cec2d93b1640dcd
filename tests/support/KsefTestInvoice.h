#pragma once

// A small valid FA(3) file of one stay for the given seller and number, issued
// today (KSeF refuses an issue date after its own today), for tests that send
// invoices to the stand-in.
#include "invoicing/ksef/Fa3Builder.h"
#include "invoicing/ksef/GrossAmounts.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace hv::test {

inline QByteArray ksefTestInvoice(const QString &number, const QString &sellerNip)
{
    using namespace hv::invoicing::ksef;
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
    const Fa3Outcome out = buildFa3(inv);
    EXPECT_TRUE(out.ok()) << out.reasons.join(QLatin1Char('\n')).toStdString();
    return out.xml;
}

} // namespace hv::test
