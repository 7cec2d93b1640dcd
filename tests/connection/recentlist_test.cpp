/*
 * Checks how the lists of recent hosts and databases are put in order and stored. tidy works on
 * plain lists: the chosen text goes on top, a limit of ten applies, and missing fixed entries are
 * appended after that. read and write turn such a list into numbered keys, P01 onwards, in a
 * section of the ini and back.
 */
#include "connection/RecentList.h"

#include "data/base/AppPaths.h"
#include "data/base/IniFile.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

using namespace hv;

namespace {

// Counts from 1: numbered("d", 3) gives d1, d2, d3.
QStringList numbered(const QString &prefix, int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << prefix + QString::number(i);
    return out;
}

TEST(RecentListTest, TidyCases)
{
    const QStringList fixed{QStringLiteral("F1"), QStringLiteral("F2")};
    const QStringList eleven = numbered(QStringLiteral("d"), 11);
    struct Case
    {
        const char *what;
        QStringList items;
        QString text;
        QStringList expected;
    };
    // A chosen text limits the list to ten before the fixed entries are added. From d1 to d11,
    // choosing d5 keeps d5, d1 to d4 and d6 to d10; a new text keeps itself and d1 to d9. Without
    // a text nothing is cut.
    const Case cases[] = {
        {"empty text: only the fixed entries are added", {"a", "b"}, "", {"a", "b", "F1", "F2"}},
        {"blank text counts as empty", {"a"}, "   ", {"a", "F1", "F2"}},
        {"new text goes to the top", {"a", "b"}, "c", {"c", "a", "b", "F1", "F2"}},
        {"known text moves to the top", {"a", "b", "c"}, "c", {"c", "a", "b", "F1", "F2"}},
        {"text is trimmed", {"a", "c"}, "  c ", {"c", "a", "F1", "F2"}},
        {"a fixed entry already there is not added again", {"F2", "a"}, "", {"F2", "a", "F1"}},
        {"the chosen fixed entry moves up, not twice", {"a", "F1"}, "F1", {"F1", "a", "F2"}},
        {"eleven: the chosen one up, the eleventh dropped, fixed appended", eleven, "d5",
         QStringList{"d5", "d1", "d2", "d3", "d4", "d6", "d7", "d8", "d9", "d10", "F1", "F2"}},
        {"eleven and a new one: the last two go", eleven, "new",
         QStringList{"new"} + eleven.mid(0, 9) + fixed},
        {"a long list stays long without a chosen text", eleven, "", eleven + fixed},
        {"empty list", {}, "x", {"x", "F1", "F2"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(recent::tidy(c.items, c.text, fixed), c.expected) << c.what;
}

TEST(RecentListTest, HostsCompareWithoutCase)
{
    // The typed spelling replaces the stored "Serwer", and "LOCALHOST" already counts as the fixed
    // localhost, so just the address is appended.
    EXPECT_EQ(recent::tidy({"Serwer", "LOCALHOST"}, "serwer", recent::fixedHosts({"10.0.0.5"}), Qt::CaseInsensitive),
              (QStringList{"serwer", "LOCALHOST", "10.0.0.5"}));
    // Database paths are told apart by case.
    EXPECT_EQ(recent::tidy({"/a/B.fdb"}, "/a/b.fdb", {}), (QStringList{"/a/b.fdb", "/a/B.fdb"}));
}

TEST(RecentListTest, FixedEntries)
{
    test::TempDataDir data;
    EXPECT_EQ(recent::fixedHosts({"192.168.1.2", "10.0.0.1"}),
              (QStringList{"localhost", "192.168.1.2", "10.0.0.1"}));
    EXPECT_EQ(recent::fixedDatabases(), QStringList{AppPaths::defaultDatabase()});
}

TEST(RecentListTest, ReadsByNumberAndWritesNumberedKeys)
{
    IniFile ini;
    // The keys are written out of order, with a foreign key and an empty value among them; reading
    // sorts by number and skips both of those.
    ini.writeString("FBDatabases", "P02", "second");
    ini.writeString("FBDatabases", "Other", "ignored");
    ini.writeString("FBDatabases", "P10", "tenth");
    ini.writeString("FBDatabases", "P01", "first");
    ini.writeString("FBDatabases", "P03", "");
    EXPECT_EQ(recent::read(ini, recent::databasesSection()), (QStringList{"first", "second", "tenth"}));
    EXPECT_TRUE(recent::read(ini, recent::hostsSection()).isEmpty());

    // Twelve entries come back whole, as the limit of ten belongs to tidy and not to write.
    const QStringList twelve = numbered(QStringLiteral("h"), 12);
    recent::write(ini, recent::hostsSection(), twelve);
    EXPECT_EQ(ini.keys("FBHosts").first(), "P01");
    EXPECT_EQ(ini.keys("FBHosts").last(), "P12");
    EXPECT_EQ(recent::read(ini, recent::hostsSection()), twelve);

    // A shorter list leaves no keys of the longer one behind.
    recent::write(ini, recent::hostsSection(), {"only"});
    EXPECT_EQ(ini.keys("FBHosts"), QStringList{"P01"});
    EXPECT_EQ(ini.readString("FBHosts", "P01"), "only");
    // Other sections are untouched.
    EXPECT_EQ(ini.readString("FBDatabases", "P10"), "tenth");
}

} // namespace
