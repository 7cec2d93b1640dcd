// "halvora2 --ksef-export BAZA FOLDER": the program itself writes the stored
// file of every issued VAT invoice, byte for byte, and says why when it cannot.
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "invoicing/KsefExport.h"
#include "invoicing/ksef/Fa3Builder.h"

#include "support/TempDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::invoicing::ksef;

namespace {

const QString kExecutable = QStringLiteral(HV_PROGRAM_DIR "/halvora2");

struct Outcome
{
    int code = -1;
    QString out;
    QString err;
};

class KsefExportCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        exec("insert into KLIENCI (ID, NAZWISKO, RODZAJ) values (1, 'Jan Kowalski', 'O')");
        // Issued and waiting, accepted, rejected: exported. Outside KSeF, a
        // draft, a pro-forma: they have no file.
        m_files << issue(10, "FV/2026/1", "W", QDate(2026, 3, 9)) << issue(11, "FV/2026/2", "K", QDate(2026, 3, 10))
                << issue(12, "FV/2026/3", "O", QDate(2026, 3, 11));
        exec("insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, DATAS, TERMIN, SPOSOB, WALUTA, ZAMKNIETE,"
             " ZAPLACONO, FAKTURAPROF, KSEF) values (13, 1, 'F', 'FV/2025/9', '2025-12-30', '2025-12-30',"
             " '2026-01-13', 'gotówka', 'PLN', 'T', 'N', 0, 'P')");
        exec("insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, DATAS, TERMIN, SPOSOB, WALUTA, ZAMKNIETE,"
             " ZAPLACONO, FAKTURAPROF) values (14, 1, 'F', null, '2026-03-12', '2026-03-12', '2026-03-26',"
             " 'gotówka', 'PLN', 'N', 'N', 0)");
        exec("insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, DATAS, TERMIN, SPOSOB, WALUTA, ZAMKNIETE,"
             " ZAPLACONO, FAKTURAPROF) values (15, 1, 'P', 'Pro/2026/1', '2026-03-12', '2026-03-12', '2026-03-26',"
             " 'gotówka', 'PLN', 'T', 'N', 0)");
    }

    void exec(const char *sql)
    {
        fb::Transaction tr(db.connection());
        fb::Statement st(tr, QString::fromUtf8(sql));
        st.execute();
        tr.commit();
    }

    // A VAT invoice stored as issued: the bytes of a small FA(3) file.
    QByteArray issue(qint64 id, const char *number, const char *state, const QDate &issued)
    {
        Fa3Invoice inv;
        inv.seller = {QStringLiteral("7251801126"), QStringLiteral("Hotel Pod Lipą"), QStringLiteral("ul. Krótka 1"), {}, {}};
        inv.buyer.name = QStringLiteral("Jan Kowalski");
        inv.number = QString::fromLatin1(number);
        inv.issued = issued;
        inv.lines = {Fa3Line{QStringLiteral("Pobyt, pokój 101"), QStringLiteral("żółć ÷ „cudzysłów”"), {}, QStringLiteral("8"), 42000}};
        const Fa3Outcome out = buildFa3(inv);
        EXPECT_TRUE(out.ok()) << out.reasons.join(u'\n').toStdString();
        fb::Transaction tr(db.connection());
        fb::Statement st(tr, QStringLiteral(
            "insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, DATAS, TERMIN, SPOSOB, WALUTA, ZAMKNIETE, ZAPLACONO,"
            " FAKTURAPROF, KSEF, KSEFPLIK, KSEFSKROT) values (:ID, 1, 'F', :N, :D, :D, :D, 'gotówka', 'PLN', 'T', 'N',"
            " 0, :S, :P, :H)"));
        st.setInt(QStringLiteral("ID"), id);
        st.setString(QStringLiteral("N"), inv.number);
        st.setDate(QStringLiteral("D"), issued);
        st.setString(QStringLiteral("S"), QString::fromLatin1(state));
        st.setBlob(QStringLiteral("P"), out.xml);
        st.setString(QStringLiteral("H"), QString::fromLatin1(out.sha256.toBase64()));
        st.execute();
        tr.commit();
        return out.xml;
    }

    // The program run on the database (closed here first: the embedded engine
    // lets one process at a time have the file).
    Outcome run(const QStringList &args)
    {
        db.close();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HALVORA2_DATA_DIR"), data.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(kExecutable, args);
        Outcome r;
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    static QByteArray contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    test::TempDatabase db;
    QTemporaryDir data;
    QTemporaryDir work;
    QList<QByteArray> m_files;
};

TEST_F(KsefExportCommandTest, WritesTheStoredFileOfEveryIssuedInvoiceOneLineEach)
{
    // A folder not there yet is made; a file left from an earlier export is replaced.
    const QString folder = work.filePath(QStringLiteral("ksef/marzec"));
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile old(QDir(folder).filePath(QStringLiteral("FV_2026_1.xml")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("stary plik");
    }
    const Outcome r = run({QStringLiteral("--ksef-export"), db.path(), folder});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QDir dir(folder);
    const QStringList expected{dir.absoluteFilePath(QStringLiteral("FV_2026_1.xml")),
                               dir.absoluteFilePath(QStringLiteral("FV_2026_2.xml")),
                               dir.absoluteFilePath(QStringLiteral("FV_2026_3.xml"))};
    EXPECT_EQ(r.out.split(u'\n', Qt::SkipEmptyParts), expected);
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(contents(expected[i]), m_files[i]) << "byte for byte: " << expected[i].toStdString();
    EXPECT_EQ(dir.entryList(QDir::Files).size(), 3) << dir.entryList(QDir::Files).join(u' ').toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

TEST_F(KsefExportCommandTest, AnyFailureExitsOneWithItsReason)
{
    const QString plainFile = work.filePath(QStringLiteral("plik"));
    {
        QFile f(plainFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case
    {
        const char *what;
        QStringList args;
        const char *reason;
    };
    const Case cases[] = {
        {"the folder is a file", {QStringLiteral("--ksef-export"), db.path(), plainFile},
         "Nie można utworzyć folderu"},
        {"no such database", {QStringLiteral("--ksef-export"), work.filePath(QStringLiteral("brak.fdb")), work.path()},
         "Nie ma pliku bazy danych"},
        {"not a database", {QStringLiteral("--ksef-export"), plainFile, work.path()}, "Nie można otworzyć bazy danych"},
    };
    for (const Case &c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.code, 1) << c.what;
        EXPECT_TRUE(r.err.contains(QStringLiteral("Eksport plików KSeF nie powiódł się"))) << c.what;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.reason))) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.what;
    }

    // Two numbers that would write one file: refused before anything is written.
    db.reopen();
    issue(20, "FV_2026_1", "W", QDate(2026, 3, 20));
    const QString folder = work.filePath(QStringLiteral("puste"));
    const Outcome twice = run({QStringLiteral("--ksef-export"), db.path(), folder});
    EXPECT_EQ(twice.code, 1);
    EXPECT_TRUE(twice.err.contains(QStringLiteral("Faktury FV/2026/1 i FV_2026_1 dałyby ten sam plik FV_2026_1.xml")))
        << twice.err.toStdString();
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());

    // Missing arguments: the usage, exit 2.
    const Outcome usage = run({QStringLiteral("--ksef-export"), db.path()});
    EXPECT_EQ(usage.code, 2);
    EXPECT_TRUE(usage.err.contains(QStringLiteral("--ksef-export BAZA FOLDER"))) << usage.err.toStdString();
}

TEST(KsefExportNames, NumberSlashesBecomeUnderscores)
{
    EXPECT_EQ(invoicing::ksefFileName(QStringLiteral("FV/2026/3")), QStringLiteral("FV_2026_3.xml"));
    EXPECT_EQ(invoicing::ksefFileName(QStringLiteral("../../etc/passwd")), QStringLiteral(".._.._etc_passwd.xml"));
    EXPECT_EQ(invoicing::ksefFileName(QStringLiteral(" 12/A ")), QStringLiteral("12_A.xml"));
}

} // namespace
