// The stays window driven as the receptionist drives it.
#include "invoicing/ui/TForm_ZobowNFaktur.h"

#include "data/Money.h"
#include "data/PolishFormat.h"
#include "invoicing/InvoiceTypes.h"
#include "ui/grid/CheckBoxPainter.h"

#include "support/NextModal.h"
#include "support/Grab.h"
#include "support/ScriptedPrompts.h"
#include "support/ServicesFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace hv;
using hv::test::NextModal;
using hv::test::ScriptedPrompts;

namespace {

// Client 1: three stays on nothing yet (rooms 101, 102, 101) and one on a
// VAT invoice, one on a pro-forma. Client 2: both stays invoiced already.
const char *kFixture = R"SQL(
insert into KLIENCI (ID, NAZWISKO) values (1, 'Nowak');
insert into KLIENCI (ID, NAZWISKO) values (2, 'Wiśniewska');
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (1, 8, 'N');
insert into STANDARDY (ID, STAWKIVAT_ID, NAZWA, CENAZA) values (1, 1, 'Standard', 'P');
insert into POKOJE (ID, STANDARD_ID, NUMER, AKTYWNY) values (1, 1, '101', 'T');
insert into POKOJE (ID, STANDARD_ID, NUMER, AKTYWNY) values (2, 1, '102', 'T');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (10, 1, '2025-05-01', 0, 0, 0, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (20, 2, '2025-05-01', 0, 0, 0, 'R');
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, MELDUNEK, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA)
  values (11, 1, 1, 10, '2025-05-10', '2025-05-13', 'N', 1000, '8 %', 1080, 0, 0);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, MELDUNEK, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA)
  values (12, 2, 1, 10, '2025-05-10', '2025-05-12', 'N', 1234.5, '8 %', 1333.26, 0, 0);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, MELDUNEK, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA)
  values (13, 1, 1, 10, '2025-06-01', '2025-06-02', 'N', 100, '23 %', 123, 0, 0);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, MELDUNEK, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA)
  values (14, 2, 1, 10, '2025-06-05', '2025-06-06', 'N', 100, '8 %', 108, 5, 0);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, MELDUNEK, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA)
  values (15, 2, 1, 10, '2025-06-07', '2025-06-08', 'N', 100, '8 %', 108, 0, 6);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, MELDUNEK, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA)
  values (21, 1, 2, 20, '2025-07-01', '2025-07-03', 'N', 100, '8 %', 108, 7, 0);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, MELDUNEK, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA)
  values (22, 2, 2, 20, '2025-07-01', '2025-07-03', 'N', 100, '8 %', 108, 7, 8);
insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values ('Rezerwacja', 'Nazwa1', '<pokoj>: <okres> (<dni>)');
insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values ('Rezerwacja', 'PKWiU', '55.10.<dni>');
)SQL";

class ZobowNFakturTest : public hv::test::ServicesFixture
{
protected:
    QString fixture() const override { return QString::fromUtf8(kFixture); }

    // Opens the window for a client; inside acts in it while it is shown.
    int run(qint64 client, const QString &name, const std::function<void()> &inside)
    {
        // This must exist before Open is called, because Open comes back only when the dialog has
        // closed. For the same reason each callback ends by closing the form, through a button or
        // a key.
        NextModal modal([&](QWidget *) { inside(); });
        const int rc = form.Open(list, client, name);
        // If the dialog never appeared, the checks in the callback would not run at all, and a
        // test could pass on the remaining ones alone.
        EXPECT_TRUE(modal.seen());
        return rc;
    }

    QString cell(int row, int column) const { return form.grid()->model()->index(row, column).data().toString(); }

    // The click point comes from the same CheckBoxPainter geometry that gives the box its place,
    // so it follows the cell size instead of relying on fixed pixels. visualRect works in viewport
    // coordinates, which is why the viewport and not the table receives the click.
    void clickBox(int row)
    {
        QTableView *g = form.grid();
        const QRect box = CheckBoxPainter::boxRect(g->visualRect(g->model()->index(row, 0)),
                                                   CheckBoxPainter::boxSide(g), Qt::AlignHCenter);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, box.center());
    }

    // Every text of the grid fits its column.
    void expectNoTextCut() const
    {
        const QTableView *g = form.grid();
        const QFontMetrics fm = g->fontMetrics();
        for (int c = TForm_ZobowNFaktur::RoomColumn; c < TForm_ZobowNFaktur::ColumnCount; ++c) {
            for (int r = 0; r < form.rowCount(); ++r)
                EXPECT_LE(fm.horizontalAdvance(cell(r, c)) + 8, g->columnWidth(c)) << "row " << r << ", column " << c;
        }
    }

    // The identifiers keep the order of the list, so comparing them checks the order of the stays
    // as well as which ones are left.
    QList<qint64> records() const
    {
        QList<qint64> ids;
        for (const invoicing::TZobow &z : list)
            ids << z.record;
        return ids;
    }

    // Declared ahead of the form, so it is built before the window and destroyed after it.
    ScriptedPrompts prompts;
    TForm_ZobowNFaktur form;
    // Open fills this list with the stays it reads, and accepting the dialog takes the unticked
    // ones out.
    QList<invoicing::TZobow> list;
};

TEST_F(ZobowNFakturTest, ListsTheClientsFreeStaysAsLinesAllChosen)
{
    const int rc = run(1, QStringLiteral("Nowak"), [&] {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Niefakturowane zobowiązania klienta"));
        EXPECT_EQ(form.clientEdit()->text(), QStringLiteral("Nowak"));
        ASSERT_EQ(form.rowCount(), 3);
        for (int r = 0; r < 3; ++r)
            EXPECT_TRUE(form.isChosen(r)) << r;
        EXPECT_EQ(cell(0, TForm_ZobowNFaktur::Name1Column), QStringLiteral("101: 10-05-2025 ÷ 13-05-2025 (3)"));
        EXPECT_EQ(cell(1, TForm_ZobowNFaktur::Name1Column), QStringLiteral("102: 10-05-2025 ÷ 12-05-2025 (2)"));
        // The code is copied as stored, placeholder and all.
        EXPECT_EQ(cell(0, TForm_ZobowNFaktur::PkwiuColumn), QStringLiteral("55.10.<dni>"));
        EXPECT_EQ(cell(1, TForm_ZobowNFaktur::NetColumn), formatMoney(Money::fromUnits(12345000)));
        EXPECT_EQ(cell(1, TForm_ZobowNFaktur::GrossColumn), formatMoney(Money::fromUnits(13332600)));
        EXPECT_EQ(cell(2, TForm_ZobowNFaktur::VatColumn), QStringLiteral("23 %"));
        EXPECT_EQ(form.grid()->model()->index(1, TForm_ZobowNFaktur::NetColumn).data(Qt::TextAlignmentRole).toInt()
                      & Qt::AlignRight,
                  Qt::AlignRight);
        EXPECT_TRUE(form.okButton()->isEnabled());
        expectNoTextCut();
        // Every header shows whole ("Stawka VAT" too).
        const QHeaderView *header = form.grid()->horizontalHeader();
        for (int c = 0; c < header->count(); ++c) {
            const QString text = form.grid()->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(text) + 8) << text.toStdString();
        }
        test::grabIfAsked(&form, QStringLiteral("zobownfaktur"));
        form.okButton()->click();
    });
    EXPECT_EQ(rc, QDialog::Accepted);
    EXPECT_EQ(records(), (QList<qint64>{11, 12, 13}));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[1].table, QStringLiteral("REZERWACJE"));
    EXPECT_EQ(list[1].net, Money::fromUnits(12345000));
    EXPECT_EQ(list[1].vatRate, QStringLiteral("8 %"));
}

TEST_F(ZobowNFakturTest, EachStayShowsItsRoomDatesAndNightsAndTheDefaultNamesCarryThePeriod)
{
    // The default templates, and a guest with twelve stays in one room.
    exec(QStringLiteral("delete from PARAMETRY where GRUPA = 'Rezerwacja'"));
    exec(QStringLiteral("update REZERWACJE set FAKTURA = 0, PROFORMA = 0, KLIENT_ID = 2 where KLIENT_ID = 1"));
    for (int i = 0; i < 12; ++i) {
        const QDate from = QDate(2025, 1, 5).addMonths(i);
        exec(QStringLiteral("insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, MELDUNEK, NETTO, "
                            "SVAT, BRUTTO, FAKTURA, PROFORMA) values (%1, 1, 1, 10, '%2', '%3', 'N', 100, '8 %', 108, 0, 0)")
                 .arg(100 + i)
                 .arg(from.toString(Qt::ISODate), from.addDays(i % 3 + 1).toString(Qt::ISODate)));
    }
    run(1, QStringLiteral("Nowak"), [&] {
        QAbstractItemModel *m = form.grid()->model();
        const QStringList headers = [&] {
            QStringList h;
            for (int c = 0; c < TForm_ZobowNFaktur::ColumnCount; ++c)
                h << m->headerData(c, Qt::Horizontal).toString();
            return h;
        }();
        EXPECT_EQ(headers, QStringList({"", "Pokój", "Przyjazd", "Wyjazd", "Noce", "Nazwa 1", "Nazwa 2", "PKWiU",
                                        "Netto", "Stawka VAT", "Brutto"}));
        ASSERT_EQ(form.rowCount(), 12);
        QSet<QString> rows;
        for (int r = 0; r < 12; ++r) {
            QStringList row;
            for (int c = TForm_ZobowNFaktur::RoomColumn; c <= TForm_ZobowNFaktur::Name2Column; ++c)
                row << cell(r, c);
            rows.insert(row.join(u'|'));
        }
        EXPECT_EQ(rows.size(), 12) << "no two stays look alike";
        const QStringList third = {cell(2, TForm_ZobowNFaktur::RoomColumn), cell(2, TForm_ZobowNFaktur::ArrivalColumn),
                                   cell(2, TForm_ZobowNFaktur::DepartureColumn), cell(2, TForm_ZobowNFaktur::NightsColumn),
                                   cell(2, TForm_ZobowNFaktur::Name1Column), cell(2, TForm_ZobowNFaktur::Name2Column)};
        EXPECT_EQ(third, QStringList({"101", "05-03-2025", "08-03-2025", "3", QStringLiteral("Pobyt w hotelu, pokój 101"),
                                      QStringLiteral("05-03-2025 ÷ 08-03-2025")}));
        EXPECT_EQ(m->index(2, TForm_ZobowNFaktur::NightsColumn).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
                  Qt::AlignRight);
        expectNoTextCut();
        QTableView *g = form.grid();
        // With a screen wide enough (the test screen is 800 pixels) the window shows every column.
        if (form.screen()->availableGeometry().width() >= 1200)
            EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0) << "every column in sight";
        test::grabIfAsked(&form, QStringLiteral("zobownfaktur_dwanascie"));
        clickBox(2);
        form.okButton()->click();
    });
    ASSERT_EQ(list.size(), 11);
    EXPECT_EQ(list[2].record, 103) << "the third stay was left out";
    EXPECT_EQ(list[2].name2, QStringLiteral("05-04-2025 ÷ 06-04-2025"));
}

// The middle row is the one unticked, because this shows up a removal by a wrong or shifted index:
// only 12 may go, and 13 must survive the move to a lower position.
TEST_F(ZobowNFakturTest, UntickingTheSecondOfThreeKeepsTheFirstAndThird)
{
    run(1, QStringLiteral("Nowak"), [&] {
        clickBox(1);
        EXPECT_FALSE(form.isChosen(1));
        EXPECT_TRUE(form.okButton()->isEnabled());
        form.okButton()->click();
    });
    EXPECT_EQ(records(), (QList<qint64>{11, 13}));
}

TEST_F(ZobowNFakturTest, AnUnchosenRowIsGreyAndItsBoxEmpty)
{
    run(1, QStringLiteral("Nowak"), [&] {
        QTableView *g = form.grid();
        g->setCurrentIndex(g->model()->index(2, TForm_ZobowNFaktur::PkwiuColumn));
        clickBox(1);
        const QImage shot = g->viewport()->grab().toImage();
        // The darkest pixel of a cell: black text near 0, grey text well above.
        const auto darkest = [&](int row, int column) {
            // Only what is in sight: a column may reach past the grid's edge.
            const QRect r = g->visualRect(g->model()->index(row, column)).adjusted(2, 2, -2, -2).intersected(shot.rect());
            int min = 255;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    min = qMin(min, qGray(shot.pixel(x, y)));
            return min;
        };
        EXPECT_LT(darkest(0, TForm_ZobowNFaktur::Name1Column), 80);
        EXPECT_GE(darkest(1, TForm_ZobowNFaktur::Name1Column), 100);
        EXPECT_GE(darkest(1, TForm_ZobowNFaktur::GrossColumn), 100);
        // The box: a check mark in a chosen row only.
        EXPECT_LT(darkest(0, TForm_ZobowNFaktur::CheckColumn), darkest(1, TForm_ZobowNFaktur::CheckColumn));
        form.cancelButton()->click();
    });
}

TEST_F(ZobowNFakturTest, SpaceInTheCheckColumnTogglesAndOkFollowsTheChoice)
{
    run(1, QStringLiteral("Nowak"), [&] {
        QTableView *g = form.grid();
        g->setFocus();
        for (int r = 0; r < 3; ++r) {
            // Space acts on the current cell, so the current cell has to move to the check column
            // of each row before the key is sent.
            g->setCurrentIndex(g->model()->index(r, TForm_ZobowNFaktur::CheckColumn));
            QTest::keyClick(g, Qt::Key_Space);
        }
        for (int r = 0; r < 3; ++r)
            EXPECT_FALSE(form.isChosen(r)) << r;
        EXPECT_FALSE(form.okButton()->isEnabled());
        // Space outside the check column does nothing.
        g->setCurrentIndex(g->model()->index(2, TForm_ZobowNFaktur::Name1Column));
        // Row 2 is unticked at this point, so a toggle by mistake would show as a tick. The click
        // on the name cell of row 0 below relies on the same state.
        QTest::keyClick(g, Qt::Key_Space);
        EXPECT_FALSE(form.isChosen(2));
        // A click beside the box does nothing either.
        const QRect cellRect = g->visualRect(g->model()->index(0, TForm_ZobowNFaktur::Name1Column));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellRect.center());
        EXPECT_FALSE(form.isChosen(0));
        // One ticked row is enough to enable OK again, and it is the only stay left in the list
        // after Enter.
        clickBox(2);
        EXPECT_TRUE(form.isChosen(2));
        EXPECT_TRUE(form.okButton()->isEnabled());
        // Enter is OK.
        QTest::keyClick(g, Qt::Key_Return);
    });
    EXPECT_EQ(records(), (QList<qint64>{13}));
}

TEST_F(ZobowNFakturTest, ReloadChoosesEveryRowAgain)
{
    run(1, QStringLiteral("Nowak"), [&] {
        clickBox(0);
        clickBox(2);
        // Without proof that the box was really cleared, finding it ticked after the reload would
        // mean nothing.
        ASSERT_FALSE(form.isChosen(0));
        form.reloadButton()->click();
        ASSERT_EQ(form.rowCount(), 3);
        for (int r = 0; r < 3; ++r)
            EXPECT_TRUE(form.isChosen(r)) << r;
        form.okButton()->click();
    });
    EXPECT_EQ(records(), (QList<qint64>{11, 12, 13}));
}

TEST_F(ZobowNFakturTest, ReloadSeesStaysInvoicedMeanwhile)
{
    run(1, QStringLiteral("Nowak"), [&] {
        // The window has read its three stays by now. Stay 12 gets a pro-forma number behind its
        // back, and the row count falls from 3 to 2 only when the reload reads again.
        exec(QStringLiteral("update REZERWACJE set PROFORMA = 9 where ID = 12"));
        form.reloadButton()->click();
        EXPECT_EQ(form.rowCount(), 2);
        form.okButton()->click();
    });
    EXPECT_EQ(records(), (QList<qint64>{11, 13}));
}

// Both stays of client 2 carry an invoice number, so none qualifies. The grid then still reports
// one row, which means that rowCount() of 1 does not prove there is a stay; the list stays empty.
TEST_F(ZobowNFakturTest, NoStaysShowOneEmptyRowThatCannotBeChosen)
{
    const int rc = run(2, QStringLiteral("Wiśniewska"), [&] {
        ASSERT_EQ(form.rowCount(), 1);
        for (int c = 0; c < TForm_ZobowNFaktur::ColumnCount; ++c)
            EXPECT_TRUE(cell(0, c).isEmpty()) << c;
        EXPECT_FALSE(form.isChosen(0));
        EXPECT_FALSE(form.okButton()->isEnabled());
        // Mouse and keyboard are both tried, since either could tick the placeholder row and so
        // enable OK.
        clickBox(0);
        form.grid()->setCurrentIndex(form.grid()->model()->index(0, 0));
        QTest::keyClick(form.grid(), Qt::Key_Space);
        EXPECT_FALSE(form.isChosen(0));
        EXPECT_FALSE(form.okButton()->isEnabled());
        // Enter does not accept with nothing chosen; Esc cancels.
        QTest::keyClick(form.grid(), Qt::Key_Return);
        // Enter has to respect the disabled OK button, or the dialog would be accepted with no
        // stay behind it.
        EXPECT_TRUE(form.isVisible());
        QTest::keyClick(form.grid(), Qt::Key_Escape);
    });
    EXPECT_EQ(rc, QDialog::Rejected);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(ZobowNFakturTest, CancelLeavesTheChoiceUnapplied)
{
    const int rc = run(1, QStringLiteral("Nowak"), [&] {
        clickBox(1);
        form.cancelButton()->click();
    });
    // Result code and list belong together: stay 12 was unticked but is still in the list, so a
    // caller that skipped the code would take it as chosen.
    EXPECT_EQ(rc, QDialog::Rejected);
    // The caller reads the list only after OK; nothing was removed from it.
    EXPECT_EQ(records(), (QList<qint64>{11, 12, 13}));
}

TEST_F(ZobowNFakturTest, AFailedReadIsLoggedWithoutABoxAndShowsAnEmptyRow)
{
    // The statement runs on a transaction that has no connection behind it any more.
    session.disconnect();
    const int rc = run(1, QStringLiteral("Nowak"), [&] {
        // A failed read ends in the same state as a client without free stays: one blank row and
        // OK disabled.
        EXPECT_EQ(form.rowCount(), 1);
        EXPECT_FALSE(form.okButton()->isEnabled());
        form.cancelButton()->click();
    });
    EXPECT_EQ(rc, QDialog::Rejected);
    EXPECT_TRUE(logText().contains(QStringLiteral("[UZNF.WZ.99]")));
    // The failure is signalled by sound and log entry only, so no warning may have been raised and
    // at least one beep must have been.
    EXPECT_EQ(prompts.count(ScriptedPrompts::Kind::Warn), 0);
    EXPECT_GE(prompts.beepCount(), 1);
}

} // namespace
