// The buyer's kind, country and the advice on its tax identifier.
#include "masterdata/BuyerKind.h"

#include "support/QtPrinters.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace hv;

TEST(BuyerKind, ANewClientsKindFromItsIdentifier)
{
    struct Case
    {
        const char *taxId;
        QChar kind;
        const char *country;
    };
    const Case cases[] = {
        {"", buyer::Private, ""},
        {"   ", buyer::Private, ""},
        {"5260001128", buyer::Company, ""},
        {"526-000-11-22", buyer::Company, ""},   // a wrong checksum is still a Polish NIP, hinted
        {"PL 526 000 11 28", buyer::Company, ""},
        {"de811907980", buyer::EuCompany, "DE"},
        {"EL123456789", buyer::EuCompany, "GR"},
        {"XI123456789", buyer::EuCompany, "XI"},
        {"GB123456789", buyer::Foreign, ""},
        {"US12-3456789", buyer::Foreign, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.taxId);
        EXPECT_EQ(buyer::kindForTaxId(QString::fromUtf8(c.taxId)), c.kind);
        EXPECT_EQ(buyer::countryOfVatEuNumber(QString::fromUtf8(c.taxId)), QString::fromUtf8(c.country));
    }
}

TEST(BuyerKind, HintsSayWhatIsWrongForTheKind)
{
    struct Case
    {
        const char *kind;
        const char *taxId;
        const char *country;
        const char *hint;   // a part of it; "" for none
    };
    const Case cases[] = {
        {"F", "5260001128", "PL", ""},
        {"F", "526-000-11-28", "", ""},
        {"F", "5260001122", "PL", "NIP „5260001122” jest niepoprawny"},
        {"F", "52600011", "PL", "10 cyfr ze zgodną cyfrą kontrolną"},
        {"F", "0000000000", "PL", "niepoprawny"},
        {"F", "", "PL", "wpisz NIP"},
        {"U", "DE811907980", "DE", ""},
        {"U", "EL123456789", "GR", ""},
        {"U", "ATU12345678", "AT", ""},
        {"U", "811907980", "DE", "kodu kraju UE"},
        {"U", "US811907980", "DE", "kodu kraju UE"},
        {"U", "PL5260001128", "PL", "wybierz rodzaj „Firma (NIP)”"},
        {"U", "DE1", "DE", "niewłaściwą postać"},
        {"U", "DE811907980", "AT", "(DE) nie zgadza się z krajem klienta (AT)"},
        {"U", "DE811907980", "", "(DE) nie zgadza się z krajem klienta (PL)"},
        {"U", "", "DE", "numer VAT UE"},
        {"Z", "123-45-6789", "US", ""},
        {"Z", "", "UA", ""},
        {"Z", "123-45-6789", "PL", "inny niż PL"},
        {"O", "", "PL", ""},
        {"O", "5260001128", "PL", "nie trafi na fakturę"},
        {"", "5260001128", "PL", "Wybierz rodzaj nabywcy"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.taxId + " " + c.country);
        const QString hint = buyer::taxIdWarning(QString::fromUtf8(c.kind), QString::fromUtf8(c.taxId),
                                                 QString::fromUtf8(c.country));
        if (*c.hint == '\0')
            EXPECT_EQ(hint, QString());
        else
            EXPECT_TRUE(hint.contains(QString::fromUtf8(c.hint))) << hint.toStdString();
    }
}

TEST(BuyerKind, ChoicesForTheEditor)
{
    EXPECT_EQ(buyer::kindChoices(), (QStringList{"F=Firma (NIP)", "U=Firma z UE (VAT UE)", "Z=Nabywca zagraniczny",
                                                 "O=Osoba prywatna"}));
    EXPECT_EQ(buyer::kindLabel("O"), "Osoba prywatna");
    EXPECT_EQ(buyer::kindLabel("X"), "");
    const QStringList countries = buyer::countryChoices();
    EXPECT_EQ(countries.first(), QString::fromUtf8("PL=PL – Polska"));
    EXPECT_TRUE(countries.contains(QString::fromUtf8("DE=DE – Niemcy")));
    EXPECT_TRUE(countries.contains("ZW=ZW"));
    // Every code once, each one the structure takes.
    QStringList codes;
    for (const QString &line : countries)
        codes << line.left(2);
    EXPECT_EQ(codes.size(), QSet<QString>(codes.begin(), codes.end()).size());
    EXPECT_GT(codes.size(), 240);
    EXPECT_FALSE(codes.contains("EL"));   // Greece is GR in an address
}
