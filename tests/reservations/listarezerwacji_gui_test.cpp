// The reservation list: its rows and columns, the client, date, month and
// status filters, the checked order, choose mode, delete, add and edit.
#include "reservations/ui/TForm_ListaRezerwacji.h"

#include "data/base/IniFile.h"
#include "data/DataServices.h"
#include "data/Session.h"
#include "data/fb/Dataset.h"
#include "data/fb/Statement.h"
#include "reservations/ui/TForm_Kalkulator.h"
#include "reservations/ui/TForm_Rezerwacja.h"
#include "ui/Choosers.h"
#include "ui/grid/ListGrid.h"
#include "support/NextModal.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDataDir.h"
#include "support/BookingListRows.h"
#include "support/ServicesFixture.h"
#include "support/TempDatabase.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using namespace hv;
using hv::test::ScriptedPrompts;

namespace {

// Drives the reservation list on the fixture's four bookings and checks its rows, filters, order
// and actions. A test calls prepare with a mode, the booking to stand on, a client (0 for none)
// and the client's name, then changes something and compares the listed IDs, which checks
// selection and order together. Changes of dates and statuses start a timer and need
// waitForReload, while choosing or removing a client reads the list at once. The editor tests also
// build the calculator and the editor, which the list opens as a modal window.
class ListaRezerwacjiTest : public hv::test::ServicesFixture
{
protected:
    QString fixture() const override { return QString::fromUtf8(hv::test::kBookingListRows); }

    void SetUp() override
    {
        // The window is built on running services and destroyed before they are taken down, so it
        // never works without them.
        ServicesFixture::SetUp();
        window = std::make_unique<TForm_ListaRezerwacji>();
    }
    void TearDown() override
    {
        window.reset();
        ServicesFixture::TearDown();
    }

    // The IDs come in the order of the rows. A missing or closed dataset counts as an empty list,
    // which is what a failed read is checked against.
    QList<qint64> listed() const
    {
        QList<qint64> ids;
        fb::Dataset *ds = window->dataset();
        if (!ds || !ds->isOpen())
            return ids;
        for (int r = 0; r < ds->rowCount(); ++r)
            ids << ds->value(r, ds->idField()).toLongLong();
        return ids;
    }
    qint64 currentId() const { return window->dataset() ? window->dataset()->currentId() : -1; }
    // Gives -1 when the booking is not listed.
    int rowOf(qint64 id) const { return int(listed().indexOf(id)); }

    // Waits for the filter timer to fire and the list to be read again.
    void waitForReload()
    {
        // The timer must already be running, so a call with no filter change before it fails here
        // instead of passing without a reload. A failed ASSERT leaves only this helper, and the
        // test goes on.
        ASSERT_TRUE(window->filterTimer().isActive());
        EXPECT_EQ(window->filterTimer().interval(), 200);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->filterTimer().isActive(); }, 3000));
    }

    // The whole year 2025 in the date filter.
    void wholeYear()
    {
        // Setting the dates they already have would emit no change and start no timer, and
        // waitForReload would fail. The list is read directly instead; this matters when a test
        // calls the helper several times.
        if (window->date1Edit()->date() == QDate(2025, 1, 1) && window->date2Edit()->date() == QDate(2025, 12, 31)) {
            window->reloadList();
            return;
        }
        window->date1Edit()->setDate(QDate(2025, 1, 1));
        window->date2Edit()->setDate(QDate(2025, 12, 31));
        waitForReload();
    }

    // Keys reach the window's shortcuts only while it is the active window.
    void activate()
    {
        // Some platforms do not activate a new window by themselves, so after a second it is
        // activated explicitly and given more time.
        if (!QTest::qWaitFor([&] { return window->isActiveWindow(); }, 1000))
            QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->isActiveWindow(); }, 3000));
    }

    qint64 dbCount(const QString &sql)
    {
        fb::Statement st(session.transaction(), sql);
        st.execute();
        // A query without a row gives -1, which cannot be mistaken for a count of 0.
        const qint64 n = st.next() ? st.toInt(0) : -1;
        st.close();
        return n;
    }

    std::unique_ptr<TForm_ListaRezerwacji> window;
};

} // namespace

TEST_F(ListaRezerwacjiTest, ColumnsAndComputedValues)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Lista Rezerwacji"));
    EXPECT_EQ(TForm_ListaRezerwacji::instance(), window.get());
    ListGrid *grid = window->grid();
    QStringList captions;
    // Only visible columns are compared, in their order on screen, so a moved or newly shown
    // column fails here as well as a renamed one.
    for (const QString &field : grid->visibleFields())
        captions << grid->findColumn(field)->caption;
    EXPECT_EQ(captions, (QStringList{"Nr rezerwacji", "Klient", "Data od", "Data do", "Osób", "Pokoi", "Brutto",
                                     "Przedpłata", "Wpłacono", "Pozostało", "Status opłat", "Opis"}));

    // By the client: every booking of that client whatever the dates.
    window->prepare(TForm_ListaRezerwacji::BrowseMode, 1, 1, QString());
    ASSERT_EQ(listed(), (QList<qint64>{1, 4}));
    const int r = rowOf(1);
    EXPECT_EQ(grid->cellText(r, QStringLiteral("_Numer")), QStringLiteral("1/01.04.2025"));
    EXPECT_EQ(grid->cellText(r, QStringLiteral("NAZWISKO")), QStringLiteral("O'Brien Anna"));
    // Booking 1 has two lines, 1-3 May and 10-12 May. The row shows the earliest start and the
    // latest end, so the gap between the stays is not visible in it.
    EXPECT_EQ(grid->cellText(r, QStringLiteral("DATA1")), QStringLiteral("01-05-2025"));
    EXPECT_EQ(grid->cellText(r, QStringLiteral("DATA2")), QStringLiteral("12-05-2025"));
    EXPECT_EQ(grid->cellText(r, QStringLiteral("OSOB")), QStringLiteral("5"));
    EXPECT_EQ(grid->cellText(r, QStringLiteral("POKOI")), QStringLiteral("2"));
    EXPECT_EQ(grid->cellText(r, QStringLiteral("BRUTTO")), QString::fromUtf8("1\u00A0000,00"));
    EXPECT_EQ(grid->cellText(r, QStringLiteral("PPLATA")), QStringLiteral("100,00"));
    EXPECT_EQ(grid->cellText(r, QStringLiteral("WPLAC")), QStringLiteral("0,00"));
    // What remains is the gross amount less what was paid: 1000 - 0 = 1000. The prepayment of 100
    // is only expected, not paid, and does not lower it.
    EXPECT_EQ(grid->cellText(r, QStringLiteral("POZOSTALO")), QString::fromUtf8("1\u00A0000,00"));
    EXPECT_EQ(grid->cellText(r, QStringLiteral("STATUS")), QStringLiteral("Rezerwacja"));
    EXPECT_EQ(grid->cellText(r, QStringLiteral("OPIS")), QStringLiteral("dwa pokoje"));
    EXPECT_EQ(grid->cellBackground(grid->cellIndex(r, QStringLiteral("WPLAC"))), QColor(0xE3, 0xF9, 0xE3));
    EXPECT_EQ(grid->cellBackground(grid->cellIndex(r, QStringLiteral("POZOSTALO"))), QColor(0xFF, 0xF0, 0xF0));

    // Context menu: Dodaj, Edytuj, Usuń, separator, Kolumny.
    QStringList menu;
    for (QAction *a : window->contextMenu()->actions())
        menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(menu, (QStringList{"Dodaj", "Edytuj", "Usuń", "-", "Kolumny"}));
    window->show();
    window->grab().save(QStringLiteral("/tmp/listarezerwacji_client.png"));
    window->hide();
}

TEST_F(ListaRezerwacjiTest, OpeningFromTheChartLinkFiltersByClientAndPositions)
{
    // The second argument selects booking 4 and the third filters by client 1. With a client
    // given, the date filter starts switched off, so bookings from any time are listed.
    window->prepare(TForm_ListaRezerwacji::BrowseMode, 4, 1, QStringLiteral("O'Brien Anna"));
    EXPECT_EQ(window->clientEdit()->text(), QStringLiteral("O'Brien Anna"));
    EXPECT_EQ(window->clientFilterId(), 1);
    EXPECT_FALSE(window->dateCheck()->isChecked());
    EXPECT_FALSE(window->date2Edit()->isEnabled());
    EXPECT_EQ(listed(), (QList<qint64>{1, 4}));
    EXPECT_EQ(currentId(), 4);
    EXPECT_TRUE(window->choosePanel()->isHidden());
    // With no status button pressed, bookings of every status are listed.
    for (const char *code : {"R", "P", "Z"})
        EXPECT_FALSE(window->statusButton(QString::fromLatin1(code))->isChecked());
    // The month chooser shows this month.
    EXPECT_EQ(window->monthCombo()->currentIndex(), QDate::currentDate().month() - 1);
    EXPECT_EQ(window->yearSpin()->value(), QDate::currentDate().year());
    // With a client the date filter may be switched on and off.
    window->dateCheck()->setChecked(true);
    EXPECT_TRUE(window->date2Edit()->isEnabled());
    // Both dates are set before the event loop runs again, so a single reload sees the complete
    // range. Booking 1 lies in May and drops out, which leaves booking 4.
    window->date1Edit()->setDate(QDate(2025, 7, 1));
    window->date2Edit()->setDate(QDate(2025, 8, 31));
    waitForReload();
    EXPECT_EQ(listed(), (QList<qint64>{4}));
    window->dateCheck()->setChecked(false);
    EXPECT_FALSE(window->dateCheck()->isChecked());
    waitForReload();
    EXPECT_EQ(listed(), (QList<qint64>{1, 4}));
}

TEST_F(ListaRezerwacjiTest, DateFilterKeepsBookingsWithAnOverlappingLine)
{
    // Without a client the list would be unlimited, so the date filter starts switched on.
    window->prepare(TForm_ListaRezerwacji::BrowseMode, 0, 0, QString());
    EXPECT_TRUE(window->dateCheck()->isChecked());
    EXPECT_TRUE(window->clientEdit()->text().isEmpty());
    EXPECT_EQ(window->clientEdit()->placeholderText(), QStringLiteral("Klient"));

    struct Case { QDate from, to; QList<qint64> ids; };
    // Listed are bookings with at least one line touching the range. In the range from 12 May to
    // 20 June, booking 1 is kept by the last day of its second line; booking 3 comes before it
    // because the default order is by DATAZGLOSZ.
    const Case cases[] = {
        // booking 1 has 1-3 and 10-12 May: nothing of it lies in 5-8 May
        {QDate(2025, 5, 5), QDate(2025, 5, 8), {2}},
        // both ends count
        {QDate(2025, 5, 3), QDate(2025, 5, 3), {1}},
        {QDate(2025, 5, 12), QDate(2025, 6, 20), {3, 1}},
        {QDate(2025, 9, 1), QDate(2025, 9, 30), {}},
        {QDate(2025, 1, 1), QDate(2025, 12, 31), {3, 2, 1, 4}},
    };
    // Each range differs from the one before it, which is what starts the timer that waitForReload
    // expects.
    for (const Case &c : cases) {
        window->date1Edit()->setDate(c.from);
        window->date2Edit()->setDate(c.to);
        waitForReload();
        EXPECT_EQ(listed(), c.ids) << c.from.toString().toStdString() << " " << c.to.toString().toStdString();
    }

    // Without a client the date filter cannot be switched off.
    window->dateCheck()->setChecked(false);
    // The box jumps back to checked, because the dates are the only limit left when no client is
    // chosen.
    EXPECT_TRUE(window->dateCheck()->isChecked());
    EXPECT_TRUE(window->date2Edit()->isEnabled());
}

TEST_F(ListaRezerwacjiTest, MonthChooserSetsTheWholeMonth)
{
    window->prepare(TForm_ListaRezerwacji::BrowseMode, 0, 0, QString());
    EXPECT_EQ(window->monthButton()->toolTip(), QStringLiteral("Ustaw daty dla wybranego miesiąca"));
    EXPECT_TRUE(window->monthPanel()->isHidden());
    // The button is a toggle: the panel stays open for as long as it is checked.
    window->monthButton()->setChecked(true);
    EXPECT_FALSE(window->monthPanel()->isHidden());
    EXPECT_EQ(window->monthCombo()->itemText(0), QStringLiteral("styczeń"));
    EXPECT_EQ(window->monthCombo()->itemText(11), QStringLiteral("grudzień"));
    EXPECT_EQ(window->yearSpin()->minimum(), 2000);
    EXPECT_EQ(window->yearSpin()->maximum(), 2999);

    window->yearSpin()->setValue(2025);
    window->monthCombo()->setCurrentIndex(5);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand. The index counts from 0, so 5 is June and the dates become 1 and 30
    // June.
    emit window->monthCombo()->activated(5);
    EXPECT_EQ(window->date1Edit()->date(), QDate(2025, 6, 1));
    EXPECT_EQ(window->date2Edit()->date(), QDate(2025, 6, 30));
    EXPECT_TRUE(window->date2Edit()->isEnabled());
    waitForReload();
    EXPECT_EQ(listed(), (QList<qint64>{3}));

    // Here the month counts from 1, unlike the index of the combo box. February 2024 ends on the
    // 29th, so the last day has to come from the calendar.
    window->chooseMonth(2, 2024);
    EXPECT_EQ(window->date2Edit()->date(), QDate(2024, 2, 29));
    waitForReload();
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(ListaRezerwacjiTest, StatusButtons)
{
    window->prepare(TForm_ListaRezerwacji::BrowseMode, 0, 0, QString());
    wholeYear();
    QToolButton *r = window->statusButton(QStringLiteral("R"));
    QToolButton *p = window->statusButton(QStringLiteral("P"));
    QToolButton *z = window->statusButton(QStringLiteral("Z"));
    EXPECT_EQ(r->text(), QStringLiteral("Rezerwacja"));
    EXPECT_EQ(p->toolTip(), QStringLiteral("Status opłat 'Przedpłata'"));
    EXPECT_EQ(z->toolTip(), QStringLiteral("Status opłat 'Zapłacone'"));

    // The pressed buttons add up: P and Z together list bookings 2 and 3. The two clicks come
    // within one timer interval and lead to one reload.
    p->click();
    z->click();
    waitForReload();
    EXPECT_EQ(listed(), (QList<qint64>{3, 2}));
    // All three statuses pressed give the same list as none pressed.
    r->click();
    waitForReload();
    EXPECT_EQ(listed(), (QList<qint64>{3, 2, 1, 4}));
    // Releasing R and P leaves Z alone, and booking 3 is the only one with that status.
    r->click();
    p->click();
    waitForReload();
    EXPECT_EQ(listed(), (QList<qint64>{3}));
    window->monthButton()->setChecked(true);
    window->show();
    window->grab().save(QStringLiteral("/tmp/listarezerwacji_status.png"));
    window->hide();
    window->monthButton()->setChecked(false);
    // Releasing the last button removes the status filter; it does not leave an empty list.
    z->click();
    waitForReload();
    EXPECT_EQ(listed(), (QList<qint64>{3, 2, 1, 4}));
    for (const QString &line : window->listSql())
        EXPECT_FALSE(line.contains(QLatin1String("'Z'")));   // codes are parameters too
}

TEST_F(ListaRezerwacjiTest, ClientFilterChosenAndRemoved)
{
    window->prepare(TForm_ListaRezerwacji::BrowseMode, 0, 0, QString());
    wholeYear();
    // The clients window in choose mode, preselecting the current filter client.
    QList<qint64> preselected;
    // Stands in for the clients window and records which client it was asked to preselect: 0 on
    // the first click, when there is no filter, and 1 on the second.
    Choosers::client() = [&](qint64 preselect) {
        preselected << preselect;
        return ChosenClient{1, QStringLiteral("O'Brien Anna"), QString()};
    };
    window->clientButton()->click();
    EXPECT_EQ(window->clientEdit()->text(), QStringLiteral("O'Brien Anna"));
    // No waiting is needed here, since a chosen client reloads the list without the timer.
    EXPECT_EQ(listed(), (QList<qint64>{1, 4}));
    window->clientButton()->click();
    EXPECT_EQ(preselected, (QList<qint64>{0, 1}));
    Choosers::client() = nullptr;

    // Typing does nothing; Backspace removes the filter and switches the dates on.
    window->dateCheck()->setChecked(false);
    waitForReload();
    QTest::keyClicks(window->clientEdit(), QStringLiteral("x"));
    EXPECT_EQ(window->clientEdit()->text(), QStringLiteral("O'Brien Anna"));
    EXPECT_EQ(window->clientFilterId(), 1);
    // The dates come back on together with the removal, because a list without a client may not be
    // unlimited. The range is still the whole year, so all four bookings return.
    QTest::keyClick(window->clientEdit(), Qt::Key_Backspace);
    EXPECT_EQ(window->clientFilterId(), 0);
    EXPECT_TRUE(window->clientEdit()->text().isEmpty());
    EXPECT_TRUE(window->dateCheck()->isChecked());
    EXPECT_EQ(listed(), (QList<qint64>{3, 2, 1, 4}));
}

TEST_F(ListaRezerwacjiTest, OrderFromTheSettingsFileIsChecked)
{
    struct Case { const char *stored; const char *used; QList<qint64> ids; };
    // The stored text is accepted only as a whole: one known field, optionally followed by desc.
    // Anything else falls back to DATAZGLOSZ and is not cut down to its valid part, as "BRUTTO
    // desc, ID" shows. _Numer is refused too, although it is a column of the grid.
    const Case cases[] = {
        {"BRUTTO desc", "BRUTTO desc", {1, 2, 3, 4}},
        {"POZOSTALO", "POZOSTALO", {3, 4, 2, 1}},
        {"DATA2", "DATA2", {2, 1, 3, 4}},
        {"ID desc", "ID desc", {4, 3, 2, 1}},
        {"DATAZGLOSZ", "DATAZGLOSZ", {3, 2, 1, 4}},
        {"DATAZGLOSZ; delete from UNIA", "DATAZGLOSZ", {3, 2, 1, 4}},
        {"(select 1 from RDB$DATABASE)", "DATAZGLOSZ", {3, 2, 1, 4}},
        {"HASLO", "DATAZGLOSZ", {3, 2, 1, 4}},
        {"_Numer", "DATAZGLOSZ", {3, 2, 1, 4}},
        {"BRUTTO desc, ID", "DATAZGLOSZ", {3, 2, 1, 4}},
        {"", "DATAZGLOSZ", {3, 2, 1, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        IniFile ini;
        ini.writeString(QStringLiteral("ListaRezerwacji"), QStringLiteral("OrderBy"), QString::fromLatin1(c.stored));
        // The order is loaded before prepare, so the list read next already uses it.
        window->loadSettings(ini);
        EXPECT_EQ(window->orderBy(), QString::fromLatin1(c.used));
        window->prepare(TForm_ListaRezerwacji::BrowseMode, 0, 0, QString());
        wholeYear();
        EXPECT_EQ(listed(), c.ids);
        // The order clause is the last line of the query, and it must carry the checked text
        // rather than the stored one.
        EXPECT_EQ(window->listSql().last(), QStringLiteral("order by ") + QString::fromLatin1(c.used));
    }
    // All four bookings are still there, so the delete in one of the stored texts was not run.
    EXPECT_EQ(dbCount(QStringLiteral("select count(*) from UNIA")), 4);

    // The order is saved with the settings.
    IniFile out;
    // The last case stored an empty text, so this shows that the order in use is written and not
    // the text that was read.
    window->saveSettings(out);
    EXPECT_EQ(out.readString(QStringLiteral("ListaRezerwacji"), QStringLiteral("OrderBy")), QStringLiteral("DATAZGLOSZ"));
}

TEST_F(ListaRezerwacjiTest, ColumnLayoutFromTheSettingsKeepsTheNumberFirst)
{
    IniFile ini;
    // Column widths are read and saved under this section name, so a different name would leave
    // existing saved layouts unread.
    const QString section = window->grid()->layoutSection();
    EXPECT_EQ(section, QStringLiteral("Form_ListaRezerwacji_DBGrid1"));
    // The value is the width, and 0 hides the column. NAZWISKO is written before _Numer on
    // purpose: the file decides the order of the columns, but the booking number still comes
    // first.
    ini.writeString(section, QStringLiteral("NAZWISKO"), QStringLiteral("150"));
    ini.writeString(section, QStringLiteral("_Numer"), QStringLiteral("90"));
    ini.writeString(section, QStringLiteral("OPIS"), QStringLiteral("0"));
    window->loadSettings(ini);
    const QStringList shown = window->grid()->visibleFields();
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown.at(0), QStringLiteral("_Numer"));
    EXPECT_EQ(shown.at(1), QStringLiteral("NAZWISKO"));
    EXPECT_FALSE(shown.contains(QStringLiteral("OPIS")));
    EXPECT_EQ(window->grid()->fieldWidth(QStringLiteral("NAZWISKO")), 150);

    IniFile out;
    window->saveSettings(out);
    EXPECT_EQ(out.readString(section, QStringLiteral("OPIS")), QStringLiteral("0"));
    EXPECT_EQ(out.readString(section, QStringLiteral("NAZWISKO")), QStringLiteral("150"));
    // ID is not a column the user can see, so no width is saved for it.
    EXPECT_TRUE(out.readString(section, QStringLiteral("ID")).isEmpty());
}

TEST_F(ListaRezerwacjiTest, SortingFromTheHeader)
{
    // Booking 2 may lie outside the dates prepare sets, so the range is widened first and the row
    // selected afterwards.
    window->prepare(TForm_ListaRezerwacji::BrowseMode, 2, 0, QString());
    wholeYear();
    ASSERT_TRUE(window->grid()->goToRow(rowOf(2)));
    // The booking number sorts by the booking's ID.
    emit window->grid()->sortRequested(QStringLiteral("_Numer"));
    EXPECT_EQ(window->orderBy(), QStringLiteral("ID"));
    EXPECT_EQ(listed(), (QList<qint64>{1, 2, 3, 4}));
    EXPECT_EQ(window->grid()->sortMarkField(), QStringLiteral("_Numer"));
    // The reload moves booking 2 to another row, and the selection follows the booking rather than
    // the row number.
    EXPECT_EQ(currentId(), 2);
    // Asking for the same column again turns the direction round; a different column, as below,
    // starts ascending.
    emit window->grid()->sortRequested(QStringLiteral("_Numer"));
    EXPECT_EQ(window->orderBy(), QStringLiteral("ID desc"));
    EXPECT_TRUE(window->grid()->sortMarkDescending());
    EXPECT_EQ(listed(), (QList<qint64>{4, 3, 2, 1}));
    emit window->grid()->sortRequested(QStringLiteral("NAZWISKO"));
    EXPECT_EQ(window->orderBy(), QStringLiteral("NAZWISKO"));
    EXPECT_EQ(window->grid()->sortMarkField(), QStringLiteral("NAZWISKO"));
    IniFile out;
    window->saveSettings(out);
    EXPECT_EQ(out.readString(QStringLiteral("ListaRezerwacji"), QStringLiteral("OrderBy")), QStringLiteral("NAZWISKO"));
}

TEST_F(ListaRezerwacjiTest, ChooseModeReturnsTheBooking)
{
    // The test installs no chooser itself, so building the window must have done it. It is checked
    // first because it is called below.
    ASSERT_TRUE(Choosers::booking());
    bool okEnabledEmpty = true;
    bool okEnabled = false;
    // Set before the chooser is called, since that call returns only when the window closes.
    test::NextModal modal([&](QWidget *w) {
        EXPECT_EQ(w, window.get());
        // The preselected booking is outside this month's dates: nothing to choose yet.
        okEnabledEmpty = window->okButton()->isEnabled();
        EXPECT_FALSE(window->choosePanel()->isHidden());
        window->date1Edit()->setDate(QDate(2025, 1, 1));
        window->date2Edit()->setDate(QDate(2025, 12, 31));
        ASSERT_TRUE(QTest::qWaitFor([&] { return listed().size() == 4; }, 3000));
        okEnabled = window->okButton()->isEnabled();
        // Row 3 is chosen although booking 2 was preselected, so the result below must come from
        // the current row and not from the argument.
        window->grid()->goToRow(rowOf(3));
        // Return reaches the window through a shortcut, which needs the window to be active.
        activate();
        window->grid()->setFocus();
        QTest::keyClick(window->grid(), Qt::Key_Return);
    });
    const qint64 id = Choosers::booking()(2);
    EXPECT_TRUE(modal.seen());
    EXPECT_EQ(id, 3);
    EXPECT_FALSE(okEnabledEmpty);
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(window->chosen().number, QStringLiteral("3/10.02.2025"));
    EXPECT_EQ(window->chosen().clientId, 2);
    EXPECT_EQ(window->chosen().clientName, QStringLiteral("Kowalski Jan"));

    // Esc leaves choose mode with nothing.
    test::NextModal esc([&](QWidget *) {
        activate();
        QTest::keyClick(window->grid(), Qt::Key_Escape);
    });
    EXPECT_EQ(window->execute(TForm_ListaRezerwacji::ChooseMode, 0), 0);
    EXPECT_TRUE(esc.seen());
    // The earlier choice of booking 3 must be cleared, or a cancelled window would still hand it
    // out.
    EXPECT_EQ(window->chosen().id, 0);
}

TEST_F(ListaRezerwacjiTest, DeleteAsksAndRemoves)
{
    window->prepare(TForm_ListaRezerwacji::BrowseMode, 1, 1, QString());
    ASSERT_EQ(currentId(), 1);
    // The question names the client and lists each line with its dates and room, so the user sees
    // everything that goes with the booking.
    const QString question = QString::fromUtf8("Na pewno usunąć wybraną rezerwację? \n\nO'Brien Anna"
                                               "\n01-05-2025 ÷ 03-05-2025,  Pokój '101'"
                                               "\n10-05-2025 ÷ 12-05-2025,  Pokój '102'");
    ScriptedPrompts prompts;
    // The answers are used in this order: the first attempt is declined and must change nothing,
    // the second is confirmed and deletes.
    prompts.expectAsk(question, Prompts::Answer::No, QString::fromUtf8("Usunięcie rezerwacji"));
    prompts.expectAsk(question, Prompts::Answer::Yes, QString::fromUtf8("Usunięcie rezerwacji"));
    QAction *usun = window->findChild<QAction *>(QStringLiteral("aUsun"));
    ASSERT_NE(usun, nullptr);
    ASSERT_TRUE(usun->isEnabled());
    usun->trigger();
    EXPECT_EQ(listed(), (QList<qint64>{1, 4}));
    usun->trigger();
    EXPECT_EQ(listed(), (QList<qint64>{4}));
    EXPECT_EQ(dbCount(QStringLiteral("select count(*) from UNIA where ID = 1")), 0);
    // The lines have to go together with the booking; rows left in REZERWACJE would belong to no
    // booking.
    EXPECT_EQ(dbCount(QStringLiteral("select count(*) from REZERWACJE where UNIA_ID = 1")), 0);

    // An empty list has nothing to edit or delete; adding stays possible.
    window->setClientFilter(3, QStringLiteral("Nowak Ewa"));
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_FALSE(usun->isEnabled());
    EXPECT_FALSE(window->findChild<QAction *>(QStringLiteral("aEdytuj"))->isEnabled());
    EXPECT_TRUE(window->findChild<QAction *>(QStringLiteral("aDodaj"))->isEnabled());
}

TEST_F(ListaRezerwacjiTest, ABookingWithPaymentsIsRefusedBeforeTheQuestion)
{
    exec(QStringLiteral("insert into WPLATY (ID, UNIA_ID, DATA, KWOTA) values (1, 1, '2025-04-02', 100)"));
    window->prepare(TForm_ListaRezerwacji::BrowseMode, 1, 1, QString());
    ASSERT_EQ(currentId(), 1);
    ScriptedPrompts prompts;
    prompts.expectWarn(std::nullopt, QString::fromUtf8("Usunięcie rezerwacji"));
    window->findChild<QAction *>(QStringLiteral("aUsun"))->trigger();
    EXPECT_EQ(prompts.count(ScriptedPrompts::Kind::Ask), 0);
    ASSERT_EQ(prompts.count(ScriptedPrompts::Kind::Warn), 1);
    EXPECT_TRUE(prompts.callsOf(ScriptedPrompts::Kind::Warn).front().text.contains(QString::fromUtf8("wpłaty")));
    EXPECT_EQ(listed(), (QList<qint64>{1, 4}));
    EXPECT_EQ(dbCount(QStringLiteral("select count(*) from UNIA where ID = 1")), 1);
}

TEST_F(ListaRezerwacjiTest, TypingFindsARowAndAClickEndsTheSearch)
{
    window->prepare(TForm_ListaRezerwacji::BrowseMode, 0, 0, QString());
    wholeYear();
    window->show();
    ListGrid *grid = window->grid();
    // The first row is booking 3 of Kowalski, so finding O'Brien really has to move the current
    // row.
    ASSERT_TRUE(grid->goToRow(0));
    grid->setCurrentField(QStringLiteral("NAZWISKO"));
    // The search runs in the current column and shows its text in capitals; typing in small
    // letters still finds the name.
    QTest::keyClicks(grid, QStringLiteral("o'b"));
    EXPECT_EQ(grid->searchText(), QStringLiteral("O'B"));
    EXPECT_EQ(window->dataset()->value(QStringLiteral("NAZWISKO")).toString(), QStringLiteral("O'Brien Anna"));
    window->grab().save(QStringLiteral("/tmp/listarezerwacji_search.png"));
    // The cell's rectangle is taken while the window is shown, so that the click lands on a
    // laid-out cell.
    const QRect cell = grid->cellRect(0, QStringLiteral("OPIS"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(grid->searchText().isEmpty());
    window->hide();
}

TEST_F(ListaRezerwacjiTest, EscClearsTheSearchBeforeAnythingElse)
{
    window->prepare(TForm_ListaRezerwacji::BrowseMode, 0, 1, QString());
    window->show();
    window->grid()->setCurrentField(QStringLiteral("NAZWISKO"));
    window->grid()->setSearchText(QStringLiteral("O'B"));
    QAction *zamknij = window->findChild<QAction *>(QStringLiteral("aZamknij"));
    // The first trigger is used up by clearing the search, so one press never does two things.
    zamknij->trigger();
    EXPECT_TRUE(window->grid()->searchText().isEmpty());
    // In browse mode Esc does not close the window.
    zamknij->trigger();
    EXPECT_TRUE(window->isVisible());
    window->grid()->setSearchText(QStringLiteral("O'B"));
    // Reloading clears the search as well.
    window->findChild<QAction *>(QStringLiteral("aPrzeladuj"))->trigger();
    EXPECT_TRUE(window->grid()->searchText().isEmpty());
    window->hide();
}

// The reservation editor opened from the list.
class ListaRezerwacjiEditorTest : public ListaRezerwacjiTest
{
protected:
    void SetUp() override
    {
        ListaRezerwacjiTest::SetUp();
        // The calculator is built before the editor and destroyed after it, so the editor never
        // outlives the window it gets prices from.
        calculator = std::make_unique<TForm_Kalkulator>();
        editor = std::make_unique<TForm_Rezerwacja>();
    }
    void TearDown() override
    {
        Choosers::room() = nullptr;
        Choosers::client() = nullptr;
        editor.reset();
        calculator.reset();
        ListaRezerwacjiTest::TearDown();
    }
    std::unique_ptr<TForm_Kalkulator> calculator;
    std::unique_ptr<TForm_Rezerwacja> editor;
};

TEST_F(ListaRezerwacjiEditorTest, EditReopensOnTheSameBooking)
{
    window->prepare(TForm_ListaRezerwacji::BrowseMode, 4, 1, QString());
    ASSERT_EQ(currentId(), 4);
    QString caption;
    // The editor is closed without saving; the list must still come back to booking 4 with the
    // same rows.
    test::NextModal modal([&](QWidget *w) {
        caption = w->windowTitle();
        w->close();
    });
    window->findChild<QAction *>(QStringLiteral("aEdytuj"))->trigger();
    EXPECT_TRUE(modal.seen());
    EXPECT_TRUE(caption.contains(QStringLiteral("4/20.05.2025"))) << caption.toStdString();
    EXPECT_EQ(currentId(), 4);
    EXPECT_EQ(listed(), (QList<qint64>{1, 4}));
}

TEST_F(ListaRezerwacjiEditorTest, AddBooksTheChosenRoomFromToday)
{
    window->prepare(TForm_ListaRezerwacji::BrowseMode, 0, 0, QString());
    const QDate today = QDate::currentDate();
    Choosers::room() = [](qint64) { return qint64(3); };
    Choosers::client() = [](qint64) { return ChosenClient{3, QStringLiteral("Nowak Ewa"), QString()}; };
    bool saved = false;
    test::NextModal modal([&](QWidget *w) {
        EXPECT_EQ(w, editor.get());
        // Saving happens while the editor is open, because the trigger below returns only after it
        // has closed.
        saved = editor->save();
        w->close();
    });
    window->findChild<QAction *>(QStringLiteral("aDodaj"))->trigger();
    ASSERT_TRUE(modal.seen());
    ASSERT_TRUE(saved);
    fb::Statement st(session.transaction(),
                     QStringLiteral("select U.ID, R.POKOJ_ID, R.DATA1, R.DATA2 from UNIA U join REZERWACJE R on R.UNIA_ID = U.ID"
                                    " where U.KLIENT_ID = 3"));
    st.execute();
    ASSERT_TRUE(st.next());
    const qint64 newId = st.toInt(0);
    EXPECT_EQ(st.toInt(1), 3);
    EXPECT_EQ(st.toDate(2), today);
    // The stay offered is a single night, from today to tomorrow.
    EXPECT_EQ(st.toDate(3), today.addDays(1));
    st.close();
    // This month is in the date filter: the new booking is listed and current.
    EXPECT_TRUE(listed().contains(newId));
    EXPECT_EQ(currentId(), newId);

    // No room chosen: nothing opens.
    Choosers::room() = [](qint64) { return qint64(0); };
    window->findChild<QAction *>(QStringLiteral("aDodaj"))->trigger();
    EXPECT_EQ(dbCount(QStringLiteral("select count(*) from UNIA")), 5);
}

TEST_F(ListaRezerwacjiTest, ReadingErrorIsReportedAndLeavesTheListEmpty)
{
    window->prepare(TForm_ListaRezerwacji::BrowseMode, 0, 1, QString());
    ASSERT_EQ(listed(), (QList<qint64>{1, 4}));
    // Losing the connection makes the next read fail. The rows shown before must not stay, since
    // the actions would then work on data that can no longer be read.
    session.disconnect();
    window->reloadList();
    EXPECT_TRUE(listed().isEmpty());
    QAction *edytuj = window->findChild<QAction *>(QStringLiteral("aEdytuj"));
    EXPECT_FALSE(edytuj->isEnabled());
    // The log is closed first so that everything written to it is in the file before it is read.
    tdm->log().close();
    QFile log(dataDir.filePath(QStringLiteral("Halvora2.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("[ULR.OTU.393]")));
}
