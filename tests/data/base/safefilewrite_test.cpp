// Whole-file writes of the program's own files: checked to the disk, the old
// file kept whole when anything fails, and the user told why in Polish.
#include "data/base/SafeFileWrite.h"

#include "data/ConnectionAccount.h"
#include "data/CsvWriter.h"
#include "data/SecretBox.h"
#include "data/base/AppPaths.h"
#include "data/base/IniFile.h"
#include "support/QtPrinters.h"
#include "support/SmallFileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace hv;
using hv::test::SmallFileSystem;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Nothing but the named files: no temporary file left behind.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

TEST(SafeFileWrite, ADeviceThatIsFullIsReportedAsAFullDisk)
{
    // /dev/full answers every write with ENOSPC, as a full disk does.
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(writeAllAndSync(fd, QByteArray(10000, 'x')), ENOSPC);
    EXPECT_EQ(writeAllAndSync(fd, QByteArray("a")), ENOSPC);
    ::close(fd);

    FileWriteResult full;
    full.path = QStringLiteral("/dane/Halvora2.ini");
    full.error = ENOSPC;
    EXPECT_TRUE(full.diskFull());
    EXPECT_TRUE(full.message().startsWith(QStringLiteral("Brak miejsca na dysku"))) << full.message().toStdString();
    EXPECT_TRUE(full.message().contains(full.path));
}

TEST(SafeFileWrite, ReplacesTheFileKeepingItsPermissionsAndLeavesNothingElse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Halvora2.ini"));
    writeFile(path, "stare");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));

    const FileWriteResult r = writeFileSafely(path, "nowe\n");
    ASSERT_TRUE(r.ok) << r.message().toStdString();
    EXPECT_EQ(readFile(path), "nowe\n");
    EXPECT_EQ(QFile::permissions(path) & 0x7077,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    EXPECT_EQ(filesIn(dir.path()), QStringList{"Halvora2.ini"});

    // Asked-for permissions win; an empty content is a content too.
    ASSERT_TRUE(writeFileSafely(path, QByteArray(), QFileDevice::ReadOwner | QFileDevice::WriteOwner).ok);
    EXPECT_EQ(QFile(path).size(), 0);
    EXPECT_EQ(QFile::permissions(path) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST(SafeFileWrite, ALinkIsFollowedAndAFolderInThePlaceIsRefused)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("prawdziwy.ini"));
    const QString link = dir.filePath(QStringLiteral("Halvora2.ini"));
    writeFile(real, "stare");
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(writeFileSafely(link, "nowe").ok);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(real), "nowe");

    const QString folder = dir.filePath(QStringLiteral("params.cd"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const FileWriteResult r = writeFileSafely(folder, "x");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, EISDIR);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// A data folder on a real file system that fills up: every writer of the
// program's files fails, says the disk is full, and keeps the old file.
class FullDiskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!disk.isMounted())
            GTEST_SKIP() << "no small file system: " << disk.why().toStdString();
        previous = qgetenv("HALVORA2_DATA_DIR");
        qputenv("HALVORA2_DATA_DIR", QFile::encodeName(disk.path()));
        const QString id = machineId.filePath(QStringLiteral("machine-id"));
        writeFile(id, "00112233445566778899aabbccddeeff\n");
        SecretBox::setMachineIdPathOverride(id);
    }
    void TearDown() override
    {
        SecretBox::setMachineIdPathOverride(QString());
        if (disk.isMounted())
            qputenv("HALVORA2_DATA_DIR", previous);
    }

    SmallFileSystem disk{256};
    QTemporaryDir machineId;
    QByteArray previous;
};

TEST_F(FullDiskTest, SettingsConnectionFileAndCsvKeepTheirOldContent)
{
    // The old files, written while there was room.
    IniFile ini;
    ini.setPath(AppPaths::settingsFile());
    ini.writeString(QStringLiteral("FB"), QStringLiteral("Database"), QStringLiteral("/dane/HOTEL.FDB"));
    ASSERT_TRUE(ini.saveAs(AppPaths::settingsFile()));
    ASSERT_TRUE(writeConnectionFile(QStringLiteral("recepcja"), QStringLiteral("tajne")));
    const QString csvPath = disk.filePath(QStringLiteral("eksport.csv"));
    QString error;
    ASSERT_TRUE(csv::save(csvPath, {{QStringLiteral("a"), QStringLiteral("b")}}, &error)) << error.toStdString();
    const QByteArray oldIni = readFile(AppPaths::settingsFile());
    const QByteArray oldParams = readFile(AppPaths::paramsFile());
    const QByteArray oldCsv = readFile(csvPath);

    ASSERT_TRUE(disk.fill());

    // Bigger than what is left, as a real save after a day's work would be.
    for (int i = 0; i < 2000; ++i)
        ini.writeString(QStringLiteral("Kolumny"), QStringLiteral("K%1").arg(i), QString(40, u'x'));
    const FileWriteResult saved = ini.saveChecked();
    EXPECT_FALSE(saved.ok);
    EXPECT_TRUE(saved.diskFull()) << saved.error;
    EXPECT_TRUE(saved.message().startsWith(QStringLiteral("Brak miejsca na dysku"))) << saved.message().toStdString();
    EXPECT_EQ(readFile(AppPaths::settingsFile()), oldIni);

    EXPECT_FALSE(writeConnectionFile(QStringLiteral("inny"), QString(20000, u'p'), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Brak miejsca na dysku"))) << error.toStdString();
    EXPECT_EQ(readFile(AppPaths::paramsFile()), oldParams);

    QList<QStringList> rows;
    for (int i = 0; i < 5000; ++i)
        rows << QStringList{QString::number(i), QString(30, u'y')};
    EXPECT_FALSE(csv::save(csvPath, rows, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Brak miejsca na dysku"))) << error.toStdString();
    EXPECT_EQ(readFile(csvPath), oldCsv);

    // No half-written temporary file takes the little room there is.
    EXPECT_EQ(filesIn(disk.path()), (QStringList{"Halvora2.ini", "eksport.csv", "params.cd", "wypelniacz.bin"}));

    // With room again, the same saves go through.
    disk.unfill();
    EXPECT_TRUE(ini.saveChecked().ok);
    EXPECT_TRUE(IniFile(AppPaths::settingsFile()).hasKey(QStringLiteral("Kolumny"), QStringLiteral("K1999")));
}

TEST_F(FullDiskTest, AReadOnlyFolderIsNamedAsSuchAndKeepsTheOldFile)
{
    IniFile ini;
    ini.setPath(AppPaths::settingsFile());
    ini.writeString(QStringLiteral("FB"), QStringLiteral("Host"), QStringLiteral("serwer"));
    ASSERT_TRUE(ini.saveAs(AppPaths::settingsFile()));
    const QByteArray old = readFile(AppPaths::settingsFile());
    ASSERT_TRUE(disk.setReadOnly(true));
    EXPECT_FALSE(folderWritable(disk.path()));

    ini.writeString(QStringLiteral("FB"), QStringLiteral("Host"), QStringLiteral("inny"));
    const FileWriteResult r = ini.saveChecked();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.readOnly()) << r.error;
    EXPECT_TRUE(r.message().contains(QStringLiteral("tylko do odczytu"))) << r.message().toStdString();
    EXPECT_EQ(readFile(AppPaths::settingsFile()), old);

    ASSERT_TRUE(disk.setReadOnly(false));
    EXPECT_TRUE(folderWritable(disk.path()));
}

} // namespace
