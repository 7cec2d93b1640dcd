// The price calculator: the breakdown table, the total row and the update panel,
// and the answer the reservation editor gets from it.
#include "reservations/ui/TForm_Kalkulator.h"

#include "data/DataServices.h"
#include "data/Session.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/NextModal.h"
#include "support/TempDataDir.h"
#include "support/ServicesFixture.h"
#include "support/TempDatabase.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace hv;

namespace {

// Runs the price calculator on a small hotel of three rooms, each with its own standard, and
// checks what it shows and what it returns. Tests that need the window on screen go through one
// helper, which arms a modal hook, calls Compute, reads or clicks inside the hook and then lets
// Compute return. Table contents must be copied inside the hook, because closing the window
// empties the table. Other tests call Compute without showing the window, or fill the table
// directly.
const char *kHotel = R"SQL(
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (1, 8, 'N');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (1, 1, 1, 'Pokój 2-os.', 'O');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (2, 1, 2, 'Apartament', 'P');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (3, 1, 3, 'Bez cen', 'O');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (1, 1, 1, '101', 2, 1, 'T', 'T');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (2, 2, 2, '201', 2, 2, 'T', 'T');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (3, 3, 3, '301', 2, 0, 'T', 'T');
insert into SEZONY (ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR) values (2, 'Lato', 1, 7, 31, 8, 0);
insert into CENNIK (ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE) values (1, 1, 1, 80, 30);
insert into CENNIK (ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE) values (2, 2, 1, 1200, 60);
insert into CENNIK (ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE) values (3, 1, 2, 200, 50);
insert into CENNIK (ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE) values (4, 2, 2, 300, 50);
)SQL";

const QString nbsp = QString(QChar(0x00A0));

class KalkulatorTest : public hv::test::ServicesFixture
{
protected:
    // Standard 1 is charged per person ('O') and standard 2 per room ('P'); standard 3 has no
    // CENNIK rows and so gives a room without prices. Season 1 is used by CENNIK but not inserted
    // by these rows; the tests see it as "Sezon podstawowy".
    QString fixture() const override { return QString::fromUtf8(kHotel); }

    void SetUp() override
    {
        // The services are up before the window is built, and TearDown goes the other way round,
        // so the window never outlives the database session.
        ServicesFixture::SetUp();
        window = std::make_unique<TForm_Kalkulator>();
    }
    void TearDown() override
    {
        window.reset();
        ServicesFixture::TearDown();
    }

    QString text(int row, int column) const
    {
        // A cell without an item reads as empty text, so a row can be compared whole even where
        // cells were never filled.
        const QTableWidgetItem *item = window->table()->item(row, column);
        return item ? item->text() : QString();
    }
    QStringList rowTexts(int row) const
    {
        QStringList texts;
        for (int c = 0; c < window->table()->columnCount(); ++c)
            texts << text(row, c);
        return texts;
    }

    // Runs Compute with the window, lets `inside` act on it while it is shown.
    Money computeShown(qint64 room, QDate a, QDate b, int persons, Money current, bool *confirmed,
                       const std::function<void()> &inside)
    {
        // The hook is set first because Compute does not return until the window closes. A failed
        // ASSERT in `inside` leaves only `inside`, so the reject below is still reached.
        test::NextModal modal([&](QWidget *w) {
            EXPECT_EQ(w, window.get());
            inside();
            // The update button has already closed the window by itself; rejecting is for the
            // tests that do not press it.
            if (window->isVisible())
                window->reject();
        });
        const Money total = window->Compute(room, a, b, persons, 2, 1, true, current, confirmed);
        EXPECT_TRUE(modal.seen());
        return total;
    }

    std::unique_ptr<TForm_Kalkulator> window;
};

} // namespace

TEST_F(KalkulatorTest, CaptionsAndInstance)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kalkulator Rezerwacji"));
    EXPECT_EQ(TForm_Kalkulator::instance(), window.get());
    QStringList headers;
    for (int c = 0; c < window->table()->columnCount(); ++c)
        headers << window->table()->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{"Sezon", "Cena", "Cena za", "Dni", "Osób", "Ilość", "Netto"}));
    EXPECT_EQ(window->updateButton()->text(), QStringLiteral("Aktualizuj cenę"));
}

TEST_F(KalkulatorTest, ExtraBedsInTwoSeasonsGiveFourRowsAndTheTotal)
{
    // Starts as true so that the check below proves Compute itself sets it to false.
    bool confirmed = true;
    QStringList rows[5];
    bool panelShown = false;
    QString current;
    // Three nights for three persons, two on regular places and one on an extra bed. June: 2 x 2 x
    // 80 = 320 and 2 x 1 x 30 = 60. July: 1 x 2 x 1200 = 2400 and 1 x 1 x 60 = 60. Together 2840;
    // the departure day, 2 July, is not charged.
    const Money total = computeShown(1, QDate(2025, 6, 29), QDate(2025, 7, 2), 3, Money::fromInt(100), &confirmed, [&] {
        ASSERT_EQ(window->table()->rowCount(), 5);
        for (int r = 0; r < 5; ++r)
            rows[r] = rowTexts(r);
        panelShown = window->updatePanel()->isVisible();
        current = window->currentPriceLabel()->text();
        window->grab().save(QStringLiteral("/tmp/kalkulator_breakdown.png"));
    });
    // 29, 30 June in the base season, 1 July in the summer.
    EXPECT_EQ(rows[0], (QStringList{"Sezon podstawowy", "80,00", "Miejsce", "2", "2", "4", "320,00"}));
    EXPECT_EQ(rows[1], (QStringList{"Sezon podstawowy", "30,00", "Dostawkę", "2", "1", "2", "60,00"}));
    EXPECT_EQ(rows[2], (QStringList{"Lato", "1" + nbsp + "200,00", "Miejsce", "1", "2", "2", "2" + nbsp + "400,00"}));
    EXPECT_EQ(rows[3], (QStringList{"Lato", "60,00", "Dostawkę", "1", "1", "1", "60,00"}));
    EXPECT_EQ(rows[4], (QStringList{"RAZEM:", "", "", "", "", "", "2" + nbsp + "840,00"}));
    EXPECT_EQ(total, Money::fromInt(2840));
    EXPECT_TRUE(panelShown);
    EXPECT_EQ(current, QStringLiteral("100,00"));
    EXPECT_FALSE(confirmed);     // closed without "Aktualizuj cenę"
    // Closing empties the table for the next line.
    EXPECT_EQ(window->table()->rowCount(), 0);
    EXPECT_EQ(window->table()->rowSpan(4, 0), 1);
}

TEST_F(KalkulatorTest, RoomChargeShowsADashForPersons)
{
    bool confirmed = false;
    QStringList row0;
    // Two nights at 300 for the room make 600, whatever the number of persons, so the quantity is
    // 2 and not 2 x 3.
    computeShown(2, QDate(2025, 7, 10), QDate(2025, 7, 12), 3, Money(), &confirmed,
                 [&] { row0 = rowTexts(0); });
    EXPECT_EQ(row0, (QStringList{"Lato", "300,00", "Pokój", "2", "-", "2", "600,00"}));
}

TEST_F(KalkulatorTest, UpdatePriceConfirms)
{
    bool confirmed = false;
    // One summer night for two persons costs 2 x 1200 = 2400. That differs from the current 5, so
    // the panel with the button is there to click.
    const Money total = computeShown(1, QDate(2025, 7, 1), QDate(2025, 7, 2), 2, Money::fromInt(5), &confirmed, [&] {
        ASSERT_TRUE(window->updatePanel()->isVisible());
        QTest::mouseClick(window->updateButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(total, Money::fromInt(2400));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(KalkulatorTest, EqualPriceShowsNoPanel)
{
    bool confirmed = true;
    bool panelShown = true;
    // The current price equals the computed 2400, so no update is offered. Both flags start as
    // true to show that they really change.
    computeShown(1, QDate(2025, 7, 1), QDate(2025, 7, 2), 2, Money::fromInt(2400), &confirmed, [&] {
        panelShown = window->updatePanel()->isVisible();
        window->grab().save(QStringLiteral("/tmp/kalkulator_equal.png"));
    });
    EXPECT_FALSE(panelShown);
    EXPECT_FALSE(confirmed);
}

TEST_F(KalkulatorTest, NoPricesOffersZero)
{
    bool confirmed = false;
    int rows = -1;
    QStringList totalRow;
    bool panelShown = false;
    // Without prices the table holds just the total row. Zero still differs from the current 150,
    // so the user can take it over.
    const Money total = computeShown(3, QDate(2025, 7, 1), QDate(2025, 7, 4), 2, Money::fromInt(150), &confirmed, [&] {
        rows = window->table()->rowCount();
        totalRow = rowTexts(0);
        panelShown = window->updatePanel()->isVisible();
        window->grab().save(QStringLiteral("/tmp/kalkulator_noprices.png"));
        QTest::mouseClick(window->updateButton(), Qt::LeftButton);
    });
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(totalRow.first(), QStringLiteral("RAZEM:"));
    EXPECT_EQ(totalRow.last(), QStringLiteral("0,00"));
    EXPECT_TRUE(panelShown);
    EXPECT_TRUE(confirmed);
    EXPECT_TRUE(total.isZero());
}

TEST_F(KalkulatorTest, WithoutTheWindowOnlyTheTotal)
{
    bool confirmed = true;
    // 30 June costs 2 x 80 = 160 and 1 July 2 x 1200 = 2400. Without the window nobody can
    // confirm, so the flag must come back false.
    const Money total = window->Compute(1, QDate(2025, 6, 30), QDate(2025, 7, 2), 2, 2, 1, false, Money(), &confirmed);
    EXPECT_EQ(total, Money::fromInt(160 + 2400));
    EXPECT_FALSE(confirmed);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->table()->rowCount(), 0);

    // In another transaction (the editor's own), prices it posted count.
    fb::Transaction editorTr(session.connection());
    {
        // The change stays uncommitted: a Compute given this transaction reads 90 for one person
        // and one night, while a Compute without it still gets 80.
        fb::Statement st(editorTr, QStringLiteral("update CENNIK set ZAMIEJSCE = 90 where ID = 1"));
        st.execute();
    }
    EXPECT_EQ(window->Compute(1, QDate(2025, 6, 30), QDate(2025, 7, 1), 1, 2, 1, false, Money(), nullptr, &editorTr),
              Money::fromInt(90));
    EXPECT_EQ(window->Compute(1, QDate(2025, 6, 30), QDate(2025, 7, 1), 1, 2, 1, false, Money()),
              Money::fromInt(80));
    editorTr.rollback();
}

TEST_F(KalkulatorTest, TotalRowCannotBeSelectedAndIsTaller)
{
    // One night in each season, both with an extra bed, gives four price rows, so the total lands
    // in row 4.
    StayPrice price = priceLine(session.transaction(), 1, QDate(2025, 6, 30), QDate(2025, 7, 2), 3, 2);
    window->fill(price, price.total);
    window->show();
    QTableWidget *table = window->table();
    const int last = table->rowCount() - 1;
    ASSERT_EQ(last, 4);
    EXPECT_EQ(table->columnSpan(last, 0), 6);
    const QTableWidgetItem *label = table->item(last, 0);
    const QTableWidgetItem *total = table->item(last, 6);
    EXPECT_EQ(label->background().color(), QColor(0xC0, 0xDC, 0xC0));
    EXPECT_EQ(label->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(total->background().color(), QColor(Qt::yellow));
    EXPECT_TRUE(total->font().bold());
    EXPECT_FALSE(label->flags() & Qt::ItemIsSelectable);
    EXPECT_FALSE(total->flags() & Qt::ItemIsSelectable);
    EXPECT_EQ(table->rowHeight(last), table->verticalHeader()->defaultSectionSize() + 4);
    EXPECT_EQ(table->rowHeight(0), table->verticalHeader()->defaultSectionSize());
    EXPECT_EQ(table->item(0, 1)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(table->item(0, 2)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    // A click on the total row leaves the current row where it was.
    table->setCurrentCell(1, 0);
    // Row 1 is made current first, so a click that moved the current row would show.
    const QRect r = table->visualRect(table->model()->index(last, 6));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(table->currentRow(), 1);

    // A column squeezed narrower than a row is widened back.
    table->horizontalHeader()->resizeSection(3, 3);
    EXPECT_EQ(table->columnWidth(3), table->verticalHeader()->defaultSectionSize());

    window->clearTable();
    EXPECT_EQ(table->rowCount(), 0);
    window->hide();
}
