// The placeholder menus of the template fields.
#include "parameters/PlaceholderMenus.h"

#include <gtest/gtest.h>

using namespace hv::parameters;

namespace {

TEST(PlaceholderMenus, CaptionsNameThePlaceholderTheyAppend)
{
    for (const auto &items : {lineNamePlaceholders(), numberPatternPlaceholders(), paddedNumberPlaceholders()}) {
        for (const PlaceholderItem &item : items)
            EXPECT_TRUE(item.caption.endsWith(QStringLiteral(" - ") + item.placeholder)) << item.caption.toStdString();
    }
    // Widths 2 to 9 make eight entries. An ASSERT, because first() and last() need a list that is
    // not empty.
    ASSERT_EQ(paddedNumberPlaceholders().size(), 8);
    EXPECT_EQ(paddedNumberPlaceholders().first().caption, "2 cyfrowy - <nr2>");
    EXPECT_EQ(paddedNumberPlaceholders().last().caption, "9 cyfrowy - <nr9>");
    EXPECT_EQ(lineNamePlaceholders().value(1).caption, "Okres pobytu - <okres>");
}

// start is the length of the text before appending: "FV/" has three characters, so the placeholder
// begins at index 3, and an empty text gives 0. With it a field can select the appended part
// alone.
TEST(PlaceholderMenus, AppendGoesToTheEndAndTellsWhereItStarts)
{
    const AppendedPlaceholder a = appendPlaceholder(QStringLiteral("FV/"), QStringLiteral("<rrrr>"));
    EXPECT_EQ(a.text, "FV/<rrrr>");
    EXPECT_EQ(a.start, 3);
    EXPECT_EQ(appendPlaceholder(QString(), QStringLiteral("<nr>")).start, 0);
    EXPECT_EQ(defaultNumberPattern('F'), "FV/<rrrr>/<nr>");
    EXPECT_EQ(defaultNumberPattern('P'), "Pro/<rrrr>/<nr>");
}

} // namespace
