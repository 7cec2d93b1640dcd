#include "data/base/IniFile.h"
#include "data/fb/DatasetModel.h"
#include "data/fb/FbError.h"
#include "ui/grid/ColumnChooser.h"
#include "ui/grid/GridLayout.h"
#include "ui/grid/GridSort.h"
#include "ui/grid/IncrementalSearch.h"
#include "ui/grid/SortHeader.h"

#include "support/ListGridDemo.h"
#include "support/TempDataDir.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using hv::ListGrid;
using hv::test::ListGridDemo;

namespace {

// Each test gets a new demo window, so the columns, order and search text set in one test can't
// reach the next.
class ListGridTest : public ::testing::Test
{
protected:
    void SetUp() override { demo = std::make_unique<ListGridDemo>(); }

    // Shown columns as the header shows them, left to right.
    QStringList shownColumns() const
    {
        QStringList fields;
        const QHeaderView *h = demo->grid->horizontalHeader();
        // Walks visual positions, since the logical index stays with a column when it's dragged.
        for (int v = 0; v < h->count(); ++v) {
            const int l = h->logicalIndex(v);
            if (!h->isSectionHidden(l))
                fields << demo->grid->datasetModel()->fieldName(l);
        }
        return fields;
    }

    // A field's model column doubles as the header's logical index, so the result can be passed to
    // sectionSize or isSectionHidden and holds after columns are dragged.
    int logical(const QString &field) const { return demo->grid->datasetModel()->fieldColumn(field); }

    void showAndActivate()
    {
        demo->window.show();
        QApplication::setActiveWindow(&demo->window);
        demo->window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&demo->window));
    }

    void doubleClickHeader(const QString &field)
    {
        QHeaderView *h = demo->grid->horizontalHeader();
        const int l = logical(field);
        // 10 px in from the section's left edge, clear of the border where a press would take hold
        // of the resize handle.
        const QPoint at(h->sectionViewportPosition(l) + 10, h->height() / 2);
        QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, at);
    }

    QString currentName() const { return demo->ds.value(QStringLiteral("NAZWISKO")).toString(); }

    hv::test::TempDataDir dataDir;
    std::unique_ptr<ListGridDemo> demo;
};

// --- layout ------------------------------------------------------------------

TEST_F(ListGridTest, LayoutSectionIsWindowAndGridName)
{
    EXPECT_EQ(demo->grid->layoutSection(), QStringLiteral("Form_Demo_DBGrid1"));
    demo->grid->setLayoutSection(QStringLiteral("Klienci_Lista"));
    EXPECT_EQ(demo->grid->layoutSection(), QStringLiteral("Klienci_Lista"));
}

TEST_F(ListGridTest, LayoutRoundTripThroughTheSettingsFile)
{
    demo->open();
    const QString section = demo->grid->layoutSection();
    hv::IniFile ini;
    // Key order is the column order; ADRES hidden; the fixed key column has
    // a width in the file but must stay hidden; ID is put first whatever the file says.
    ini.writeInt(section, QStringLiteral("NAZWISKO"), 180);
    ini.writeInt(section, QStringLiteral("KONTAKT"), 95);
    ini.writeInt(section, QStringLiteral("ID"), 45);
    ini.writeInt(section, QStringLiteral("ADRES"), 0);
    ini.writeInt(section, QStringLiteral("GONE"), 70);   // a column the grid no longer has
    ini.writeInt(section, QStringLiteral("KLIENT_ID"), 60);
    ini.writeInt(section, QStringLiteral("EMAIL"), 130);

    hv::LoadGridColumns(*demo->grid, ini);
    // Fields without a key, RABAT, STALY and KOLOR, follow the named ones in their own order; GONE
    // has no column and is passed over.
    const QStringList expectedShown{"ID", "NAZWISKO", "KONTAKT", "EMAIL", "RABAT", "STALY", "KOLOR"};
    EXPECT_EQ(shownColumns(), expectedShown);
    // Every key named in the file takes its place, the hidden ones too.
    EXPECT_EQ(demo->grid->columnOrder().mid(0, 6),
              (QStringList{"ID", "NAZWISKO", "KONTAKT", "ADRES", "KLIENT_ID", "EMAIL"}));
    const QHeaderView *h = demo->grid->horizontalHeader();
    EXPECT_TRUE(h->isSectionHidden(logical(QStringLiteral("ADRES"))));
    EXPECT_TRUE(h->isSectionHidden(logical(QStringLiteral("KLIENT_ID"))));
    EXPECT_EQ(h->sectionSize(logical(QStringLiteral("NAZWISKO"))), 180);
    EXPECT_EQ(h->sectionSize(logical(QStringLiteral("KONTAKT"))), 95);
    EXPECT_EQ(h->sectionSize(logical(QStringLiteral("RABAT"))), 70);   // no key: the column's own width

    // The layout survives a reopen (a model reset).
    demo->ds.refresh();
    EXPECT_EQ(shownColumns(), expectedShown);
    EXPECT_EQ(h->sectionSize(logical(QStringLiteral("NAZWISKO"))), 180);

    // The user drags EMAIL before KONTAKT and widens it; then it goes to the file.
    QHeaderView *header = demo->grid->horizontalHeader();
    // moveSection takes visual positions, hence the conversions from logical index on both sides.
    header->moveSection(header->visualIndex(logical(QStringLiteral("EMAIL"))), header->visualIndex(logical(QStringLiteral("KONTAKT"))));
    header->resizeSection(logical(QStringLiteral("EMAIL")), 140);
    EXPECT_EQ(shownColumns(), (QStringList{"ID", "NAZWISKO", "EMAIL", "KONTAKT", "RABAT", "STALY", "KOLOR"}));

    // The section is rewritten, not merged: ini still holds GONE and KLIENT_ID from above, and
    // neither may survive the save.
    hv::SaveGridColumns(*demo->grid, ini);
    const QString path = dataDir.filePath(QStringLiteral("Halvora2.ini"));
    ASSERT_TRUE(ini.saveAs(path));
    const hv::IniFile reread(path);
    // The keys come out in the header's order, hidden ADRES included with width 0, so the file
    // holds position as well as visibility. KLIENT_ID is left out because its hiding is fixed and
    // not the user's choice.
    EXPECT_EQ(reread.keys(section),
              (QStringList{"ID", "NAZWISKO", "EMAIL", "KONTAKT", "ADRES", "RABAT", "STALY", "KOLOR"}));
    // -1 as the default tells a missing key from a stored 0.
    EXPECT_EQ(reread.readInt(section, QStringLiteral("ADRES"), -1), 0);
    EXPECT_EQ(reread.readInt(section, QStringLiteral("EMAIL"), -1), 140);
    EXPECT_FALSE(reread.hasKey(section, QStringLiteral("KLIENT_ID")));
    EXPECT_FALSE(reread.hasKey(section, QStringLiteral("GONE")));

    // A second window of the same kind loads what the first one saved, as
    // at start-up: before its list is opened.
    ListGridDemo other;
    // Loading before open means the grid has to keep the layout until the dataset delivers its
    // columns.
    hv::LoadGridColumns(*other.grid, reread);
    other.open();
    // shownColumns reads demo, not other, so the walk over the header is repeated here.
    QStringList shown;
    const QHeaderView *oh = other.grid->horizontalHeader();
    for (int v = 0; v < oh->count(); ++v) {
        const int l = oh->logicalIndex(v);
        if (!oh->isSectionHidden(l))
            shown << other.grid->datasetModel()->fieldName(l);
    }
    EXPECT_EQ(shown, (QStringList{"ID", "NAZWISKO", "EMAIL", "KONTAKT", "RABAT", "STALY", "KOLOR"}));
    EXPECT_EQ(oh->sectionSize(other.grid->datasetModel()->fieldColumn(QStringLiteral("EMAIL"))), 140);
}

TEST_F(ListGridTest, LoadGridWidthsWithoutHidingKeepsVisibility)
{
    demo->open();
    hv::IniFile ini;
    const QString section = demo->grid->layoutSection();
    ini.writeInt(section, QStringLiteral("ADRES"), 0);
    ini.writeInt(section, QStringLiteral("NAZWISKO"), 131);
    ini.writeInt(section, QStringLiteral("KLIENT_ID"), 50);
    hv::LoadGridWidths(*demo->grid, ini, false);
    EXPECT_TRUE(demo->grid->isFieldVisible(QStringLiteral("ADRES")));
    EXPECT_EQ(demo->grid->fieldWidth(QStringLiteral("ADRES")), 230);
    EXPECT_EQ(demo->grid->fieldWidth(QStringLiteral("NAZWISKO")), 131);
    EXPECT_FALSE(demo->grid->isFieldVisible(QStringLiteral("KLIENT_ID")));
    hv::LoadGridWidths(*demo->grid, ini, true);
    EXPECT_FALSE(demo->grid->isFieldVisible(QStringLiteral("ADRES")));
}

TEST_F(ListGridTest, HeadersShowWholeAtTheDefaultAndALargerFont)
{
    demo->open();
    QHeaderView *h = demo->grid->horizontalHeader();
    const auto check = [&](const char *when) {
        for (const hv::GridColumn &c : demo->grid->gridColumns()) {
            if (!demo->grid->isFieldVisible(c.field))
                continue;
            const QString text = c.caption.isEmpty() ? c.field : c.caption;
            EXPECT_GE(h->sectionSize(logical(c.field)), h->fontMetrics().horizontalAdvance(text) + 8)
                << text.toStdString() << " " << when;
        }
    };
    check("default");
    QFont big = demo->grid->font();
    big.setPointSizeF(big.pointSizeF() + 6);
    demo->grid->setFont(big);
    QApplication::processEvents();
    ASSERT_EQ(h->font().pointSizeF(), big.pointSizeF());
    check("larger font");
    EXPECT_GE(demo->grid->verticalHeader()->defaultSectionSize(), QFontMetrics(big).height());
}

TEST_F(ListGridTest, FirstColumnKeepsItsPlaceAndColumnsKeepAMinimumWidth)
{
    demo->open();
    QHeaderView *h = demo->grid->horizontalHeader();
    QSignalSpy changed(demo->grid, &ListGrid::columnsChanged);
    h->moveSection(0, 3);                                                    // drag ID away
    EXPECT_EQ(shownColumns().first(), QStringLiteral("ID"));
    h->moveSection(h->visualIndex(logical(QStringLiteral("EMAIL"))), 0);                   // drag onto the first place
    EXPECT_EQ(shownColumns().first(), QStringLiteral("ID"));
    EXPECT_EQ(demo->grid->columnOrder().first(), QStringLiteral("ID"));
    EXPECT_EQ(changed.count(), 0);

    // Nor narrower than a row is high, nor than the header's text (a stored
    // width from a smaller font, or a drag).
    h->resizeSection(logical(QStringLiteral("EMAIL")), 2);
    const hv::GridColumn *email = demo->grid->findColumn(QStringLiteral("EMAIL"));
    const int least = qMax(demo->grid->verticalHeader()->defaultSectionSize(), demo->grid->minimumWidth(*email));
    EXPECT_EQ(h->sectionSize(logical(QStringLiteral("EMAIL"))), least);
    EXPECT_GE(least, h->fontMetrics().horizontalAdvance(email->caption));
    hv::IniFile ini;
    ini.writeInt(demo->grid->layoutSection(), QStringLiteral("EMAIL"), 5);
    hv::LoadGridWidths(*demo->grid, ini, true);
    EXPECT_EQ(demo->grid->fieldWidth(QStringLiteral("EMAIL")), least);
    EXPECT_EQ(h->sectionSize(logical(QStringLiteral("EMAIL"))), least);
}

// --- sorting -------------------------------------------------------------------

TEST(GridSortOrder, NextOrderFollowsTheThreeSteps)
{
    // field is the clicked column, current the order in force. The same column flips between
    // ascending and desc, another column starts ascending and drops the old direction, and blanks
    // around the text are trimmed before comparing.
    struct Case { const char *field; const char *current; const char *expected; };
    const Case cases[] = {
        {"NAZWISKO", "NAZWISKO", "NAZWISKO desc"},
        {"NAZWISKO", "NAZWISKO desc", "NAZWISKO"},
        {"NAZWISKO", "KONTAKT", "NAZWISKO"},
        {"NAZWISKO", "KONTAKT desc", "NAZWISKO"},
        {"NAZWISKO", "", "NAZWISKO"},
        {"NAZWISKO", " NAZWISKO desc ", "NAZWISKO"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hv::NextSortOrder(QString::fromUtf8(c.field), QString::fromUtf8(c.current)),
                  QString::fromUtf8(c.expected))
            << c.field << " after '" << c.current << "'";
}

TEST_F(ListGridTest, ThreeClicksOnAHeaderSortAscendingDescendingAscending)
{
    demo->open();
    showAndActivate();
    demo->ds.locate(qint64(5));   // Kozłowska stays current through every reopen
    // The expected order goes by character code: lower-case k (107) comes after Z (90), so
    // kowalczyk stands last, and w before z puts Kowalski ahead of Kozłowska.
    const QStringList ascending{"Adamski Jan", "Kowalski Piotr", "Kozłowska Maria", "Nowak Ewa",
                                "Zieliński Marek", "kowalczyk Anna"};
    ASSERT_EQ(demo->names(), ascending);
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());

    const hv::SortHeader *header = demo->grid->sortHeader();
    const auto orderLine = [this] { return demo->ds.sqlLines().last(); };
    // Which end of the arrow is wide: the top for a descending (downward) arrow.
    const auto arrowEnds = [&](const QString &field) {
        // Reads the painted arrow instead of the header's state. 2 px from the arrow's left edge a
        // pixel is dark at the wide end and stays light at the tip; lightness runs from 0 to 255,
        // so 128 splits the two.
        const QImage img = demo->grid->horizontalHeader()->viewport()->grab().toImage();
        const int l = logical(field);
        const QRect sec(header->sectionViewportPosition(l), 0, header->sectionSize(l), header->height());
        const QRect a = hv::SortHeader::arrowRect(sec);
        const bool topDark = img.pixelColor(a.left() + 2, a.top()).lightness() < 128;
        const bool bottomDark = img.pixelColor(a.left() + 2, a.bottom()).lightness() < 128;
        return std::make_pair(topDark, bottomDark);
    };

    struct Step { QString order; const QStringList *names; bool down; };
    // open has already sorted by NAZWISKO, so the first double click gives desc and the second
    // goes back to ascending.
    const Step steps[] = {
        {QStringLiteral("NAZWISKO desc"), &descending, true},
        {QStringLiteral("NAZWISKO"), &ascending, false},
        {QStringLiteral("NAZWISKO desc"), &descending, true},
    };
    for (const Step &s : steps) {
        doubleClickHeader(QStringLiteral("NAZWISKO"));
        EXPECT_EQ(demo->orderBy, s.order);
        EXPECT_EQ(orderLine(), QStringLiteral("order by ") + s.order);
        EXPECT_EQ(demo->names(), *s.names);
        // A reopen fetches the rows again in a new order, so the record has to be kept by its ID;
        // its row changes from 2 to 3 when the list turns round.
        EXPECT_EQ(demo->ds.currentId(), 5);
        EXPECT_EQ(demo->grid->currentIndex().row(), demo->ds.recNo());
        EXPECT_EQ(header->sortMarkSection(), logical(QStringLiteral("NAZWISKO")));
        EXPECT_EQ(header->sortMarkDescending(), s.down);
        const auto [topDark, bottomDark] = arrowEnds(QStringLiteral("NAZWISKO"));
        EXPECT_EQ(topDark, s.down) << s.order.toStdString();
        EXPECT_EQ(bottomDark, !s.down) << s.order.toStdString();
    }

    // Another column: ascending by it, the mark moves there.
    doubleClickHeader(QStringLiteral("KONTAKT"));
    EXPECT_EQ(demo->orderBy, QStringLiteral("KONTAKT"));
    EXPECT_EQ(orderLine(), QStringLiteral("order by KONTAKT"));
    EXPECT_EQ(header->sortMarkSection(), logical(QStringLiteral("KONTAKT")));
    EXPECT_FALSE(header->sortMarkDescending());
    EXPECT_EQ(demo->ds.currentId(), 5);
}

TEST_F(ListGridTest, SortingAClosedListOnlyChangesTheStatement)
{
    demo->ds.setSql(ListGridDemo::sql(QStringLiteral("NAZWISKO")));
    // EMAIL isn't the order in force, so it starts ascending. The new order waits in the statement
    // for the next open, and the mark already shows it.
    const QString order = hv::SortGridBy(*demo->grid, QStringLiteral("EMAIL"), QStringLiteral("NAZWISKO"));
    EXPECT_EQ(order, QStringLiteral("EMAIL"));
    EXPECT_EQ(demo->ds.sqlLines().last(), QStringLiteral("order by EMAIL"));
    EXPECT_FALSE(demo->ds.isOpen());
    EXPECT_EQ(demo->grid->sortMarkField(), QStringLiteral("EMAIL"));

    // Without an order line there is nothing to change.
    demo->ds.setSql(QStringList{QStringLiteral("select ID, NAZWISKO from KLIENCI")});
    // The return value is the order still in force, EMAIL, so a caller that stores it stays in
    // step with the unchanged statement and mark.
    EXPECT_EQ(hv::SortGridBy(*demo->grid, QStringLiteral("NAZWISKO"), QStringLiteral("EMAIL")), QStringLiteral("EMAIL"));
    EXPECT_EQ(demo->ds.sqlText(), QStringLiteral("select ID, NAZWISKO from KLIENCI"));
    EXPECT_EQ(demo->grid->sortMarkField(), QStringLiteral("EMAIL"));
}

TEST_F(ListGridTest, FailedReopenPutsThePreviousStatementBack)
{
    // Firebird orders a union by position only, so ordering by a name fails at the reopen.
    demo->grid->setColumns({hv::GridColumn::text(QStringLiteral("ID"), QString(), 40),
                            hv::GridColumn::text(QStringLiteral("NAZWISKO"), QStringLiteral("Nazwisko"), 150)});
    // The two halves split the table at ID 3 and union all joins them back to all six rows; order
    // by 2 sorts on NAZWISKO, the second column selected.
    demo->ds.setSql(QStringList{QStringLiteral("select ID, NAZWISKO from KLIENCI where ID <= 3"),
                                QStringLiteral("union all"),
                                QStringLiteral("select ID, NAZWISKO from KLIENCI where ID > 3"),
                                QStringLiteral("order by 2")});
    demo->ds.open();
    demo->grid->setSortMark(QStringLiteral("ID"));
    ASSERT_TRUE(demo->ds.locate(qint64(5)));

    // The error still reaches the caller; by then the old statement is back and the list is open
    // again on the same record.
    EXPECT_THROW(hv::SortGridBy(*demo->grid, QStringLiteral("NAZWISKO"), QStringLiteral("ID")), hv::fb::Error);
    EXPECT_EQ(demo->ds.sqlLines().last(), QStringLiteral("order by 2"));
    EXPECT_TRUE(demo->ds.isOpen());
    EXPECT_EQ(demo->ds.rowCount(), 6);
    EXPECT_EQ(demo->ds.currentId(), 5);
    EXPECT_EQ(demo->grid->sortMarkField(), QStringLiteral("ID"));
}

TEST_F(ListGridTest, OrderOutsideTheGridsColumnsFallsBackToTheDefault)
{
    struct Case { const char *saved; const char *expected; };
    // A saved order goes into the SQL as text, so it passes when it is one sortable grid column
    // with an optional desc. The result uses the column's own spelling and a single blank: "
    // EMAIL   desc " becomes "EMAIL desc". A list of columns, a position number or a text with
    // more words gives the default.
    const Case cases[] = {
        {"KONTAKT", "KONTAKT"},
        {"kontakt DESC", "KONTAKT desc"},
        {"  EMAIL   desc ", "EMAIL desc"},
        {"OPIS", "NAZWISKO"},                        // a column of the table, not of the grid
        {"NIEMA", "NAZWISKO"},
        {"NAZWISKO; delete from KLIENCI", "NAZWISKO"},
        {"NAZWISKO, ID", "NAZWISKO"},
        {"NAZWISKO asc desc", "NAZWISKO"},
        {"1", "NAZWISKO"},
        {"", "NAZWISKO"},
    };
    for (const Case &c : cases) {
        ListGridDemo fresh;
        fresh.open(QString::fromUtf8(c.saved));
        EXPECT_EQ(fresh.orderBy, QString::fromUtf8(c.expected)) << c.saved;
        EXPECT_EQ(fresh.ds.sqlLines().last(), QStringLiteral("order by ") + QString::fromUtf8(c.expected)) << c.saved;
        // Six rows prove that the statement ran, not just that its text looks right.
        EXPECT_EQ(fresh.ds.rowCount(), 6) << c.saved;
    }
}

TEST_F(ListGridTest, CalculatedColumnsAreNotSortable)
{
    // The field is worked out per row in the program, here as the length of the name, so the
    // database has no column to order by.
    demo->ds.addCalculatedField(QStringLiteral("_Dlugosc"), hv::fb::FieldType::Integer);
    demo->ds.setCalcHandler([](hv::fb::Dataset::CalcRow &row) {
        row.setValue(QStringLiteral("_Dlugosc"), row.value(QStringLiteral("NAZWISKO")).toString().size());
    });
    auto columns = ListGridDemo::columns();
    columns << hv::GridColumn::text(QStringLiteral("_Dlugosc"), QStringLiteral("Długość"), 50);
    columns[4].sortable = false;   // EMAIL
    demo->grid->setColumns(columns);
    demo->open();

    EXPECT_FALSE(demo->grid->isSortableField(QStringLiteral("_Dlugosc")));
    // The third argument is the fallback; both a calculated field and one with sortable set to
    // false lead to it.
    EXPECT_EQ(hv::CheckedGridOrder(*demo->grid, QStringLiteral("_Dlugosc"), QStringLiteral("ID")), QStringLiteral("ID"));
    EXPECT_EQ(hv::CheckedGridOrder(*demo->grid, QStringLiteral("EMAIL"), QStringLiteral("ID")), QStringLiteral("ID"));
    for (const char *field : {"_Dlugosc", "EMAIL"}) {
        const QString order = hv::SortGridBy(*demo->grid, QString::fromUtf8(field), QStringLiteral("NAZWISKO"));
        EXPECT_EQ(order, QStringLiteral("NAZWISKO")) << field;
        EXPECT_EQ(demo->ds.sqlLines().last(), QStringLiteral("order by NAZWISKO")) << field;
    }
}

// --- type-to-find ----------------------------------------------------------------

TEST_F(ListGridTest, TypingFindsTheFirstNameAndTakesItsCase)
{
    demo->open();
    showAndActivate();
    demo->grid->setFocus();
    demo->ds.locate(qint64(6));   // start far down: the search begins at the top
    ASSERT_TRUE(demo->grid->setCurrentField(QStringLiteral("NAZWISKO")));

    // The search ignores case, but the stored text is copied from the match, so k becomes K.
    // kowalczyk also matches, yet Kowalski stands higher up.
    QTest::keyClicks(demo->grid, QStringLiteral("k"));
    EXPECT_EQ(currentName(), QStringLiteral("Kowalski Piotr"));
    EXPECT_EQ(demo->grid->searchText(), QStringLiteral("K"));
    QTest::keyClicks(demo->grid, QStringLiteral("o"));
    EXPECT_EQ(currentName(), QStringLiteral("Kowalski Piotr"));
    EXPECT_EQ(demo->grid->searchText(), QStringLiteral("Ko"));
    EXPECT_EQ(demo->grid->currentIndex().row(), demo->ds.recNo());
    EXPECT_EQ(demo->grid->currentField(), QStringLiteral("NAZWISKO"));

    // No name begins with "kox": the key is ignored.
    QTest::keyClicks(demo->grid, QStringLiteral("x"));
    EXPECT_EQ(demo->grid->searchText(), QStringLiteral("Ko"));
    EXPECT_EQ(currentName(), QStringLiteral("Kowalski Piotr"));

    // "koz" moves on; letters outside ASCII count as keys too.
    QTest::keyClicks(demo->grid, QStringLiteral("z"));
    // keyClicks works in Latin-1, which has no ł, so this key is sent with its text by hand.
    QTest::sendKeyEvent(QTest::Click, demo->grid, Qt::Key_unknown, QStringLiteral("ł"), Qt::NoModifier);
    EXPECT_EQ(currentName(), QStringLiteral("Kozłowska Maria"));
    EXPECT_EQ(demo->grid->searchText(), QStringLiteral("Kozł"));

    QTest::keyClick(demo->grid, Qt::Key_Backspace);
    EXPECT_EQ(demo->grid->searchText(), QStringLiteral("Koz"));
    // Three presses take Koz to Ko, K and the empty text. The last has nothing to search for, so
    // the record stays where K had put it.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(demo->grid, Qt::Key_Backspace);
    EXPECT_TRUE(demo->grid->searchText().isEmpty());
    EXPECT_EQ(currentName(), QStringLiteral("Kowalski Piotr"));   // "Ko" and "K" went back to the first match
}

TEST_F(ListGridTest, IncrementalSearchFunctionRules)
{
    demo->open();
    ASSERT_TRUE(demo->grid->setCurrentField(QStringLiteral("EMAIL")));
    // The function edits this text in place and returns whether it used the key, so false must go
    // with an unchanged text.
    QString text;
    EXPECT_TRUE(hv::GridIncrementalSearch(*demo->grid, text, 'J'));
    EXPECT_EQ(text, QStringLiteral("j"));                 // the data's case
    EXPECT_EQ(demo->ds.currentId(), 3);
    EXPECT_FALSE(hv::GridIncrementalSearch(*demo->grid, text, 27));    // Esc is no search key
    EXPECT_FALSE(hv::GridIncrementalSearch(*demo->grid, text, 513));
    EXPECT_EQ(text, QStringLiteral("j"));
    // 8 is the character code of Backspace: it takes off the last letter, and with an empty text
    // it's refused.
    EXPECT_TRUE(hv::GridIncrementalSearch(*demo->grid, text, 8));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(hv::GridIncrementalSearch(*demo->grid, text, 8));     // nothing left to take off

    // The search follows the shown text: "Rabat" cells read "15,00 %".
    ASSERT_TRUE(demo->grid->setCurrentField(QStringLiteral("RABAT")));
    text.clear();
    // The three keys are tried in turn, so the texts 1, 15 and then 15 with its comma must each
    // match the start of a cell.
    for (QChar c : QStringLiteral("15,"))
        EXPECT_TRUE(hv::GridIncrementalSearch(*demo->grid, text, c.unicode()));
    EXPECT_EQ(demo->ds.currentId(), 4);

    // Moving to another column drops the typed text.
    demo->grid->setSearchText(QStringLiteral("Ko"));
    demo->grid->setCurrentField(QStringLiteral("NAZWISKO"));
    EXPECT_TRUE(demo->grid->searchText().isEmpty());
}

TEST_F(ListGridTest, NextMatchAndSearchBar)
{
    demo->open();
    showAndActivate();
    demo->grid->setFocus();
    ASSERT_TRUE(demo->grid->setCurrentField(QStringLiteral("NAZWISKO")));
    QTest::keyClicks(demo->grid, QStringLiteral("ko"));
    ASSERT_EQ(currentName(), QStringLiteral("Kowalski Piotr"));

    const QStringList expected{"Kozłowska Maria", "kowalczyk Anna", "Kowalski Piotr"};
    // F3 looks below the current row and wraps to the top: from Kowalski to Kozłowska, then
    // kowalczyk, then Kowalski again. The search text takes the case of each match, so it reads
    // Ko, ko, Ko along the way.
    for (const QString &name : expected) {
        QTest::keyClick(demo->grid, Qt::Key_F3);
        EXPECT_EQ(currentName(), name);
        EXPECT_EQ(demo->grid->searchText(), name.left(2));
    }

    // Ctrl+F opens the bar; typing there searches the same column.
    QTest::keyClick(demo->grid, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(demo->searchBar->isVisible());
    ASSERT_TRUE(demo->searchBar->field()->hasFocus());
    QTest::keyClicks(demo->searchBar->field(), QStringLiteral("now"));
    EXPECT_EQ(currentName(), QStringLiteral("Nowak Ewa"));
    EXPECT_EQ(demo->grid->searchText(), QStringLiteral("Now"));
    EXPECT_TRUE(demo->searchBar->hasMatch());
    // Unlike typing in the grid, the bar keeps the unmatched letter in its field and reports no
    // match; the list stays on Nowak, and Backspace restores the match.
    QTest::keyClicks(demo->searchBar->field(), QStringLiteral("q"));
    EXPECT_FALSE(demo->searchBar->hasMatch());
    EXPECT_EQ(currentName(), QStringLiteral("Nowak Ewa"));
    QTest::keyClick(demo->searchBar->field(), Qt::Key_Backspace);
    EXPECT_TRUE(demo->searchBar->hasMatch());
    QTest::keyClick(demo->searchBar->field(), Qt::Key_Return);   // back to the list
    EXPECT_TRUE(demo->grid->hasFocus());
    demo->searchBar->close();
    EXPECT_FALSE(demo->searchBar->isVisible());
}

// --- column chooser ------------------------------------------------------------

TEST_F(ListGridTest, ColumnChooserHidesShowsAndShowsAll)
{
    demo->open();
    showAndActivate();
    hv::ColumnMenu menu(demo->grid);
    menu.refill();

    QStringList captions;
    for (QAction *a : menu.actions()) {
        // Column items are checkable and the show-all item isn't, so this picks out the columns.
        if (a->isCheckable())
            captions << a->text();
    }
    // Every column but the fixed key, with its caption or its field name.
    EXPECT_EQ(captions, (QStringList{"ID", "Nazwisko i imię", "Adres", "Kontakt", "Email", "Rabat", "Stały", "Kolor"}));
    ASSERT_NE(menu.showAllItem(), nullptr);
    EXPECT_EQ(menu.showAllItem()->text(), QStringLiteral("Wszystkie"));

    demo->grid->setCurrentField(QStringLiteral("NAZWISKO"));
    demo->ds.locate(qint64(4));
    menu.itemFor(QStringLiteral("ADRES"))->setChecked(false);
    menu.itemFor(QStringLiteral("EMAIL"))->setChecked(false);
    EXPECT_TRUE(demo->grid->horizontalHeader()->isSectionHidden(logical(QStringLiteral("ADRES"))));
    EXPECT_TRUE(demo->grid->horizontalHeader()->isSectionHidden(logical(QStringLiteral("EMAIL"))));
    EXPECT_EQ(demo->grid->currentField(), QStringLiteral("NAZWISKO"));   // kept
    EXPECT_EQ(demo->ds.currentId(), 4);

    // Hiding the current column moves to a column that is still there.
    menu.itemFor(QStringLiteral("NAZWISKO"))->setChecked(false);
    EXPECT_FALSE(demo->grid->isFieldVisible(QStringLiteral("NAZWISKO")));
    EXPECT_TRUE(demo->grid->isFieldVisible(demo->grid->currentField()));
    EXPECT_EQ(demo->grid->currentIndex().column(), logical(demo->grid->currentField()));
    EXPECT_EQ(demo->ds.currentId(), 4);

    // A refill shows the state.
    menu.refill();
    EXPECT_FALSE(menu.itemFor(QStringLiteral("ADRES"))->isChecked());
    EXPECT_TRUE(menu.itemFor(QStringLiteral("KONTAKT"))->isChecked());

    menu.showAllItem()->trigger();
    for (QAction *a : menu.actions()) {
        if (a->isCheckable()) {
            EXPECT_TRUE(a->isChecked()) << a->text().toStdString();
        }
    }
    // The columns come back in their old places, since hiding them didn't change the order; the
    // fixed key column isn't brought back by the show-all item.
    EXPECT_EQ(shownColumns(), (QStringList{"ID", "NAZWISKO", "ADRES", "KONTAKT", "EMAIL", "RABAT", "STALY", "KOLOR"}));
    EXPECT_TRUE(demo->grid->horizontalHeader()->isSectionHidden(logical(QStringLiteral("KLIENT_ID"))));
}

TEST_F(ListGridTest, ColumnMenuStaysOpenWhileTogglingAndKeepsOneColumn)
{
    demo->open();
    showAndActivate();
    hv::ColumnMenu menu(demo->grid);
    // popup returns at once, unlike exec, so the test can go on while the menu is open.
    menu.popup(demo->window.mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QAction *adres = menu.itemFor(QStringLiteral("ADRES"));
    ASSERT_NE(adres, nullptr);
    // A real click at the item's rectangle, because trigger would bypass the mouse handling that
    // normally closes a QMenu.
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(adres).center());
    EXPECT_TRUE(menu.isVisible());
    EXPECT_FALSE(adres->isChecked());
    EXPECT_FALSE(demo->grid->isFieldVisible(QStringLiteral("ADRES")));

    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(menu.showAllItem()).center());
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(adres->isChecked());
    EXPECT_TRUE(demo->grid->isFieldVisible(QStringLiteral("ADRES")));
    menu.close();

    // Hiding everything stops at the last column.
    for (const QString &field : demo->grid->columnOrder())
        hv::ToggleColumn(*demo->grid, field, false);
    // The loop asks to hide every column, but ToggleColumn refuses the last visible one, so the
    // list can't end up without a column.
    EXPECT_EQ(demo->grid->visibleFields().size(), 1);
}

// --- painting --------------------------------------------------------------------

bool isGrey(const QColor &c, int low, int high)
{
    // Grey means neighbouring channels differ by 3 at most, after which red alone stands for the
    // brightness: with 110 to 150, (128, 130, 129) passes and (128, 140, 128) doesn't.
    return qAbs(c.red() - c.green()) <= 3 && qAbs(c.green() - c.blue()) <= 3 && c.red() >= low && c.red() <= high;
}

// Columns [from, to) of one pixel row whose colour passes test.
QList<int> columnsWhere(const QImage &img, int y, int from, int to, const std::function<bool(const QColor &)> &test)
{
    QList<int> xs;
    // Clips the range to the image's width, since a cell may reach past the viewport. y isn't
    // clipped, so callers must pass a row inside the image.
    for (int x = qMax(0, from); x < qMin(img.width(), to); ++x) {
        if (test(img.pixelColor(x, y)))
            xs << x;
    }
    return xs;
}

TEST_F(ListGridTest, CellsPaintHighlightSwatchAndGreyContinuation)
{
    demo->open();
    showAndActivate();
    demo->grid->setFocus();
    demo->grid->setCurrentField(QStringLiteral("NAZWISKO"));
    QTest::keyClicks(demo->grid, QStringLiteral("ko"));
    ASSERT_EQ(demo->grid->searchText(), QStringLiteral("Ko"));
    const int kowalski = demo->ds.recNo();
    // Looks up the row whose column 0, the ID, is 1; rows depend on the sort order, so they aren't
    // written as fixed numbers.
    const int nowak = demo->ds.findRow(0, 1);

    // Grabbed from the viewport, whose coordinates cellRect uses too, so cell rectangles index the
    // image directly as long as the device pixel ratio is 1.
    const QImage img = demo->grid->viewport()->grab().toImage();
    if (const QByteArray dir = qgetenv("HV_SNAPSHOT_DIR"); !dir.isEmpty())
    {
        demo->window.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/listgrid_demo.png"));
        const QRect cell = demo->grid->cellRect(kowalski, QStringLiteral("NAZWISKO"));
        img.copy(cell.adjusted(-2, -2, 2, 2)).scaled(cell.size() * 5).save(QString::fromLocal8Bit(dir) + QStringLiteral("/listgrid_cell.png"));
    }
    const QColor orange(255, 128, 0);
    const auto isOrange = [&](const QColor &c) { return c == orange; };
    const QFontMetrics fm(demo->grid->font());

    // The typed text of the current cell on orange, from 3 px inside the left edge.
    const QRect name = demo->grid->cellRect(kowalski, QStringLiteral("NAZWISKO"));
    const QList<int> marked = columnsWhere(img, name.center().y(), name.left(), name.right() + 1, isOrange);
    ASSERT_FALSE(marked.isEmpty());
    // Letters cover part of the orange on a single pixel row, so the outer edges are taken over
    // all rows of the cell.
    QList<int> anyRow;
    for (int y = name.top(); y <= name.bottom(); ++y)
        anyRow += columnsWhere(img, y, name.left(), name.right() + 1, isOrange);
    EXPECT_EQ(*std::min_element(anyRow.begin(), anyRow.end()), name.left() + hv::CellPainter::kTextMargin);
    // The last orange column is start plus width minus 1, as pixels are counted inclusively; 1 px
    // of tolerance takes up rounding in the text width.
    EXPECT_NEAR(*std::max_element(anyRow.begin(), anyRow.end()),
                name.left() + hv::CellPainter::kTextMargin + fm.horizontalAdvance(QStringLiteral("Ko")) - 1, 1);
    const QRect other = demo->grid->cellRect(nowak, QStringLiteral("NAZWISKO"));
    EXPECT_TRUE(columnsWhere(img, other.center().y(), other.left(), other.right() + 1, isOrange).isEmpty());

    // Swatches: 0x0000FF is red, 0x00FF00 green; grey outline; 2 px from the left.
    struct Swatch { int row; QColor colour; };
    // The stored number has red in its low byte, the reverse of the usual RGB order, so 0x0000FF
    // must paint as QColor(255, 0, 0).
    for (const Swatch &sw : {Swatch{kowalski, QColor(255, 0, 0)}, Swatch{nowak, QColor(0, 255, 0)}}) {
        const QRect cell = demo->grid->cellRect(sw.row, QStringLiteral("KOLOR"));
        const QRect square = hv::ColorSwatchPainter::swatchRect(cell, false);
        EXPECT_EQ(square.left(), cell.left() + 2);
        EXPECT_EQ(square.height(), cell.height() - 4);
        EXPECT_EQ(img.pixelColor(square.center()), sw.colour);
        EXPECT_EQ(img.pixelColor(square.left(), square.center().y()), hv::ColorSwatchPainter::outline());
        // One pixel further left must differ, which shows that the outline starts right at the
        // square's edge and isn't part of a wider grey area.
        EXPECT_NE(img.pixelColor(square.left() - 1, square.center().y()), hv::ColorSwatchPainter::outline());
    }

    // The address's further lines in grey after the first one; none on a one-line address.
    const auto greyAfter = [&](int row, const QString &firstLine) {
        const QRect cell = demo->grid->cellRect(row, QStringLiteral("ADRES"));
        // Counting starts where the first line ends, because the soft edges of its dark letters
        // can be grey as well.
        const int start = cell.left() + hv::CellPainter::kTextMargin + fm.horizontalAdvance(firstLine);
        int count = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            count += columnsWhere(img, y, start, cell.right() + 1,
                                  [](const QColor &c) { return isGrey(c, 110, 150); }).size();
        return count;
    };
    // A bound of 10 pixels shows that grey text is there without depending on the font's exact
    // shapes.
    EXPECT_GT(greyAfter(nowak, QStringLiteral("ul. Długa 5")), 10);
    EXPECT_EQ(greyAfter(demo->ds.findRow(0, 4), QStringLiteral("ul. Krótka 8")), 0);
    // CRLF and a lone LF each count as one break and become a comma and a blank. The first line is
    // left out and the break at the end adds nothing, so three lines give two parts.
    EXPECT_EQ(hv::GreyContinuationPainter::continuation(
                  QStringLiteral("ul. Polna 3\r\n00-001 Warszawa\nPolska\n")),
              QStringLiteral(", 00-001 Warszawa, Polska"));

    // The note "[1]" right-aligned in grey in Nowak's contact cell.
    const QRect contact = demo->grid->cellRect(nowak, QStringLiteral("KONTAKT"));
    const QRect note = hv::RightNotePainter::noteRect(contact, fm.horizontalAdvance(QStringLiteral("[1]")));
    int greyNote = 0;
    for (int y = note.top(); y <= note.bottom(); ++y)
        greyNote += columnsWhere(img, y, note.left(), note.right() + 1,
                                 [](const QColor &c) { return isGrey(c, 110, 150); }).size();
    EXPECT_GT(greyNote, 5);
}

// --- check box cells -------------------------------------------------------------

TEST(CheckBoxGeometry, BoxSitsByAlignmentWithTheVerticalMargin)
{
    const QRect cell(10, 20, 100, 21);
    struct Case { Qt::Alignment alignment; int x; };
    // The cell runs from x 10 to 109 and the box is 13 wide. Left and right keep the vertical
    // margin, (21 - 13) / 2 = 4, giving 14 and 93; the centre is 10 + (100 - 13) / 2 = 53, rounded
    // down from 53.5.
    const Case cases[] = {{Qt::AlignLeft, 10 + 4}, {Qt::AlignHCenter, 10 + 43}, {Qt::AlignRight, 110 - 4 - 13}};
    for (const Case &c : cases) {
        const QRect box = hv::CheckBoxPainter::boxRect(cell, 13, c.alignment);
        EXPECT_EQ(box, QRect(c.x, 24, 13, 13)) << int(c.alignment);
    }
    EXPECT_TRUE(hv::CheckBoxPainter::isChecked(QStringLiteral("T")));
    EXPECT_FALSE(hv::CheckBoxPainter::isChecked(QStringLiteral("N")));
    EXPECT_FALSE(hv::CheckBoxPainter::isChecked(QVariant()));
}

TEST_F(ListGridTest, CheckBoxClickCountsOnlyInsideTheSquare)
{
    // A set of the demo's columns, changed before open. The predicate answers whether the box is
    // enabled and reads the ID from column 0 of the same row.
    auto columns = ListGridDemo::columns();
    // STALY is disabled for Nowak (ID 1).
    columns[6].painter = std::make_shared<hv::CheckBoxPainter>(
        Qt::AlignLeft, [](const QModelIndex &index) { return index.sibling(index.row(), 0).data().toInt() != 1; });
    demo->grid->setColumns(columns);
    demo->open();
    showAndActivate();
    QSignalSpy clicks(demo->grid, &ListGrid::checkBoxClicked);
    // columns still holds the shared pointer, so this raw pointer stays valid to the end of the
    // test; the cast gives access to boxRect for the real cell.
    const auto *painter = dynamic_cast<const hv::CheckBoxPainter *>(columns[6].painter.get());

    const int kozlowska = demo->ds.findRow(0, 5);
    const QRect cell = demo->grid->cellRect(kozlowska, QStringLiteral("STALY"));
    const QRect box = painter->boxRect(cell, demo->grid);
    ASSERT_TRUE(cell.contains(box));
    // Keeps the click at right + 3 below inside the cell; otherwise it would test a neighbouring
    // column, not a miss beside the box.
    ASSERT_GT(cell.right() - box.right(), 3);

    QTest::mouseClick(demo->grid->viewport(), Qt::LeftButton, {}, box.center());
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).value<QModelIndex>().row(), kozlowska);
    EXPECT_EQ(clicks.at(0).at(1).toString(), QStringLiteral("STALY"));
    EXPECT_EQ(demo->ds.currentId(), 5);   // the click moved there as well

    // Two misses within the cell, 3 px to the right of the box and near the cell's top edge. The
    // third click is a hit and lifts the count from 1 to 2, which shows that clicks still arrive.
    QTest::mouseClick(demo->grid->viewport(), Qt::LeftButton, {}, QPoint(box.right() + 3, box.center().y()));
    QTest::mouseClick(demo->grid->viewport(), Qt::LeftButton, {}, QPoint(box.center().x(), cell.top() + 1));
    QTest::mouseClick(demo->grid->viewport(), Qt::LeftButton, {}, box.center(), -1);
    EXPECT_EQ(clicks.count(), 2);   // only the last one, inside the box again

    const int nowak = demo->ds.findRow(0, 1);
    const QRect nowakBox = painter->boxRect(demo->grid->cellRect(nowak, QStringLiteral("STALY")), demo->grid);
    QTest::mouseClick(demo->grid->viewport(), Qt::LeftButton, {}, nowakBox.center());
    EXPECT_EQ(clicks.count(), 2);   // a disabled box does not answer
}

// --- shortcuts -------------------------------------------------------------------

TEST_F(ListGridTest, ShortcutsWorkOnlyWhileTheListHasTheFocus)
{
    demo->open();
    showAndActivate();
    QSignalSpy add(demo->aDodaj, &QAction::triggered);
    QSignalSpy del(demo->aUsun, &QAction::triggered);
    QSignalSpy print(demo->aDrukuj, &QAction::triggered);
    QSignalSpy edit(demo->aEdytuj, &QAction::triggered);
    QSignalSpy choose(demo->aWybierz, &QAction::triggered);

    demo->grid->setFocus();
    // Lets pending focus events run, since the shortcuts are attached in response to the focus
    // moving.
    QApplication::processEvents();
    ASSERT_TRUE(demo->grid->hasFocus());
    EXPECT_TRUE(demo->shortcuts->isAttached());
    EXPECT_EQ(demo->aDodaj->shortcut(), QKeySequence(Qt::Key_Insert));
    EXPECT_EQ(demo->aUsun->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    QTest::keyClick(demo->grid, Qt::Key_Insert);
    QTest::keyClick(demo->grid, Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(demo->grid, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(demo->grid, Qt::Key_Return);
    // Return and the keypad's Enter are different keys in Qt; both mean edit, hence the count of
    // 2.
    QTest::keyClick(demo->grid, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(add.count(), 1);
    EXPECT_EQ(del.count(), 1);
    EXPECT_EQ(print.count(), 1);
    EXPECT_EQ(edit.count(), 2);
    EXPECT_EQ(choose.count(), 0);

    // Focus on another box of the window: the keys are that box's again.
    demo->filter->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(demo->filter->hasFocus());
    // Detaching takes the key sequences off the actions, so Insert or Ctrl+P pressed in the filter
    // box triggers nothing.
    EXPECT_FALSE(demo->shortcuts->isAttached());
    EXPECT_TRUE(demo->aDodaj->shortcut().isEmpty());
    QTest::keyClick(demo->filter, Qt::Key_Insert);
    QTest::keyClick(demo->filter, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(demo->filter, Qt::Key_Return);
    QTest::keyClick(demo->filter, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(add.count(), 1);
    EXPECT_EQ(print.count(), 1);
    EXPECT_EQ(edit.count(), 2);
    EXPECT_FALSE(demo->searchBar->isVisible());

    // In the search field Enter is not "edit"; Ctrl+Enter is.
    demo->grid->setFocus();
    QTest::keyClick(demo->grid, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(demo->searchBar->field()->hasFocus());
    // The field isn't the grid, yet the shortcuts count it as part of the list and stay attached.
    EXPECT_TRUE(demo->shortcuts->isAttached());
    QTest::keyClick(demo->searchBar->field(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(edit.count(), 3);
    QTest::keyClick(demo->searchBar->field(), Qt::Key_Return);
    EXPECT_EQ(edit.count(), 3);
    EXPECT_TRUE(demo->grid->hasFocus());   // Enter in the field went back to the list

    // Choose mode: Enter chooses, Ctrl+Enter edits.
    demo->shortcuts->setChooseMode(true);
    QTest::keyClick(demo->grid, Qt::Key_Return);
    EXPECT_EQ(choose.count(), 1);
    EXPECT_EQ(edit.count(), 3);
    QTest::keyClick(demo->grid, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(edit.count(), 4);
    EXPECT_EQ(choose.count(), 1);
}

TEST_F(ListGridTest, ShortcutsOutliveTheirActions)
{
    // A window deletes its actions before its grid; the grid going moves the
    // focus, and the shortcuts are looked at once more.
    demo->open();
    showAndActivate();
    demo->grid->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(demo->shortcuts->isAttached());
    // The action goes while its shortcut is still set. Detaching and attaching again must pass
    // over it and still treat the remaining actions, such as aUsun; clearing the pointer keeps
    // demo from using the deleted object afterwards.
    delete demo->aDodaj;
    demo->aDodaj = nullptr;
    demo->filter->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(demo->shortcuts->isAttached());
    EXPECT_TRUE(demo->aUsun->shortcut().isEmpty());
    demo->grid->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(demo->shortcuts->isAttached());
    EXPECT_EQ(demo->aUsun->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
}

TEST(StandardKeys, ParsedFromTheirNames)
{
    EXPECT_EQ(hv::standardkeys::ins(), QKeySequence(Qt::Key_Insert));
    EXPECT_EQ(hv::standardkeys::ctrlDel(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    EXPECT_EQ(hv::standardkeys::ctrlF(), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(hv::standardkeys::ctrlP(), QKeySequence(Qt::CTRL | Qt::Key_P));
    // Return and Enter are two key codes, so enter() is a list and has to hold both; ctrlEnter()
    // is a list in the same way.
    EXPECT_TRUE(hv::standardkeys::enter().contains(QKeySequence(Qt::Key_Return)));
    EXPECT_TRUE(hv::standardkeys::enter().contains(QKeySequence(Qt::Key_Enter)));
    EXPECT_TRUE(hv::standardkeys::ctrlEnter().contains(QKeySequence(Qt::CTRL | Qt::Key_Return)));
}

} // namespace
