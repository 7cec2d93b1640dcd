/*
 * Exercises IniFile as a store that is loaded from a file, read and changed in memory, and written
 * back by save or saveAs. Most tests write raw bytes, load them and query the result, or save and
 * load again through a second IniFile, so that what they see came from the disk. Together they fix
 * the format's rules: names match in any case, file order is kept, values stay as written apart
 * from line breaks, and unusable input falls back to the caller's default.
 */
#include "data/base/IniFile.h"

#include "support/Fifo.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using hv::IniFile;

namespace {

// Each test gets its own temporary folder, removed with the fixture, so file names can be reused
// between tests.
class IniFileTest : public ::testing::Test
{
protected:
    QString path(const char *name = "test.ini") const { return dir.filePath(QString::fromLatin1(name)); }
    void write(const QByteArray &bytes, const char *name = "test.ini") const
    {
        // A failed ASSERT here leaves only this helper; the test that called it carries on.
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray read(const char *name = "test.ini") const
    {
        QFile f(path(name));
        // An unreadable file gives the same empty array as an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

TEST_F(IniFileTest, ReadsWindowsFilesWithBomAndCrLfKeepingOrder)
{
    // A hex escape takes in every hex digit that follows, so the byte order mark must be followed
    // by something else, here the semicolon. A letter from A to F would change the last byte.
    write("\xEF\xBB\xBF; comment\r\n"
          "[FB]\r\n"
          "Remote=1\r\n"
          "Host=serwer.local\r\n"
          "Database=C:\\Dane\\HALVORA2.FDB\r\n"
          "\r\n"
          "[Kolumny]\r\n"
          "Zeta=3\r\n"
          "Alfa=1\r\n"
          "Mi= spaced = value \r\n"
          "Nazwa=Zażółć\r\n");
    IniFile ini;
    ASSERT_TRUE(ini.load(path()));
    EXPECT_EQ(ini.sections(), QStringList({QStringLiteral("FB"), QStringLiteral("Kolumny")}));
    // Zeta comes before Alfa because keys are listed in file order, not sorted.
    EXPECT_EQ(ini.keys(QStringLiteral("Kolumny")),
              QStringList({QStringLiteral("Zeta"), QStringLiteral("Alfa"), QStringLiteral("Mi"), QStringLiteral("Nazwa")}));
    EXPECT_TRUE(ini.readBool(QStringLiteral("fb"), QStringLiteral("REMOTE"), false));   // names in any case
    EXPECT_EQ(ini.readString(QStringLiteral("FB"), QStringLiteral("Database")), QStringLiteral("C:\\Dane\\HALVORA2.FDB"));
    // The line splits at its first equals sign, so the second one belongs to the value. Spaces on
    // both sides of the value stay, while the carriage return at the line's end does not.
    EXPECT_EQ(ini.readString(QStringLiteral("Kolumny"), QStringLiteral("Mi")), QStringLiteral(" spaced = value "));
    EXPECT_EQ(ini.readString(QStringLiteral("Kolumny"), QStringLiteral("Nazwa")), QString::fromUtf8("Zażółć"));
}

TEST_F(IniFileTest, MissingFileGivesAnEmptyStoreAndDefaults)
{
    IniFile ini(path("none.ini"));
    EXPECT_FALSE(ini.load(path("none.ini")));
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_FALSE(ini.hasSection(QStringLiteral("FB")));
    EXPECT_EQ(ini.readString(QStringLiteral("FB"), QStringLiteral("Host"), QStringLiteral("localhost")), QStringLiteral("localhost"));
    EXPECT_EQ(ini.readInt(QStringLiteral("Grafik"), QStringLiteral("SortujWg"), 0), 0);
    EXPECT_EQ(ini.readInt(QStringLiteral("Inne"), QStringLiteral("KolorSelStyl"), 3), 3);
    EXPECT_FALSE(ini.readBool(QStringLiteral("FB"), QStringLiteral("Remote"), false));
    // It can still be saved to the path it was given.
    ini.writeInt(QStringLiteral("Inne"), QStringLiteral("KolorSelStyl"), 3);
    EXPECT_TRUE(ini.save());
    // Read through a new object with 0 as the default, so the 3 can only come from the saved file.
    EXPECT_EQ(IniFile(path("none.ini")).readInt(QStringLiteral("Inne"), QStringLiteral("KolorSelStyl"), 0), 3);
}

TEST_F(IniFileTest, NamedPipeInPlaceOfTheFileCountsAsMissingAndIsNotWritten)
{
    const hv::test::Fifo pipe(path());
    ASSERT_TRUE(pipe.isValid());
    IniFile ini;
    // Starts as true so that the false expected below must have been set by load.
    bool loaded = true;
    // Opening a pipe can block until its other end is opened, so the call runs under a time limit
    // instead of hanging the test run.
    ASSERT_TRUE(hv::test::finishesWithin([&] { loaded = ini.load(path()); }, pipe));
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_EQ(ini.readInt(QStringLiteral("Inne"), QStringLiteral("KolorSelStyl"), 3), 3);

    ini.writeInt(QStringLiteral("Inne"), QStringLiteral("KolorSelStyl"), 3);
    bool saved = true;
    ASSERT_TRUE(hv::test::finishesWithin([&] { saved = ini.save(); }, pipe));
    EXPECT_FALSE(saved);
    // A save that replaced the name with a new file would destroy the pipe, so a false result
    // alone is not enough.
    EXPECT_TRUE(pipe.stillAPipe());
}

TEST_F(IniFileTest, TypedReadsFallBackOnBadValues)
{
    // Numbers must parse as a whole: 4x gives the default 5, not 4. An empty value counts as bad
    // for an integer but is a valid string.
    write("[S]\nI=42\nNeg=-7\nBad=4x\nEmpty=\nB1=1\nB0=0\nB2=2\nBx=tak\n");
    const IniFile ini(path());
    EXPECT_EQ(ini.readInt(QStringLiteral("S"), QStringLiteral("I"), 0), 42);
    EXPECT_EQ(ini.readInt(QStringLiteral("S"), QStringLiteral("Neg"), 0), -7);
    EXPECT_EQ(ini.readInt(QStringLiteral("S"), QStringLiteral("Bad"), 5), 5);
    EXPECT_EQ(ini.readInt(QStringLiteral("S"), QStringLiteral("Empty"), 5), 5);
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("Empty"), QStringLiteral("def")), QString());   // present but empty
    EXPECT_TRUE(ini.readBool(QStringLiteral("S"), QStringLiteral("B1"), false));
    // The default is the opposite of the stored value, so falling back to it would show.
    EXPECT_FALSE(ini.readBool(QStringLiteral("S"), QStringLiteral("B0"), true));
    // Numbers other than 0 and 1 are accepted too: 2 reads as true.
    EXPECT_TRUE(ini.readBool(QStringLiteral("S"), QStringLiteral("B2"), false));
    // The word is not a number, so the caller's default comes back. Both defaults are tried
    // because one alone could not tell this from a fixed answer.
    EXPECT_TRUE(ini.readBool(QStringLiteral("S"), QStringLiteral("Bx"), true));
    EXPECT_FALSE(ini.readBool(QStringLiteral("S"), QStringLiteral("Bx"), false));
}

TEST_F(IniFileTest, WritesInPlaceAppendsNewKeysAndKeepsOrderThroughSave)
{
    write("[Lista]\nC=3\nA=1\nB=2\n[FB]\nHost=x\n");
    IniFile ini(path());
    // Changes A where it stands, between C and B, and keeps the spelling from the file; D then
    // goes to the end of the section.
    ini.writeString(QStringLiteral("lista"), QStringLiteral("a"), QStringLiteral("10"));   // same key, other case
    ini.writeString(QStringLiteral("Lista"), QStringLiteral("D"), QStringLiteral("4"));
    ini.writeBool(QStringLiteral("Nowa"), QStringLiteral("Flaga"), true);
    ASSERT_TRUE(ini.save());

    const IniFile back(path());
    EXPECT_EQ(back.sections(), QStringList({QStringLiteral("Lista"), QStringLiteral("FB"), QStringLiteral("Nowa")}));
    EXPECT_EQ(back.keys(QStringLiteral("Lista")),
              QStringList({QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D")}));
    EXPECT_EQ(back.readString(QStringLiteral("Lista"), QStringLiteral("A")), QStringLiteral("10"));
    EXPECT_EQ(back.readString(QStringLiteral("Nowa"), QStringLiteral("Flaga")), QStringLiteral("1"));
    // Looks at the raw bytes, because loading through IniFile accepts a byte order mark and would
    // hide one.
    EXPECT_FALSE(read().startsWith("\xEF\xBB\xBF"));
}

TEST_F(IniFileTest, ValuesAreKeptVerbatim)
{
    IniFile ini;
    ini.setPath(path());
    // Each value holds something an INI reader might treat specially: separators, quotes, outer
    // spaces, backslashes, non-ASCII text, percent signs or nothing at all.
    const QString values[] = {
        QStringLiteral("a=b;c"), QStringLiteral("\"quoted\""), QStringLiteral("  lead"), QStringLiteral("back\\slash"),
        QString::fromUtf8("Razir Evi Vive¦Sp. z o.o."), QStringLiteral("%PATH%"), QString(),
    };
    for (int i = 0; i < int(std::size(values)); ++i)
        ini.writeString(QStringLiteral("V"), QStringLiteral("K%1").arg(i), values[i]);
    ASSERT_TRUE(ini.save());
    const IniFile back(path());
    // The question mark default tells a lost key from an empty value: K6 must come back empty. A
    // null QString equals an empty one in this comparison.
    for (int i = 0; i < int(std::size(values)); ++i)
        EXPECT_EQ(back.readString(QStringLiteral("V"), QStringLiteral("K%1").arg(i), QStringLiteral("?")), values[i]) << i;
}

TEST_F(IniFileTest, LineBreaksCannotAddKeysOrSections)
{
    IniFile ini;
    // Written as it stands, this would load as a second section with its own key. Each break
    // becomes one space, with the CR LF pair counting as a single break, so the text stays on one
    // line.
    ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("one\r\n[Evil]\nInjected=1"));
    ASSERT_TRUE(ini.saveAs(path()));
    const IniFile back(path());
    EXPECT_EQ(back.sections(), QStringList({QStringLiteral("S")}));
    EXPECT_EQ(back.keys(QStringLiteral("S")), QStringList({QStringLiteral("K")}));
    EXPECT_EQ(back.readString(QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("one [Evil] Injected=1"));
}

TEST_F(IniFileTest, DeletesKeysAndSections)
{
    write("[A]\nX=1\nY=2\n[B]\nZ=3\n");
    IniFile ini(path());
    // Deleting matches names in any case, as reading does.
    ini.deleteKey(QStringLiteral("a"), QStringLiteral("x"));
    ini.eraseSection(QStringLiteral("b"));
    ini.deleteKey(QStringLiteral("None"), QStringLiteral("X"));   // nothing happens
    EXPECT_EQ(ini.keys(QStringLiteral("A")), QStringList({QStringLiteral("Y")}));
    EXPECT_FALSE(ini.hasSection(QStringLiteral("B")));
    EXPECT_FALSE(ini.hasKey(QStringLiteral("A"), QStringLiteral("X")));
    EXPECT_TRUE(ini.hasKey(QStringLiteral("A"), QStringLiteral("y")));
}

TEST_F(IniFileTest, OddLinesAreSkippedAndTheFirstDuplicateWins)
{
    // The orphan has no section, the next odd line has no equals sign, and =novalue has no key.
    // [s] continues S, so L joins it. [Broken lacks its bracket and opens nothing, so M also lands
    // in S.
    write("orphan=1\n[S]\nno equals sign\nK=first\nk=second\n=novalue\n[s]\nL=more\n[Broken\nM=m\n");
    const IniFile ini(path());
    EXPECT_EQ(ini.sections(), QStringList({QStringLiteral("S")}));
    EXPECT_EQ(ini.keys(QStringLiteral("S")), QStringList({QStringLiteral("K"), QStringLiteral("L"), QStringLiteral("M")}));
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("first"));
}

TEST_F(IniFileTest, SaveFailuresAreReported)
{
    IniFile ini;
    EXPECT_FALSE(ini.save());   // no path
    ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    // Missing parent folders are not created by saving.
    EXPECT_FALSE(ini.saveAs(dir.filePath(QStringLiteral("missing/folder/x.ini"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken")));
    EXPECT_FALSE(ini.saveAs(dir.filePath(QStringLiteral("taken"))));   // a folder holds the name
    // The failed save must leave the folder in place, not swap it for a file.
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("taken"))).isDir());
    // Earlier failures do not stop the same object from saving to a usable path.
    EXPECT_TRUE(ini.saveAs(path()));
}

} // namespace
