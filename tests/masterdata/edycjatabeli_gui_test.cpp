// The generic record editor over small list grids of a temporary database:
// rows built from the columns, every row kind, saving, the required check,
// failures under UET.ZD.192, closing rules, choosers, layout.
#include "masterdata/ui/TForm_EdycjaTabeli.h"

#include "app/TForm_1HV2.h"
#include "data/DataServices.h"
#include "data/Session.h"
#include "data/fb/Dataset.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "documents/ui/TForm_EdytorTXT.h"
#include "ui/ColorChooser.h"
#include "ui/Choosers.h"
#include "ui/grid/ListGrid.h"

#include "support/NextModal.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDataDir.h"
#include "support/ServicesFixture.h"
#include "support/TempDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace hv;
using hv::test::NextModal;
using hv::test::ScriptedPrompts;
using Answer = Prompts::Answer;
using Kind = ScriptedPrompts::Kind;

namespace {

// Exactly as long as the OPIS column allows, so one more typed letter makes it too long.
const QString kLongOpis = QString(512, u'o');

QString hotelRows()
{
    // The generators stand at 10, so the first record a test adds gets identifier 11. Client 1 has
    // an empty KONTAKT rather than a null one, and the read-only test depends on that difference.
    // The %1 in client 2's OPIS is filled by arg() at the end; another percent sign followed by a
    // digit in this text would be taken for a place to fill as well.
    return QStringLiteral(R"SQL(
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (1, 8, 'N');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (1, 1, 1, 'Standard', 'P');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (2, 1, 2, 'Lux', 'O');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY, OPIS)
  values (1, 1, 1, '101', 2, 0, 'T', 'N', 'Widok na las');
insert into KLIENCI (ID, NAZWISKO, ADRES, KONTAKT, EMAIL, RABAT)
  values (1, 'Nowak Ewa', 'ul. Długa 5', '', 'ewa@example.pl', 5);
insert into KLIENCI (ID, NAZWISKO, ADRES, KONTAKT, RABAT, OPIS)
  values (2, 'Kowalski Piotr', 'Rynek 1', '600 200 300', 12.5, '%1');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, STATUS, OPIS) values (1, 1, '2025-03-01', 'R', 'Pierwsza');
insert into SEZONY (ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR) values (2, 'Lato', 1, 7, 31, 8, 65280);
set generator GEN_KLIENCI_ID to 10;
set generator GEN_POKOJE_ID to 10;
set generator GEN_STANDARDY_ID to 10;
set generator GEN_SEZONY_ID to 10;
)SQL").arg(kLongOpis);
}

// Common ground for the editor tests. A test opens one list through an open helper, which also
// describes the grid's columns, then puts the dataset into edit or insert state, and then calls
// run(), which shows the editor and hands it to the test's function. Afterwards the database is
// read with committed() and scalar(). Prompts have to be scripted before run(), because the dialog
// blocks until it is closed.
class EdycjaTabeliTest : public hv::test::ServicesFixture
{
protected:
    QString fixture() const override { return hotelRows(); }

    void SetUp() override
    {
        // The base class goes first because the datasets made later use its session. The grid
        // belongs to the window as its Qt child, which is why it is kept as a plain pointer.
        ServicesFixture::SetUp();

        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("Form_Test"));
        window->resize(600, 300);
        grid = new ListGrid(window.get());
        grid->setObjectName(QStringLiteral("DBGrid1"));
        grid->resize(600, 300);
        dialog = std::make_unique<TForm_EdycjaTabeli>(window.get());
    }

    void TearDown() override
    {
        // The choosers are global and the tests store lambdas that refer to their own local
        // variables, so they must not outlive the test.
        Choosers::standard() = nullptr;
        Choosers::client() = nullptr;
        // The order matters. The dialog is a child of the window, so the window would delete it
        // too if it went first, and the unique_ptr would then delete it a second time. The grid
        // goes with the window before its dataset does, and the datasets go before the session
        // whose transaction they refer to is disconnected.
        dialog.reset();
        window.reset();
        lists.clear();
        session.disconnect();
        ServicesFixture::TearDown();
    }

    fb::Dataset &newDataset(const QString &sql)
    {
        // Each dataset is held by its own pointer, so the returned reference stays valid when the
        // vector grows, as it does for rooms, which need two lists.
        lists.push_back(std::make_unique<fb::Dataset>(session.transaction()));
        lists.back()->setSql(sql);
        return *lists.back();
    }

    // --- the lists of the test, built as the list windows build theirs --------

    fb::Dataset &openClients()
    {
        fb::Dataset &ds = newDataset(QStringLiteral(
            "select ID, NAZWISKO, ADRES, KONTAKT, EMAIL, RABAT, OPIS, ID as KLIENT_ID\nfrom KLIENCI\norder by NAZWISKO"));
        // Without editAs() a row's kind follows from the field's type. bounded() gives RABAT its
        // limits of 0 and 50. The ID column has no caption and becomes the heading row, while the
        // key column at the end gives no row.
        grid->setColumns({
            GridColumn::text(QStringLiteral("ID"), QString(), 40),
            GridColumn::text(QStringLiteral("NAZWISKO"), QStringLiteral("Nazwisko i imię"), 150),
            GridColumn::text(QStringLiteral("ADRES"), QStringLiteral("Adres"), 200).editAs(QStringLiteral("MEMO")),
            GridColumn::text(QStringLiteral("KONTAKT"), QStringLiteral("Kontakt"), 100),
            GridColumn::text(QStringLiteral("EMAIL"), QStringLiteral("Email"), 100),
            GridColumn::text(QStringLiteral("RABAT"), QStringLiteral("Rabat"), 60)
                .editAs(QStringLiteral("FLOAT")).bounded(0, 50),
            GridColumn::text(QStringLiteral("OPIS"), QStringLiteral("Opis"), 100).editAs(QStringLiteral("MEMO")),
            GridColumn::key(QStringLiteral("KLIENT_ID")),
        });
        grid->setDataset(&ds);
        ds.open();
        return ds;
    }

    fb::Dataset &openRooms()
    {
        // The standards are opened before the rooms because the lookup field takes its names from
        // this list.
        fb::Dataset &standards = newDataset(QStringLiteral("select ID, NAZWA\nfrom STANDARDY\norder by KOLEJ"));
        standards.open();
        fb::Dataset &ds = newDataset(QStringLiteral(
            "select ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY, OPIS\nfrom POKOJE\norder by KOLEJ"));
        // The room stores STANDARD_ID, and the lookup shows the NAZWA of the matching standard.
        // The editor row is built on the lookup field, yet saving it has to change STANDARD_ID.
        fb::LookupDef lookup;
        lookup.keyField = QStringLiteral("STANDARD_ID");
        lookup.list = &standards;
        lookup.listResultField = QStringLiteral("NAZWA");
        ds.addLookupField(QStringLiteral("_StandardNazwa"), lookup, fb::FieldType::String, 32);
        grid->setColumns({
            GridColumn::text(QStringLiteral("ID"), QString(), 40),
            GridColumn::text(QStringLiteral("NUMER"), QStringLiteral("Numer"), 60),
            GridColumn::text(QStringLiteral("_StandardNazwa"), QStringLiteral("Standard"), 100),
            GridColumn::text(QStringLiteral("MIEJSC"), QStringLiteral("Miejsc"), 50).bounded(1, 100),
            GridColumn::text(QStringLiteral("DOSTAWEK"), QStringLiteral("Dostawek"), 50).bounded(0, 100),
            GridColumn::text(QStringLiteral("AKTYWNY"), QStringLiteral("Aktywny"), 50).editAs(QStringLiteral("CHECKBOX")),
            GridColumn::text(QStringLiteral("POSPRZATANY"), QStringLiteral("Posprzątany"), 50)
                .editAs(QStringLiteral("CHECKBOX")),
            GridColumn::text(QStringLiteral("OPIS"), QStringLiteral("Opis"), 100).editAs(QStringLiteral("MEMO")),
            GridColumn::key(QStringLiteral("STANDARD_ID")),
        });
        grid->setDataset(&ds);
        ds.open();
        // Kept so that a test can see whether the editor reloaded the lookup list; it is valid
        // only until the lists are cleared in TearDown.
        standardsList = &standards;
        return ds;
    }

    fb::Dataset &openStandards()
    {
        fb::Dataset &ds = newDataset(QStringLiteral(
            "select ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA, OPIS\nfrom STANDARDY\norder by KOLEJ"));
        // Each choice is "code=label": the code goes to the database and the label is shown. The
        // blanks around the second choice are there to be trimmed.
        grid->setColumns({
            GridColumn::text(QStringLiteral("ID"), QString(), 40),
            GridColumn::text(QStringLiteral("NAZWA"), QStringLiteral("Nazwa"), 100),
            GridColumn::text(QStringLiteral("CENAZA"), QStringLiteral("Cena za"), 60)
                .editAs(QStringLiteral("STATUS")).choices({QStringLiteral("O=Osobę"), QStringLiteral(" P=Pokój ")}),
            GridColumn::text(QStringLiteral("OPIS"), QStringLiteral("Opis"), 100).editAs(QStringLiteral("MEMO")),
        });
        grid->setDataset(&ds);
        // STAWKIVAT_ID has no column in the grid, so the user cannot fill it in; a new standard
        // gets it from this handler.
        ds.setNewRecordHandler([](fb::Dataset &d) { d.setValue(QStringLiteral("STAWKIVAT_ID"), 1); });
        ds.open();
        return ds;
    }

    fb::Dataset &openBookings()
    {
        fb::Dataset &ds = newDataset(QStringLiteral("select ID, KLIENT_ID, STATUS, OPIS\nfrom UNIA\norder by ID"));
        // For a RELATION column the choices are not options but settings: they name the table and
        // the field from which the real choices are read.
        grid->setColumns({
            GridColumn::text(QStringLiteral("ID"), QString(), 40),
            GridColumn::text(QStringLiteral("KLIENT_ID"), QStringLiteral("Klient"), 120)
                .editAs(QStringLiteral("RELATION"))
                .choices({QStringLiteral("Table=KLIENCI"), QStringLiteral("FieldName=NAZWISKO")}),
            GridColumn::text(QStringLiteral("STATUS"), QStringLiteral("Status"), 40),
            GridColumn::text(QStringLiteral("OPIS"), QStringLiteral("Opis"), 100),
        });
        grid->setDataset(&ds);
        ds.open();
        return ds;
    }

    fb::Dataset &openSeasons()
    {
        fb::Dataset &ds = newDataset(QStringLiteral(
            "select ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR\nfrom SEZONY\norder by ID"));
        // The table stores day and month as separate numbers. These two text fields join them as
        // "dd.mm", which is five characters.
        ds.addCalculatedField(QStringLiteral("_Data1"), fb::FieldType::String, 5);
        ds.addCalculatedField(QStringLiteral("_Data2"), fb::FieldType::String, 5);
        // Pads both numbers to two digits, so day 1 and month 7 become "01.07". The fixed
        // positions matter, because the handler below cuts the text by position.
        ds.setCalcHandler([](fb::Dataset::CalcRow &row) {
            auto dm = [&](const char *day, const char *month) {
                return QStringLiteral("%1.%2")
                    .arg(row.value(QString::fromLatin1(day)).toInt(), 2, 10, QChar(u'0'))
                    .arg(row.value(QString::fromLatin1(month)).toInt(), 2, 10, QChar(u'0'));
            };
            row.setValue(QStringLiteral("_Data1"), dm("DZIEN1", "MIES1"));
            row.setValue(QStringLiteral("_Data2"), dm("DZIEN2", "MIES2"));
        });
        // The seasons window takes the dates from the editor's rows just before posting.
        ds.setBeforePostHandler([this](fb::Dataset &d) {
            // Posts made while the editor is not running leave the stored dates alone, since there
            // are no rows to read them from.
            if (!dialog->isRunning())
                return;
            for (const auto &[row, day, month] : {std::tuple{"_Data1", "DZIEN1", "MIES1"},
                                                  std::tuple{"_Data2", "DZIEN2", "MIES2"}}) {
                // Takes characters 0-1 as the day and 3-4 as the month, so "15.06.2026" and
                // "15.06" both give 15 and 6, and the year is ignored. A part that is no number
                // becomes 1.
                const QString text = dialog->rowValue(QString::fromLatin1(row));
                bool ok = false;
                const int dd = text.mid(0, 2).toInt(&ok);
                d.setValue(QString::fromLatin1(day), ok ? dd : 1);
                const int mm = text.mid(3, 2).toInt(&ok);
                d.setValue(QString::fromLatin1(month), ok ? mm : 1);
            }
        });
        grid->setColumns({
            GridColumn::text(QStringLiteral("ID"), QString(), 40),
            GridColumn::text(QStringLiteral("NAZWA"), QStringLiteral("Nazwa"), 100),
            GridColumn::text(QStringLiteral("_Data1"), QStringLiteral("Od"), 60).editAs(QStringLiteral("DATADDMM")),
            GridColumn::text(QStringLiteral("_Data2"), QStringLiteral("Do"), 60).editAs(QStringLiteral("DATADDMM")),
            GridColumn::text(QStringLiteral("KOLOR"), QStringLiteral("Kolor"), 40).editAs(QStringLiteral("COLOR")),
        });
        grid->setDataset(&ds);
        ds.open();
        return ds;
    }

    // --- running the dialog ------------------------------------------------------

    // Runs the editor; act drives it while it is open and must close it.
    bool run(const QString &title, const std::function<void(TForm_EdycjaTabeli &)> &act)
    {
        // Stays false if no modal window came at all; without it the checks inside act could be
        // skipped unnoticed.
        bool acted = false;
        // Has to be set up before execute(), which does not return until the dialog is closed.
        NextModal next([&](QWidget *w) {
            acted = true;
            auto *d = qobject_cast<TForm_EdycjaTabeli *>(w);
            // Another modal window, for example an unexpected message, is reported and closed so
            // that the test fails instead of hanging.
            if (!d) {
                ADD_FAILURE() << "another modal window came: " << w->metaObject()->className();
                w->close();
                return;
            }
            act(*d);
            // An early return from a failed ASSERT in act can leave the dialog open. Rejecting it
            // lets execute() return, and the run goes on to the next test.
            if (d->isVisible()) {
                ADD_FAILURE() << "the editor was left open";
                d->reject();
            }
        });
        const bool result = dialog->execute(title, *grid);
        EXPECT_TRUE(acted);
        return result;
    }

    int row(TForm_EdycjaTabeli &d, const char *field) const
    {
        // Looks the row up by field name, so tests do not depend on the order of columns. A
        // missing field is reported but still returns -1, because a fatal assertion cannot be used
        // in a function that returns a value.
        const int r = d.rowOf(QString::fromLatin1(field));
        EXPECT_GE(r, 0) << field;
        return r;
    }

    // Column 1 holds the values; column 0 holds the captions and column 2 the chooser buttons.
    QModelIndex valueIndex(TForm_EdycjaTabeli &d, int r) const { return d.table()->model()->index(r, 1); }

    // Opens the in-place editor of a row as a double click would.
    template <class Editor>
    Editor *openEditor(TForm_EdycjaTabeli &d, int r)
    {
        // The row is made current and the table focused before editing starts. The result is null
        // when no editor opened or when it is of another type, so callers that use the pointer
        // should check it first.
        d.setCurrentRow(r);
        d.table()->setFocus();
        d.table()->edit(valueIndex(d, r));
        auto *editor = qobject_cast<Editor *>(d.table()->indexWidget(valueIndex(d, r)));
        EXPECT_NE(editor, nullptr) << "row " << r;
        return editor;
    }

    // Leaves the cell (moving to another row), which commits an open editor.
    void leave(TForm_EdycjaTabeli &d, int r)
    {
        // The target always differs from r: row 1 goes to row 2, every other row goes to row 1.
        // The table therefore needs at least three rows. Events are processed afterwards so that
        // work queued by the change is done before the value is read.
        d.setCurrentRow(r == 1 ? 2 : 1);
        QApplication::processEvents();
    }

    void typeInto(TForm_EdycjaTabeli &d, int r, const QString &text)
    {
        auto *line = openEditor<QLineEdit>(d, r);
        // A failure here ends only typeInto(); the calling test goes on, so its later checks may
        // fail as a consequence.
        ASSERT_NE(line, nullptr);
        // Selecting everything makes the first key replace the old text instead of adding to it.
        line->selectAll();
        typeText(line, text);
        leave(d, r);
    }

    // Typed key by key; letters beyond ASCII arrive as text, as from a Polish keyboard.
    static void typeText(QWidget *widget, const QString &text)
    {
        for (QChar c : text) {
            // QTest can press a key only for a plain character. A letter such as "ś" is sent as a
            // press and a release with an unknown key code and the letter as the event's text,
            // which is what text widgets read.
            if (c.unicode() < 128) {
                QTest::keyClick(widget, c.toLatin1());
            } else {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(widget, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(widget, &release);
            }
        }
    }

    void clickValue(TForm_EdycjaTabeli &d, int r, int x)
    {
        // x counts from the left edge of the value cell, so a test can aim at a part of it: 8
        // falls on a check box and 60 to the right of it.
        const QRect cell = d.table()->visualRect(valueIndex(d, r));
        QTest::mouseClick(d.table()->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + x, cell.center().y()));
    }

    // Writes a picture for looking at; no check depends on it or on whether the file could be
    // written.
    void save(const QString &file, TForm_EdycjaTabeli &d) { d.grab().toImage().save(file); }

    QVariant scalar(const QString &sql)
    {
        fb::Statement st(session.transaction(), sql);
        st.execute();
        // "No row" gives a marker text, while a null column gives an invalid value. A test that
        // expects !isValid() therefore also proves that the row exists.
        return st.next() ? st.value(0) : QVariant(QStringLiteral("<no row>"));
    }
    // What the database really holds: whatever was not committed goes first.
    QVariant committed(const QString &sql)
    {
        // Throws away uncommitted changes, so a value that was posted but not committed is not
        // found. Tests call this first and may then use scalar() for further values, as nothing
        // uncommitted is left by then.
        session.transaction().rollbackRetaining();
        return scalar(sql);
    }

    std::vector<std::unique_ptr<fb::Dataset>> lists;
    std::unique_ptr<QWidget> window;
    ListGrid *grid = nullptr;
    fb::Dataset *standardsList = nullptr;
    std::unique_ptr<TForm_EdycjaTabeli> dialog;
    ScriptedPrompts prompts;
};

// ---------------------------------------------------------------- adding, rows

TEST_F(EdycjaTabeliTest, AddingAClientDrawsTheIdOnOk)
{
    // Follows a new client from the empty record to the committed row: how rows are built from
    // columns, what counts as a change, and what the dataset and the editor look like after OK.
    fb::Dataset &ds = openClients();
    ds.append();
    const bool saved = run(QStringLiteral("Edycja klienta"), [&](TForm_EdycjaTabeli &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Edycja klienta"));
        // The heading row, then one row per described column; the list's own key column is no row.
        ASSERT_EQ(d.rowCount(), 7);
        EXPECT_EQ(d.rowCaption(0), QStringLiteral("ID"));
        EXPECT_EQ(d.displayText(0), QString());
        EXPECT_EQ(d.rowOf(QStringLiteral("KLIENT_ID")), -1);
        EXPECT_EQ(d.rowCaption(1), QStringLiteral("Nazwisko i imię"));
        EXPECT_EQ(d.rowKind(1), QStringLiteral("STRING"));
        // The limit for the name comes from the size of its field, and the line editor opened
        // below has to enforce the same 128 characters.
        EXPECT_EQ(d.rowSize(1), 128);
        EXPECT_EQ(d.rowKind(2), QStringLiteral("MEMO"));
        EXPECT_EQ(d.rowKind(5), QStringLiteral("FLOAT"));
        // For a number row the choices carry the limits given by bounded(), written as "min-max".
        EXPECT_EQ(d.rowChoices(5), QStringList{QStringLiteral("0-50")});
        EXPECT_EQ(d.rowValue(5), QStringLiteral("0,00"));   // a new record's empty number
        EXPECT_EQ(d.currentRow(), 1);                       // the row after the heading row
        // Filling the rows from the record must not count as a change, or closing an untouched
        // editor would ask about saving.
        EXPECT_FALSE(d.isModified());

        typeInto(d, 1, QStringLiteral("Wiśniewska Zofia"));
        EXPECT_TRUE(d.isModified());
        auto *line = openEditor<QLineEdit>(d, 1);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->maxLength(), 128);
        leave(d, 1);
        save(QStringLiteral("/tmp/edycjatabeli_klient.png"), d);
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(ds.state(), fb::Dataset::State::Browse);
    // Drawn only when the record is saved: the heading row was still empty while the dialog was
    // open.
    const qint64 id = ds.currentId();
    EXPECT_EQ(id, 11);   // the generator stood at 10
    // The list is read again from the database and positioned on the new record, so the next
    // checks do not look at values left over from editing.
    tdm->ReopenAndLocate(ds, id);
    EXPECT_EQ(ds.currentId(), 11);
    EXPECT_EQ(ds.value(QStringLiteral("NAZWISKO")).toString(), QStringLiteral("Wiśniewska Zofia"));
    // Committed, and untouched text rows stay null rather than empty.
    EXPECT_EQ(committed(QStringLiteral("select NAZWISKO from KLIENCI where ID = 11")).toString(),
              QStringLiteral("Wiśniewska Zofia"));
    EXPECT_FALSE(scalar(QStringLiteral("select KONTAKT from KLIENCI where ID = 11")).isValid());
    // Unlike the text rows, the untouched number row is stored: it showed 0,00, and zero is what
    // the database gets.
    EXPECT_EQ(scalar(QStringLiteral("select RABAT from KLIENCI where ID = 11")).value<Money>(), Money());
    // The editor is empty again and the grid has the focus back.
    EXPECT_EQ(dialog->rowCount(), 0);
    EXPECT_FALSE(dialog->isRunning());
}

TEST_F(EdycjaTabeliTest, EditingStartsOnTheGridsCurrentFieldAndShowsValues)
{
    fb::Dataset &ds = openClients();
    // The record has to be found before edit(), which works on the current one.
    ASSERT_TRUE(ds.locate(2));
    // The dialog starts on the row of the grid's current field, here EMAIL, and not on the first
    // row as in the test of adding.
    grid->setCurrentField(QStringLiteral("EMAIL"));
    ds.edit();
    run(QStringLiteral("Edycja klienta"), [&](TForm_EdycjaTabeli &d) {
        EXPECT_EQ(d.currentRow(), row(d, "EMAIL"));
        EXPECT_EQ(d.displayText(0), QStringLiteral("2"));
        EXPECT_EQ(d.rowValue(row(d, "NAZWISKO")), QStringLiteral("Kowalski Piotr"));
        EXPECT_EQ(d.rowValue(row(d, "RABAT")), QStringLiteral("12,50"));
        // Client 2 has no EMAIL in the database; the null is shown as empty text.
        EXPECT_EQ(d.rowValue(row(d, "EMAIL")), QString());
        d.cancelButton()->click();
    });
    // "Anuluj" also ends the dataset's editing, so the list is not left with an open record.
    EXPECT_FALSE(ds.isEditing());
}

// ---------------------------------------------------------------- row kinds

TEST_F(EdycjaTabeliTest, FloatIsClampedWhenTheCellIsLeft)
{
    // The limits are applied when the cell is left, not while typing, so the editor may hold a
    // number outside them for a while.
    fb::Dataset &ds = openClients();
    ASSERT_TRUE(ds.locate(1));
    ds.edit();
    const bool saved = run(QStringLiteral("Edycja klienta"), [&](TForm_EdycjaTabeli &d) {
        const int r = row(d, "RABAT");
        EXPECT_EQ(d.rowValue(r), QStringLiteral("5,00"));
        // The user types over the cell: the first key opens the editor.
        d.setCurrentRow(r);
        d.table()->setFocus();
        // The key both opens the editor and becomes its first character, replacing 5,00. With the
        // next key the editor holds 75, which leaving the cell turns into 50,00.
        QTest::keyClick(d.table(), Qt::Key_7);
        auto *spin = qobject_cast<QDoubleSpinBox *>(d.table()->indexWidget(valueIndex(d, r)));
        ASSERT_NE(spin, nullptr);
        QTest::keyClicks(spin, QStringLiteral("5"));
        EXPECT_EQ(spin->cleanText(), QStringLiteral("75"));
        leave(d, r);
        EXPECT_EQ(d.rowValue(r), QStringLiteral("50,00"));
        EXPECT_EQ(d.displayText(r), QStringLiteral("50,00"));

        // Below the minimum and in between.
        spin = openEditor<QDoubleSpinBox>(d, r);
        ASSERT_NE(spin, nullptr);
        // The editor takes a value below the minimum too; -3 becomes 0,00 only on leaving.
        spin->setValue(-3);
        leave(d, r);
        EXPECT_EQ(d.rowValue(r), QStringLiteral("0,00"));
        spin = openEditor<QDoubleSpinBox>(d, r);
        spin->setValue(17.5);
        leave(d, r);
        EXPECT_EQ(d.rowValue(r), QStringLiteral("17,50"));
        d.okButton()->click();
    });
    EXPECT_TRUE(saved);
    // The last value, 17,50, is the one saved: 175000 units of a ten-thousandth.
    EXPECT_EQ(committed(QStringLiteral("select RABAT from KLIENCI where ID = 1")).value<Money>(), Money::fromUnits(175000));
}

TEST_F(EdycjaTabeliTest, CheckBoxOfANewRoomTicksOnTheBoxOnly)
{
    // A check box has three states in the data: empty, T and N. Empty and N look alike to the
    // user, so the tests compare the row's value as well as its text.
    fb::Dataset &ds = openRooms();
    ds.append();
    run(QStringLiteral("Edycja pokoju"), [&](TForm_EdycjaTabeli &d) {
        const int r = row(d, "AKTYWNY");
        EXPECT_EQ(d.rowKind(r), QStringLiteral("CHECKBOX"));
        // A new room has no value yet; it is shown as " Nie", but the row stays empty until it is
        // ticked.
        EXPECT_EQ(d.rowValue(r), QString());
        EXPECT_EQ(d.displayText(r), QStringLiteral(" Nie"));
        // A click right of the box only focuses the cell.
        clickValue(d, r, 60);
        EXPECT_EQ(d.currentRow(), r);
        EXPECT_EQ(d.rowValue(r), QString());
        EXPECT_FALSE(d.isModified());
        // This click falls on the box itself. An empty row goes to T first, and from then on the
        // row alternates between T and N.
        clickValue(d, r, 8);
        EXPECT_EQ(d.rowValue(r), QStringLiteral("T"));
        EXPECT_EQ(d.displayText(r), QStringLiteral(" Tak"));
        EXPECT_TRUE(d.isModified());
        // Space clears it again, then ticks it.
        QTest::keyClick(d.table(), Qt::Key_Space);
        EXPECT_EQ(d.rowValue(r), QStringLiteral("N"));
        QTest::keyClick(d.table(), Qt::Key_Space);
        EXPECT_EQ(d.rowValue(r), QStringLiteral("T"));

        typeInto(d, row(d, "NUMER"), QStringLiteral("102"));
        auto *combo = openEditor<QComboBox>(d, row(d, "_StandardNazwa"));
        ASSERT_NE(combo, nullptr);
        // The two standards inserted by hotelRows().
        EXPECT_EQ(combo->count(), 2);
        combo->setCurrentIndex(combo->findText(QStringLiteral("Lux")));
        leave(d, row(d, "_StandardNazwa"));
        // A lookup row keeps two things: the name that is shown and the key that is saved, the
        // standard's identifier as text.
        EXPECT_EQ(d.rowKey(row(d, "_StandardNazwa")), QStringLiteral("2"));
        // Both numbers need a value, because an empty integer row stops the save.
        for (const char *f : {"MIEJSC", "DOSTAWEK"}) {
            auto *spin = openEditor<QSpinBox>(d, row(d, f));
            ASSERT_NE(spin, nullptr);
            spin->setValue(3);
            leave(d, row(d, f));
        }
        save(QStringLiteral("/tmp/edycjatabeli_pokoj.png"), d);
        d.okButton()->click();
    });
    // The generator stood at 10, so the new room is number 11.
    EXPECT_EQ(committed(QStringLiteral("select AKTYWNY from POKOJE where ID = 11")).toString(), QStringLiteral("T"));
    EXPECT_EQ(scalar(QStringLiteral("select STANDARD_ID from POKOJE where ID = 11")).toInt(), 2);
    // The untouched check box stays empty (null), as it was.
    EXPECT_FALSE(scalar(QStringLiteral("select POSPRZATANY from POKOJE where ID = 11")).isValid());
}

TEST_F(EdycjaTabeliTest, StatusShowsTheLabelAndWritesTheCode)
{
    // Standard 1 is stored with code P. The row shows the label, the list offers labels, and only
    // saving turns the label back into a code.
    fb::Dataset &ds = openStandards();
    ASSERT_TRUE(ds.locate(1));
    ds.edit();
    run(QStringLiteral("Edycja standardu pokojów"), [&](TForm_EdycjaTabeli &d) {
        const int r = row(d, "CENAZA");
        // The blanks around " P=Pokój " in the column's description are gone.
        EXPECT_EQ(d.rowChoices(r), (QStringList{QStringLiteral("O=Osobę"), QStringLiteral("P=Pokój")}));
        EXPECT_EQ(d.rowValue(r), QStringLiteral("Pokój"));
        auto *combo = openEditor<QComboBox>(d, r);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->currentText(), QStringLiteral("Pokój"));
        EXPECT_EQ(combo->count(), 2);
        combo->setCurrentIndex(0);
        leave(d, r);
        EXPECT_EQ(d.rowValue(r), QStringLiteral("Osobę"));
        d.okButton()->click();
    });
    EXPECT_EQ(committed(QStringLiteral("select CENAZA from STANDARDY where ID = 1")).toString(), QStringLiteral("O"));
}

TEST_F(EdycjaTabeliTest, MemoOpensTheTextEditorWithTheTypedLetterAndCutsToSize)
{
    // Long texts are not edited in the cell but in a separate text window laid over it. The test
    // covers each way of opening it, both ways of closing it, and the limit on length.
    fb::Dataset &ds = openClients();
    ASSERT_TRUE(ds.locate(2));
    ds.edit();
    run(QStringLiteral("Edycja klienta"), [&](TForm_EdycjaTabeli &d) {
        const int adres = row(d, "ADRES");
        EXPECT_EQ(d.table()->rowHeight(adres), 44);
        d.setCurrentRow(adres);
        d.table()->setFocus();
        QTest::keyClick(d.table(), Qt::Key_X);
        // There is one shared text window, so the same pointer serves for every opening in this
        // test.
        TForm_EdytorTXT *memo = TForm_EdytorTXT::instance();
        ASSERT_TRUE(memo->isVisible());
        // The offscreen window system tells of the memo's activation only on
        // the next event round; taken after the memo has closed, it would make
        // the hidden memo the active window and leave the editor without focus.
        QCoreApplication::processEvents();
        // The key that opened the window is added to the end of the old text: "Rynek 1" has 7
        // characters, which makes 8 of the 256 allowed.
        EXPECT_EQ(memo->editor()->toPlainText(), QStringLiteral("Rynek 1x"));
        EXPECT_EQ(memo->counter()->text(), QStringLiteral("8/256"));
        // Over the value cell (screen coordinates), wider and longer.
        const QRect cell = d.table()->visualRect(valueIndex(d, adres));
        EXPECT_EQ(memo->geometry().topLeft(), d.table()->viewport()->mapToGlobal(cell.topLeft()));
        EXPECT_EQ(memo->geometry().width(), cell.width() + 20);
        QTest::keyClicks(memo->editor(), QStringLiteral("yz"));
        memo->okButton()->click();
        EXPECT_FALSE(memo->isVisible());
        EXPECT_EQ(d.rowValue(adres), QStringLiteral("Rynek 1xyz"));
        EXPECT_TRUE(d.isModified());
        // Focus comes back to the grid after a moment.
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.table()->hasFocus(); }, 1000));

        // A full memo: the typed letter makes it one too long; accepted, it is cut.
        const int opis = row(d, "OPIS");
        // The text already fills the field, so the letter Q brings the counter to 513 of 512. The
        // window lets it stand, and accepting cuts the text back to the first 512 characters.
        EXPECT_EQ(d.rowSize(opis), 512);
        d.setCurrentRow(opis);
        QTest::keyClick(d.table(), Qt::Key_Q);
        ASSERT_TRUE(memo->isVisible());
        EXPECT_EQ(memo->counter()->text(), QStringLiteral("513/512"));
        memo->okButton()->click();
        EXPECT_EQ(d.rowValue(opis), kLongOpis);

        // Enter opens it too; "Anuluj" keeps the value.
        d.setCurrentRow(adres);
        QTest::keyClick(d.table(), Qt::Key_Return);
        ASSERT_TRUE(memo->isVisible());
        // This text has to disappear with "Anuluj", leaving the value accepted the first time.
        QTest::keyClicks(memo->editor(), QStringLiteral(" nic"));
        memo->cancelButton()->click();
        EXPECT_EQ(d.rowValue(adres), QStringLiteral("Rynek 1xyz"));
        // A blank does not open it.
        QTest::keyClick(d.table(), Qt::Key_Space);
        EXPECT_FALSE(memo->isVisible());
        // A double click on the value does.
        const QRect r = d.table()->visualRect(valueIndex(d, adres));
        QTest::mouseDClick(d.table()->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_TRUE(memo->isVisible());
        // Closed without its OK button; the saved address below is still "Rynek 1xyz".
        memo->close();
        d.okButton()->click();
    });
    EXPECT_EQ(committed(QStringLiteral("select ADRES from KLIENCI where ID = 2")).toString(), QStringLiteral("Rynek 1xyz"));
    // The cut text fits the field, so the save succeeds and the stored description equals the
    // original.
    EXPECT_EQ(scalar(QStringLiteral("select OPIS from KLIENCI where ID = 2")).toString(), kLongOpis);
}

// Typed as a receptionist types: every key goes where the focus is.
void typeAtFocus(const QString &text)
{
    for (QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

TEST_F(EdycjaTabeliTest, AfterTheAddressTabGoesToTheNextRowAndKeysOnOkDoNotSave)
{
    fb::Dataset &ds = openClients();
    ASSERT_TRUE(ds.locate(1));
    grid->setCurrentField(QStringLiteral("ADRES"));
    ds.edit();
    const bool saved = run(QStringLiteral("Edycja klienta"), [&](TForm_EdycjaTabeli &d) {
        const int adres = row(d, "ADRES");
        const int kontakt = row(d, "KONTAKT");
        ASSERT_EQ(d.currentRow(), adres);
        // The address in its text editor, closed by its own key.
        QTest::keyClick(d.table(), Qt::Key_Return);
        TForm_EdytorTXT *memo = TForm_EdytorTXT::instance();
        ASSERT_TRUE(memo->isVisible());
        QCoreApplication::processEvents();
        QTest::keyClicks(memo->editor(), QStringLiteral(" m. 3"));
        QTest::keyClick(memo->editor(), Qt::Key_Return, Qt::ControlModifier);
        ASSERT_FALSE(memo->isVisible());
        EXPECT_EQ(d.rowValue(adres), QStringLiteral("ul. Długa 5 m. 3"));
        // The focus is the grid's at once, on the address row.
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), d.table());
        EXPECT_EQ(d.currentRow(), adres);

        // Tab: the next row, still in the grid; the phone number is typed there whole.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(d.currentRow(), kontakt);
        EXPECT_EQ(QApplication::focusWidget(), d.table());
        typeAtFocus(QStringLiteral("600 100 200"));
        EXPECT_TRUE(d.isVisible());
        // Tab in the editor takes the value and goes on to the next row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(d.rowValue(kontakt), QStringLiteral("600 100 200"));
        EXPECT_EQ(d.currentRow(), row(d, "EMAIL"));
        EXPECT_EQ(QApplication::focusWidget(), d.table());
        // Shift+Tab goes back a row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(d.currentRow(), kontakt);

        // Past the last row Tab reaches OK; typing there neither saves nor closes.
        for (int i = 0; i < d.rowCount() && QApplication::focusWidget() == d.table(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), d.okButton());
        EXPECT_EQ(d.currentRow(), d.rowCount() - 1);
        const int beeps = prompts.beepCount();
        typeAtFocus(QStringLiteral("1 2"));
        QTest::keyClick(d.okButton(), Qt::Key_Space);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(ds.isEditing());
        EXPECT_GT(prompts.beepCount(), beeps);
        // Neither does Space on Anuluj close.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), d.cancelButton());
        QTest::keyClick(d.cancelButton(), Qt::Key_Space);
        EXPECT_TRUE(d.isVisible());
        // Back on OK, its own key Enter saves.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), d.okButton());
        QTest::keyClick(d.okButton(), Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(committed(QStringLiteral("select KONTAKT from KLIENCI where ID = 1")).toString(),
              QStringLiteral("600 100 200"));
    EXPECT_EQ(scalar(QStringLiteral("select ADRES from KLIENCI where ID = 1")).toString(),
              QStringLiteral("ul. Długa 5 m. 3"));
}

TEST_F(EdycjaTabeliTest, ReadOnlyRowsAreShownButNeverWritten)
{
    fb::Dataset &ds = openClients();
    ASSERT_TRUE(ds.locate(1));
    // Has to be set before the dialog runs, since the rows are built from the column descriptions
    // at that point.
    grid->mutableColumn(QStringLiteral("KONTAKT"))->readOnly = true;
    // Starts as true so that the test also fails if the handler is never called.
    bool kontaktWritten = true;
    ds.setBeforePostHandler([&](fb::Dataset &d) {
        // Asks the dataset whether the field was touched at all; comparing values would not reveal
        // an empty text being written over an empty text.
        kontaktWritten = d.isFieldModified(d.fieldIndex(QStringLiteral("KONTAKT")));
    });
    ds.edit();
    run(QStringLiteral("Edycja klienta"), [&](TForm_EdycjaTabeli &d) {
        const int r = row(d, "KONTAKT");
        EXPECT_EQ(d.rowKind(r), QStringLiteral("READONLY"));
        d.setCurrentRow(r);
        d.table()->setFocus();
        QTest::keyClick(d.table(), Qt::Key_A);   // no editor opens
        EXPECT_EQ(d.table()->indexWidget(valueIndex(d, r)), nullptr);
        typeInto(d, row(d, "EMAIL"), QStringLiteral("ewa.nowak@example.pl"));
        d.okButton()->click();
    });
    // The empty text was not written back (it would have become null).
    EXPECT_FALSE(kontaktWritten);
    // Null and empty text look the same once read with toString(), so the database is made to tell
    // them apart.
    EXPECT_EQ(committed(QStringLiteral("select iif(KONTAKT is null, 'null', 'empty') from KLIENCI where ID = 1")).toString(),
              QStringLiteral("empty"));
    EXPECT_EQ(scalar(QStringLiteral("select EMAIL from KLIENCI where ID = 1")).toString(),
              QStringLiteral("ewa.nowak@example.pl"));
}

TEST_F(EdycjaTabeliTest, SeasonDatesAndColour)
{
    // Covers the rows with their own editors: day and month shown in words, and the colour chooser
    // with its palette layouts. Saving passes through the handler set in openSeasons(), which
    // splits each date into two numbers.
    fb::Dataset &ds = openSeasons();
    // The layout is shared by all choosers, so it is set to a known value here and put back at the
    // end; otherwise the outcome would depend on which test ran before.
    ColorChooser::setSharedLayout(3);
    ASSERT_TRUE(ds.locate(2));
    ds.edit();
    const bool saved = run(QStringLiteral("Edycja sezonu"), [&](TForm_EdycjaTabeli &d) {
        const int od = row(d, "_Data1");
        const int doRow = row(d, "_Data2");
        // The list gives "01.07", and the row adds the year 2000 to get a full date. That is a
        // leap year, so 29 February can be held as well.
        EXPECT_EQ(d.rowValue(od), QStringLiteral("01.07.2000"));
        EXPECT_EQ(d.displayText(od), QStringLiteral("01 lipca"));
        EXPECT_EQ(d.displayText(doRow), QStringLiteral("31 sierpnia"));
        auto *date = openEditor<QDateEdit>(d, od);
        ASSERT_NE(date, nullptr);
        EXPECT_EQ(date->date(), QDate(2000, 7, 1));
        date->setDate(QDate(2026, 6, 15));   // the year does not matter
        leave(d, od);
        // The row keeps the year of the chosen date, but neither the shown text nor the saved day
        // and month use it.
        EXPECT_EQ(d.rowValue(od), QStringLiteral("15.06.2026"));
        EXPECT_EQ(d.displayText(od), QStringLiteral("15 czerwca"));

        // Colour: a click drops the chooser over the cell, in the shared layout.
        const int kolor = row(d, "KOLOR");
        EXPECT_EQ(d.displayText(kolor), QString());
        clickValue(d, kolor, 30);
        ColorChooser *chooser = d.colorChooser();
        ASSERT_TRUE(chooser->isPopupVisible());
        EXPECT_EQ(chooser->geometry(), d.table()->visualRect(valueIndex(d, kolor)));
        // 65280 is 0x00FF00, full green, which is why the "Lime" swatch is checked below.
        EXPECT_EQ(chooser->color(), 65280u);
        ColorPalette *palette = chooser->colorPalette();
        EXPECT_EQ(palette->paletteLayout(), 3);
        // The button of the layout in use is disabled; choosing another layout moves that mark and
        // changes the shared setting at once, before a colour is picked.
        EXPECT_FALSE(palette->layoutButton(3)->isEnabled());   // "A" is in use
        EXPECT_TRUE(palette->layoutButton(1)->isEnabled());
        EXPECT_TRUE(palette->swatchButton(QStringLiteral("Lime"))->isChecked());
        palette->grab().toImage().save(QStringLiteral("/tmp/edycjatabeli_kolory_A.png"));
        palette->layoutButton(1)->click();                      // "C"
        EXPECT_EQ(palette->paletteLayout(), 1);
        EXPECT_FALSE(palette->layoutButton(1)->isEnabled());
        EXPECT_EQ(ColorChooser::sharedLayout(), 1);
        palette->grab().toImage().save(QStringLiteral("/tmp/edycjatabeli_kolory_C.png"));
        palette->swatchButton(QStringLiteral("Red"))->click();
        EXPECT_FALSE(chooser->isPopupVisible());
        // Red is stored as 255, so the red part is the lowest byte of the number.
        EXPECT_EQ(d.rowValue(kolor), QStringLiteral("255"));
        // Just after closing, another click does not drop it again.
        clickValue(d, kolor, 30);
        EXPECT_FALSE(chooser->isPopupVisible());
        // The pause has to be longer than the time in which a click right after closing is
        // ignored.
        QTest::qWait(150);
        clickValue(d, kolor, 30);
        EXPECT_TRUE(chooser->isPopupVisible());
        EXPECT_EQ(chooser->colorPalette()->paletteLayout(), 1);   // opens in the last layout
        QTest::keyClick(chooser->colorPalette(), Qt::Key_Escape);
        EXPECT_FALSE(chooser->isPopupVisible());
        EXPECT_EQ(d.rowValue(kolor), QStringLiteral("255"));     // cancelled: unchanged
        save(QStringLiteral("/tmp/edycjatabeli_sezon.png"), d);
        d.okButton()->click();
    });
    EXPECT_TRUE(saved);
    // Day and month of both dates and the colour are joined into one text: 15.6 is the edited
    // start, 31.8 the untouched end and 255 the new red.
    EXPECT_EQ(committed(QStringLiteral("select DZIEN1 || '.' || MIES1 || '-' || DZIEN2 || '.' || MIES2 || '/' || KOLOR "
                                       "from SEZONY where ID = 2")).toString(),
              QStringLiteral("15.6-31.8/255"));
    ColorChooser::setSharedLayout(3);
}

TEST_F(EdycjaTabeliTest, ReadOnlyDatesOfTheFirstSeasonKeepTheirDays)
{
    // The handler in openSeasons() writes the dates on every save in the editor, read-only rows
    // included. The test makes sure it can still read them then.
    fb::Dataset &ds = openSeasons();
    ASSERT_TRUE(ds.locate(1));
    grid->mutableColumn(QStringLiteral("_Data1"))->readOnly = true;
    grid->mutableColumn(QStringLiteral("_Data2"))->readOnly = true;
    ds.edit();
    run(QStringLiteral("Edycja sezonu"), [&](TForm_EdycjaTabeli &d) {
        EXPECT_EQ(d.rowKind(row(d, "_Data1")), QStringLiteral("READONLY"));
        // A read-only row shows the list's text as it is, without a year or the month in words.
        // Cut by position, "01.01" still gives 1 and 1, and "31.12" gives 31 and 12.
        EXPECT_EQ(d.displayText(row(d, "_Data1")), QStringLiteral("01.01"));
        EXPECT_EQ(d.displayText(row(d, "_Data2")), QStringLiteral("31.12"));
        typeInto(d, row(d, "NAZWA"), QStringLiteral("Podstawowy"));
        d.okButton()->click();
    });
    EXPECT_EQ(committed(QStringLiteral("select NAZWA || ' ' || DZIEN1 || '.' || MIES1 || '-' || DZIEN2 || '.' || MIES2 "
                                       "from SEZONY where ID = 1")).toString(),
              QStringLiteral("Podstawowy 1.1-31.12"));
}

// ---------------------------------------------------------------- choosers

TEST_F(EdycjaTabeliTest, LookupChooserReturnsAStandardJustAdded)
{
    // The chooser's function gets the current key and returns the chosen one. The list behind the
    // row may have grown in the meantime, so the editor has to reload it before it can show the
    // new name.
    fb::Dataset &ds = openRooms();
    ASSERT_TRUE(ds.locate(1));
    qint64 preselected = -1;
    int calls = 0;
    Choosers::standard() = [&](qint64 preselect) {
        ++calls;
        preselected = preselect;
        // The user adds a standard in the chooser and picks it.
        fb::Statement st(session.transaction(), QStringLiteral(
            "insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (3, 1, 3, 'Apartament', 'P')"));
        st.execute();
        // Committed as a real chooser window would leave it; the choice then no longer depends on
        // what happens to the room being edited.
        session.transaction().commitRetaining();
        return qint64(3);
    };
    ds.edit();
    run(QStringLiteral("Edycja pokoju"), [&](TForm_EdycjaTabeli &d) {
        const int r = row(d, "_StandardNazwa");
        EXPECT_EQ(d.rowKind(r), QStringLiteral("LOOKUP"));
        EXPECT_EQ(d.rowKey(r), QStringLiteral("1"));
        EXPECT_EQ(d.rowValue(r), QStringLiteral("Standard"));
        // The choices are "key=name" lines in the order of the standards list.
        EXPECT_EQ(d.rowChoices(r), (QStringList{QStringLiteral("1=Standard"), QStringLiteral("2=Lux")}));
        QPushButton *button = d.rowButton(r);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QStringLiteral("···"));
        EXPECT_EQ(button->size(), QSize(17, 17));
        // Only rows with a chooser get a button.
        EXPECT_EQ(d.rowButton(row(d, "NUMER")), nullptr);
        button->click();
        EXPECT_EQ(calls, 1);
        // Room 1 has standard 1, so that is the one the chooser is asked to start on.
        EXPECT_EQ(preselected, 1);
        EXPECT_EQ(d.rowKey(r), QStringLiteral("3"));
        EXPECT_EQ(d.rowValue(r), QStringLiteral("Apartament"));
        // Three choices now: the two original ones and the standard added by the chooser.
        EXPECT_EQ(d.rowChoices(r).size(), 3);
        EXPECT_TRUE(d.isModified());

        // Ctrl+Enter on the row acts as the button; a chooser closed without
        // a choice (0) keeps the key.
        Choosers::standard() = [&](qint64 preselect) { ++calls; preselected = preselect; return qint64(0); };
        // The shortcut works on the current row, so the row is selected and the table gets the
        // keyboard first.
        d.setCurrentRow(r);
        d.table()->setFocus();
        QTest::keyClick(d.table(), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(calls, 2);
        // The chooser starts on the key just picked, not on the one still stored in the database.
        EXPECT_EQ(preselected, 3);
        EXPECT_EQ(d.rowKey(r), QStringLiteral("3"));
        // Ctrl+Enter elsewhere does nothing.
        d.setCurrentRow(row(d, "NUMER"));
        QTest::keyClick(d.table(), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(calls, 2);
        // Ctrl+Enter on a row without a chooser must not fall through to the default button and
        // save.
        EXPECT_TRUE(d.isVisible());
        d.okButton()->click();
    });
    EXPECT_EQ(committed(QStringLiteral("select STANDARD_ID from POKOJE where ID = 1")).toInt(), 3);
    // The lookup list itself was reloaded.
    EXPECT_EQ(standardsList->rowCount(), 3);
}

TEST_F(EdycjaTabeliTest, RelationRowsUseTheClientsChooser)
{
    // A RELATION row works like a lookup but reads its choices itself, from the table and field
    // named in the column description. The chooser here returns a client, not a bare identifier.
    fb::Dataset &ds = openBookings();
    // Counts the openings, so that a chooser called twice or not at all is noticed.
    int calls = 0;
    qint64 preselected = -1;
    Choosers::client() = [&](qint64 preselect) {
        ++calls;
        preselected = preselect;
        return ChosenClient{2, QStringLiteral("Kowalski Piotr"), QString()};
    };
    ds.edit();
    run(QStringLiteral("Edycja"), [&](TForm_EdycjaTabeli &d) {
        const int r = row(d, "KLIENT_ID");
        EXPECT_EQ(d.rowKind(r), QStringLiteral("RELATION"));
        // ID=label lines ordered by the name.
        EXPECT_EQ(d.rowChoices(r), (QStringList{QStringLiteral("2=Kowalski Piotr"), QStringLiteral("1=Nowak Ewa")}));
        EXPECT_EQ(d.rowKey(r), QStringLiteral("1"));
        EXPECT_EQ(d.rowValue(r), QStringLiteral("Nowak Ewa"));
        d.rowButton(r)->click();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(preselected, 1);
        EXPECT_EQ(d.rowKey(r), QStringLiteral("2"));
        EXPECT_EQ(d.rowValue(r), QStringLiteral("Kowalski Piotr"));
        // The drop-down list gives the identifier of the chosen line.
        auto *combo = openEditor<QComboBox>(d, r);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->currentText(), QStringLiteral("Kowalski Piotr"));
        combo->setCurrentIndex(1);
        leave(d, r);
        EXPECT_EQ(d.rowKey(r), QStringLiteral("1"));
        // Picks client 2 once more, so that the saved key differs from the original 1 and the
        // final check can tell a save from no change.
        d.rowButton(r)->click();
        d.okButton()->click();
    });
    EXPECT_EQ(committed(QStringLiteral("select KLIENT_ID from UNIA where ID = 1")).toInt(), 2);
}

TEST_F(EdycjaTabeliTest, RelationOnAnotherFieldTellsItIsUnknown)
{
    fb::Dataset &ds = openBookings();
    // Turns the ordinary STATUS column into a relation. Its description is complete, but the
    // chooser button does not know this field and can only report it.
    GridColumn *status = grid->mutableColumn(QStringLiteral("STATUS"));
    status->editMask = QStringLiteral("RELATION");
    status->comboItems = {QStringLiteral("Table=KLIENCI"), QStringLiteral("FieldName=NAZWISKO")};
    prompts.expectInform(QStringLiteral("WyborDanychRELATION - Nieznane pole 'STATUS'"), QStringLiteral("Halvora2"));
    ds.edit();
    run(QStringLiteral("Edycja"), [&](TForm_EdycjaTabeli &d) {
        const int r = row(d, "STATUS");
        d.rowButton(r)->click();
        // The row keeps the stored code R, and the failed choice does not count as a change.
        EXPECT_EQ(d.rowKey(r), QStringLiteral("R"));
        EXPECT_FALSE(d.isModified());
        d.cancelButton()->click();
    });
}

// ---------------------------------------------------------------- saving failures

TEST_F(EdycjaTabeliTest, RequiredFieldLeftEmptyStopsTheSave)
{
    // Each missing field is reported by its caption, one at a time: OK stops at the first empty
    // one, so the second message comes only after NAZWA has been filled in.
    fb::Dataset &ds = openStandards();
    prompts.expectInform(QStringLiteral("Brak parametru 'Nazwa'"), QStringLiteral("Halvora2"));
    prompts.expectInform(QStringLiteral("Brak parametru 'Cena za'"), QStringLiteral("Halvora2"));
    ds.append();
    const bool saved = run(QStringLiteral("Edycja standardu pokojów"), [&](TForm_EdycjaTabeli &d) {
        // Starts on a different row, so that the check below proves the dialog moved to the
        // missing field.
        d.setCurrentRow(row(d, "OPIS"));
        d.okButton()->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.currentRow(), row(d, "NAZWA"));
        // Nothing was posted: the new record is still being inserted and can be completed.
        EXPECT_EQ(ds.state(), fb::Dataset::State::Insert);
        typeInto(d, row(d, "NAZWA"), QStringLiteral("Studio"));
        d.okButton()->click();
        EXPECT_EQ(d.currentRow(), row(d, "CENAZA"));
        auto *combo = openEditor<QComboBox>(d, row(d, "CENAZA"));
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(1);
        leave(d, row(d, "CENAZA"));
        d.okButton()->click();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(committed(QStringLiteral("select NAZWA || '/' || CENAZA from STANDARDY where ID = 11")).toString(),
              QStringLiteral("Studio/P"));
}

TEST_F(EdycjaTabeliTest, EmptyIntegerFailsUnderItsTagAndTheDialogStaysOpen)
{
    // An empty integer row cannot be turned into a number. The save fails with a tagged warning,
    // the dialog stays open with what was typed, and nothing reaches the database.
    fb::Dataset &ds = openRooms();
    prompts.expectWarn(QStringLiteral("'' nie jest poprawną liczbą całkowitą"), QStringLiteral("UET.ZD.192"));
    ds.append();
    const bool saved = run(QStringLiteral("Edycja pokoju"), [&](TForm_EdycjaTabeli &d) {
        typeInto(d, row(d, "NUMER"), QStringLiteral("103"));
        // Opening the spin editor and leaving it unchanged keeps the value empty.
        openEditor<QSpinBox>(d, row(d, "MIEJSC"));
        // Leaving a spin editor that was not changed must not store the number it happens to
        // display.
        leave(d, row(d, "MIEJSC"));
        EXPECT_EQ(d.rowValue(row(d, "MIEJSC")), QString());
        d.okButton()->click();
        EXPECT_TRUE(d.isVisible());
        // The record is still in insert state, so the user may correct it or cancel, as happens
        // here.
        EXPECT_EQ(ds.state(), fb::Dataset::State::Insert);
        EXPECT_EQ(d.rowValue(row(d, "NUMER")), QStringLiteral("103"));
        d.cancelButton()->click();
    });
    EXPECT_FALSE(saved);
    EXPECT_FALSE(ds.isEditing());
    // Only the room from hotelRows() exists.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from POKOJE")).toInt(), 1);
    // The failure went to the log under its tag.
    tdm->log().close();
    // Read after the log has been closed, so that everything written to it can be expected in the
    // file.
    QFile log(dataDir.filePath(QStringLiteral("Halvora2.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("[UET.ZD.192]")));
}

TEST_F(EdycjaTabeliTest, DatabaseRefusalRollsBackAndKeepsTheRecord)
{
    // Here the values are readable and the refusal comes from the database itself, so its message
    // is not fixed and the expected warning leaves the text open. The failed save has to leave a
    // record that can be saved again.
    fb::Dataset &ds = openRooms();
    // No standard chosen: the database refuses the null STANDARD_ID.
    prompts.expectWarn(std::nullopt, QStringLiteral("UET.ZD.192"));
    ds.append();
    run(QStringLiteral("Edycja pokoju"), [&](TForm_EdycjaTabeli &d) {
        typeInto(d, row(d, "NUMER"), QStringLiteral("104"));
        // Filled in so that the save gets past the conversion of numbers and fails on the missing
        // standard.
        for (const char *f : {"MIEJSC", "DOSTAWEK"}) {
            auto *spin = openEditor<QSpinBox>(d, row(d, f));
            ASSERT_NE(spin, nullptr);
            spin->setValue(2);
            leave(d, row(d, f));
        }
        d.okButton()->click();
        EXPECT_TRUE(d.isVisible());
        // Insert state and the typed values survive the refusal; choosing a standard is all the
        // second attempt needs.
        EXPECT_EQ(ds.state(), fb::Dataset::State::Insert);
        // Now with a standard it goes through.
        auto *combo = openEditor<QComboBox>(d, row(d, "_StandardNazwa"));
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(0);
        leave(d, row(d, "_StandardNazwa"));
        d.okButton()->click();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(committed(QStringLiteral("select NUMER || '/' || STANDARD_ID from POKOJE where NUMER = '104'")).toString(),
              QStringLiteral("104/1"));
}

// ---------------------------------------------------------------- closing

TEST_F(EdycjaTabeliTest, CloseBoxAsksAndCancelKeepsTheChanges)
{
    struct Case
    {
        Answer answer;
        bool saved;
        QString stored;
    };
    // The No case has to come first: it expects the original name, which the Yes case replaces for
    // good.
    const std::vector<Case> cases{
        {Answer::No, false, QStringLiteral("Nowak Ewa")},
        {Answer::Yes, true, QStringLiteral("Nowak-Kowalska Ewa")},
    };
    fb::Dataset &ds = openClients();
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.answer));
        ASSERT_TRUE(ds.locate(1));
        // The window is closed twice per case. The first question is answered with Cancel, which
        // must keep the dialog, the change and the edit state; the second gets the answer under
        // test.
        prompts.expectAsk(QStringLiteral("Czy zapisać zmiany?"), Answer::Cancel, QStringLiteral("Halvora2"));
        prompts.expectAsk(QStringLiteral("Czy zapisać zmiany?"), c.answer, QStringLiteral("Halvora2"));
        ds.edit();
        const bool saved = run(QStringLiteral("Edycja klienta"), [&](TForm_EdycjaTabeli &d) {
            typeInto(d, row(d, "NAZWISKO"), QStringLiteral("Nowak-Kowalska Ewa"));
            d.close();
            EXPECT_TRUE(d.isVisible());
            EXPECT_TRUE(d.isModified());
            EXPECT_EQ(d.rowValue(row(d, "NAZWISKO")), QStringLiteral("Nowak-Kowalska Ewa"));
            EXPECT_EQ(ds.state(), fb::Dataset::State::Edit);
            d.close();
            EXPECT_FALSE(d.isVisible());
        });
        // The result of execute() tells whether the record was saved, not merely whether the
        // window was closed.
        EXPECT_EQ(saved, c.saved);
        EXPECT_FALSE(ds.isEditing());
        EXPECT_EQ(committed(QStringLiteral("select NAZWISKO from KLIENCI where ID = 1")).toString(), c.stored);
        tdm->ReopenAndLocate(ds, 1);
        if (c.answer == Answer::Yes)   // back for the next case
            session.transaction().rollbackRetaining();
    }
}

TEST_F(EdycjaTabeliTest, EscAndAnulujCloseWithoutAskingAndUnchangedCloseBoxDoesNotAsk)
{
    fb::Dataset &ds = openClients();
    // Both ways drop a real change. No question is scripted, and the count at the end confirms
    // that none was asked.
    const std::vector<std::function<void(TForm_EdycjaTabeli &)>> closers{
        [](TForm_EdycjaTabeli &d) { QTest::keyClick(d.table(), Qt::Key_Escape); },
        [](TForm_EdycjaTabeli &d) { d.cancelButton()->click(); },
    };
    for (size_t i = 0; i < closers.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(ds.locate(1));
        ds.edit();
        const bool saved = run(QStringLiteral("Edycja klienta"), [&](TForm_EdycjaTabeli &d) {
            typeInto(d, row(d, "NAZWISKO"), QStringLiteral("Zmieniona"));
            // The key must reach the table; within an open cell editor Esc would only end the
            // editing of that cell.
            d.table()->setFocus();
            closers[i](d);
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_FALSE(saved);
        EXPECT_FALSE(ds.isEditing());
        // Cancelling brings the old value back into the dataset, so the list shows it without
        // being reopened.
        EXPECT_EQ(ds.value(QStringLiteral("NAZWISKO")).toString(), QStringLiteral("Nowak Ewa"));
    }
    // Nothing changed: the close box closes without a question.
    ds.edit();
    EXPECT_FALSE(run(QStringLiteral("Edycja klienta"), [&](TForm_EdycjaTabeli &d) { d.close(); }));
    EXPECT_EQ(prompts.count(Kind::Ask), 0);
    EXPECT_EQ(committed(QStringLiteral("select NAZWISKO from KLIENCI where ID = 1")).toString(), QStringLiteral("Nowak Ewa"));
}

TEST_F(EdycjaTabeliTest, EnterOutsideAnEditorSaves)
{
    // Enter has two meanings: inside a cell editor it finishes the cell, and outside it presses
    // OK. The test presses it once in each place.
    fb::Dataset &ds = openClients();
    ASSERT_TRUE(ds.locate(1));
    ds.edit();
    const bool saved = run(QStringLiteral("Edycja klienta"), [&](TForm_EdycjaTabeli &d) {
        auto *line = openEditor<QLineEdit>(d, row(d, "EMAIL"));
        ASSERT_NE(line, nullptr);
        line->selectAll();
        QTest::keyClicks(line, QStringLiteral("e@x.pl"));
        QTest::keyClick(line, Qt::Key_Return);    // ends the cell's editing only
        // Lets the cell editor finish before the dialog is checked and the second Enter is sent.
        QApplication::processEvents();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.rowValue(row(d, "EMAIL")), QStringLiteral("e@x.pl"));
        QTest::keyClick(d.table(), Qt::Key_Return);   // the default button
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(committed(QStringLiteral("select EMAIL from KLIENCI where ID = 1")).toString(), QStringLiteral("e@x.pl"));
}

TEST_F(EdycjaTabeliTest, YesOnTheCloseQuestionClosesEvenWhenTheSaveFails)
{
    // With OK a failed save keeps the dialog open. After answering Yes on closing, the window goes
    // away even so: the question comes first, then the warning, and the new room is lost.
    fb::Dataset &ds = openRooms();
    prompts.expectAsk(QStringLiteral("Czy zapisać zmiany?"), Answer::Yes, QStringLiteral("Halvora2"));
    prompts.expectWarn(std::nullopt, QStringLiteral("UET.ZD.192"));
    ds.append();
    const bool saved = run(QStringLiteral("Edycja pokoju"), [&](TForm_EdycjaTabeli &d) {
        typeInto(d, row(d, "NUMER"), QStringLiteral("105"));   // MIEJSC stays empty
        d.close();
        EXPECT_FALSE(d.isVisible());
    });
    // The window closed, but nothing was saved, and the caller is told so.
    EXPECT_FALSE(saved);
    EXPECT_FALSE(ds.isEditing());
    EXPECT_EQ(committed(QStringLiteral("select count(*) from POKOJE")).toInt(), 1);
}

TEST_F(EdycjaTabeliTest, KindsByFieldTypeAndImpossibleDayMonth)
{
    // Without editAs() the field type decides: a date field gives DATA, and a bigint has no kind
    // of its own and is named after its type. OPIS is treated as day and month although it holds
    // ordinary text, to see what happens with unreadable dates.
    fb::Dataset &ds = newDataset(QStringLiteral(
        "select ID, DATAZGLOSZ, OPIS, cast(ID as bigint) as DUZE\nfrom UNIA\norder by ID"));
    grid->setColumns({
        GridColumn::text(QStringLiteral("ID"), QString(), 40),
        GridColumn::text(QStringLiteral("DATAZGLOSZ"), QStringLiteral("Data"), 80),
        GridColumn::text(QStringLiteral("OPIS"), QStringLiteral("Opis"), 80).editAs(QStringLiteral("DATADDMM")),
        GridColumn::text(QStringLiteral("DUZE"), QStringLiteral("Duże"), 80),
    });
    grid->setDataset(&ds);
    ds.open();
    // "Pierwsza" read as day and month: neither is a number, so 1 January.
    ds.edit();
    run(QStringLiteral("Edycja"), [&](TForm_EdycjaTabeli &d) {
        EXPECT_EQ(d.rowKind(row(d, "DATAZGLOSZ")), QStringLiteral("DATA"));
        EXPECT_EQ(d.rowValue(row(d, "DATAZGLOSZ")), QStringLiteral("01.03.2025"));
        EXPECT_EQ(d.rowKind(row(d, "DUZE")), QStringLiteral("ftLargeint"));
        EXPECT_EQ(d.rowValue(row(d, "OPIS")), QStringLiteral("01.01.2000"));
        EXPECT_EQ(d.displayText(row(d, "OPIS")), QStringLiteral("01 stycznia"));
        auto *date = openEditor<QDateEdit>(d, row(d, "DATAZGLOSZ"));
        ASSERT_NE(date, nullptr);
        EXPECT_EQ(date->date(), QDate(2025, 3, 1));
        date->setDate(QDate(2025, 4, 2));
        leave(d, row(d, "DATAZGLOSZ"));
        d.okButton()->click();
    });
    EXPECT_EQ(committed(QStringLiteral("select DATAZGLOSZ from UNIA where ID = 1")).toDate(), QDate(2025, 4, 2));
    // The row was not edited, yet saving writes back the date made from it, so "Pierwsza" is
    // replaced.
    EXPECT_EQ(scalar(QStringLiteral("select OPIS from UNIA where ID = 1")).toString(), QStringLiteral("01.01.2000"));

    // A day the month does not have is reported and shows nothing.
    fb::Statement(session.transaction(), QStringLiteral("update UNIA set OPIS = '30.02' where ID = 1")).execute();
    // The list is read again so that the editor gets the new text, "30.02", instead of the one it
    // had loaded.
    tdm->ReopenAndLocate(ds, 1);
    prompts.expectWarn(QStringLiteral("Błędna data: '30.02.2000'"), QStringLiteral("UFP.SNTD.985"));
    ds.edit();
    run(QStringLiteral("Edycja"), [&](TForm_EdycjaTabeli &d) {
        // The value keeps the impossible date as text; only the words shown for it are left out.
        EXPECT_EQ(d.rowValue(row(d, "OPIS")), QStringLiteral("30.02.2000"));
        EXPECT_EQ(d.displayText(row(d, "OPIS")), QString());
        d.cancelButton()->click();
    });
}

// ---------------------------------------------------------------- layout

TEST_F(EdycjaTabeliTest, WindowLayoutFollowsTheRows)
{
    // The window has no fixed size: the height follows the rows, and the caption column follows
    // the longest caption. The expected sizes are worked out from the table's own font, so they
    // hold on systems with other fonts.
    fb::Dataset &ds = openRooms();
    ASSERT_TRUE(ds.locate(1));
    ds.edit();
    run(QStringLiteral("Edycja pokoju"), [&](TForm_EdycjaTabeli &d) {
        QTableWidget *t = d.table();
        const QFontMetrics fm(t->font());
        int widest = 0;
        int rowsHeight = 0;
        for (int r = 0; r < d.rowCount(); ++r) {
            widest = qMax(widest, fm.horizontalAdvance(d.rowCaption(r)));
            // One pixel is added per row. For the eight rows here, seven of 22 and one memo row of
            // 44, the sum is 7 * 23 + 45 = 206.
            rowsHeight += t->rowHeight(r) + 1;
            EXPECT_EQ(t->rowHeight(r), d.rowKind(r) == QLatin1String("MEMO") ? 44 : 22) << r;
        }
        // The widest caption plus 20, but never narrower than 100.
        EXPECT_EQ(t->columnWidth(0), qMax(widest + 20, 100));
        EXPECT_EQ(t->columnWidth(2), 22);
        EXPECT_FALSE(t->isColumnHidden(2));
        // With the 206 from above the window is 289 high.
        EXPECT_EQ(d.height(), 33 + 50 + rowsHeight);
        // Only the value column is ever current.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(3, 0)).center());
        QApplication::processEvents();
        // The click went to the caption, yet the value cell of the same row became current.
        EXPECT_EQ(t->currentIndex(), t->model()->index(3, 1));
        // Sky blue while the grid has the focus, silver otherwise.
        t->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(t->palette().color(QPalette::Active, QPalette::Highlight), QColor(166, 202, 240));
        // Moving the focus to the button is what has to change the highlight; the current cell
        // stays where it was.
        d.okButton()->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(t->palette().color(QPalette::Active, QPalette::Highlight), QColor(192, 192, 192));
        d.cancelButton()->click();
    });

    // No chooser rows: no button column; a long caption widens the captions.
    openStandards();
    // The caption is changed on the grid's column before the dialog runs, because the rows and
    // their widths are made from it then.
    grid->mutableColumn(QStringLiteral("NAZWA"))->caption = QStringLiteral("Nazwa standardu pokojów hotelowych");
    grid->dataset()->edit();
    run(QStringLiteral("Edycja standardu pokojów"), [&](TForm_EdycjaTabeli &d) {
        QTableWidget *t = d.table();
        EXPECT_TRUE(t->isColumnHidden(2));
        EXPECT_EQ(t->columnWidth(0),
                  qMax(QFontMetrics(t->font()).horizontalAdvance(QStringLiteral("Nazwa standardu pokojów hotelowych")) + 20,
                       100));
        d.cancelButton()->click();
    });
}

// ---------------------------------------------------------------- main window ties

TEST_F(EdycjaTabeliTest, InstanceAndColourLayoutBelongToTheMainWindow)
{
    dialog.reset();   // no editor exists yet
    // A main window is needed here, as the shared editor becomes its child and the colour layout
    // is kept in it.
    auto main = std::make_unique<TForm_1HV2>();
    Session::setInstance(&session);
    TForm_EdycjaTabeli *made = TForm_EdycjaTabeli::instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parentWidget(), main.get());
    // Asking again returns the same editor and does not build a second one.
    EXPECT_EQ(TForm_EdycjaTabeli::instance(), made);

    // The editor's chooser reads and writes the main window's layout.
    ColorChooser *chooser = made->colorChooser();
    ColorChooser::setSharedLayout(3);
    // Differs from the 3 set just before, so opening in layout 2 proves that the main window's
    // setting is the one used.
    main->setColourChooserLayout(2);
    chooser->showPopup();
    EXPECT_EQ(chooser->colorPalette()->paletteLayout(), 2);
    chooser->colorPalette()->layoutButton(1)->click();
    // The other direction: switching in the palette is stored in the main window at once.
    EXPECT_EQ(main->colourChooserLayout(), 1);
    chooser->hidePopup();
    main->setColourChooserLayout(7);   // unknown layouts count as the default
    EXPECT_EQ(chooser->layout(), 3);
    // The same rule when set from the chooser's side: 7 is unknown, so the main window ends up
    // with 3.
    chooser->setLayout(7);
    EXPECT_EQ(main->colourChooserLayout(), 3);
    ColorChooser::setSharedLayout(3);
    // The editor is a child of this window and is deleted with it, so neither made nor chooser may
    // be used after this.
    main.reset();
    Session::setInstance(&session);
}

} // namespace
