// "halvora2 --holidays YEAR": the calendar of one year printed from the
// program folder's files, without a window.
#include "app/AdminCommandLine.h"
#include "data/base/AppPaths.h"

#include "support/Fifo.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>

using namespace hv;

namespace {

class HolidaysCommandTest : public ::testing::Test
{
protected:
    // The override is not tied to the fixture object, so TearDown has to clear it. Left in place,
    // it would point later tests at a temporary folder that has been deleted.
    void SetUp() override { AppPaths::setProgramFolderOverride(programDir.path()); }
    void TearDown() override { AppPaths::setProgramFolderOverride({}); }

    void installSuppliedFiles()
    {
        for (const char *name : {"HolidaysConst.txt", "HolidaysMove.txt"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(HV_SOURCE_DIR "/resources/") + QLatin1String(name),
                                    programDir.filePath(QLatin1String(name))));
    }

    struct Result
    {
        // An optional without a value equals no int, so comparing it with 0 also fails when the
        // command returns no exit code at all.
        std::optional<int> code;
        QString out;
        QString err;
    };
    // Puts the program name in front of the arguments, as on a real command line, and collects
    // both streams in strings, so that a test can tell results from messages.
    Result run(const QStringList &args)
    {
        Result r;
        QTextStream out(&r.out);
        QTextStream err(&r.err);
        r.code = runAdminCommand(QStringList{QStringLiteral("halvora2")} + args, out, err);
        return r;
    }

    QTemporaryDir programDir;
};

TEST_F(HolidaysCommandTest, PrintsTheFixedHolidaysThenTheYearsMovableOnes)
{
    installSuppliedFiles();
    const Result r = run({"--holidays", "2025"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    // Ten fixed holidays come first and four movable ones follow, which is why mid(10) below
    // starts at Easter.
    ASSERT_EQ(lines.size(), 14) << r.out.toStdString();
    EXPECT_EQ(lines.first(), "01.01=Nowy Rok");
    EXPECT_EQ(lines.mid(10), QStringList({"04.20=Wielkanoc", "04.21=Poniedziałek Wielkanocny",
                                          "06.08=Zielone Świątki", "06.19=Boże Ciało"}));
    EXPECT_TRUE(r.out.endsWith(u'\n'));

    const Result other = run({"--holidays", "2024"});
    ASSERT_EQ(other.code, 0);
    EXPECT_TRUE(other.out.contains("03.31=Wielkanoc\n04.01=Poniedziałek Wielkanocny\n05.19=Zielone Świątki\n"
                                   "05.30=Boże Ciało\n"));
}

TEST_F(HolidaysCommandTest, ShowsScriptErrorsAndNamesMissingFiles)
{
    QFile f(programDir.filePath("HolidaysMove.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first line gives 7 * 2 = 14 and the second asks for 30 February, which becomes an error
    // value in the output and not a failed command. The bytes in front are a UTF-8 mark, which
    // must not become part of the first name. Year 7 also shows that a year needs no four digits.
    f.write("\xEF\xBB\xBFreturn=<year>*2\r\nreturn=date(<year>, 2, 30)\r\n\r\n");
    f.close();
    const Result r = run({"--holidays", "7"});
    ASSERT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.startsWith("14\nError: ")) << r.out.toStdString();
    // The fixed list was never written in this test. Its absence is reported on the error stream
    // only, and the exit code stays 0.
    EXPECT_TRUE(r.err.contains(programDir.filePath("HolidaysConst.txt"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("HolidaysMove.txt"));
}

TEST_F(HolidaysCommandTest, NamedPipesInPlaceOfTheFilesAreNamedAsNotRead)
{
    const hv::test::Fifo constPipe(programDir.filePath("HolidaysConst.txt"));
    const hv::test::Fifo movePipe(programDir.filePath("HolidaysMove.txt"));
    ASSERT_TRUE(constPipe.isValid() && movePipe.isValid());
    Result r;
    // The lambda fills r by reference, so r may be read only after this assertion has shown that
    // the call came back. A plain blocking open of a pipe without a writer would wait for ever.
    ASSERT_TRUE(hv::test::finishesWithin([&] { r = run({"--holidays", "2025"}); }, constPipe));
    ASSERT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Nie wczytano pliku świąt stałych: ") + constPipe.path()))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Nie wczytano pliku świąt ruchomych: ") + movePipe.path()))
        << r.err.toStdString();
}

TEST_F(HolidaysCommandTest, AYearThatIsNotANumberPrintsUsageAndExitsTwo)
{
    installSuppliedFiles();
    // The accepted range is bracketed by 0 and 10000. A sign is refused even where the number
    // behind it would do, as in "+2025", and so is a second year.
    const QList<QStringList> cases = {
        {"--holidays"},
        {"--holidays", "dwa tysiące"},
        {"--holidays", "2025x"},
        {"--holidays", "+2025"},
        {"--holidays", "-5"},
        {"--holidays", "0"},
        {"--holidays", "10000"},
        {"--holidays", ""},
        {"--holidays", "2025", "2026"},
    };
    for (const QStringList &args : cases) {
        const Result r = run(args);
        ASSERT_TRUE(r.code.has_value()) << args.join(' ').toStdString();
        EXPECT_EQ(*r.code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("--holidays ROK")) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("--create-database PLIK [--demo]"));
    }
}

// The program itself, copied into a folder of its own (its program folder),
// run with its address space capped: if the script's bounds failed, it would
// die of the cap instead of taking the machine's memory.
TEST(HolidaysCommandProgram, ADoublingScriptEndsWithinTheBoundsAndTheLaterLinesStillCount)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("halvora2"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(HV_PROGRAM_DIR "/halvora2"), program));
    ASSERT_TRUE(QFile::copy(QStringLiteral(HV_SOURCE_DIR "/resources/HolidaysConst.txt"),
                            folder.filePath(QStringLiteral("HolidaysConst.txt"))));
    // 43 lines: every "a = 0" works out a's first line, which joins a to itself.
    QByteArray script = "d = date(<year>, 1, 1)\na = formatdate(d, 'yyyy', a, a)\n";
    for (int i = 0; i < 40; ++i)
        script += "a = 0\n";
    script += "return = formatdate(d, 'mm.dd', '', '=Skrypt doszedł do końca')\n";
    QFile move(folder.filePath(QStringLiteral("HolidaysMove.txt")));
    ASSERT_TRUE(move.open(QIODevice::WriteOnly));
    move.write(script);
    move.close();

    QProcess run;
    run.setChildProcessModifier([] {
        const rlimit cap{1024ul * 1024 * 1024, 1024ul * 1024 * 1024};
        ::setrlimit(RLIMIT_AS, &cap);
    });
    run.start(program, {QStringLiteral("--holidays"), QStringLiteral("2025")});
    ASSERT_TRUE(run.waitForStarted(30000));
    if (!run.waitForFinished(120000)) {
        run.kill();
        run.waitForFinished(30000);
        FAIL() << "the script did not end";
    }
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    const QString err = QString::fromUtf8(run.readAllStandardError());
    ASSERT_EQ(run.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(run.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), "01.01=Nowy Rok");
    EXPECT_EQ(lines.last(), QString::fromUtf8("01.01=Skrypt doszedł do końca")) << out.toStdString();
}

} // namespace
