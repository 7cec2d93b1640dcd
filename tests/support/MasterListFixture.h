#pragma once

#include "data/DataServices.h"
#include "data/Session.h"
#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "masterdata/ui/TForm_EdycjaTabeli.h"
#include "ui/grid/ListGrid.h"
#include "support/Grab.h"
#include "support/QtPrinters.h"
#include "support/TempDataDir.h"
#include "support/ServicesFixture.h"
#include "support/TempDatabase.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace hv::test {

// A small hotel for the rooms, standards and VAT-rates windows: five rates
// (two of them 0, ordinary and exempt), three standards (the third used by
// no room and priced), five rooms in KOLEJ order (103 not in use; 102, 103
// and 201 not cleaned; 102 booked).
inline const char *masterListHotel()
{
    return R"SQL(
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (1, 8, 'N');
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (2, 23, 'N');
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (3, 0, 'T');
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (4, 5.5, 'N');
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (5, 0, 'N');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA, OPIS) values (1, 1, 1, 'Jedynka', 'O', 'Mały pokój');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (2, 2, 2, 'Dwójka', 'P');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (3, 3, 3, 'Apartament', 'P');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY, OPIS) values (11, 1, 1, '101', 1, 0, 'T', 'T', 'Od ogrodu');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (12, 2, 2, '102', 2, 1, 'T', 'N');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY, OPIS) values (13, 2, 3, '103', 2, 0, 'N', 'N', 'Remont');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (14, 1, 4, '201', 3, 1, 'T', 'N');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (15, 2, 5, '202', 4, 2, 'T', 'T');
insert into KLIENCI (ID, NAZWISKO) values (1, 'Kowalski Jan');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (1, 1, '2025-03-01', 0, 0, 0, 'R');
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT, FAKTURA, PROFORMA)
  values (1, 12, 1, 1, '2025-03-10', '2025-03-12', 2, 'N', '23 %', 0, 0);
insert into CENNIK (ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE) values (1, 1, 3, 400, 0);
insert into CENNIK (ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE) values (2, 1, 2, 200, 50);
insert into CENNIK (ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE) values (3, 1, 1, 100, 30);
set generator GEN_STAWKIVAT_ID to 5;
set generator GEN_STANDARDY_ID to 3;
set generator GEN_POKOJE_ID to 15;
set generator GEN_CENNIK_ID to 3;
)SQL";
}

// A temporary database with the program's session, data services and record
// editor, for driving a master-data window offscreen.
class MasterListFixture : public ServicesFixture
{
protected:
    // The rows the database starts with: the hotel above unless a test names others.
    QString fixture() const override { return QString::fromUtf8(masterListHotel()); }

    void SetUp() override
    {
        ServicesFixture::SetUp();
        editor = std::make_unique<TForm_EdycjaTabeli>();
    }
    void TearDown() override
    {
        editor.reset();
        ServicesFixture::TearDown();
    }

    // Shows a window without a modal loop of its own (only what it opens is modal).
    static void show(QWidget *w)
    {
        w->setWindowModality(Qt::NonModal);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        QApplication::setActiveWindow(w);
    }
    // Makes the widget's window active and the widget focused, as a user's
    // click would: the list keys follow the focus.
    static void focusOn(QWidget *w)
    {
        QApplication::setActiveWindow(w->window());
        w->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    static QAction *action(const QWidget *w, const char *name)
    {
        auto *a = w->findChild<QAction *>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    // A double click on a cell, as a user makes it: a click, then the second
    // click that makes it double (QTest's double click alone sends only the latter).
    static void doubleClick(ListGrid *grid, int row, const QString &field)
    {
        const QPoint at = grid->cellRect(row, field).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }
    static void grab(QWidget *w, const QString &name) { test::grabIfAsked(w, name); }

    // Record editor: types a text into a STRING row and leaves the cell.
    static void typeText(TForm_EdycjaTabeli *e, const QString &field, const QString &text)
    {
        const int r = e->rowOf(field);
        ASSERT_GE(r, 0) << field.toStdString();
        e->setCurrentRow(r);
        e->table()->editItem(e->table()->item(r, 1));
        auto *line = qobject_cast<QLineEdit *>(e->table()->indexWidget(e->table()->currentIndex()));
        ASSERT_NE(line, nullptr) << field.toStdString();
        line->setText(text);
        QTest::keyClick(line, Qt::Key_Return);
    }
    // Types a number into an INTEGER or FLOAT row as a user does (the first
    // key starts the spin editor) and leaves the cell.
    static void typeNumber(TForm_EdycjaTabeli *e, const QString &field, const QString &text)
    {
        const int r = e->rowOf(field);
        ASSERT_GE(r, 0) << field.toStdString();
        ASSERT_FALSE(text.isEmpty());
        e->setCurrentRow(r);
        e->table()->setFocus();
        QTest::keyClick(e->table(), text.at(0).toLatin1());
        auto *spin = qobject_cast<QAbstractSpinBox *>(e->table()->indexWidget(e->table()->currentIndex()));
        ASSERT_NE(spin, nullptr) << field.toStdString();
        QTest::keyClicks(spin, text.mid(1));
        e->setCurrentRow(r == 1 ? 2 : 1);
        QApplication::processEvents();
    }
    // Picks a label in a STATUS or LOOKUP row's drop-down list and leaves the cell.
    static void chooseInList(TForm_EdycjaTabeli *e, const QString &field, const QString &label)
    {
        const int r = e->rowOf(field);
        ASSERT_GE(r, 0) << field.toStdString();
        e->setCurrentRow(r);
        e->table()->editItem(e->table()->item(r, 1));
        auto *combo = qobject_cast<QComboBox *>(e->table()->indexWidget(e->table()->currentIndex()));
        ASSERT_NE(combo, nullptr) << field.toStdString();
        const int at = combo->findText(label);
        ASSERT_GE(at, 0) << label.toStdString();
        combo->setCurrentIndex(at);
        e->setCurrentRow(r == 1 ? 2 : 1);
        QApplication::processEvents();
    }
    // Space on a CHECKBOX row turns it over.
    static void toggleCheckBox(TForm_EdycjaTabeli *e, const QString &field)
    {
        const int r = e->rowOf(field);
        ASSERT_GE(r, 0) << field.toStdString();
        e->setCurrentRow(r);
        e->table()->setFocus();
        QTest::keyClick(e->table(), Qt::Key_Space);
    }

    std::unique_ptr<TForm_EdycjaTabeli> editor;
};

} // namespace hv::test
