// The clients window over a temporary database: columns and actions, the
// filter bar, sorting and the order read from the settings file, choose mode,
// delete with its reference check, add and edit through the record editor,
// e-mail, settings and the client parameters.
#include "data/base/AppPaths.h"
#include "data/base/IniFile.h"
#include "app/TForm_1HV2.h"
#include "data/DataServices.h"
#include "data/Money.h"
#include "data/Session.h"
#include "data/fb/Dataset.h"
#include "data/fb/DatasetModel.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "masterdata/ui/TForm_EdycjaTabeli.h"
#include "documents/report/Printout.h"
#include "masterdata/ui/TForm_Klienci.h"
#include "notifications/MailHandOver.h"
#include "ui/Choosers.h"
#include "ui/grid/ListGrid.h"
#include "ui/grid/SearchBar.h"

#include "support/Grab.h"
#include "support/NextModal.h"
#include "support/PrintCapture.h"
#include "support/MailCapture.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDataDir.h"
#include "support/ServicesFixture.h"
#include "support/TempDatabase.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace hv;
using hv::test::NextModal;
using hv::test::ScriptedPrompts;
using Kind = ScriptedPrompts::Kind;

namespace {

// Names in the list's (binary) NAZWISKO order: Kowalski (1), Nowak_Firma (6),
// O'Brien (3), Zieliński (5), kowalczyk (2), Łukasiewicz (4). Client 3 has a booking.
const char *kFixture = R"SQL(
insert into KLIENCI (ID, NAZWISKO, ADRES, KONTAKT, EMAIL, NIP, PESEL, NRDOWODU, RABAT, OPIS)
  values (1, 'Kowalski Jan', 'ul. Polna 3' || ascii_char(10) || '00-001 Warszawa', '501 100 200', 'jan@example.pl',
          '5260001122', '80010112345', 'ABC123456', 10, null);
insert into KLIENCI (ID, NAZWISKO, ADRES, KONTAKT, EMAIL, RABAT)
  values (2, 'kowalczyk Anna', 'Rynek 1' || ascii_char(10) || '30-001 Kraków', '600 200 300', null, 0);
insert into KLIENCI (ID, NAZWISKO, ADRES, KONTAKT, EMAIL, RABAT, OPIS)
  values (3, 'O''Brien Patrick', 'Dublin Road 5', '700 300 400', 'pat@example.ie', 5, 'Gość z Irlandii');
insert into KLIENCI (ID, NAZWISKO, ADRES, KONTAKT, EMAIL, NRDOWODU, RABAT)
  values (4, 'Łukasiewicz Ewa', 'ul. O''Connora 2' || ascii_char(10) || '80-001 Gdańsk', '800 400 500',
          'ewa@example.pl', 'XYZ987654', 15);
insert into KLIENCI (ID, NAZWISKO, ADRES, KONTAKT, EMAIL, PESEL, RABAT)
  values (5, 'Zieliński Marek', 'pl. Wolności 9', '900 500 600', '', '75050512345', 0);
insert into KLIENCI (ID, NAZWISKO, ADRES, EMAIL, NIP, RABAT)
  values (6, 'Nowak_Firma Sp. z o.o.', 'ul. Długa 1', 'biuro@nowak.pl', '1234567890', 20);
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (1, 3, '2025-01-01', 0, 0, 0, 'R');
set generator GEN_KLIENCI_ID to 6;
)SQL";

// Binary order puts ASCII capitals first, then ASCII small letters, then the multi-byte "Ł". That
// is why kowalczyk (2) follows Zieliński (5) and Łukasiewicz (4) comes last. Expected lists
// elsewhere are subsets of this sequence unless a test changes the sort order.
const QList<qint64> kAllByName{1, 6, 3, 5, 2, 4};

// QTRY_* report through QtTest, which gtest does not see: this one returns the outcome.
bool waitFor(const std::function<bool()> &condition, int ms = 3000)
{
    // Events are processed while the condition is polled, so timers and focus changes can happen
    // during the wait. A condition that still fails after ms milliseconds gives false, which the
    // caller has to check.
    return QTest::qWaitFor(condition, ms);
}

// Acts on the next modal window of type T (windows already open are passed over).
template <typename T>
class WhenModal
{
public:
    // Create the object before the call that opens the window: that call blocks in its own event
    // loop, and the timer started here fires inside it. One object handles one window and then
    // stays idle, so a second window needs a second object.
    explicit WhenModal(std::function<void(T *)> handle)
        : m_handle(std::move(handle))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The cast fails for a modal window of another type, such as the clients window
            // underneath, so polling goes on until a visible T is on top.
            if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget()); w && w->isVisible()) {
                // Stopped before the handler runs, because the handler may start an event loop of
                // its own, and a further tick there would enter it a second time.
                m_timer.stop();
                // Set before the handler is called, so seen() tells that the window appeared, not
                // that the handler ran to its end. A failed ASSERT_ in the handler leaves it early
                // with this flag already true.
                m_seen = true;
                m_handle(w);
                // A handler that stopped half-way must not leave the window waiting.
                if (w->isVisible())
                    w->close();
            } else if (++m_ticks > 500) {
                // Gives up after about five seconds (500 ticks of 10 ms). seen() then stays false,
                // and the test reports the window that never came.
                m_timer.stop();
            }
        });
        m_timer.start();
    }
    bool seen() const { return m_seen; }

private:
    std::function<void(T *)> m_handle;
    QTimer m_timer;
    int m_ticks = 0;
    bool m_seen = false;
};

class KlienciTest : public hv::test::ServicesFixture
{
protected:
    QString fixture() const override { return QString::fromUtf8(kFixture); }

    void SetUp() override
    {
        ServicesFixture::SetUp();
        editor = std::make_unique<TForm_EdycjaTabeli>();
        window = std::make_unique<TForm_Klienci>();
    }
    void TearDown() override
    {
        window.reset();
        editor.reset();
        ServicesFixture::TearDown();
    }

    QAction *action(const char *name) const
    {
        // The search is by object name, through all the window's descendants. An unknown name is
        // recorded as a failure, but the null pointer is still returned to the caller.
        QAction *a = window->findChild<QAction *>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }

    // Reads the ids in dataset order, which lets one comparison check both the filter and the
    // sorting. A closed dataset gives an empty list, just as a filter that matches nobody does;
    // where the difference matters a test checks isOpen() as well.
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
    // -1 means that there is no dataset at all, which keeps it apart from every id in the fixture.
    qint64 currentId() const { return window->dataset() ? window->dataset()->currentId() : -1; }

    // A value straight from the database (committed or in the shared transaction).
    QVariant dbValue(const QString &sql)
    {
        // The session's own transaction is used, so the result does not prove a commit. Only the
        // first column of the first row is read. No row gives an invalid QVariant, which
        // toLongLong() turns into 0.
        fb::Statement st(session.transaction(), sql);
        st.execute();
        const QVariant v = st.next() ? st.value(0) : QVariant();
        st.close();
        return v;
    }
    qint64 clientCount() { return dbValue(QStringLiteral("select count(*) from KLIENCI")).toLongLong(); }

    // Opens the window modally, runs body inside it and closes it (when body did not).
    qint64 runWindow(int mode, qint64 clientId, const std::function<void()> &body)
    {
        // Has to be in place before execute(), which does not return until the window closes; the
        // handler runs inside that call. A failed ASSERT_ in body leaves body alone, so the
        // closing step after it is still reached.
        NextModal modal([&](QWidget *w) {
            EXPECT_EQ(w, window.get());
            // Keys need the window active and the focus where the window put it.
            if (!waitFor([&] { return window->isActiveWindow(); }, 1000))
                QApplication::setActiveWindow(window.get());
            EXPECT_TRUE(waitFor([&] { return window->isActiveWindow() && QApplication::focusWidget(); }));
            body();
            // A body that pressed OK or "Anuluj" has closed the window already. For the others
            // reject() ends execute(), without choosing anyone.
            if (window->isVisible())
                window->reject();
        });
        // Should the body never come, the window must not wait for ever.
        QTimer watchdog;
        // Thirty seconds for the whole body. A modal window lying over the clients window is
        // closed first, because its inner event loop has to end before execute() can return.
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            ADD_FAILURE() << "the clients window was still open after 30 s";
            if (QWidget *w = QApplication::activeModalWidget(); w && w != window.get())
                w->close();
            window->reject();
        });
        watchdog.start(30000);
        // Blocks until the window closes. The result is the id of the chosen client, or 0 when
        // nobody was chosen.
        const qint64 result = window->execute(mode, clientId);
        watchdog.stop();
        EXPECT_TRUE(modal.seen());
        return result;
    }

    // Types text into the value cell of field in the open record editor.
    static void typeIntoEditor(TForm_EdycjaTabeli *ed, const QString &field, const QString &text)
    {
        const int r = ed->rowOf(field);
        ASSERT_GT(r, 0) << qPrintable(field);
        // A cell editor closed before is gone, so the new one is found.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ed->setCurrentRow(r);
        QTableWidget *table = ed->table();
        table->edit(table->model()->index(r, 1));
        QWidget *cell = table->findChild<QWidget *>(QStringLiteral("Editor_") + field);
        ASSERT_NE(cell, nullptr) << qPrintable(field);
        if (auto *spin = qobject_cast<QDoubleSpinBox *>(cell)) {
            spin->selectAll();
            QTest::keyClicks(spin, text);
        } else if (auto *line = qobject_cast<QLineEdit *>(cell)) {
            line->setText(text);
        }
        // Moving to another row commits the cell, as leaving it does.
        ed->setCurrentRow(r == 1 ? 2 : 1);
    }

    void grab(const QString &name)
    {
        test::grabIfAsked(window.get(), QStringLiteral("klienci_") + name);
    }

    std::unique_ptr<TForm_EdycjaTabeli> editor;
    std::unique_ptr<TForm_Klienci> window;
};

// ---------------------------------------------------------------- the window

TEST_F(KlienciTest, ColumnsActionsMenusAndFilterBarAsTheReceptionistSeesThem)
{
    EXPECT_EQ(window->windowTitle(), "Klienci");
    EXPECT_EQ(window->objectName(), "Form_Klienci");
    EXPECT_EQ(window->grid()->objectName(), "DBGrid1");
    EXPECT_EQ(window->grid()->layoutSection(), "Form_Klienci_DBGrid1");
    EXPECT_EQ(TForm_Klienci::instance(), window.get());

    QStringList captions;
    for (const GridColumn &c : window->grid()->gridColumns())
        captions << c.field + "=" + c.caption + "/" + c.editMask;
    EXPECT_EQ(captions, (QStringList{"ID=/", "NAZWISKO=Nazwisko i imię/STRING", "ADRES=Adres/MEMO",
                                     "KRAJ=Kraj/STATUS", "KONTAKT=Kontakt/STRING", "EMAIL=Email/STRING",
                                     "RODZAJ=Rodzaj nabywcy/STATUS", "NIP=NIP/STRING", "PESEL=PESEL/STRING",
                                     "NRDOWODU=Nr dowodu/STRING", "RABAT=Rabat/FLOAT", "OPIS=Opis/MEMO",
                                     "JST=JST (jednostka samorządu)/CHECKBOX", "GV=Członek grupy VAT/CHECKBOX"}));
    // The two rare flags wait in the column chooser; the kind shows by its name.
    QStringList hidden;
    for (const GridColumn &c : window->grid()->gridColumns())
        if (!c.visible)
            hidden << c.field;
    EXPECT_EQ(hidden, (QStringList{"JST", "GV"}));
    for (const GridColumn &c : window->grid()->gridColumns())
        if (c.field == "RODZAJ") {
            ASSERT_TRUE(bool(c.format));
            EXPECT_EQ(c.format(QVariant(QStringLiteral("U"))), QStringLiteral("Firma z UE (VAT UE)"));
            EXPECT_EQ(c.format(QVariant()), QString());
        }
    EXPECT_TRUE(window->grid()->isFirstColumnPinned());

    struct A { const char *name; const char *caption; };
    for (const A &a : {A{"aDodaj", "Dodaj"}, A{"aEdytuj", "Edytuj"}, A{"aUsun", "Usuń"}, A{"aDrukuj", "Drukuj..."},
                       A{"aPrzeladuj", "Przeładuj"}, A{"aEMail", "EMail"}, A{"aKolumny", "Kolumny"},
                       A{"aSzukaj", ""}, A{"aSzukajNastepne", ""}, A{"aZamknij", ""}})
        EXPECT_EQ(action(a.name)->text(), QString::fromUtf8(a.caption)) << a.name;
    EXPECT_EQ(action("aSzukajNastepne")->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(action("aZamknij")->shortcut(), QKeySequence(Qt::Key_Escape));

    QStringList context;
    for (QAction *a : window->contextMenu()->actions())
        context << a->text();
    EXPECT_EQ(context, (QStringList{"Dodaj", "Usuń", "Edytuj", "Kolumny"}));

    EXPECT_EQ(window->filterCheck()->text(), "Filtruj:");
    EXPECT_EQ(window->nameFilter()->placeholderText(), "Nazwisko");
    EXPECT_EQ(window->addressFilter()->placeholderText(), "Adres");
    EXPECT_EQ(window->fieldFilter()->placeholderText(), "Kontakt");
    QStringList fields;
    for (QAction *a : window->fieldMenu()->actions())
        fields << a->text() + (a->isChecked() ? "*" : "");
    EXPECT_EQ(fields, (QStringList{"Kontakt*", "Email", "NIP", "PESEL", "Nr dowodu"}));

    // Choosing a column of the menu makes it the third box's column, placeholder and hint.
    window->fieldMenu()->actions().at(3)->trigger();
    EXPECT_EQ(window->filterField(), "PESEL");
    EXPECT_EQ(window->fieldFilter()->placeholderText(), "PESEL");
    EXPECT_EQ(window->fieldFilter()->toolTip(), "PESEL");
    EXPECT_FALSE(window->setFilterField("OPIS"));   // not one the box may search
    EXPECT_EQ(window->filterField(), "PESEL");

    runWindow(TForm_Klienci::ListMode, 0, [&] {
        EXPECT_FALSE(window->choosePanel()->isVisible());
        EXPECT_EQ(listed(), kAllByName);
        // Address on one line, discount with its sign.
        EXPECT_EQ(window->grid()->cellText(0, "RABAT"), "10,00 %");
        EXPECT_TRUE(window->grid()->horizontalHeader()->isSectionHidden(0) == false);
        EXPECT_TRUE(action("aDrukuj")->isEnabled());
        EXPECT_TRUE(action("aDodaj")->isEnabled());
        EXPECT_TRUE(action("aEdytuj")->isEnabled());
        EXPECT_TRUE(action("aUsun")->isEnabled());
        // The menu button stays down until 50 ms after its menu closes.
        window->fieldButton()->click();
        EXPECT_TRUE(window->fieldButton()->isDown());
        window->fieldMenu()->hide();
        EXPECT_TRUE(window->fieldButton()->isDown());
        EXPECT_TRUE(waitFor([&] { return !window->fieldButton()->isDown(); }));
        grab("list");
    });
}

// ---------------------------------------------------------------- filters

TEST_F(KlienciTest, FiltersMatchCaseInsensitiveSubstringsAndTakeTextLiterally)
{
    struct Case
    {
        const char *name;
        const char *address;
        const char *field;
        const char *fieldText;
        bool ticked;
        QList<qint64> expected;
    };
    const Case cases[] = {
        {"", "", "KONTAKT", "", false, kAllByName},
        {"kow", "", "KONTAKT", "", false, {1, 2}},
        {"KOW", "", "KONTAKT", "", false, {1, 2}},
        {"  kow  ", "", "KONTAKT", "", false, {1, 2}},
        {"'", "", "KONTAKT", "", false, {3}},
        {"o'brien", "", "KONTAKT", "", false, {3}},
        {"", "o'connora", "KONTAKT", "", false, {4}},
        {"' or 1=1 --", "", "KONTAKT", "", false, {}},
        {"łuk", "", "KONTAKT", "", false, {4}},
        {"ŁUKASIEWICZ", "", "KONTAKT", "", false, {4}},
        {"_", "", "KONTAKT", "", false, {6}},          // not a wildcard
        {"%", "", "KONTAKT", "", false, {}},
        {"", "warszawa", "KONTAKT", "", false, {1}},   // second line of the address
        {"kow", "kraków", "KONTAKT", "", false, {2}},  // boxes are joined by "and"
        {"", "", "KONTAKT", "300", false, {3, 2}},
        {"", "", "EMAIL", "example.pl", false, {1, 4}},
        {"", "", "NIP", "526", false, {1}},
        {"", "", "PESEL", "7505", false, {5}},
        {"", "", "NRDOWODU", "xyz", false, {4}},
        {"", "", "KONTAKT", "", true, {}},             // ticked, nothing typed: nobody
        {"", "", "KONTAKT", "   ", true, {}},
        {"kow", "", "KONTAKT", "", true, {1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 | %2 | %3=%4 | %5")
                         .arg(QString::fromUtf8(c.name), QString::fromUtf8(c.address), QString::fromLatin1(c.field),
                              QString::fromUtf8(c.fieldText))
                         .arg(c.ticked)
                         .toStdString());
        window->nameFilter()->setText(QString::fromUtf8(c.name));
        window->addressFilter()->setText(QString::fromUtf8(c.address));
        ASSERT_TRUE(window->setFilterField(QString::fromLatin1(c.field)));
        window->fieldFilter()->setText(QString::fromUtf8(c.fieldText));
        window->filterCheck()->setChecked(c.ticked);
        window->reloadList();
        EXPECT_EQ(listed(), c.expected);
        // Typed text never becomes part of the statement (parameter names aside).
        const QString sql = window->listSql().join('\n').remove(QRegularExpression(":F_\\w+"));
        for (const char *typed : {c.name, c.address, c.fieldText}) {
            const QString t = QString::fromUtf8(typed).trimmed();
            if (!t.isEmpty()) {
                EXPECT_FALSE(sql.contains(t, Qt::CaseInsensitive)) << qPrintable(sql);
            }
        }
    }
    EXPECT_EQ(window->listSql(),
              (QStringList{"select ID, NAZWISKO, ADRES, KRAJ, KONTAKT, EMAIL, RODZAJ, NIP, PESEL, NRDOWODU, RABAT, OPIS, JST, GV",
                           "from KLIENCI", "where lower(NAZWISKO) containing lower(:F_NAZWISKO)",
                           "order by NAZWISKO"}));
}

TEST_F(KlienciTest, TypingReloadsAfterAPauseAndEnterReloadsAtOnceAndGoesToTheList)
{
    runWindow(TForm_Klienci::ListMode, 0, [&] {
        EXPECT_EQ(listed(), kAllByName);
        QLineEdit *name = window->nameFilter();
        name->setFocus();
        // Real key events are needed here, as it is typing that starts the reload timer.
        QTest::keyClicks(name, "zie");
        EXPECT_TRUE(window->filterTimer().isActive());
        EXPECT_EQ(window->filterTimer().interval(), 500);
        // No events have been processed since the last key, so the old list must still be there.
        // The wait that follows allows up to three seconds for the 500 ms pause.
        EXPECT_EQ(listed(), kAllByName);   // not yet
        EXPECT_TRUE(waitFor([&] { return listed() == QList<qint64>{5}; }));
        // The same check once more as a comparison, so that a failure prints the ids actually
        // listed.
        EXPECT_EQ(listed(), QList<qint64>{5});

        QLineEdit *address = window->addressFilter();
        address->setFocus();
        QTest::keyClicks(address, "x");
        QTest::keyClick(address, Qt::Key_Return);
        // Enter stops the pending timer, so the list is not loaded again half a second later.
        // "zie" with an address containing "x" matches nobody, since client 5 lives at "pl.
        // Wolności 9".
        EXPECT_FALSE(window->filterTimer().isActive());
        EXPECT_EQ(listed(), QList<qint64>{});
        EXPECT_TRUE(window->grid()->hasFocus());
        EXPECT_TRUE(window->isVisible());   // Enter is not a default button's

        // Ticking "Filtruj:" reloads too.
        address->clear();
        name->clear();
        // No wait follows, so the reload has to happen within setChecked() itself. With both boxes
        // cleared, the tick alone hides everybody and removing it brings back all six.
        window->filterCheck()->setChecked(true);
        EXPECT_EQ(listed(), QList<qint64>{});
        window->filterCheck()->setChecked(false);
        EXPECT_EQ(listed(), kAllByName);
    });
}

// ---------------------------------------------------------------- sorting

TEST_F(KlienciTest, HeaderDoubleClicksSortAndKeepTheClient)
{
    runWindow(TForm_Klienci::ListMode, 0, [&] {
        ListGrid *grid = window->grid();
        // Client 3 is made current so that the later checks can tell whether each new order keeps
        // the client and not just the row number.
        ASSERT_TRUE(window->dataset()->locate(3));
        QHeaderView *h = grid->horizontalHeader();
        // The section is looked up by field because its position on the screen can differ. Ten
        // pixels from its left edge is inside the header cell, clear of the border where a header
        // takes the mouse for resizing. The event goes to the viewport, which is what receives the
        // mouse in a scrolling widget.
        const auto doubleClick = [&](const QString &field) {
            const int l = grid->datasetModel()->fieldColumn(field);
            QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(l) + 10, h->height() / 2));
        };
        // The list starts in ascending name order, so the first double click on that header turns
        // it to descending and the second turns it back. A different column starts ascending.
        doubleClick("NAZWISKO");
        EXPECT_EQ(window->orderBy(), "NAZWISKO desc");
        EXPECT_EQ(listed(), (QList<qint64>{4, 2, 5, 3, 6, 1}));
        EXPECT_EQ(currentId(), 3);
        EXPECT_EQ(grid->sortMarkField(), "NAZWISKO");
        EXPECT_TRUE(grid->sortMarkDescending());
        doubleClick("NAZWISKO");
        EXPECT_EQ(window->orderBy(), "NAZWISKO");
        EXPECT_EQ(listed(), kAllByName);
        doubleClick("RABAT");
        EXPECT_EQ(window->orderBy(), "RABAT");
        // The discounts in ascending order are 0, 0, 5, 10, 15 and 20. Clients 2 and 5 share the
        // 0, and "order by RABAT" does not fix which of them comes first, so only the last two
        // places are compared: 15 (4) and 20 (6).
        EXPECT_EQ(listed().mid(4), (QList<qint64>{4, 6}));
        EXPECT_EQ(currentId(), 3);
        EXPECT_EQ(window->listSql().last(), "order by RABAT");
        // A filtered reload keeps the order.
        window->nameFilter()->setText("kow");
        window->reloadList();
        // By discount client 2 (0) comes before client 1 (10); by name it would be the other way
        // round, so the result shows which order was used.
        EXPECT_EQ(listed(), (QList<qint64>{2, 1}));
    });
}

TEST_F(KlienciTest, OrderFromTheSettingsFileIsCheckedAgainstTheListsColumns)
{
    struct Case { const char *saved; const char *used; };
    // A saved order is accepted when it is one column of the list, optionally followed by "desc".
    // The spelling is normalised: "kontakt" becomes "KONTAKT" and "RABAT DESC" becomes "RABAT
    // desc". Anything else falls back to NAZWISKO, including a list of two columns and DATAZGLOSZ,
    // which belongs to the table UNIA.
    const Case cases[] = {
        {"ADRES desc", "ADRES desc"},
        {"kontakt", "KONTAKT"},
        {"RABAT DESC", "RABAT desc"},
        {"ID", "ID"},
        {"NAZWISKO; delete from KLIENCI", "NAZWISKO"},
        {"(select 1 from rdb$database)", "NAZWISKO"},
        {"NAZWISKO desc, ID", "NAZWISKO"},
        {"NIEISTNIEJE", "NAZWISKO"},
        {"DATAZGLOSZ", "NAZWISKO"},
        {"", "NAZWISKO"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.saved);
        // A fresh object for each case, so no setting of the previous case is left in it.
        IniFile ini;
        ini.writeString("Klienci", "OrderBy", QString::fromUtf8(c.saved));
        window->loadSettings(ini);
        EXPECT_EQ(window->orderBy(), QString::fromUtf8(c.used));
        // Loading the settings only sets the order. The reload shows that the resulting statement
        // is accepted by the database and still lists all six clients.
        window->reloadList();
        ASSERT_TRUE(window->dataset()->isOpen());
        EXPECT_EQ(window->listSql().last(), "order by " + QString::fromUtf8(c.used));
        EXPECT_EQ(listed().size(), 6);
    }
    EXPECT_EQ(clientCount(), 6);
}

// ---------------------------------------------------------------- choose mode

TEST_F(KlienciTest, ChooseModeReturnsTheClientTakenByOkEnterOrDoubleClick)
{
    // Opened for a booking's client: the list shows that name, on that client.
    qint64 chosen = runWindow(TForm_Klienci::ChooseMode, 2, [&] {
        EXPECT_TRUE(window->choosePanel()->isVisible());
        // Opening on a client puts the name into the name box, which narrows the list to matching
        // names. This is why one row is listed here and not six.
        EXPECT_EQ(window->nameFilter()->text(), "kowalczyk Anna");
        EXPECT_EQ(listed(), QList<qint64>{2});
        EXPECT_EQ(currentId(), 2);
        EXPECT_TRUE(window->grid()->hasFocus());
        EXPECT_TRUE(window->okButton()->isEnabled());
        grab("choose");
        window->okButton()->click();
    });
    EXPECT_EQ(chosen, 2);
    // The choice is kept by the window itself, so it can be read after the list has been closed.
    // Client 2 has a null EMAIL, which comes out as an empty text.
    EXPECT_EQ(window->chosenName(), "kowalczyk Anna");
    EXPECT_EQ(window->chosenEmail(), "");
    EXPECT_FALSE(window->dataset()->isOpen());   // the window closes its list

    // Enter in the list chooses; Ctrl+Enter would edit.
    chosen = runWindow(TForm_Klienci::ChooseMode, 0, [&] {
        // Opening with client 0 clears the name that the previous run left in the box. Without
        // that, client 4 could not be found by the next line.
        EXPECT_EQ(window->nameFilter()->text(), "");
        ASSERT_TRUE(window->dataset()->locate(4));
        QTest::keyClick(window->grid(), Qt::Key_Return);
    });
    EXPECT_EQ(chosen, 4);
    EXPECT_EQ(window->chosen().name, "Łukasiewicz Ewa");
    EXPECT_EQ(window->chosen().email, "ewa@example.pl");

    // A double click on a data row chooses it.
    chosen = runWindow(TForm_Klienci::ChooseMode, 1, [&] {
        ListGrid *grid = window->grid();
        // Row 0 is client 1, because the list is narrowed to "Kowalski Jan".
        const QRect cell = grid->cellRect(0, "NAZWISKO");
        // A real double click: the press, then the double click.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    });
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(window->chosenEmail(), "jan@example.pl");

    // "Anuluj" returns nothing, and the last choice is forgotten.
    chosen = runWindow(TForm_Klienci::ChooseMode, 1, [&] { window->cancelButton()->click(); });
    // The run before this one chose client 1, so 0 and an empty name show that the old choice was
    // dropped and not returned again.
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(window->chosenName(), "");

    // An empty list leaves nothing to choose.
    chosen = runWindow(TForm_Klienci::ChooseMode, 0, [&] {
        window->nameFilter()->setText("nikt taki");
        window->reloadList();
        // With no row there is no current client: OK is disabled and Enter leaves the window open.
        // runWindow() then closes it, and the result is 0.
        EXPECT_FALSE(window->okButton()->isEnabled());
        QTest::keyClick(window->grid(), Qt::Key_Return);
        EXPECT_TRUE(window->isVisible());
    });
    EXPECT_EQ(chosen, 0);
}

TEST_F(KlienciTest, TheWindowIsTheProgramsClientChooser)
{
    // The window registers itself as the function behind Choosers::client(), so callers can ask
    // for a client without knowing the window. An empty function means that no chooser is there.
    ASSERT_TRUE(bool(Choosers::client()));
    NextModal modal([&](QWidget *) {
        EXPECT_EQ(currentId(), 6);
        window->okButton()->click();
        if (window->isVisible())
            window->reject();
    });
    // The call opens the same window modally on client 6 and blocks until the handler above has
    // pressed OK. Id, name and e-mail come back together.
    const ChosenClient c = Choosers::client()(6);
    EXPECT_TRUE(modal.seen());
    EXPECT_EQ(c.id, 6);
    EXPECT_EQ(c.name, "Nowak_Firma Sp. z o.o.");
    EXPECT_EQ(c.email, "biuro@nowak.pl");

    // Destroying the window has to withdraw the function as well; otherwise callers would reach a
    // window that no longer exists.
    window.reset();
    EXPECT_FALSE(bool(Choosers::client()));
}

TEST_F(KlienciTest, ListModeEnterAndDoubleClickEditInsteadOfChoosing)
{
    const qint64 result = runWindow(TForm_Klienci::ListMode, 5, [&] {
        EXPECT_EQ(currentId(), 5);
        // Has to be created before the key press, since keyClick() returns only after the editor
        // has closed.
        WhenModal<TForm_EdycjaTabeli> edit([&](TForm_EdycjaTabeli *ed) {
            EXPECT_EQ(ed->windowTitle(), "Edycja klienta");
            ed->cancelButton()->click();
        });
        QTest::keyClick(window->grid(), Qt::Key_Return);
        EXPECT_TRUE(edit.seen());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(currentId(), 5);
    });
    // Enter was pressed on client 5, yet nothing counts as chosen: in list mode it opens the
    // editor and the result stays 0.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(window->chosenId(), 0);
}

// ---------------------------------------------------------------- delete

TEST_F(KlienciTest, DeleteOfAClientWithABookingIsRefused)
{
    ScriptedPrompts prompts;
    // Client 3 is referred to by the booking in the fixture. The expected warning is registered
    // before the action runs.
    prompts.expectWarn(QString::fromUtf8("Nie można usunąć wpisu ponieważ posiada powiązania w bazie danych."));
    runWindow(TForm_Klienci::ListMode, 3, [&] {
        ASSERT_EQ(currentId(), 3);
        action("aUsun")->trigger();
        // Opening on client 3 filtered the list by that name, so this single row is the whole list
        // and the refusal has left it there.
        EXPECT_EQ(listed(), QList<qint64>{3});
        EXPECT_EQ(currentId(), 3);
    });
    // The reference check comes before the confirmation, so the user is not asked about a delete
    // that cannot be done.
    EXPECT_EQ(prompts.count(Kind::Ask), 0);
    EXPECT_EQ(dbValue("select count(*) from KLIENCI where ID = 3").toLongLong(), 1);
}

TEST_F(KlienciTest, DeleteAsksWithTheNameAndDeletesOnYes)
{
    ScriptedPrompts prompts;
    const QString question = QString::fromUtf8("Czy na pewno usunąć wybrany wpis?\n[2] 'kowalczyk Anna'?");
    // The two answers are used up in order: the action gets No, the key press after it gets Yes.
    // Both questions must name the client by id and name.
    prompts.expectAsk(question, Prompts::Answer::No, QString::fromUtf8("Usunięcie wpisu"));
    prompts.expectAsk(question, Prompts::Answer::Yes, QString::fromUtf8("Usunięcie wpisu"));
    runWindow(TForm_Klienci::ListMode, 0, [&] {
        ASSERT_TRUE(window->dataset()->locate(2));
        action("aUsun")->trigger();   // No
        EXPECT_EQ(listed(), kAllByName);
        // Ctrl+Del while the list has the focus; Yes.
        window->grid()->setFocus();
        QTest::keyClick(window->grid(), Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(listed(), (QList<qint64>{1, 6, 3, 5, 4}));
        // The deleted client was the current one, so the cursor has to move to another row. Which
        // one it is does not matter here.
        EXPECT_NE(currentId(), 0);
    });
    EXPECT_EQ(prompts.pending(), 0);
    // Committed: another attachment sees it gone.
    session.disconnect();
    // The session is disconnected first, so this read goes through a new connection and
    // transaction. A delete left uncommitted would not be visible there, which dbValue() could not
    // have shown.
    db->reopen();
    fb::Transaction tr(db->connection());
    fb::Statement st(tr, "select count(*) from KLIENCI where ID = 2");
    st.execute();
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.toInt(0), 0);
}

// ---------------------------------------------------------------- add and edit

TEST_F(KlienciTest, AddThroughTheRecordEditorGivesANewClientSelectedInTheList)
{
    runWindow(TForm_Klienci::ListMode, 0, [&] {
        WhenModal<TForm_EdycjaTabeli> edit([&](TForm_EdycjaTabeli *ed) {
            EXPECT_EQ(ed->windowTitle(), "Edycja klienta");
            QStringList rows;
            for (int r = 1; r < ed->rowCount(); ++r)
                rows << ed->rowCaption(r) + ":" + ed->rowKind(r);
            EXPECT_EQ(ed->rowCaption(0), "ID");   // the heading row
            EXPECT_EQ(ed->rowValue(0), "");
            EXPECT_EQ(rows, (QStringList{"Nazwisko i imię:STRING", "Adres:MEMO", "Kraj:STATUS", "Kontakt:STRING",
                                         "Email:STRING", "Rodzaj nabywcy:STATUS", "NIP:STRING", "PESEL:STRING",
                                         "Nr dowodu:STRING", "Rabat:FLOAT", "Opis:MEMO",
                                         "JST (jednostka samorządu):CHECKBOX", "Członek grupy VAT:CHECKBOX"}));
            // A new client starts as a private person in Poland.
            EXPECT_EQ(ed->liveValue("RODZAJ"), "O");
            EXPECT_EQ(ed->rowValue(ed->rowOf("RODZAJ")), "Osoba prywatna");
            EXPECT_EQ(ed->liveValue("KRAJ"), "PL");
            EXPECT_EQ(ed->hint(), "");
            EXPECT_EQ(ed->rowChoices(ed->rowOf("RABAT")), QStringList{"0-50"});
            typeIntoEditor(ed, "NAZWISKO", "Nowicka Zofia");
            typeIntoEditor(ed, "EMAIL", "zofia@example.pl");
            ed->okButton()->click();
        });
        action("aDodaj")->trigger();
        EXPECT_TRUE(edit.seen());
        EXPECT_EQ(currentId(), 7);
        EXPECT_EQ(window->dataset()->value("NAZWISKO").toString(), "Nowicka Zofia");
        EXPECT_EQ(listed().size(), 7);
        EXPECT_TRUE(action("aEMail")->isEnabled());
    });
    EXPECT_EQ(dbValue("select NAZWISKO || '|' || EMAIL || '|' || RODZAJ || '|' || KRAJ from KLIENCI where ID = 7").toString(),
              "Nowicka Zofia|zofia@example.pl|O|PL");
}

TEST_F(KlienciTest, ANewClientsKindFollowsItsTaxIdAndAWrongNipIsHintedAsTyped)
{
    ScriptedPrompts prompts;   // any message box fails the test
    runWindow(TForm_Klienci::ListMode, 0, [&] {
        WhenModal<TForm_EdycjaTabeli> edit([&](TForm_EdycjaTabeli *ed) {
            typeIntoEditor(ed, "NAZWISKO", "Pensjonat Pod Lipą Sp. z o.o.");
            QTableWidget *table = ed->table();
            const int nipRow = ed->rowOf("NIP");
            ed->setCurrentRow(nipRow);
            table->edit(table->model()->index(nipRow, 1));
            auto *nip = table->findChild<QLineEdit *>(QStringLiteral("Editor_NIP"));
            ASSERT_NE(nip, nullptr);

            // Key by key: the hint and the kind follow before the cell is left.
            QTest::keyClicks(nip, "526000112");
            EXPECT_EQ(ed->liveValue("RODZAJ"), "F");
            EXPECT_EQ(ed->rowValue(ed->rowOf("RODZAJ")), "Firma (NIP)");
            EXPECT_TRUE(ed->hint().startsWith(QString::fromUtf8("NIP „526000112” jest niepoprawny"))) << qPrintable(ed->hint());
            EXPECT_TRUE(ed->hintLabel()->isVisible());
            test::grabIfAsked(ed, QStringLiteral("klienci_edycja_zly_nip"));
            QTest::keyClick(nip, Qt::Key_0);   // ten digits, wrong check digit
            EXPECT_TRUE(ed->hint().contains("niepoprawny")) << qPrintable(ed->hint());
            QTest::keyClick(nip, Qt::Key_Backspace);
            QTest::keyClick(nip, Qt::Key_8);   // 5260001128 holds
            EXPECT_EQ(ed->hint(), "");
            EXPECT_FALSE(ed->hintLabel()->isVisible());
            EXPECT_EQ(prompts.calls().size(), 0u);   // a hint, never a box

            // A VAT-EU number makes an EU company of that country.
            nip->selectAll();
            QTest::keyClicks(nip, "DE123456789");
            EXPECT_EQ(ed->liveValue("RODZAJ"), "U");
            EXPECT_EQ(ed->liveValue("KRAJ"), "DE");
            EXPECT_EQ(ed->hint(), "");
            QTest::keyClick(nip, Qt::Key_Tab);   // takes the value, goes to the next row
            EXPECT_EQ(ed->rowValue(nipRow), "DE123456789");
            test::grabIfAsked(ed, QStringLiteral("klienci_edycja_ue"));

            // Chosen by the user, the kind stays whatever is typed.
            const int kindRow = ed->rowOf("RODZAJ");
            ed->setCurrentRow(kindRow);
            table->edit(table->model()->index(kindRow, 1));
            auto *kind = table->findChild<QComboBox *>(QStringLiteral("Editor_RODZAJ"));
            ASSERT_NE(kind, nullptr);
            EXPECT_EQ(kind->count(), 4);
            kind->setCurrentIndex(kind->findText("Firma (NIP)"));
            ed->setCurrentRow(nipRow);
            EXPECT_EQ(ed->rowValue(kindRow), "Firma (NIP)");
            EXPECT_TRUE(ed->hint().contains(QString::fromUtf8("NIP „DE123456789” jest niepoprawny"))) << qPrintable(ed->hint());
            typeIntoEditor(ed, "NIP", "");
            EXPECT_EQ(ed->liveValue("RODZAJ"), "F");
            EXPECT_TRUE(ed->hint().startsWith("Firma z Polski: wpisz NIP")) << qPrintable(ed->hint());
            typeIntoEditor(ed, "NIP", "526-000-11-28");
            EXPECT_EQ(ed->hint(), "");
            EXPECT_EQ(ed->liveValue("KRAJ"), "PL");

            // The flags tick with Space.
            ed->setCurrentRow(ed->rowOf("JST"));
            table->setFocus();
            QTest::keyClick(table, Qt::Key_Space);
            EXPECT_EQ(ed->rowValue(ed->rowOf("JST")), "T");
            ed->okButton()->click();
        });
        action("aDodaj")->trigger();
        EXPECT_TRUE(edit.seen());
        EXPECT_EQ(currentId(), 7);
    });
    EXPECT_EQ(dbValue("select NIP || '|' || RODZAJ || '|' || KRAJ || '|' || JST || '|' || coalesce(GV, '-') "
                      "from KLIENCI where ID = 7").toString(),
              "526-000-11-28|F|PL|T|-");
}

TEST_F(KlienciTest, KindAndCountryAreChosenByKeyboardAlone)
{
    ScriptedPrompts prompts;
    runWindow(TForm_Klienci::ListMode, 0, [&] {
        WhenModal<TForm_EdycjaTabeli> edit([&](TForm_EdycjaTabeli *ed) {
            QTableWidget *table = ed->table();
            // Keys go where the focus is, as the keyboard's do.
            auto key = [&](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
            auto type = [&](const QString &text) {
                for (QChar c : text)
                    QTest::keyClicks(QApplication::focusWidget(), QString(c));
            };
            auto downTo = [&](const char *field) {
                for (int i = 0; i < 20 && ed->currentRow() != ed->rowOf(QString::fromLatin1(field)); ++i)
                    key(Qt::Key_Down);
                return ed->currentRow() == ed->rowOf(QString::fromLatin1(field));
            };
            ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == table; }));
            type("Kowalska Ewa");   // the first row takes the typed text
            key(Qt::Key_Tab);
            EXPECT_EQ(ed->rowValue(ed->rowOf("NAZWISKO")), "Kowalska Ewa");
            // Down to the country: F2 opens its list, letters find the code.
            ASSERT_TRUE(downTo("KRAJ"));
            key(Qt::Key_F2);
            auto *country = qobject_cast<QComboBox *>(QApplication::focusWidget());
            ASSERT_NE(country, nullptr);
            type("cz");
            EXPECT_EQ(country->currentText(), QString::fromUtf8("CZ – Czechy"));
            key(Qt::Key_Tab);
            EXPECT_EQ(ed->rowValue(ed->rowOf("KRAJ")), QString::fromUtf8("CZ – Czechy"));
            ASSERT_TRUE(downTo("RODZAJ"));
            key(Qt::Key_F2);
            auto *kind = qobject_cast<QComboBox *>(QApplication::focusWidget());
            ASSERT_NE(kind, nullptr);
            key(Qt::Key_Home);
            EXPECT_EQ(kind->currentText(), "Firma (NIP)");
            EXPECT_TRUE(ed->hint().startsWith("Firma z Polski: wpisz NIP")) << qPrintable(ed->hint());
            key(Qt::Key_Tab);   // on to the NIP
            EXPECT_EQ(ed->currentRow(), ed->rowOf("NIP"));
            type("5260001128");
            EXPECT_EQ(ed->liveValue("NIP"), "5260001128");
            key(Qt::Key_Return);   // takes the cell (the view does it once back in its loop)
            QCoreApplication::processEvents();
            EXPECT_EQ(ed->hint(), "");
            EXPECT_EQ(ed->rowValue(ed->rowOf("NIP")), "5260001128");
            key(Qt::Key_Return);   // OK
        });
        action("aDodaj")->trigger();
        EXPECT_TRUE(edit.seen());
    });
    // The country chosen stays, the kind chosen stays.
    EXPECT_EQ(dbValue("select NAZWISKO || '|' || NIP || '|' || RODZAJ || '|' || KRAJ from KLIENCI where ID = 7").toString(),
              "Kowalska Ewa|5260001128|F|CZ");
    EXPECT_EQ(prompts.calls().size(), 0u);
}

TEST_F(KlienciTest, AnExistingClientKeepsItsKindAndIsHintedWhenItsNumberDoesNotFit)
{
    exec("update KLIENCI set RODZAJ = 'U', KRAJ = 'AT' where ID = 6");
    runWindow(TForm_Klienci::ListMode, 6, [&] {
        WhenModal<TForm_EdycjaTabeli> edit([&](TForm_EdycjaTabeli *ed) {
            // 1234567890 is no VAT-EU number: said at once, the kind left as stored.
            EXPECT_EQ(ed->liveValue("RODZAJ"), "U");
            EXPECT_EQ(ed->liveValue("KRAJ"), "AT");
            EXPECT_TRUE(ed->hint().contains("kodu kraju UE")) << qPrintable(ed->hint());
            EXPECT_FALSE(ed->isModified());
            typeIntoEditor(ed, "NIP", "DE811907980");
            EXPECT_EQ(ed->liveValue("RODZAJ"), "U");
            EXPECT_EQ(ed->liveValue("KRAJ"), "AT");
            EXPECT_TRUE(ed->hint().contains("(DE) nie zgadza się z krajem klienta (AT)")) << qPrintable(ed->hint());
            ed->okButton()->click();
        });
        action("aEdytuj")->trigger();
        EXPECT_TRUE(edit.seen());
    });
    EXPECT_EQ(dbValue("select NIP || '|' || RODZAJ || '|' || KRAJ from KLIENCI where ID = 6").toString(),
              "DE811907980|U|AT");
}

TEST_F(KlienciTest, AClientWithEveryFieldEmptyCanBeSavedAndCancelAddsNothing)
{
    runWindow(TForm_Klienci::ListMode, 0, [&] {
        WhenModal<TForm_EdycjaTabeli> cancel([](TForm_EdycjaTabeli *ed) { ed->cancelButton()->click(); });
        action("aDodaj")->trigger();
        EXPECT_TRUE(cancel.seen());
        EXPECT_EQ(listed(), kAllByName);
        // Cancelling has to end the insert as well as remove the new row; the list must be ready
        // for the next command.
        EXPECT_FALSE(window->dataset()->isEditing());

        WhenModal<TForm_EdycjaTabeli> empty([](TForm_EdycjaTabeli *ed) { ed->okButton()->click(); });
        // Insert, while the list has the focus (once the window is active again).
        QApplication::setActiveWindow(window.get());
        window->grid()->setFocus();
        // The Insert key belongs to the list and works while the list has the focus. The focus
        // returns with some delay after the editor closes, hence the wait.
        ASSERT_TRUE(waitFor([&] { return window->grid()->hasFocus(); }));
        QTest::keyClick(window->grid(), Qt::Key_Insert);
        EXPECT_TRUE(empty.seen());
        EXPECT_EQ(listed().size(), 7);
        // The id is 7 although an add was cancelled just before, so the cancelled one used up no
        // number of the generator.
        EXPECT_EQ(currentId(), 7);
        EXPECT_EQ(window->dataset()->value("NAZWISKO").toString(), "");
        EXPECT_FALSE(action("aEMail")->isEnabled());
    });
    EXPECT_EQ(clientCount(), 7);
}

TEST_F(KlienciTest, EditChangesTheCurrentClientAndTheDiscountIsBoundByMaxRabat)
{
    // Storing the parameter alone is not enough for this window: readParameters() takes the new
    // limit over, and only then does the editor offer "0-20".
    tdm->SetParamInt("Klienci", "MaxRabat", 20, true);
    window->readParameters();
    EXPECT_EQ(window->maxRabat(), 20);
    runWindow(TForm_Klienci::ListMode, 4, [&] {
        ASSERT_EQ(currentId(), 4);
        WhenModal<TForm_EdycjaTabeli> edit([&](TForm_EdycjaTabeli *ed) {
            EXPECT_EQ(ed->rowValue(ed->rowOf("NAZWISKO")), "Łukasiewicz Ewa");
            EXPECT_EQ(ed->rowChoices(ed->rowOf("RABAT")), QStringList{"0-20"});
            typeIntoEditor(ed, "KONTAKT", "+48 111 222 333");
            typeIntoEditor(ed, "RABAT", "75");
            // Typing 75 gives 20,00: the value is held at the limit when the cell is left, before
            // OK is pressed.
            EXPECT_EQ(ed->rowValue(ed->rowOf("RABAT")), "20,00");
            ed->okButton()->click();
        });
        action("aEdytuj")->trigger();
        EXPECT_TRUE(edit.seen());
        EXPECT_EQ(currentId(), 4);
        EXPECT_EQ(window->dataset()->value("KONTAKT").toString(), "+48 111 222 333");
        // The list shows the new discount with its sign at once, without a reload by the test.
        EXPECT_EQ(window->grid()->cellText(window->dataset()->recNo(), "RABAT"), "20,00 %");
    });
    EXPECT_EQ(dbValue("select KONTAKT from KLIENCI where ID = 4").toString(), "+48 111 222 333");
    EXPECT_EQ(dbValue("select RABAT from KLIENCI where ID = 4").value<Money>(), Money::fromInt(20));
}

TEST_F(KlienciTest, APeselWhoseChecksumFailsIsWarnedOfButSaved)
{
    ScriptedPrompts prompts;
    // A null typed means that PESEL is not touched and another field is edited instead. An empty
    // text means that the number is removed.
    struct Case { qint64 id; const char *typed; bool warned; const char *why; };
    // The first ten digits 4405140135, weighted 1, 3, 7, 9 in turn, add up to 101, so the check
    // digit is 10 - 1 = 9: the number ending in 9 holds and the one ending in 8 does not. Client
    // 1's stored 80010112345 fails too, as its sum of 60 asks for 0, but an unchanged number is
    // not questioned.
    const Case cases[] = {
        {4, "44051401358", true, "a new PESEL with a wrong check digit"},
        {4, "44051401359", false, "a PESEL that holds"},
        {2, "4405140135", true, "ten digits"},
        {1, nullptr, false, "a stored wrong PESEL left as it was"},
        {5, "", false, "a PESEL removed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The warning is registered before the window opens. Its text is left open here and
        // compared after the loop, when both warnings have been collected.
        if (c.warned)
            prompts.expectWarn(std::nullopt, appTitle());
        runWindow(TForm_Klienci::ListMode, c.id, [&] {
            WhenModal<TForm_EdycjaTabeli> edit([&](TForm_EdycjaTabeli *ed) {
                if (c.typed)
                    typeIntoEditor(ed, "PESEL", QString::fromLatin1(c.typed));
                else
                    typeIntoEditor(ed, "KONTAKT", "+48 111 222 333");
                ed->okButton()->click();
            });
            action("aEdytuj")->trigger();
            EXPECT_TRUE(edit.seen());
        });
        // Checked in each case, so an expected warning that did not appear is reported under the
        // case it belongs to.
        EXPECT_EQ(prompts.pending(), 0);
        if (c.typed) {
            // coalesce makes a removed number read as an empty text, whether it was stored as null
            // or as ''.
            EXPECT_EQ(dbValue(QStringLiteral("select coalesce(PESEL, '') from KLIENCI where ID = %1").arg(c.id)).toString(),
                      QString::fromLatin1(c.typed)) << "saved all the same";
        }
    }
    const auto warnings = prompts.callsOf(Kind::Warn);
    // An ASSERT_, because the lines below index the list. Two of the five cases expect a warning,
    // so a surplus one also shows here.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_TRUE(warnings[0].text.contains(QStringLiteral("PESEL \"44051401358\" jest niepoprawny")));
    EXPECT_TRUE(warnings[1].text.contains(QStringLiteral("4405140135")));
}

// ---------------------------------------------------------------- e-mail and enabling

// The mail program is the one xdg-email really starts: a handler of the test's own.
TEST_F(KlienciTest, EMailOpensTheMailProgramOnlyForAClientWithAnAddress)
{
    hv::test::MailCapture mail;
    ASSERT_TRUE(mail.isValid());
    ScriptedPrompts prompts;
    runWindow(TForm_Klienci::ListMode, 0, [&] {
        struct Case { qint64 id; bool enabled; };
        for (const Case c : {Case{1, true}, Case{2, false}, Case{5, false}, Case{4, true}}) {
            ASSERT_TRUE(window->dataset()->locate(c.id));
            EXPECT_EQ(action("aEMail")->isEnabled(), c.enabled) << c.id;
        }
        action("aEMail")->trigger();
        EXPECT_EQ(mail.waitForUrls(), QStringList{"mailto:ewa@example.pl"});

        ASSERT_TRUE(window->dataset()->locate(2));
        action("aEMail")->trigger();   // disabled: nothing opens
    });
    EXPECT_EQ(prompts.count(Kind::Warn), 0);
}

// A stored text that is not one plain address never reaches the mail program:
// no second recipient, no header, no body; the user is told what is wrong.
TEST_F(KlienciTest, AStoredAddressCannotAddRecipientsOrHeaders)
{
    for (const char *stored : {"jan@example.com,spy@evil.example", "jan@example.com;spy@evil.example",
                               "a@b.pl?bcc=spy@evil.example&body=x", "jan@example.com&bcc=spy@evil.example",
                               "jan@example.com\r\nBcc: spy@evil.example", "Jan <jan@example.com>"}) {
        SCOPED_TRACE(stored);
        fb::Statement st(session.transaction(), "update KLIENCI set EMAIL = :E where ID = 1");
        st.setString("E", QString::fromUtf8(stored));
        st.execute();
        session.transaction().commitRetaining();
        hv::test::MailCapture mail;
        ScriptedPrompts prompts;
        prompts.expectWarn(std::nullopt);
        runWindow(TForm_Klienci::ListMode, 1, [&] { action("aEMail")->trigger(); });
        ASSERT_EQ(prompts.count(Kind::Warn), 1);
        const QString told = prompts.callsOf(Kind::Warn).front().text;
        EXPECT_TRUE(told.startsWith(QString::fromUtf8("Adres e-mail klienta jest nieprawidłowy:\n"))) << qPrintable(told);
        EXPECT_TRUE(told.contains(QString::fromUtf8(stored).trimmed())) << "names what is stored";
        EXPECT_FALSE(mail.handlerRan(300));
    }
}

TEST_F(KlienciTest, EMailWithoutAMailProgramSaysSo)
{
    hv::test::MailCapture noHandler(false);
    ScriptedPrompts prompts;
    prompts.expectWarn(MailHandOver::noMailProgramText());
    runWindow(TForm_Klienci::ListMode, 1, [&] { action("aEMail")->trigger(); });
    EXPECT_EQ(prompts.count(Kind::Warn), 1);
}

TEST_F(KlienciTest, EscClosesTheSearchBarThenClearsTheSearchTextThenTheWindow)
{
    runWindow(TForm_Klienci::ListMode, 0, [&] {
        ListGrid *grid = window->grid();
        grid->setFocus();
        // Ctrl+F opens the search bar. Escape pressed in its field closes the bar alone, and the
        // window stays open.
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        EXPECT_TRUE(window->searchBar()->isVisible());
        QTest::keyClick(window->searchBar()->field(), Qt::Key_Escape);
        EXPECT_FALSE(window->searchBar()->isVisible());
        EXPECT_TRUE(window->isVisible());

        grid->setFocus();
        // Typing into the list searches the current column, so the name column is selected first.
        // The typed "zi" reads back as "Zi", and the cursor moves to Zieliński (5).
        ASSERT_TRUE(grid->setCurrentField("NAZWISKO"));
        QTest::keyClicks(grid, "zi");
        EXPECT_EQ(grid->searchText(), "Zi");
        EXPECT_EQ(currentId(), 5);
        QTest::keyClick(grid, Qt::Key_Escape);
        EXPECT_EQ(grid->searchText(), "");
        EXPECT_TRUE(window->isVisible());
        // With the bar closed and the search text empty, nothing is left for Escape to undo, so
        // this third one closes the window.
        QTest::keyClick(grid, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
    });
}

// ---------------------------------------------------------------- settings and parameters

TEST_F(KlienciTest, SettingsRoundTripThroughTheirSections)
{
    IniFile ini;
    ini.writeString("Klienci", "OrderBy", "EMAIL desc");
    ini.writeBool("Klienci", "Filtruj", true);
    ini.writeString("Klienci", "PoleFiltra", "NRDOWODU");
    ini.writeString("Klienci", "EmptyText", "Dowód");
    ini.writeInt("TForm_Klienci", "Szer", 777);
    ini.writeInt("TForm_Klienci", "Wys", 444);
    // The order in which the column keys are written is itself a setting: ID, EMAIL, NAZWISKO
    // become the first three columns. The number is the column's width, and 0 hides the column, as
    // with OPIS below.
    ini.writeInt("Form_Klienci_DBGrid1", "ID", 45);
    ini.writeInt("Form_Klienci_DBGrid1", "EMAIL", 210);
    ini.writeInt("Form_Klienci_DBGrid1", "NAZWISKO", 190);
    ini.writeInt("Form_Klienci_DBGrid1", "OPIS", 0);
    window->loadSettings(ini);
    EXPECT_EQ(window->orderBy(), "EMAIL desc");
    EXPECT_TRUE(window->filterCheck()->isChecked());
    EXPECT_EQ(window->filterField(), "NRDOWODU");
    EXPECT_EQ(window->fieldFilter()->placeholderText(), "Dowód");
    EXPECT_EQ(window->size(), QSize(777, 444));
    EXPECT_EQ(window->grid()->columnOrder().mid(0, 3), (QStringList{"ID", "EMAIL", "NAZWISKO"}));
    EXPECT_FALSE(window->grid()->isFieldVisible("OPIS"));

    // A column the third box may not search falls back to "Kontakt".
    IniFile bad;
    // The placeholder text belongs to the column, so it is dropped together with the refused
    // column. The other keys are absent, and the checks below show that they return to their
    // defaults and do not keep the values loaded before.
    bad.writeString("Klienci", "PoleFiltra", "OPIS");
    bad.writeString("Klienci", "EmptyText", "Opis");
    window->loadSettings(bad);
    EXPECT_EQ(window->filterField(), "KONTAKT");
    EXPECT_EQ(window->fieldFilter()->placeholderText(), "Kontakt");
    EXPECT_FALSE(window->filterCheck()->isChecked());
    EXPECT_EQ(window->orderBy(), "NAZWISKO");

    // The good settings are loaded again and saved into an empty object, so whatever is read from
    // it was written by saveSettings().
    window->loadSettings(ini);
    IniFile saved;
    window->saveSettings(saved);
    EXPECT_EQ(saved.readString("Klienci", "OrderBy"), "EMAIL desc");
    EXPECT_EQ(saved.readString("Klienci", "Filtruj"), "1");
    EXPECT_EQ(saved.readString("Klienci", "PoleFiltra"), "NRDOWODU");
    EXPECT_EQ(saved.readString("Klienci", "EmptyText"), "Dowód");
    EXPECT_EQ(saved.readInt("TForm_Klienci", "Szer", 0), 777);
    EXPECT_EQ(saved.readInt("Form_Klienci_DBGrid1", "EMAIL", -1), 210);
    EXPECT_EQ(saved.readInt("Form_Klienci_DBGrid1", "OPIS", -1), 0);
    // The column keys must be written in the order shown on the screen, since loading takes the
    // order from them.
    EXPECT_EQ(saved.keys("Form_Klienci_DBGrid1").mid(0, 3), (QStringList{"ID", "EMAIL", "NAZWISKO"}));
}

TEST_F(KlienciTest, WithTheMainWindowItTakesPartInSettingsAndReadsMaxRabatAtEachConnection)
{
    window.reset();
    TForm_1HV2 mainWindow;
    Session::setInstance(&session);   // the main window installs its own
    auto *clients = new TForm_Klienci(&mainWindow);
    EXPECT_EQ(mainWindow.settingsRegistry().get(SettingsSlot::Clients), clients);
    EXPECT_EQ(clients->parentWidget(), &mainWindow);

    tdm->SetParamInt("Klienci", "MaxRabat", 35, true);
    mainWindow.LoadPropertyData();
    EXPECT_EQ(clients->maxRabat(), 35);
    tdm->SetParamInt("Klienci", "MaxRabat", 12, true);
    mainWindow.LoadPropertyData();
    EXPECT_EQ(clients->maxRabat(), 12);

    clients->setMaxRabat(44);
    clients->writeParameters();
    EXPECT_EQ(tdm->GetParamInt("Klienci", "MaxRabat", 0), 44);

    // The list's print variables are markup: the property's name on lines, the
    // filter when one is typed; typed and stored text cannot become a tag.
    mainWindow.propertyData().name = QString::fromUtf8("Pensjonat <Pod> Lipą & Syn¦Sp. z o.o.");
    const auto printVariable = [&](const char *name) {
        report::Printout printout(PrintoutId::Clients);
        printout.setValues(masterlist::clientsPrintValues(clients->typedFilters()));
        return printout.sources(mainWindow.propertyData(), {}).variable(QString::fromLatin1(name));
    };
    EXPECT_EQ(printVariable("OBIEKT.NAZWA"), "Pensjonat &lt;Pod&gt; Lipą &amp; Syn<br>Sp. z o.o.");
    EXPECT_EQ(printVariable("FILTR"), "");
    clients->nameFilter()->setText("  kow<i> ");
    clients->fieldFilter()->setText("600");
    EXPECT_EQ(printVariable("FILTR"),
              "<b>Filtr</b>: \r\n    Nazwisko: 'kow&lt;i&gt;' \r\n    Kontakt: '600' \r\n");
    // A name no printout knows shows on the page.
    EXPECT_EQ(printVariable("INNA"), "???");

    // "Klienci" of the main window: the list, on the selected booking's client.
    clients->nameFilter()->clear();
    clients->fieldFilter()->clear();
    mainWindow.chartRange().selection().bookingId = 1;
    mainWindow.chartRange().selection().clientId = 3;
    int opened = 0;
    NextModal modal([&](QWidget *w) {
        ++opened;
        EXPECT_EQ(w, clients);
        EXPECT_EQ(clients->mode(), TForm_Klienci::ListMode);
        EXPECT_FALSE(clients->choosePanel()->isVisible());
        EXPECT_EQ(clients->nameFilter()->text(), "O'Brien Patrick");
        EXPECT_EQ(clients->dataset()->currentId(), 3);
        clients->reject();
    });
    ASSERT_TRUE(QMetaObject::invokeMethod(&mainWindow, "onKlienci"));
    EXPECT_EQ(opened, 1);

    delete clients;
    EXPECT_EQ(mainWindow.settingsRegistry().get(SettingsSlot::Clients), nullptr);
    mainWindow.LoadPropertyData();   // the reader of a window that is gone does nothing
}

TEST_F(KlienciTest, TheListOpensAgainAfterTheDatabaseWasChosenAgain)
{
    runWindow(TForm_Klienci::ListMode, 0, [&] { EXPECT_EQ(listed(), kAllByName); });
    // The first run left the window with objects made on the old connection. After the new connect
    // it must list clients again without being created anew; client 4's name narrows the list to
    // one row.
    session.disconnect();
    session.connect(db->path(), hv::test::TempDatabase::connectParams());
    runWindow(TForm_Klienci::ListMode, 4, [&] {
        EXPECT_EQ(listed(), QList<qint64>{4});
        EXPECT_EQ(currentId(), 4);
    });
}

TEST_F(KlienciTest, AFailedLoadIsReportedWithItsTag)
{
    session.disconnect();
    // The failure is reported in the log and does not reach the caller as an exception. With no
    // open list the actions have nothing to work on, so "Dodaj" is disabled.
    window->reloadList();
    EXPECT_TRUE(logText().contains("[UK.OTK.405]"));
    EXPECT_FALSE(window->findChild<QAction *>("aDodaj")->isEnabled());
}

} // namespace

TEST_F(KlienciTest, PrintsTheListedClientsWithTheFilterAndStaysOnTheClient)
{
    AppPaths::setProgramFolderOverride(QStringLiteral(HV_PROGRAM_DIR));
    runWindow(TForm_Klienci::ListMode, 0, [&] {
        ASSERT_TRUE(window->dataset()->locate(qint64(4)));
        auto print = [&] {
            return test::capturePrint(window->grid(), [&] {
                // The window system gives the activation back late after a modal window.
                if (!waitFor([&] { return window->isActiveWindow(); }, 1000))
                    QApplication::setActiveWindow(window.get());
                window->grid()->setFocus();
                QTest::keyClick(window->grid(), Qt::Key_P, Qt::ControlModifier);
            });
        };
        test::PrintCapture printed = print();
        ASSERT_TRUE(printed.shown);
        EXPECT_TRUE(printed.listFrozen);
        ASSERT_EQ(printed.pages.size(), 1);
        QString text = printed.text();
        EXPECT_TRUE(text.contains(QStringLiteral("Lista klientów"))) << text.toStdString();
        EXPECT_EQ(printed.documentName, QStringLiteral("Lista klientów"));
        EXPECT_EQ(printed.pdfName, QStringLiteral("Lista klientów.pdf"));
        // Every client in the list's order.
        const fb::Dataset *ds = window->dataset();
        qsizetype at = -1;
        for (int r = 0; r < ds->rowCount(); ++r) {
            const QString name = ds->value(r, ds->fieldIndex(QStringLiteral("NAZWISKO"))).toString().section(u' ', 0, 0);
            const qsizetype found = text.indexOf(name, at + 1);
            EXPECT_GT(found, at) << name.toStdString();
            at = found;
        }
        EXPECT_FALSE(text.contains(QStringLiteral("Filtr")));
        EXPECT_EQ(window->dataset()->currentId(), 4);
        EXPECT_FALSE(window->grid()->isFrozen());

        // The filter typed is printed, with only the listed clients.
        window->nameFilter()->setText(QStringLiteral("now"));
        window->reloadList();
        printed = print();
        ASSERT_TRUE(printed.shown);
        ASSERT_EQ(printed.pages.size(), 1);
        text = printed.text();
        EXPECT_TRUE(text.contains(QStringLiteral("Nazwisko: 'now'"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Nowak_Firma")));
        EXPECT_FALSE(text.contains(QStringLiteral("Łukasiewicz Ewa")));
    });
    AppPaths::setProgramFolderOverride(QString());
}

// A long list is read a block at a time: scrolling reads the next block,
// type-to-find and the return to the client after sorting count the rows
// before the client instead of reading them, Ctrl+End goes to the real end.
TEST_F(KlienciTest, ALongListIsReadInBlocksAsItScrollsAndFindsByStatement)
{
    // In NAZWISKO order: Kowalski, Mazur 0001..1000, Nowak_Firma, O'Brien,
    // Zieliński, Zz 0001..1000, kowalczyk, Łukasiewicz.
    {
        fb::Statement insert(session.transaction(),
                             QStringLiteral("insert into KLIENCI (ID, NAZWISKO, KONTAKT) values (:ID, :NAZWISKO, :KONTAKT)"));
        for (int i = 1; i <= 1000; ++i) {
            for (const auto &[base, name] : {std::pair{100, "Mazur %1"}, std::pair{2000, "Zz %1"}}) {
                insert.setInt(QStringLiteral("ID"), base + i);
                insert.setString(QStringLiteral("NAZWISKO"), QString::fromLatin1(name).arg(i, 4, 10, QLatin1Char('0')));
                insert.setString(QStringLiteral("KONTAKT"), QString::number(base + i));
                insert.execute();
            }
        }
        session.transaction().commitRetaining();
    }
    constexpr int kTotal = 2006;
    constexpr int kBlock = fb::Dataset::kGridBlock;
    runWindow(TForm_Klienci::ListMode, 0, [&] {
        window->resize(1280, 800);
        ListGrid *grid = window->grid();
        fb::Dataset *ds = window->dataset();
        QApplication::processEvents();
        EXPECT_EQ(ds->rowCount(), kBlock);
        EXPECT_EQ(currentId(), 1);
        grab("dluga_lista");

        // Scrolling to the bottom of what was read reads the next block.
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        EXPECT_TRUE(waitFor([&] { return ds->rowCount() == 2 * kBlock; }));
        EXPECT_EQ(ds->value(2 * kBlock - 1, ds->fieldIndex("NAZWISKO")).toString(), "Mazur 0399");
        grid->verticalScrollBar()->setValue(0);

        // Type-to-find far below: the first client beginning with "zi", in any case.
        QApplication::setActiveWindow(window.get());
        grid->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(grid->setCurrentField("NAZWISKO"));
        QTest::keyClicks(grid, "zi");
        EXPECT_EQ(currentId(), 5);
        EXPECT_EQ(grid->searchText(), "Zi");
        // A far jump: the list from the Zi... run on, its place in the list counted.
        EXPECT_EQ(ds->rowsBefore() + ds->recNo(), 1003);
        EXPECT_LE(ds->rowCount(), 2 * kBlock);
        grab("dluga_lista_szukanie");
        // Nothing begins with "zix": the key is ignored and nothing more is read.
        const int read = ds->rowCount();
        QTest::keyClicks(grid, "x");
        EXPECT_EQ(grid->searchText(), "Zi");
        EXPECT_EQ(currentId(), 5);
        EXPECT_EQ(ds->rowCount(), read);
        // Next match (F3): none past Zieliński nor above it; the rest of the list is not read for that.
        EXPECT_FALSE(grid->findNext());
        EXPECT_EQ(currentId(), 5);
        EXPECT_LT(ds->rowCount(), kTotal);
        // Up from the window's first row reads the rows before it: O'Brien, then back down.
        QTest::keyClick(grid, Qt::Key_Up);
        EXPECT_EQ(ds->value(ds->fieldIndex("NAZWISKO")).toString(), "O'Brien Patrick");
        EXPECT_EQ(ds->rowsBefore() + ds->recNo(), 1002);
        EXPECT_LE(ds->rowCount(), 3 * kBlock);
        QTest::keyClick(grid, Qt::Key_Down);
        EXPECT_EQ(currentId(), 5);

        // Sorting keeps the client: in descending order it stands after the lower-case and Ł names and every Zz.
        QHeaderView *h = grid->horizontalHeader();
        const int l = grid->datasetModel()->fieldColumn("NAZWISKO");
        QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(l) + 10, h->height() / 2));
        EXPECT_EQ(window->orderBy(), "NAZWISKO desc");
        EXPECT_EQ(currentId(), 5);
        EXPECT_EQ(ds->rowsBefore() + ds->recNo(), 1002);
        EXPECT_LT(ds->rowCount(), kTotal);
        grab("dluga_lista_malejaco");

        // Another column, searched by statement too: the contact of client 2500.
        ASSERT_TRUE(grid->setCurrentField("KONTAKT"));
        QTest::keyClicks(grid, "2500");
        EXPECT_EQ(currentId(), 2500);

        // Ctrl+End: the list's last client, only its last block read.
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(ds->rowsBefore() + ds->rowCount(), kTotal);
        EXPECT_LE(ds->rowCount(), 2 * kBlock);
        EXPECT_EQ(currentId(), 1);   // Kowalski: the last in descending order
        EXPECT_EQ(ds->value(ds->recNo() - 1, ds->fieldIndex("NAZWISKO")).toString(), "Mazur 0001");
        grab("dluga_lista_koniec");

        // The wheel turned up at the window's top reads the rows before it, as Up does.
        {
            const qint64 before = ds->rowsBefore();
            const int held = ds->rowCount();
            grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->minimum());
            const QPoint at = grid->viewport()->rect().center();
            QWheelEvent up(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
            QApplication::sendEvent(grid->viewport(), &up);
            EXPECT_LT(ds->rowsBefore(), before);
            EXPECT_EQ(ds->rowsBefore() + ds->rowCount(), kTotal);
            EXPECT_GT(ds->rowCount(), held);
            EXPECT_GT(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->minimum())
                << "the rows read back lie above what is shown";
        }

        // Typing looks from the list's start again, before the window too.
        ASSERT_TRUE(grid->setCurrentField("NAZWISKO"));
        QTest::keyClicks(grid, "zz 0999");
        EXPECT_EQ(currentId(), 2999);
        EXPECT_EQ(ds->rowsBefore() + ds->recNo(), 3);   // after Łukasiewicz, kowalczyk, Zz 1000
        EXPECT_LE(ds->rowCount(), 2 * kBlock);

        // Ctrl+Home: back to the list's start, as it was first opened.
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(ds->rowsBefore(), 0);
        EXPECT_EQ(ds->recNo(), 0);
        EXPECT_EQ(ds->rowCount(), kBlock);
        EXPECT_TRUE(ds->value(0, ds->fieldIndex("NAZWISKO")).toString().startsWith(QStringLiteral("Łukasiewicz")));
    });
}
