// The editor's field menu offers exactly the codes a message is filled from.
#include "core/PropertyData.h"
#include "notifications/NotificationFieldMenu.h"
#include "notifications/NotificationFields.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace hv;

// The two lists come from different functions, so a code added to only one of them, or put in
// another place, fails here. Empty data is enough because only the code of each pair is read, not
// its value.
TEST(NotificationFieldMenu, OffersEveryCodeTheMessageIsFilledFromInTheSameOrder)
{
    QStringList filled;
    for (const auto &field : notificationFields(NotificationData(), PropertyData(), QDate(2025, 3, 1)))
        filled << field.first;
    QStringList offered;
    // fieldText brings the code to the form that the pairs hold as their first member.
    for (const QString &code : notificationFieldCodes())
        offered << fieldText(code);
    EXPECT_EQ(offered, filled);
}

TEST(NotificationFieldMenu, GroupsAndCaptions)
{
    const FieldMenu &menu = notificationFieldMenu();
    // Stops the test on a wrong size, as the indexing below would run past the end.
    ASSERT_EQ(menu.top.size(), 2);
    EXPECT_EQ(menu.top[0].caption, QStringLiteral("Miejscowość"));
    EXPECT_EQ(menu.top[1].caption, QStringLiteral("Data bieżąca"));
    ASSERT_EQ(menu.groups.size(), 3);
    const QStringList prefixes{QStringLiteral("OBIEKT."), QStringLiteral("KLIENT."), QStringLiteral("REZERWACJA.")};
    const QStringList captions{QStringLiteral("Obiekt"), QStringLiteral("Klient"), QStringLiteral("Rezerwacja")};
    for (int g = 0; g < 3; ++g) {
        EXPECT_EQ(menu.groups[g].caption, captions[g]);
        // Made anew for each group, so two groups may share a caption but one group may not repeat
        // it.
        QSet<QString> seen;
        for (const FieldMenuItem &item : menu.groups[g].items) {
            EXPECT_TRUE(item.code.startsWith(prefixes[g])) << qPrintable(item.code);
            EXPECT_FALSE(seen.contains(item.caption)) << qPrintable(item.caption);
            seen.insert(item.caption);
        }
    }
    EXPECT_EQ(menu.groups[1].items[0].caption, QStringLiteral("Nazwisko/Nazwa"));
    // Counted from 0, so this is the ninth item of its group.
    EXPECT_EQ(menu.groups[2].items[8].caption, QStringLiteral("Status opłat"));
    EXPECT_EQ(menu.groups[2].items[8].code, QStringLiteral("REZERWACJA.STATUS"));
}
