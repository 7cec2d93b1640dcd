// Reading and saving the notification definitions supplied with the database.
#include "notifications/NotificationStore.h"

#include "data/fb/FbError.h"
#include "support/ServicesFixture.h"

#include <gtest/gtest.h>

using namespace hv;

namespace {

class NotificationStoreTest : public hv::test::ServicesFixture
{
protected:
    NotificationStore store;
};

TEST_F(NotificationStoreTest, LoadsTheRowSuppliedWithTheDatabase)
{
    const auto row = store.load(1);
    // The optional is dereferenced below, so the test has to stop here if it is empty.
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->id, 1);
    EXPECT_EQ(row->symbol, QStringLiteral("DREZ"));
    EXPECT_EQ(row->name, QStringLiteral("Nowa rezerwacja"));
    EXPECT_EQ(row->subject, QStringLiteral("Potwierdzenie rezerwacji nr «REZERWACJA.NUMER»"));
    EXPECT_TRUE(row->body.contains(QStringLiteral("Szanowni Państwo,<br>«KLIENT.NAZWA»")));
    // An unknown ID gives an empty optional, not an exception.
    EXPECT_FALSE(store.load(99).has_value());
}

TEST_F(NotificationStoreTest, SavesSubjectAndBodyAndCommitsThem)
{
    auto row = store.load(4);
    ASSERT_TRUE(row.has_value());
    // Changed in memory only: save has to leave NAZWA alone, so the row read below still carries
    // its old name.
    row->name = QStringLiteral("Nie zapisywana");
    row->subject = QStringLiteral("Wpłata «REZERWACJA.NUMER» – dziękujemy");
    row->body = QStringLiteral("<p>Zażółć gęślą jaźń «KLIENT.NAZWA»</p>");
    store.save(*row);
    // Reads the committed state, with the columns joined by a bar. TRESC is a blob, so it is cast
    // to text for the comparison.
    EXPECT_EQ(committed(QStringLiteral("select NAZWA, TEMAT, cast(TRESC as varchar(200)) from POWIADOM where ID = 4")),
              QStringList{QStringLiteral("Zarejestrowanie wpłaty|Wpłata «REZERWACJA.NUMER» – dziękujemy|"
                                         "<p>Zażółć gęślą jaźń «KLIENT.NAZWA»</p>")});
    // Loads through the store as well, to see that the Polish letters and the dash survive the way
    // there and back.
    const auto back = store.load(4);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->subject, row->subject);
    EXPECT_EQ(back->body, row->body);
    // The other rows stay as they were.
    EXPECT_EQ(store.load(1)->subject, QStringLiteral("Potwierdzenie rezerwacji nr «REZERWACJA.NUMER»"));
}

// The limit counts characters. The letter used takes two bytes in UTF-8, so a cut made by bytes
// would leave fewer letters. The 70 has to stay above kSubjectLength, or there would be nothing to
// cut.
TEST_F(NotificationStoreTest, ASubjectLongerThanTheColumnIsCutToIt)
{
    auto row = store.load(2);
    ASSERT_TRUE(row.has_value());
    row->subject = QString(70, u'ś');
    store.save(*row);
    EXPECT_EQ(store.load(2)->subject, QString(NotificationStore::kSubjectLength, u'ś'));
}

// An update that matches no row is not an error in SQL, so save has to notice it and throw. The
// count of 4 shows that it did not insert the row instead.
TEST_F(NotificationStoreTest, AMissingRowIsAnErrorAndNothingIsKept)
{
    NotificationDefinition ghost;
    ghost.id = 99;
    ghost.subject = QStringLiteral("x");
    EXPECT_THROW(store.save(ghost), fb::Error);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from POWIADOM")), QStringList{QStringLiteral("4")});
}

} // namespace
