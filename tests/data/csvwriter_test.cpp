// The CSV table Polish spreadsheets open: BOM, semicolons, quoting, no formulas.
#include "data/CsvWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hv;

// The apostrophe is put in before the quoting, so =1;2 first becomes '=1;2 and is then quoted for
// its semicolon. A leading minus is left alone when a plain number follows: -12,50 passes, -1+2
// does not.
TEST(CsvWriter, Cells)
{
    struct Case { const char *in; const char *out; };
    const Case cases[] = {
        {"", ""},
        {"Apartament", "Apartament"},
        {"1234,50", "1234,50"},
        {"-12,50", "-12,50"},                     // a negative amount stays a number
        {"=SUMA(A1:A9)", "'=SUMA(A1:A9)"},
        {"+48 600 100 200", "'+48 600 100 200"},
        {"-1+2", "'-1+2"},
        {"@cmd", "'@cmd"},
        {"\t=1", "'\t=1"},
        {"a;b", "\"a;b\""},
        {"Hotel \"Pod Lipą\"", "\"Hotel \"\"Pod Lipą\"\"\""},
        {"dwa\nwiersze", "\"dwa\nwiersze\""},
        {"=1;2", "\"'=1;2\""},                    // both: the apostrophe inside the quotes
        {"x=1", "x=1"},                           // only the first character matters
    };
    for (const Case &c : cases)
        EXPECT_EQ(csv::cell(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(CsvWriter, TableHasBomSemicolonsAndCrLf)
{
    const QByteArray bytes = csv::table({{"Pokój", "Obłożenie %"}, {"101", "11,83"}});
    EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBF") + QStringLiteral("Pokój;Obłożenie %\r\n101;11,83\r\n").toUtf8());
    // With no rows the file is still marked as UTF-8.
    EXPECT_EQ(csv::table({}), QByteArray("\xEF\xBB\xBF"));
}

TEST(CsvWriter, SavesAndReportsFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("statystyka.csv"));
    QString error;
    ASSERT_TRUE(csv::save(path, {{"a", "b"}}, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The literal is split after \xBF because "a" is a hex digit and would otherwise be read as
    // part of the escape.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF" "a;b\r\n"));

    // The folder "brak" does not exist. Saving does not create it, but returns false and fills in
    // the error text.
    EXPECT_FALSE(csv::save(dir.filePath(QStringLiteral("brak/plik.csv")), {{"a"}}, &error));
    EXPECT_FALSE(error.isEmpty());
}
