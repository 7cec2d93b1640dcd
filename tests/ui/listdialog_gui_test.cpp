// What the list windows share: Esc closes the search bar first, wherever the
// focus is, then clears what was searched for, then closes the window (the
// reservation list only when choosing); the window's list closes with it.
#include "data/fb/Dataset.h"
#include "masterdata/ui/TForm_Klienci.h"
#include "masterdata/ui/TForm_Pokoje.h"
#include "masterdata/ui/TForm_Standardy.h"
#include "masterdata/ui/TForm_StawkiVAT.h"
#include "reservations/ui/TForm_ListaRezerwacji.h"
#include "ui/grid/ListGrid.h"
#include "ui/grid/SearchBar.h"

#include "support/MasterListFixture.h"
#include "support/NextModal.h"

#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

using namespace hv;
using hv::test::NextModal;

namespace {

struct Case
{
    const char *name;
    std::function<std::unique_ptr<ListDialog>()> make;
    std::function<void(ListDialog *)> execute;   // modal, as the program opens it
    std::function<fb::Dataset *(ListDialog *)> list;
    bool searchBar;
    bool escClosesWindow;
};

template <typename W>
std::function<std::unique_ptr<ListDialog>()> maker()
{
    return [] { return std::make_unique<W>(); };
}

template <typename W>
std::function<fb::Dataset *(ListDialog *)> listOf(fb::Dataset *(W::*get)() const)
{
    return [get](ListDialog *d) { return (static_cast<W *>(d)->*get)(); };
}

QList<Case> cases()
{
    using Lista = TForm_ListaRezerwacji;
    return {
        {"Klienci", maker<TForm_Klienci>(),
         [](ListDialog *d) { static_cast<TForm_Klienci *>(d)->execute(TForm_Klienci::ListMode, 0); },
         listOf(&TForm_Klienci::dataset), true, true},
        {"Pokoje", maker<TForm_Pokoje>(),
         [](ListDialog *d) { static_cast<TForm_Pokoje *>(d)->execute(TForm_Pokoje::ListMode, 0); },
         listOf(&TForm_Pokoje::rooms), true, true},
        {"Standardy", maker<TForm_Standardy>(),
         [](ListDialog *d) { static_cast<TForm_Standardy *>(d)->execute(TForm_Standardy::ChooseMode, 0); },
         listOf(&TForm_Standardy::standards), true, true},
        {"Stawki VAT", maker<TForm_StawkiVAT>(),
         [](ListDialog *d) { static_cast<TForm_StawkiVAT *>(d)->execute(TForm_StawkiVAT::ListMode, 0); },
         listOf(&TForm_StawkiVAT::rates), false, true},
        {"Lista rezerwacji, wybór", maker<Lista>(),
         [](ListDialog *d) { static_cast<Lista *>(d)->execute(Lista::ChooseMode); }, listOf(&Lista::dataset), true,
         true},
        {"Lista rezerwacji, przeglądanie", maker<Lista>(),
         [](ListDialog *d) { static_cast<Lista *>(d)->execute(Lista::BrowseMode); }, listOf(&Lista::dataset), true,
         false},
    };
}

class ListDialogTest : public hv::test::MasterListFixture
{
};

TEST_F(ListDialogTest, EscClosesTheSearchBarThenClearsTheSearchThenTheWindow)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ListDialog> window = c.make();
        NextModal modal([&](QWidget *) {
            ListGrid *grid = window->grid();
            ASSERT_TRUE(c.list(window.get()) && c.list(window.get())->isOpen());
            if (c.searchBar) {
                grid->setFocus();
                QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
                ASSERT_TRUE(window->searchBar()->isVisible());
                QTest::keyClicks(window->searchBar()->field(), QStringLiteral("x"));
                // Back in the list with the bar still open.
                grid->setFocus();
                QTest::keyClick(grid, Qt::Key_Escape);
                EXPECT_FALSE(window->searchBar()->isVisible());
                EXPECT_EQ(window->searchBar()->field()->text(), "x");
                EXPECT_TRUE(window->isVisible());

                QTest::keyClick(grid, Qt::Key_Escape);
                EXPECT_TRUE(window->searchBar()->field()->text().isEmpty());
                EXPECT_TRUE(grid->searchText().isEmpty());
                EXPECT_TRUE(window->isVisible());
            }
            QTest::keyClick(grid, Qt::Key_Escape);
            EXPECT_EQ(window->isVisible(), !c.escClosesWindow);
            if (window->isVisible())
                window->reject();
        });
        c.execute(window.get());
        EXPECT_TRUE(modal.seen());
        EXPECT_FALSE(window->isVisible());
        fb::Dataset *list = c.list(window.get());
        EXPECT_TRUE(list && !list->isOpen());
    }
}

TEST_F(ListDialogTest, ASearchIsGoneWhenTheWindowOpensAgain)
{
    for (const Case &c : cases()) {
        if (!c.searchBar)
            continue;
        SCOPED_TRACE(c.name);
        std::unique_ptr<ListDialog> window = c.make();
        {
            NextModal modal([&](QWidget *) {
                window->grid()->setFocus();
                QTest::keyClick(window->grid(), Qt::Key_F, Qt::ControlModifier);
                QTest::keyClicks(window->searchBar()->field(), QStringLiteral("1"));
                window->reject();
            });
            c.execute(window.get());
            ASSERT_TRUE(modal.seen());
        }
        NextModal again([&](QWidget *) {
            EXPECT_FALSE(window->searchBar()->isVisible());
            EXPECT_TRUE(window->searchBar()->field()->text().isEmpty());
            EXPECT_TRUE(window->grid()->searchText().isEmpty());
            EXPECT_TRUE(c.list(window.get())->isOpen());
            window->reject();
        });
        c.execute(window.get());
        EXPECT_TRUE(again.seen());
    }
}

} // namespace
