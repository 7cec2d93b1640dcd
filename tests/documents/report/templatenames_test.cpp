#include "documents/report/TemplateNames.h"

#include <gtest/gtest.h>

using namespace hv::report;

TEST(TemplateNames, HistoricalNamesMapToOurFiles)
{
    // Spaces and folders survive the mapping, a missing extension is added, and empty input stays
    // empty.
    const struct { const char *in, *out; } cases[] = {
        {"Faktura.fr3", "Faktura.hvr"},
        {"Rachunek.fr3", "Rachunek.hvr"},
        {"Klienci.fr3", "Klienci.hvr"},
        {"Pokoje.fr3", "Pokoje.hvr"},
        {"PokojeNP.fr3", "PokojeNP.hvr"},
        {"Faktura.hvr", "Faktura.hvr"},
        {"Faktura", "Faktura.hvr"},
        {"Faktura VAT.fr3", "Faktura VAT.hvr"},
        {"sub/Klienci.fr3", "sub/Klienci.hvr"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(templateFileName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(TemplateNames, PdfNameFollowsTheTemplatesBaseName)
{
    EXPECT_EQ(pdfFileName(QStringLiteral("Faktura.hvr")), QStringLiteral("Faktura.pdf"));
    // Folders are dropped here, whereas templateFileName() keeps "sub/" in front of the name.
    EXPECT_EQ(pdfFileName(QStringLiteral("/opt/x/Reports/PokojeNP.hvr")), QStringLiteral("PokojeNP.pdf"));
    EXPECT_EQ(pdfFileName(QStringLiteral("Rachunek.fr3")), QStringLiteral("Rachunek.pdf"));
    EXPECT_EQ(pdfFileName(QString()), QString());
}

TEST(TemplateNames, ADocumentsNameBecomesAFileName)
{
    const struct { const char *in, *out; } cases[] = {
        {"FV/11/01/2027", "FV_11_01_2027"},
        {"Lista klientów", "Lista klientów"},
        {"A\\B:C*D?E\"F<G>H|I", "A_B_C_D_E_F_G_H_I"},
        {"Nr\t1\n2", "Nr_1_2"},
        {"  ..FV/1.  ", "FV_1"},
        {"..", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(documentFileName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}
