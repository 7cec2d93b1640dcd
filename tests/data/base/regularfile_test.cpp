// The program's files are opened only when they are regular files; anything
// else in their place is refused at once instead of blocking the program.
#include "data/base/RegularFile.h"

#include "support/Fifo.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using hv::isRegularOrMissing;
using hv::openRegularFile;
using hv::test::Fifo;
using hv::test::finishesWithin;

namespace {

// Gives each test a fresh temporary folder with helpers that use plain QFile, so the functions
// under test are checked against independent reads and writes.
class RegularFileTest : public ::testing::Test
{
protected:
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
    void write(const char *name, const QByteArray &bytes)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray contents(const char *name) const
    {
        QFile f(path(name));
        // The marker keeps a file that can't be opened from passing as an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    QTemporaryDir dir;
};

TEST_F(RegularFileTest, ReadsAndWritesRegularFilesAsQFileDoes)
{
    write("a.txt", "old text");
    QFile f;
    ASSERT_TRUE(openRegularFile(f, path("a.txt"), QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old text");
    f.close();

    // Every row starts from "old text" and writes three bytes. ReadWrite does not truncate, so
    // only "old" is replaced and " text" remains.
    const struct { QIODevice::OpenMode mode; QByteArray expected; } writes[] = {
        {QIODevice::WriteOnly, "new"},                              // writing alone starts anew
        {QIODevice::WriteOnly | QIODevice::Truncate, "new"},
        {QIODevice::WriteOnly | QIODevice::Append, "old textnew"},
        {QIODevice::ReadWrite, "new text"},                         // overwrites in place
    };
    for (const auto &c : writes) {
        // Restores the starting content, since the previous mode has changed the file.
        write("a.txt", "old text");
        ASSERT_TRUE(openRegularFile(f, path("a.txt"), c.mode)) << int(c.mode);
        f.write("new");
        // Closing flushes the bytes before contents reads them through another QFile, and frees f
        // for the next open.
        f.close();
        EXPECT_EQ(contents("a.txt"), c.expected) << int(c.mode);
    }
}

TEST_F(RegularFileTest, MissingFileIsCreatedOnlyForWriting)
{
    QFile f;
    EXPECT_FALSE(openRegularFile(f, path("none.txt"), QIODevice::ReadOnly));
    EXPECT_FALSE(openRegularFile(f, path("none.txt"), QIODevice::WriteOnly | QIODevice::ExistingOnly));
    // Neither refused call may leave an empty file behind.
    EXPECT_FALSE(QFile::exists(path("none.txt")));
    ASSERT_TRUE(openRegularFile(f, path("none.txt"), QIODevice::WriteOnly | QIODevice::NewOnly));
    f.write("x");
    f.close();
    EXPECT_EQ(contents("none.txt"), "x");
    // The same call succeeded above; now the file exists, so NewOnly refuses it.
    EXPECT_FALSE(openRegularFile(f, path("none.txt"), QIODevice::WriteOnly | QIODevice::NewOnly));
    EXPECT_FALSE(openRegularFile(f, QString(), QIODevice::ReadOnly));
}

TEST_F(RegularFileTest, SymbolicLinksCountAsWhatTheyPointTo)
{
    write("target.txt", "through the link");
    ASSERT_TRUE(QFile::link(path("target.txt"), path("link.txt")));
    QFile f;
    ASSERT_TRUE(openRegularFile(f, path("link.txt"), QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "through the link");
    EXPECT_TRUE(isRegularOrMissing(path("link.txt")));

    const Fifo pipe(path("pipe"));
    ASSERT_TRUE(pipe.isValid());
    ASSERT_TRUE(QFile::link(path("pipe"), path("pipe-link")));
    // The link is judged by its target, so a pipe can't pass by hiding behind one.
    EXPECT_FALSE(isRegularOrMissing(path("pipe-link")));
}

TEST_F(RegularFileTest, WhatIsNotARegularFileIsRefusedWithoutWaiting)
{
    const Fifo pipe(path("pipe"));
    ASSERT_TRUE(pipe.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // A pipe may block when opened, a folder can't be opened as a file, and /dev/null opens at
    // once but is a device. All three must be refused alike.
    const QString others[] = {pipe.path(), path("folder"), QStringLiteral("/dev/null")};
    const QIODevice::OpenMode modes[] = {QIODevice::ReadOnly, QIODevice::WriteOnly | QIODevice::Truncate,
                                         QIODevice::WriteOnly | QIODevice::Append, QIODevice::ReadWrite};
    for (const QString &other : others) {
        EXPECT_FALSE(isRegularOrMissing(other)) << other.toStdString();
        for (QIODevice::OpenMode mode : modes) {
            // Starts as true so that a call which never sets it can't look like a refusal.
            bool opened = true;
            // A new QFile for each of the twelve combinations, so isOpen speaks of this attempt
            // alone.
            QFile f;
            // EXPECT rather than ASSERT lets the remaining combinations run after a failure; the
            // message names the path and mode.
            EXPECT_TRUE(finishesWithin([&] { opened = openRegularFile(f, other, mode); }, pipe))
                << other.toStdString() << " " << int(mode);
            EXPECT_FALSE(opened) << other.toStdString() << " " << int(mode);
            EXPECT_FALSE(f.isOpen());
        }
    }
    // The writing modes must not have replaced the pipe with a file.
    EXPECT_TRUE(pipe.stillAPipe());
    // A missing path is acceptable, since a file may still be created there.
    EXPECT_TRUE(isRegularOrMissing(path("none.txt")));
}

} // namespace
