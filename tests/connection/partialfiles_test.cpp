// Partial files of backups and restores: a leftover nobody holds is removed,
// one a running backup or restore holds is not, and nothing else is touched.
#include "connection/PartialFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace hv;

namespace {

void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

TEST(PartialFiles, OnlyLeftoversNobodyHoldsAreRemoved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList leftovers = {"kopia.fbk.czesc-1a2b3c4d", "HALVORA2.FDB.odtwarzana-00ff00ff"};
    const QStringList others = {"kopia.fbk", "HALVORA2.FDB", "notatki.czesc-1a2b3c4", "a.czesc-1A2B3C4D",
                                "a.odtwarzana.fdb", "a.czesc-1a2b3c4d.txt"};
    for (const QString &name : leftovers + others)
        touch(dir.filePath(name));

    // One still being written by a backup that runs now.
    PartialFileLock running(partialFileName(dir.filePath("biezaca.fbk"), "czesc"));
    ASSERT_TRUE(running.isLocked());
    EXPECT_TRUE(isPartialFileName(running.path())) << running.path().toStdString();

    QStringList removed = removeStalePartialFiles(dir.path());
    removed.sort();
    EXPECT_EQ(removed, (QStringList{dir.filePath(leftovers[1]), dir.filePath(leftovers[0])}));
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    QStringList expected = others;
    expected << QFileInfo(running.path()).fileName();
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST(PartialFiles, AFileAnotherProcessHoldsStaysAndGoesOnceLetGo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("HALVORA2.FDB.odtwarzana-12345678");
    touch(path);
    // As the engine holds a database it restores into.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_TRUE(removeStalePartialFiles(dir.path()).isEmpty());
    EXPECT_TRUE(QFile::exists(path));
    ::close(fd);
    EXPECT_EQ(removeStalePartialFiles(dir.path()), QStringList{path});
    EXPECT_FALSE(QFile::exists(path));
}

TEST(PartialFiles, ALockedPartialFileIsRemovedWhenNotKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString kept;
    {
        PartialFileLock dropped(partialFileName(dir.filePath("a.fbk"), "czesc"));
        PartialFileLock done(partialFileName(dir.filePath("b.fbk"), "czesc"));
        done.keep();
        kept = done.path();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(kept).fileName()});
}

} // namespace
