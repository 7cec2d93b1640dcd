#include "data/Codes.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using hv::Money;

namespace {

Money m(const char *text)
{
    Money out;
    // EXPECT and not ASSERT: a fatal assertion needs a function returning void. After a failed
    // parse the test goes on with whatever out holds.
    EXPECT_TRUE(Money::fromDecimalText(QString::fromLatin1(text), out)) << text;
    return out;
}

TEST(Codes, StatusAndCheckInNamesAndColours)
{
    // A code outside the list is shown as itself, in black here and in pure red for check-ins
    // below. The empty code gives an empty name.
    struct { const char *code; const char *name; quint32 color; } statuses[] = {
        {"R", "Rezerwacja", 0x000080},
        {"P", "Przedpłata", 0x800000},
        {"Z", "Zapłacone", 0x008000},
        {"X", "X", 0x000000},
        {"", "", 0x000000},
    };
    for (const auto &c : statuses) {
        EXPECT_EQ(hv::statusName(QString::fromUtf8(c.code)), QString::fromUtf8(c.name)) << c.code;
        EXPECT_EQ(hv::statusColor(QString::fromUtf8(c.code)), c.color) << c.code;
    }
    struct { const char *code; const char *name; quint32 color; } checkIns[] = {
        {"N", "Niezameldowany", 0x000080},
        {"Z", "Zameldowany", 0x008000},
        {"W", "Wymeldowany", 0x444444},
        {"Q", "Q", 0x0000FF},
    };
    for (const auto &c : checkIns) {
        EXPECT_EQ(hv::checkInName(QString::fromUtf8(c.code)), QString::fromUtf8(c.name)) << c.code;
        EXPECT_EQ(hv::checkInColor(QString::fromUtf8(c.code)), c.color) << c.code;
    }
}

TEST(Codes, BookingStatusRule)
{
    struct { const char *gross; const char *prepayment; const char *paid; const char *status; } cases[] = {
        {"500", "150", "150", "P"},
        {"500", "150", "500", "Z"},
        {"500", "150", "600", "Z"},
        {"500", "150", "149.99", "R"},
        // Compared in grosze, as the amounts are shown: 149,9999 is 150,00.
        {"500", "150", "149.9999", "P"},
        {"500", "150", "499.9999", "Z"},
        {"500", "150", "499.9949", "P"},
        {"499.9999", "150", "500", "Z"},        // a gross typed at 8 %
        {"269.3250", "27", "269.33", "Z"},      // paid what is shown
        {"269.3250", "27", "269.32", "P"},
        {"269.3250", "27", "269.3250", "Z"},
        {"0.0040", "0", "0", "R"},              // nothing to pay in grosze
        {"500", "150.0050", "150", "R"},        // the prepayment shown is 150,01
        {"500", "0", "499.99", "R"},
        {"500", "0", "500", "Z"},
        {"0", "0", "0", "R"},
        {"0", "0", "100", "R"},
        {"0", "50", "50", "P"},
        {"500", "150", "-10", "R"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hv::bookingStatus(m(c.gross), m(c.prepayment), m(c.paid)), QString::fromLatin1(c.status))
            << c.gross << " / " << c.prepayment << " / " << c.paid;
}

TEST(Codes, AmountLeftIsCountedInGroszeAsTheStatus)
{
    struct { const char *gross; const char *paid; const char *left; } cases[] = {
        {"269.3250", "27", "242.33"},
        {"269.3250", "269.33", "0"},
        {"269.3250", "269.32", "0.01"},
        {"269.3249", "269.32", "0"},
        {"499.9999", "500", "0"},
        {"500", "600", "-100"},
        {"1582.1250", "0", "1582.13"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hv::amountLeft(m(c.gross), m(c.paid)).units(), m(c.left).units()) << c.gross << " / " << c.paid;
}

TEST(Codes, BookingNumberJoinsIdAndShortDate)
{
    EXPECT_EQ(hv::bookingNumber(QStringLiteral("57"), QStringLiteral("14.03.2025")), QStringLiteral("57/14.03.2025"));
    EXPECT_EQ(hv::bookingNumber(57, QDate(2025, 3, 14)), QStringLiteral("57/14.03.2025"));
}

TEST(Codes, ColorToHtmlWritesRedFirst)
{
    // Red sits in the lowest byte, so 0x00123456 reads 56, 34, 12 and becomes 563412.
    struct { quint32 color; const char *html; } cases[] = {
        {0x000000FF, "ff0000"},
        {0x0000FF00, "00ff00"},
        {0x00FF0000, "0000ff"},
        {0x00123456, "563412"},
        {0x00ABCDEF, "efcdab"},
        {0x00000000, "000000"},
        {hv::rgbColor(68, 68, 68), "444444"},
        {hv::statusColor(QStringLiteral("P")), "000080"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hv::colorToHtml(c.color), QString::fromLatin1(c.html)) << std::hex << c.color;
}

TEST(Codes, PriceBasisFlagsAndInvoiceType)
{
    EXPECT_EQ(hv::priceBasisName(QStringLiteral("O")), QString::fromUtf8("Osobę"));
    EXPECT_EQ(hv::priceBasisName(QStringLiteral("P")), QString::fromUtf8("Pokój"));
    // Unlike a status, an unknown price basis gives an empty text, not the code.
    EXPECT_EQ(hv::priceBasisName(QStringLiteral("X")), QString());
    EXPECT_EQ(hv::flagText(QStringLiteral("T")), QStringLiteral("Tak"));
    EXPECT_EQ(hv::flagText(QStringLiteral("N")), QString());
    EXPECT_EQ(hv::flagText(QString()), QString());
    EXPECT_EQ(hv::invoiceTypeName(QStringLiteral("F"), QStringLiteral("Faktura VAT")), QStringLiteral("Faktura VAT"));
    EXPECT_EQ(hv::invoiceTypeName(QStringLiteral("P"), QStringLiteral("Faktura VAT")), QStringLiteral("Proforma"));
}

} // namespace
