// The program closed by SIGTERM, SIGINT or SIGHUP (logout, closed terminal): whatever it is doing at that
// moment, it saves its settings and exits with 0, asking nothing.
#include "data/base/IniFile.h"

#include "support/QtPrinters.h"
#include "support/SmallFileSystem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using hv::IniFile;

namespace {

// HV_PROGRAM_DIR has to be a string literal supplied by the build, because it is joined to the
// program name at compile time.
const QString kExecutable = QStringLiteral(HV_PROGRAM_DIR "/halvora2");

// Polls until ready() holds; false after the limit (the program is then
// stopped by the caller, so nothing waits forever).
bool waitUntil(const std::function<bool()> &ready, int limitMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!ready()) {
        // The limit is looked at only after ready() has failed, so the condition is tried at least
        // once, even with a limit of 0.
        if (clock.elapsed() > limitMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// The three signals have a handler of the program's own (not the default action).
bool catchesCloseSignals(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith("SigCgt:"))
            continue;
        bool ok = false;
        const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        const qulonglong wanted = (1ULL << (SIGINT - 1)) | (1ULL << (SIGTERM - 1)) | (1ULL << (SIGHUP - 1));
        return ok && (mask & wanted) == wanted;
    }
    return false;
}

// The embedded engine holds the database file open once it is attached.
bool holdsFileOpen(qint64 pid, const QString &path)
{
    // The links under /proc name the resolved path, so a temporary directory reached through a
    // symbolic link would never match without this step.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == canonical)
            return true;
    return false;
}

// A file that can't be opened counts as not containing the text, so a log can be polled before the
// program has created it.
bool fileContains(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.readAll().contains(text);
}

class SignalCloseTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_data = new QTemporaryDir;
        ASSERT_TRUE(s_data->isValid());
        QProcess create;
        create.setProcessEnvironment(environment());
        create.start(kExecutable, {QStringLiteral("--create-database"), database(), QStringLiteral("--demo")});
        ASSERT_TRUE(create.waitForFinished(120000));
        ASSERT_EQ(create.exitCode(), 0) << create.readAllStandardError().toStdString();
    }
    static void TearDownTestSuite()
    {
        // Deleting the object also removes the directory with the database, settings and log.
        delete s_data;
        s_data = nullptr;
    }

    static QString dataFile(const char *name) { return s_data->filePath(QLatin1String(name)); }
    static QString database() { return dataFile("HALVORA2.FDB"); }
    static QString settingsFile() { return dataFile("Halvora2.ini"); }
    static QProcessEnvironment environment()
    {
        // The system environment is kept and only two variables are set on top: one points the
        // program at the temporary directory, the other lets Qt run without a display.
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("HALVORA2_DATA_DIR"), s_data->path());
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return e;
    }

    // Starts the program, waits for the moment, sends the signal and checks
    // how the program ended. expectedDatabase is what the saved settings name.
    void closeAt(const char *moment, const std::function<bool(qint64 pid)> &reached, int signalNumber,
                 const QString &expectedDatabase)
    {
        SCOPED_TRACE(std::string(moment) + ", " + sigabbrev_np(signalNumber));
        QFile::remove(dataFile("Halvora2.log"));
        QProcess program;
        program.setProcessEnvironment(environment());
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(kExecutable, {});
        ASSERT_TRUE(program.waitForStarted(30000));
        const qint64 pid = program.processId();
        const bool atMoment = waitUntil([&] { return reached(pid); });
        if (!atMoment) {
            program.kill();
            program.waitForFinished(30000);
            FAIL() << "the program never got to the moment: " << program.readAll().toStdString();
        }
        ASSERT_EQ(::kill(pid_t(pid), signalNumber), 0);
        if (!program.waitForFinished(60000)) {
            program.kill();
            program.waitForFinished(30000);
            FAIL() << "the program did not end after the signal";
        }
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "crashed: " << program.readAll().toStdString();
        EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();

        const IniFile saved(settingsFile());
        ASSERT_TRUE(QFile::exists(settingsFile())) << "settings not saved";
        EXPECT_EQ(saved.readString(QStringLiteral("FB"), QStringLiteral("Database")), expectedDatabase);
        EXPECT_TRUE(saved.hasKey(QStringLiteral("TForm_1HV2"), QStringLiteral("Szer")));
        EXPECT_FALSE(fileContains(dataFile("Halvora2.log"), "[U1.FC.92]")) << "saving the settings failed";
    }

    static QTemporaryDir *s_data;
};

QTemporaryDir *SignalCloseTest::s_data = nullptr;

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Two signals times two repeats make four program runs per test.
constexpr int kRepeats = 2;

TEST_F(SignalCloseTest, RightAfterStart)
{
    for (int sig : kSignals)
        for (int i = 0; i < kRepeats; ++i) {
            // Without this, settings saved by the previous round could pass the checks in
            // closeAt().
            QFile::remove(settingsFile());
            // Catching both signals is the earliest usable moment: before that, the default action
            // would end the process.
            closeAt("right after start", catchesCloseSignals, sig, database());
        }
}

TEST_F(SignalCloseTest, OnceConnected)
{
    for (int sig : kSignals)
        for (int i = 0; i < kRepeats; ++i) {
            QFile::remove(settingsFile());
            closeAt("connected", [](qint64 pid) { return holdsFileOpen(pid, database()); }, sig, database());
        }
}

TEST_F(SignalCloseTest, WithAModalBoxOpen)
{
    // A database that is not there: the connection error box stays open,
    // waiting for an answer nobody gives.
    const QString missing = dataFile("BRAK.FDB");
    for (int sig : kSignals)
        for (int i = 0; i < kRepeats; ++i) {
            IniFile ini;
            // The saved settings must still name this missing file, so a failed connection may not
            // replace the configured path.
            ini.writeString(QStringLiteral("FB"), QStringLiteral("Database"), missing);
            ASSERT_TRUE(ini.saveAs(settingsFile()));
            closeAt("connection error box open",
                    [](qint64) { return fileContains(dataFile("Halvora2.log"), "Błąd połączenia"); }, sig, missing);
        }
}

// The data folder's disk is full when the signal comes: the program still
// ends at once with 0, asking nothing, and the settings file it could not
// replace keeps its old content (it used to be left empty).
TEST_F(SignalCloseTest, AFullDiskKeepsTheOldSettingsFile)
{
    hv::test::SmallFileSystem disk(512);
    if (!disk.isMounted())
        GTEST_SKIP() << "no small file system: " << disk.why().toStdString();
    const QString ini = disk.filePath(QStringLiteral("Halvora2.ini"));
    IniFile old;
    old.writeString(QStringLiteral("FB"), QStringLiteral("Database"), database());
    ASSERT_TRUE(old.saveAs(ini));
    QFile before(ini);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray oldBytes = before.readAll();
    before.close();

    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("HALVORA2_DATA_DIR"), disk.path());
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(kExecutable, {});
    ASSERT_TRUE(program.waitForStarted(30000));
    const qint64 pid = program.processId();
    if (!waitUntil([&] { return holdsFileOpen(pid, database()); })) {
        program.kill();
        program.waitForFinished(30000);
        FAIL() << "never connected: " << program.readAll().toStdString();
    }
    ASSERT_TRUE(disk.fill());
    ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished(30000);
        FAIL() << "the program did not end after the signal";
    }
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    QFile after(ini);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), oldBytes);
}

// Started under nohup, the program keeps outliving its terminal: SIGHUP
// stays ignored, and the program is still there after one.
TEST_F(SignalCloseTest, StartedWithHangupIgnoredKeepsIgnoringIt)
{
    QFile::remove(settingsFile());
    QProcess program;
    program.setProcessEnvironment(environment());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setChildProcessModifier([] { ::signal(SIGHUP, SIG_IGN); });
    program.start(kExecutable, {});
    ASSERT_TRUE(program.waitForStarted(30000));
    const qint64 pid = program.processId();
    auto statusMask = [pid](const char *field) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return 0ULL;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith(field))
                return line.mid(qsizetype(qstrlen(field))).trimmed().toULongLong(nullptr, 16);
        return 0ULL;
    };
    const qulonglong hup = 1ULL << (SIGHUP - 1), term = 1ULL << (SIGTERM - 1);
    EXPECT_TRUE(waitUntil([&] { return (statusMask("SigCgt:") & term) != 0; }));
    EXPECT_TRUE(waitUntil([&] { return holdsFileOpen(pid, database()); }));
    EXPECT_NE(statusMask("SigIgn:") & hup, 0ULL);
    EXPECT_EQ(statusMask("SigCgt:") & hup, 0ULL);
    ASSERT_EQ(::kill(pid_t(pid), SIGHUP), 0);
    EXPECT_FALSE(program.waitForFinished(1000)) << "a hang-up ended a program started under nohup";
    ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(settingsFile()));
}

} // namespace
