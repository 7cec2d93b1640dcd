// The price-list window over a temporary database: loading, editing cells,
// the whole-table save and closing with changes.
#include "data/DataServices.h"
#include "data/Session.h"
#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "masterdata/ui/TForm_Cennik.h"

#include "support/QtPrinters.h"
#include "support/NextModal.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDataDir.h"
#include "support/ServicesFixture.h"
#include "support/TempDatabase.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace hv;
using hv::test::NextModal;
using hv::test::ScriptedPrompts;
using Kind = ScriptedPrompts::Kind;

namespace {

// Seasons in list order: base (1), Lato (3, 1 July), Zima (2, 1 December).
// Standards by KOLEJ: Dwójka (10, per person), Apartament (20, per room).
// Two stored prices: (Lato, Dwójka) and (base, Apartament).
const char *kFixture = R"SQL(
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (1, 8, 'N');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (20, 1, 2, 'Apartament', 'P');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (10, 1, 1, 'Dwójka', 'O');
insert into SEZONY (ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR) values (2, 'Zima', 1, 12, 31, 12, 16711680);
insert into SEZONY (ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR) values (3, 'Lato', 1, 7, 31, 8, 65280);
insert into CENNIK (ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE) values (1, 3, 10, 120.5, 40);
insert into CENNIK (ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE) values (2, 1, 20, 1234.5, 0);
set generator GEN_SEZONY_ID to 3;
set generator GEN_CENNIK_ID to 2;
)SQL";

// Amounts are shown with a no-break space between thousands, so 1234.5 reads 1, this character,
// then 234,50. An ordinary space in the expected text would not match.
const QString nbsp(QChar(0x00A0));

// One CENNIK row as stored. Prices are kept as decimal text with four places, such as 120.5000, so
// comparisons are exact and failures are readable.
struct PriceRow
{
    qint64 id;
    qint64 season;
    qint64 standard;
    QString place;
    QString extra;
};

// Most tests load the window, change cells as a user would, and then compare the screen with
// committedRows(), which reads the database independently. Page 0 holds the price per place or
// room and page 1 the price of an extra bed; row and column mean standard and season on both.
class CennikTest : public hv::test::ServicesFixture
{
protected:
    QString fixture() const override { return QString::fromUtf8(kFixture); }

    void SetUp() override
    {
        // The base class goes first, so the database and services are there when the window is
        // built.
        ServicesFixture::SetUp();
        window = std::make_unique<TForm_Cennik>();
    }
    void TearDown() override
    {
        // The window is destroyed first, while the services it works with still exist.
        window.reset();
        ServicesFixture::TearDown();
    }

    QTableWidget *table(int page) const { return window->table(page); }
    QString cell(int page, int row, int column) const
    {
        const QTableWidgetItem *item = table(page)->item(row, column);
        // A missing item gives a text that no price can equal, so the comparison fails instead of
        // the test crashing on a null pointer.
        return item ? item->text() : QStringLiteral("<none>");
    }
    QStringList headers(QTableWidget *t, Qt::Orientation o) const
    {
        QStringList out;
        const int n = o == Qt::Horizontal ? t->columnCount() : t->rowCount();
        for (int i = 0; i < n; ++i) {
            const QTableWidgetItem *item = o == Qt::Horizontal ? t->horizontalHeaderItem(i) : t->verticalHeaderItem(i);
            out << (item ? item->text() : QString());
        }
        return out;
    }
    // What was committed, seen from a connection of its own.
    std::vector<PriceRow> committedRows()
    {
        // The session's own transaction would also show changes it has not committed yet. A
        // separate connection sees only what really reached the database, which is what the save
        // and rollback tests need.
        hv::fb::Connection other;
        other.open(db->path(), hv::test::TempDatabase::connectParams());
        hv::fb::Transaction tr(other);
        // Sorting by standard and then season fixes the positions the tests use. With the full
        // table of six rows, 0 to 2 are Dwójka and 3 to 5 Apartament, each in season order 1, 2,
        // 3, so index 4 is (Zima, Apartament).
        hv::fb::Statement st(tr, QStringLiteral("select ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE from CENNIK "
                                                "order by STANDARD_ID, SEZON_ID, ID"));
        st.execute();
        std::vector<PriceRow> rows;
        while (st.next())
            rows.push_back({st.toInt(0), st.toInt(1), st.toInt(2), st.toMoney(3).toDecimalText(),
                            st.toMoney(4).toDecimalText()});
        return rows;
    }
    // Types into a cell through its editor and leaves it with Enter.
    void typeInto(int page, int row, int column, const QString &text)
    {
        // The window is shown on first use, so a test may call this straight after load().
        if (!window->isVisible()) {
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        }
        // The table on a page that is not current is hidden, so its page comes to the front before
        // the cell is edited.
        window->pages()->setCurrentIndex(page);
        QTableWidget *t = table(page);
        t->setCurrentCell(row, column);
        t->editItem(t->item(row, column));
        // The open editor is found through the current index, so setCurrentCell has to come before
        // editItem and name the same cell.
        auto *editor = qobject_cast<QLineEdit *>(t->indexWidget(t->currentIndex()));
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(editor, nullptr);
        // The typed text must replace the old one: 99 typed behind 0,00 would be a different
        // entry.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Qt's item delegates commit after Enter through a queued call. Until events are
        // processed, the cell may still hold its old text and the window may not count as
        // modified.
        QApplication::processEvents();
    }
    QString logText()
    {
        // The log is closed first so that everything written is in the file when it is read. A
        // file that cannot be opened gives an empty text, on which a search for a message code
        // fails.
        tdm->log().close();
        QFile f(dataDir.filePath(QStringLiteral("Halvora2.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void grab(const QString &name)
    {
        window->grab().save(QStringLiteral("/tmp/%1.png").arg(name));
    }

    std::unique_ptr<TForm_Cennik> window;
};

} // namespace

TEST_F(CennikTest, OpensWithSeasonsAcrossStandardsDownAndStoredPrices)
{
    window->load();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    grab(QStringLiteral("cennik"));

    EXPECT_EQ(window->windowTitle(), "Cennik");
    ASSERT_EQ(window->pages()->count(), 2);
    EXPECT_EQ(window->pages()->tabText(0), QString::fromUtf8("Cena za miejsce lub pokój"));
    EXPECT_EQ(window->pages()->tabText(1), QString::fromUtf8("Cena za dostawkę"));
    EXPECT_EQ(window->pages()->currentIndex(), 0);
    EXPECT_EQ(window->okButton()->text(), "OK");
    EXPECT_EQ(window->cancelButton()->text(), "Anuluj");
    EXPECT_TRUE(window->okButton()->isDefault());

    for (int page = 0; page < 2; ++page) {
        // The columns follow the start of the season, not its identifier: Lato has ID 3 but begins
        // in July, before Zima with ID 2. The base season comes first.
        EXPECT_EQ(headers(table(page), Qt::Horizontal), QStringList({"Sezon podstawowy", "Lato", "Zima"}));
        EXPECT_EQ(headers(table(page), Qt::Vertical), QStringList({QString::fromUtf8("Dwójka"), "Apartament"}));
        EXPECT_EQ(table(page)->currentRow(), 0);
        EXPECT_EQ(table(page)->currentColumn(), 0);
        EXPECT_EQ(table(page)->item(0, 0)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    }
    // Place prices: (Lato, Dwójka) and (base, Apartament); everything else 0,00.
    EXPECT_EQ(cell(0, 0, 0), "0,00");
    // Row 0 and column 1 are Dwójka in Lato, stored as 120.5. The same CENNIK row also supplies
    // the 40,00 at this position on page 1.
    EXPECT_EQ(cell(0, 0, 1), "120,50");
    EXPECT_EQ(cell(0, 0, 2), "0,00");
    EXPECT_EQ(cell(0, 1, 0), "1" + nbsp + "234,50");
    EXPECT_EQ(cell(1, 0, 1), "40,00");
    EXPECT_EQ(cell(1, 1, 0), "0,00");
    // Filling the cells during load() must not count as editing, or closing an untouched window
    // would ask about changes.
    EXPECT_FALSE(window->isModified());

    // Extra beds of a standard priced per room are written in grey.
    EXPECT_EQ(table(1)->item(1, 0)->foreground().color(), QColor(Qt::gray));
    EXPECT_EQ(table(1)->item(0, 0)->foreground().color(), QColor(Qt::black));
    EXPECT_EQ(table(0)->item(1, 0)->foreground().color(), QColor(Qt::black));

    // Both tables have the same column widths, wide enough for the heading.
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(table(0)->columnWidth(c), table(1)->columnWidth(c));
        EXPECT_GE(table(0)->columnWidth(c),
                  table(0)->horizontalHeader()->fontMetrics().horizontalAdvance(headers(table(0), Qt::Horizontal).at(c)));
    }
    EXPECT_GE(window->width(), 400);
    EXPECT_GE(window->height(), 250);
}

// Saving writes the whole table, not just the edited cells. Two rows are stored at the start, and
// afterwards each of the 3 seasons has a row for each of the 2 standards, with zeros where nothing
// was entered.
TEST_F(CennikTest, SaveWritesOneRowPerPairAndKeepsExistingRows)
{
    window->load();
    typeInto(0, 0, 2, QStringLiteral("99"));          // (Zima, Dwójka): new row
    typeInto(1, 0, 1, QStringLiteral("45,5"));        // (Lato, Dwójka): existing row 1
    EXPECT_TRUE(window->isModified());
    ASSERT_TRUE(window->save());
    EXPECT_FALSE(window->isModified());

    const auto rows = committedRows();
    // The loop below indexes a table of six expected rows, so a different count has to stop the
    // test here.
    ASSERT_EQ(rows.size(), 6u);   // 3 seasons x 2 standards
    // Existing pairs keep their rows; new pairs get new identifiers from the generator.
    struct Expect { qint64 season; qint64 standard; const char *place; const char *extra; };
    // The rows are in the order of the query. The third one keeps its place price of 120.5 while
    // the extra-bed price goes from 40 to 45.5, so editing one price must not disturb the other in
    // the same row.
    const Expect expected[] = {
        {1, 10, "0.0000", "0.0000"},   {2, 10, "99.0000", "0.0000"},  {3, 10, "120.5000", "45.5000"},
        {1, 20, "1234.5000", "0.0000"}, {2, 20, "0.0000", "0.0000"},   {3, 20, "0.0000", "0.0000"},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].season, expected[i].season) << i;
        EXPECT_EQ(rows[i].standard, expected[i].standard) << i;
        EXPECT_EQ(rows[i].place, expected[i].place) << i;
        EXPECT_EQ(rows[i].extra, expected[i].extra) << i;
    }
    // Position 2 is (Lato, Dwójka) and position 3 is (base, Apartament), the two pairs from the
    // fixture. Keeping identifiers 1 and 2 shows that they were updated, not deleted and inserted
    // again.
    EXPECT_EQ(rows[2].id, 1);
    EXPECT_EQ(rows[3].id, 2);
    // The fixture sets the generator to 2, so the rows for the four new pairs must have higher
    // identifiers.
    for (size_t i : {0u, 1u, 4u, 5u})
        EXPECT_GT(rows[i].id, 2) << i;

    // Saving again adds nothing.
    window->load();
    ASSERT_TRUE(window->save());
    EXPECT_EQ(committedRows().size(), 6u);
}

TEST_F(CennikTest, ANewSeasonShowsZerosAndGetsRowsForEveryStandard)
{
    window->load();
    // This first save completes the six pairs, so the season added next is the only one without
    // rows.
    ASSERT_TRUE(window->save());
    {
        fb::Statement st(session.transaction(), QStringLiteral("insert into SEZONY (ID, NAZWA, DZIEN1, MIES1, DZIEN2, "
                                                               "MIES2, KOLOR) values (4, 'Majówka', 1, 5, 3, 5, 255)"));
        st.execute();
        // The retaining commit publishes the season but keeps the transaction open, so the window
        // can go on using the same session.
        session.transaction().commitRetaining();
    }
    // Each opening reads everything again.
    window->load();
    ASSERT_EQ(table(0)->columnCount(), 4);
    // Majówka begins on 1 May, so it takes column 1, between the base season and Lato.
    EXPECT_EQ(headers(table(0), Qt::Horizontal).at(1), QString::fromUtf8("Majówka"));
    for (int page = 0; page < 2; ++page)
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ(cell(page, r, 1), "0,00");
    ASSERT_TRUE(window->save());
    int majowka = 0;
    for (const PriceRow &r : committedRows())
        majowka += r.season == 4 ? 1 : 0;
    // One row for each of the two standards.
    EXPECT_EQ(majowka, 2);
}

// Comma and point both work as the decimal sign, and a comma alone counts as zero. All cases use
// one cell, each replacing the text of the one before.
TEST_F(CennikTest, LeavingACellShowsItsTextAsMoney)
{
    window->load();
    struct Case { QString typed; QString shown; };
    const Case cases[] = {
        {QStringLiteral("1234,5"), "1" + nbsp + "234,50"},
        {QStringLiteral("7.25"), QStringLiteral("7,25")},
        {QStringLiteral(","), QStringLiteral("0,00")},
        // The cell takes no minus sign and no letters.
        {QStringLiteral("-12x"), QStringLiteral("12,00")},
    };
    for (const Case &c : cases) {
        typeInto(0, 1, 2, c.typed);
        EXPECT_EQ(cell(0, 1, 2), c.shown) << c.typed.toStdString();
        // The price table behind the grid must hold the same formatted text as the cell on screen.
        EXPECT_EQ(window->priceTable().text(0, 1, 2), c.shown);
    }
    EXPECT_TRUE(window->isModified());
}

TEST_F(CennikTest, SelectingInOneTableSelectsTheSameInTheOther)
{
    window->load();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTableWidget *first = table(0);
    // Opening leaves cell (0, 0) current, so the selection is emptied to make the range below the
    // only thing to be mirrored.
    first->clearSelection();
    // The arguments are top, left, bottom and right: rows 0 to 1 and columns 1 to 2, which makes
    // four cells.
    first->setRangeSelected(QTableWidgetSelectionRange(0, 1, 1, 2), true);
    const QList<QTableWidgetSelectionRange> ranges = table(1)->selectedRanges();
    ASSERT_FALSE(ranges.isEmpty());
    // Qt may report a selection as several ranges, so their areas are added up instead of
    // expecting a single rectangle.
    int cells = 0;
    for (const QTableWidgetSelectionRange &r : ranges)
        cells += r.rowCount() * r.columnCount();
    EXPECT_EQ(cells, table(0)->selectedItems().size());
    EXPECT_TRUE(table(1)->item(1, 2)->isSelected());
    EXPECT_TRUE(table(1)->item(0, 1)->isSelected());
    EXPECT_FALSE(table(1)->item(0, 0)->isSelected());

    // Switching pages focuses the table of the new page.
    QApplication::setActiveWindow(window.get());
    window->pages()->setCurrentIndex(1);
    EXPECT_TRUE(table(1)->hasFocus());
    window->pages()->setCurrentIndex(0);
    EXPECT_TRUE(table(0)->hasFocus());
}

TEST_F(CennikTest, ClosingWithChangesAsks)
{
    struct Case { Prompts::Answer answer; bool staysOpen; bool saved; };
    const Case cases[] = {
        {Prompts::Answer::Cancel, true, false},
        {Prompts::Answer::No, false, false},
        {Prompts::Answer::Yes, false, true},
    };
    // One window goes through all three answers, so their order matters: Cancel and No leave the
    // two stored rows alone, and Yes comes last because it raises the count to six for good.
    for (const Case &c : cases) {
        // A new object for each pass keeps the recorded calls apart, so calls()[0] below is the
        // question of this pass.
        ScriptedPrompts prompts;
        prompts.expectAsk(QStringLiteral("Czy zapisać zmiany?"), c.answer, QStringLiteral("Halvora2"));
        window->load();
        window->show();
        typeInto(0, 0, 0, QStringLiteral("55"));
        window->close();
        EXPECT_EQ(window->isVisible(), c.staysOpen) << int(c.answer);
        if (c.staysOpen) {
            // The change is still there; a second close would ask again.
            EXPECT_EQ(cell(0, 0, 0), "55,00");
            EXPECT_TRUE(window->isModified());
            ASSERT_EQ(prompts.calls()[0].buttons, Prompts::Buttons::YesNoCancel);
            // The Cancel button closes without a second question. The window has to be hidden
            // again before the next pass loads and shows it.
            window->cancelButton()->click();
            EXPECT_FALSE(window->isVisible());
        } else {
            // Closing empties both tables.
            EXPECT_EQ(table(0)->rowCount(), 0);
            EXPECT_EQ(table(1)->columnCount(), 0);
        }
        const auto rows = committedRows();
        EXPECT_EQ(rows.size(), c.saved ? 6u : 2u) << int(c.answer);
    }
}

TEST_F(CennikTest, CancelClosesWithoutAskingOrSaving)
{
    ScriptedPrompts prompts;   // any question would fail the test
    window->load();
    window->show();
    typeInto(0, 0, 0, QStringLiteral("55"));
    window->cancelButton()->click();
    EXPECT_FALSE(window->isVisible());

    window->load();
    window->show();
    typeInto(1, 1, 1, QStringLiteral("12"));
    // The editor was already closed by Enter in typeInto, so Escape reaches the window and acts
    // like the Cancel button. With a cell still open, it would end only the editing.
    QTest::keyClick(table(1), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(committedRows().size(), 2u);
    EXPECT_EQ(prompts.count(Kind::Ask), 0);
}

TEST_F(CennikTest, OkSavesAndClosesTheModalWindow)
{
    NextModal modal([this](QWidget *w) {
        EXPECT_EQ(w, window.get());
        typeInto(0, 1, 1, QStringLiteral("300"));
        window->okButton()->click();
    });
    // There is no load() before this call: execute() has to fill the tables itself, or the
    // callback would find no cell to type into.
    window->execute();
    EXPECT_TRUE(modal.seen());
    EXPECT_FALSE(window->isVisible());
    const auto rows = committedRows();
    ASSERT_EQ(rows.size(), 6u);
    // Row 1 and column 1 are (Lato, Apartament), the last of the six pairs in query order.
    EXPECT_EQ(rows[5].season, 3);
    EXPECT_EQ(rows[5].standard, 20);
    EXPECT_EQ(rows[5].place, "300.0000");
}

TEST_F(CennikTest, FailedSaveRollsBackTheWholeTable)
{
    ScriptedPrompts prompts;
    prompts.expectWarn(std::nullopt, QStringLiteral("UC.ZD.227"));
    window->load();
    window->show();
    typeInto(0, 0, 0, QStringLiteral("10"));
    // The second standard goes away behind the window's back: its new rows cannot be written.
    {
        // The prices go before the standard they refer to, so that no row is left pointing to a
        // missing standard.
        fb::Statement st(session.transaction(), QStringLiteral("delete from CENNIK where STANDARD_ID = 20"));
        st.execute();
        fb::Statement st2(session.transaction(), QStringLiteral("delete from STANDARDY where ID = 20"));
        st2.execute();
        session.transaction().commitRetaining();
    }
    EXPECT_FALSE(window->save());
    // The changes count as saved only after a successful commit, so the flag and the typed 10,00
    // both outlive the failure.
    EXPECT_TRUE(window->isModified()) << "the changes were not saved";
    EXPECT_EQ(cell(0, 0, 0), "10,00");
    // Nothing of the save stayed: the rows of the first standard written before the failure went back too.
    const auto rows = committedRows();
    // Of the two fixture rows one was deleted above, which leaves row 1. A second row here would
    // be the 10 typed for the base season, left over from a half-finished save.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, 1);
    EXPECT_EQ(rows[0].extra, "40.0000");
    EXPECT_TRUE(logText().contains(QStringLiteral("[UC.ZD.227]")));

    // OK after a failed save keeps the window open; closing it then asks again.
    prompts.expectWarn(std::nullopt, QStringLiteral("UC.ZD.227"));
    window->okButton()->click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isModified());
    prompts.expectAsk(QStringLiteral("Czy zapisać zmiany?"), Prompts::Answer::No, QStringLiteral("Halvora2"));
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(committedRows().size(), 1u);
}

TEST_F(CennikTest, YesOnTheCloseQuestionThatCannotSaveKeepsTheWindowAndItsChanges)
{
    ScriptedPrompts prompts;
    const QString question = QStringLiteral("Czy zapisać zmiany?");
    prompts.expectAsk(question, Prompts::Answer::Yes, QStringLiteral("Halvora2"));
    prompts.expectWarn(std::nullopt, QStringLiteral("UC.ZD.227"));
    window->load();
    window->show();
    typeInto(0, 0, 1, QStringLiteral("130"));   // (Lato, Dwójka): row 1

    // Another workstation is changing that row: the save meets its lock.
    fb::Connection other;
    other.open(db->path(), hv::test::TempDatabase::connectParams());
    fb::Transaction otherTr(other);
    // The update sets the price to its own value, so no data changes, but the row stays locked
    // until otherTr ends.
    fb::Statement hold(otherTr, QStringLiteral("update CENNIK set ZAMIEJSCE = ZAMIEJSCE where ID = 1"));
    hold.execute();

    window->close();
    EXPECT_TRUE(window->isVisible()) << "the changes are not lost";
    EXPECT_TRUE(window->isModified());
    EXPECT_EQ(cell(0, 0, 1), "130,00");
    // Reading is not blocked by the lock, since Firebird gives readers the last committed version.
    // Only two rows exist at this point, so (Lato, Dwójka) is at position 0; after the full save
    // it moves to position 2.
    auto rows = committedRows();
    ASSERT_EQ(rows.size(), 2u) << "nothing of the failed save stayed";
    EXPECT_EQ(rows[0].place, "120.5000");

    // The other workstation is done: the next close asks again, and Yes saves and closes.
    otherTr.rollback();
    prompts.expectAsk(question, Prompts::Answer::Yes, QStringLiteral("Halvora2"));
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->isModified());
    rows = committedRows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[2].id, 1);
    EXPECT_EQ(rows[2].place, "130.0000");
    // One question for each close; the failed save itself does not ask again.
    EXPECT_EQ(prompts.count(Kind::Ask), 2);
}

// Both functions delete inside the session's transaction and leave its end to the caller, who can
// then remove the season or standard in the same step or undo everything.
TEST_F(CennikTest, RemovingTheRowsOfASeasonOrStandardLeavesTheCommitToTheCaller)
{
    // The count runs in the session's own transaction, so it sees deletions that are not
    // committed. A missing result gives -1, which cannot be mistaken for an empty table.
    auto count = [this](const QString &where) {
        fb::Statement st(session.transaction(), QStringLiteral("select count(*) from CENNIK where ") + where);
        st.execute();
        return st.next() ? st.toInt(0) : -1;
    };
    ASSERT_TRUE(TForm_Cennik::UsunCennikSezonu(3));
    EXPECT_EQ(count(QStringLiteral("SEZON_ID = 3")), 0);
    EXPECT_EQ(count(QStringLiteral("SEZON_ID = 1")), 1);
    ASSERT_TRUE(TForm_Cennik::UsunCennikStandardu(20));
    EXPECT_EQ(count(QStringLiteral("1 = 1")), 0);
    // The rollback brings both rows back, which it could not do if either function had committed.
    // The retaining form keeps the transaction usable for the last count.
    session.transaction().rollbackRetaining();
    EXPECT_EQ(count(QStringLiteral("1 = 1")), 2);
}

// Unlike typeInto, this test never presses Enter, so save() itself has to take over the text of
// the open editor before it writes.
TEST_F(CennikTest, SaveTakesACellStillBeingEdited)
{
    window->load();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTableWidget *t = table(0);
    t->setCurrentCell(1, 2);
    t->editItem(t->item(1, 2));
    auto *editor = qobject_cast<QLineEdit *>(t->indexWidget(t->currentIndex()));
    ASSERT_NE(editor, nullptr);
    // Qt selects the content of a line edit when it opens one in a cell, so these keys replace the
    // 0,00.
    QTest::keyClicks(editor, QStringLiteral("77,7"));
    ASSERT_TRUE(window->save());
    const auto rows = committedRows();
    ASSERT_EQ(rows.size(), 6u);
    // Row 1 and column 2 are (Zima, Apartament), which is position 4 in query order.
    EXPECT_EQ(rows[4].season, 2);
    EXPECT_EQ(rows[4].standard, 20);
    EXPECT_EQ(rows[4].place, "77.7000");
}
