// The list of printouts against the supplied templates: every template reads
// only the datasets, variables and pictures its printout hands over, and every
// variable a printout promises is answered by its feature; the shared
// variables and the rule for unknown ones.
#include "documents/PrintVariables.h"
#include "documents/Printouts.h"
#include "documents/report/Printout.h"
#include "documents/report/TemplateReader.h"
#include "invoicing/InvoiceReportValues.h"
#include "masterdata/ListPrintouts.h"
#include "statistics/StatsPrintout.h"

#include "support/PrintedValue.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace hv;

namespace {

QString reportsDir()
{
    return QStringLiteral(HV_SOURCE_DIR "/resources/Reports/");
}

QSet<QString> matches(const QString &text, const char *pattern)
{
    QSet<QString> out;
    QRegularExpressionMatchIterator it = QRegularExpression(QString::fromLatin1(pattern)).globalMatch(text);
    while (it.hasNext())
        out.insert(it.next().captured(1));
    return out;
}

// The feature's own answers of a printout, as its window hands them over.
print::Values ownValues(PrintoutId id)
{
    switch (id) {
    case PrintoutId::Invoice:
    case PrintoutId::Bill:
        return invoicing::invoiceReportValues({}, [] { return true; });
    case PrintoutId::Clients:
        return masterlist::clientsPrintValues({{QStringLiteral("Nazwisko"), QStringLiteral("Kowal")}});
    case PrintoutId::Rooms:
        return masterlist::roomsPrintValues([] { return true; });
    case PrintoutId::RoomsToClean:
        return masterlist::roomsToCleanPrintValues(true, true);
    case PrintoutId::Statistics:
        return statistics::printValues({});
    }
    return {};
}

bool promised(const PrintoutInfo &info, const QString &variable)
{
    for (const QString &name : info.variables) {
        if (name == variable || (name.endsWith(u'*') && variable.startsWith(name.chopped(1))))
            return true;
    }
    return print::sharedNames().contains(variable);
}

TEST(Printouts, EverySuppliedTemplateReadsOnlyWhatItsPrintoutHandsOver)
{
    QSet<QString> files;
    for (const PrintoutInfo &info : allPrintouts()) {
        SCOPED_TRACE(info.templateFile.toStdString());
        EXPECT_FALSE(files.contains(info.templateFile));
        files.insert(info.templateFile);
        EXPECT_EQ(&printoutInfo(info.id), &info);

        QFile file(reportsDir() + info.templateFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(file.readAll()).replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        EXPECT_NO_THROW(report::readTemplateFile(reportsDir() + info.templateFile));

        const QSet<QString> datasets =
            matches(xml, R"x(\[([A-Za-z_]+)\.")x") + matches(xml, R"x(dataset="([^"]+)")x");
        EXPECT_EQ(datasets, QSet<QString>(info.datasets.begin(), info.datasets.end()));
        const QSet<QString> pictures = matches(xml, R"x(<picture[^>]*\bname="([^"]+)")x");
        EXPECT_EQ(pictures, QSet<QString>(info.pictures.begin(), info.pictures.end()));

        const print::Values own = ownValues(info.id);
        for (const QString &variable : matches(xml, R"x(\[([^\[\]"#]+)\])x")) {
            EXPECT_TRUE(promised(info, variable)) << variable.toStdString();
            EXPECT_NE(test::printedValue({}, own, variable), print::unknownText()) << variable.toStdString();
        }
        // What the list promises is answered (a pattern by one of its names).
        for (QString variable : info.variables) {
            if (variable.endsWith(u'*'))
                variable = variable.chopped(1) + QStringLiteral("NAZWA");
            EXPECT_TRUE(own(variable).has_value()) << variable.toStdString();
        }
    }
    // Every supplied template is somebody's printout.
    for (const QString &file : QDir(reportsDir()).entryList({QStringLiteral("*.hvr")}, QDir::Files))
        EXPECT_TRUE(files.contains(file)) << file.toStdString();
}

TEST(Printouts, ThePropertysVariablesAreAnsweredAlikeForEveryPrintout)
{
    PropertyData p;
    p.name = QStringLiteral("Hotel Pod Lipą¦Sp. z o.o.");
    p.address = QStringLiteral("ul. Krótka 1¦31-100 Kraków");
    p.town = QStringLiteral("Kraków");
    p.nip = QStringLiteral("6760001111");
    p.bank = QStringLiteral("Bank Spółdzielczy");
    p.account = QStringLiteral("12 3456");
    p.email = QStringLiteral("recepcja@podlipa.pl");
    p.www = QStringLiteral("www.podlipa.pl");
    p.phone = QStringLiteral("12 345 67 89");
    struct Case { const char *name; const char *value; };
    const Case cases[] = {
        {"MIEJSCOWOSC", "Kraków"},
        {"OBIEKT.NAZWA", "Hotel Pod Lipą\nSp. z o.o."},
        {"OBIEKT.NAZWA.WIERSZ", "Hotel Pod Lipą, Sp. z o.o."},
        {"OBIEKT.ADRES", "ul. Krótka 1\n31-100 Kraków"},
        {"OBIEKT.NIP", "6760001111"},
        {"OBIEKT.BANK", "Bank Spółdzielczy"},
        {"OBIEKT.KONTO", "12 3456"},
        {"OBIEKT.EMAIL", "recepcja@podlipa.pl"},
        {"OBIEKT.WWW", "www.podlipa.pl"},
        {"OBIEKT.TELEFON", "12 345 67 89"},
        {"obiekt.nazwa", "???"},
        {"OBIEKT", "???"},
    };
    for (const PrintoutInfo &info : allPrintouts()) {
        const print::Values own = ownValues(info.id);
        for (const Case &c : cases)
            EXPECT_EQ(test::printedValue(p, own, QString::fromLatin1(c.name)), QString::fromUtf8(c.value))
                << c.name << " in " << info.templateFile.toStdString();
    }
    EXPECT_EQ(print::sharedNames().size(), 10);
}

// What the engine reads: text escaped, markup kept, an unknown name "???" on
// the page with one log line however often it is printed.
TEST(Printouts, TheEngineGetsMarkupAndUnknownNamesOnceInTheLog)
{
    report::Printout printout(PrintoutId::Clients);
    printout.setValues(masterlist::clientsPrintValues({{QStringLiteral("Nazwisko"), QStringLiteral(" a<b>&c ")}}));
    PropertyData p;
    p.name = QStringLiteral("Kowal & Syn¦<Spa>");
    QStringList log;
    const report::ReportSources sources = printout.sources(p, [&](const QString &line) { log << line; });
    EXPECT_EQ(sources.variable(QStringLiteral("OBIEKT.NAZWA")), QStringLiteral("Kowal &amp; Syn<br>&lt;Spa&gt;"));
    EXPECT_EQ(sources.variable(QStringLiteral("FILTR")),
              QStringLiteral("<b>Filtr</b>: \r\n    Nazwisko: 'a&lt;b&gt;&amp;c' \r\n"));
    EXPECT_EQ(sources.variable(QStringLiteral("NAZWA")), QStringLiteral("???"));
    EXPECT_EQ(sources.variable(QStringLiteral("NAZWA")), QStringLiteral("???"));
    EXPECT_EQ(sources.variable(QStringLiteral("INNA")), QStringLiteral("???"));
    EXPECT_EQ(log, (QStringList{QStringLiteral("Szablon Klienci.hvr: nieznana zmienna [NAZWA]"),
                                QStringLiteral("Szablon Klienci.hvr: nieznana zmienna [INNA]")}));

    // Its datasets are the ones its list names.
    EXPECT_EQ(printout.missingDatasets(), QStringList{QStringLiteral("frxKlienci")});
    EXPECT_THROW(printout.setDataset(QStringLiteral("frxPokoje"), nullptr), std::logic_error);
}

} // namespace
