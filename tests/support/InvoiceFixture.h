#pragma once

// A fixture invoice for the supplied invoice template: three lines at 8 % and
// 23 % (or many lines for paging) with every variable the template asks for;
// the KSeF band and the hand-over warning print when their gates are opened.
#include "data/Money.h"
#include "data/PolishFormat.h"
#include "documents/report/ReportBuilder.h"
#include "documents/report/ReportData.h"
#include "documents/report/TemplateReader.h"

#include <QDate>
#include <QHash>
#include <QImage>
#include <QStringList>
#include <gtest/gtest.h>

namespace hv::test {

inline QString reportsDir()
{
    // The source folder is compiled in, so the working directory does not matter. The closing
    // slash is needed because the template's name is appended directly.
    return QStringLiteral(HV_SOURCE_DIR "/resources/Reports/");
}

inline QVariant money(const char *text)
{
    Money m;
    // Text that does not parse fails the test but does not stop it, and the message shows the
    // text.
    EXPECT_TRUE(tryParseMoney(QString::fromUtf8(text), m)) << text;
    return QVariant::fromValue(m);
}

// An invoice of three lines at 8 % and 23 %, or of many lines for paging.
struct Invoice
{
    explicit Invoice(int manyLines = 0, const QString &templateName = QStringLiteral("Faktura.hvr"))
        : tpl(report::readTemplateFile(reportsDir() + templateName)),
          head({QStringLiteral("ID"), QStringLiteral("NUMER"), QStringLiteral("DATAW"), QStringLiteral("DATAS"),
                QStringLiteral("TERMIN"), QStringLiteral("SPOSOB"), QStringLiteral("_TerminDni"),
                QStringLiteral("NAZWISKO"), QStringLiteral("ADRES"), QStringLiteral("NIP")},
               {{7, QStringLiteral("12/2025"), QDate(2025, 3, 14), QDate(2025, 3, 13), QDate(2025, 3, 28),
                 QStringLiteral("przelew"), 14, QStringLiteral("Kowalski & Syn <sp. j.>"),
                 QStringLiteral("ul. Źródlana 5, 00-950 Warszawa"), QStringLiteral("5260001122")}}),
          lines(lineFields(), manyLines > 0 ? many(manyLines) : three()),
          vat({QStringLiteral("SUMA_NETTO"), QStringLiteral("SVAT"), QStringLiteral("_KwotaVat"),
               QStringLiteral("SUMA_BRUTTO")},
              {{money("1384,56"), QStringLiteral("8"), money("110,76"), money("1495,32")},
               {money("20,33"), QStringLiteral("23"), money("4,67"), money("25,00")}}),
          ksef({QStringLiteral("TAK")}, {}),
          warning({QStringLiteral("TAK")}, {})
    {
        head.first();
        sources.datasets.insert(QStringLiteral("frxFaktury"), &head);
        sources.datasets.insert(QStringLiteral("frxFakturyDetal"), &lines);
        sources.datasets.insert(QStringLiteral("frxFakturaVat"), &vat);
        sources.datasets.insert(QStringLiteral("frxKsef"), &ksef);
        sources.datasets.insert(QStringLiteral("frxKsefUwaga"), &warning);
        sources.variable = [this](const QString &name) {
            asked << name;
            return variables.value(name, QStringLiteral("???"));
        };
        sources.log = [this](const QString &line) { log << line; };
    }

    static QStringList lineFields()
    {
        return {QStringLiteral("NAZWA1"), QStringLiteral("NAZWA2"), QStringLiteral("PKWIU"), QStringLiteral("NETTO"),
                QStringLiteral("SVAT"), QStringLiteral("_KwotaVat"), QStringLiteral("BRUTTO"), QStringLiteral("ILOSC"),
                QStringLiteral("JM"), QStringLiteral("CENA"), QStringLiteral("WARTOSC")};
    }
    static QVector<QVariantList> three()
    {
        return {{QStringLiteral("Nocleg"), QStringLiteral("Pokój 12, 3 noce"), QStringLiteral("55.10.10.0"),
                 money("1234,56"), QStringLiteral("8"), money("98,76"), money("1333,32"), 1, QStringLiteral("pobyt"),
                 money("1333,32"), money("1333,32")},
                {QStringLiteral("Śniadanie"), QStringLiteral("6 osób"), QStringLiteral("56.10.11.0"),
                 money("150"), QStringLiteral("8"), money("12"), money("162"), 1, QStringLiteral("pobyt"),
                 money("162"), money("162")},
                {QStringLiteral("Parking"), QString(), QStringLiteral("52.21.24.0"), money("20,33"),
                 QStringLiteral("23"), money("4,67"), money("25"), 1, QStringLiteral("pobyt"), money("25"),
                 money("25")}};
    }
    static QVector<QVariantList> many(int count)
    {
        QVector<QVariantList> rows;
        for (int i = 1; i <= count; ++i)
            rows.append({QStringLiteral("Pozycja %1").arg(i), QStringLiteral("opis"), QString(), money("10"),
                         QStringLiteral("8"), money("0,80"), money("10,80"), 1, QStringLiteral("pobyt"),
                         money("10,80"), money("10,80")});
        return rows;
    }

    report::PreparedReport build() { return report::ReportBuilder(tpl, sources, QString(), pictures).build(); }

    report::ReportTemplate tpl;
    // Opens the gate of the KSeF band or of the warning: one row.
    static void open(report::MemoryDataset &gate) { gate = report::MemoryDataset({QStringLiteral("TAK")}, {{QStringLiteral("T")}}); }

    report::MemoryDataset head, lines, vat, ksef, warning;
    QHash<QString, QImage> pictures;
    report::ReportSources sources;
    QHash<QString, QString> variables{
        {QStringLiteral("DOKUMENT.TYP"), QStringLiteral("FAKTURA VAT")},
        {QStringLiteral("MIEJSCOWOSC"), QStringLiteral("Kraków")},
        {QStringLiteral("OBIEKT.NAZWA"), QStringLiteral("Hotel Pod Lipą\nSp. z o.o.")},
        {QStringLiteral("OBIEKT.ADRES"), QStringLiteral("ul. Długa 1, 31-100 Kraków")},
        {QStringLiteral("OBIEKT.NIP"), QStringLiteral("6760001111")},
        {QStringLiteral("OBIEKT.BANK"), QStringLiteral("Bank Spółdzielczy w Żywcu")},
        {QStringLiteral("OBIEKT.KONTO"), QStringLiteral("12 3456 7890 1234 5678 9012 3456")},
        {QStringLiteral("SUMA.NETTO"), QStringLiteral("1 404,89")},
        {QStringLiteral("SUMA.KWOTA"), QStringLiteral("115,43")},
        {QStringLiteral("SUMA.BRUTTO"), QStringLiteral("1 520,32")},
        {QStringLiteral("DOZAPLATY.OPIS"), QStringLiteral("Do zapłaty:")},
        {QStringLiteral("DOZAPLATY.KWOTA"), QStringLiteral("1 520,32")},
        {QStringLiteral("WTYM"), QStringLiteral("w tym:")},
        {QStringLiteral("WALUTA"), QStringLiteral("PLN")},
        {QStringLiteral("SLOWNIE"), QStringLiteral("tysiąc pięćset dwadzieścia złotych 32/100")},
        {QStringLiteral("ZAPLACONO"), QStringLiteral("Zapłacono przelewem.")},
        {QStringLiteral("DOPISEK"), QStringLiteral("Dziękujemy za pobyt!")},
        {QStringLiteral("NABYWCA.NIP"), QStringLiteral("NIP: <b>5260001122</b>")},
        {QStringLiteral("ZWOLNIENIE"), QString()},
        {QStringLiteral("KSEF.STAN"), QStringLiteral("w KSeF: 6760001111-20250314-0100A0B1C2D3-4F")},
        {QStringLiteral("KOD1.OPIS"), QStringLiteral("6760001111-20250314-0100A0B1C2D3-4F")},
        {QStringLiteral("KOD2.OPIS"), QString()},
        {QStringLiteral("KSEF.UWAGA"), QString()},
    };
    // Both lists grow with every callback, and build() does not empty them.
    QStringList asked, log;
};

} // namespace hv::test
