/*
 * Builds a working list window over a temporary database, for tests that drive the grid, its
 * painters, search and sorting. The constructor wires widgets, actions, columns and dataset
 * together but loads nothing; open() then checks the wanted order, puts it into the SQL and opens
 * the dataset. From then on a sort request from the grid replaces orderBy, which holds the current
 * order between requests. names() reads the result back from the dataset, so a test can compare
 * the order of rows without looking at the screen.
 */
#pragma once

#include "data/fb/Dataset.h"
#include "data/fb/Transaction.h"
#include "support/TempDatabase.h"
#include "ui/grid/CellFormat.h"
#include "ui/grid/CheckBoxPainter.h"
#include "ui/grid/ColorSwatchPainter.h"
#include "ui/grid/GreyContinuationPainter.h"
#include "ui/grid/GridSort.h"
#include "ui/grid/ListGrid.h"
#include "ui/grid/ListShortcuts.h"
#include "ui/grid/RightNotePainter.h"
#include "ui/grid/SearchBar.h"

#include <QAction>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

namespace hv::test {

// A small clients list as the list windows build theirs: KLIENCI in a
// ListGrid under a search bar, with a filter box beside it, the standard
// actions and their shortcuts, sorting from the header kept in orderBy.
class ListGridDemo
{
public:
    // The six clients differ on purpose-relevant points: addresses of one, two and three lines,
    // broken by LF alone or by CR LF (client 2 has both), a lower-case surname beside capitalised
    // ones, null e-mails (2 and 5) and an empty KONTAKT (3).
    static QString rowsScript()
    {
        return QStringLiteral(
            "insert into KLIENCI (ID, NAZWISKO, ADRES, KONTAKT, EMAIL, RABAT) values "
            "(1, 'Nowak Ewa', 'ul. Długa 5' || ascii_char(10) || '80-001 Gdańsk', '501 100 200', 'ewa@example.pl', 0);\n"
            "insert into KLIENCI (ID, NAZWISKO, ADRES, KONTAKT, EMAIL, RABAT) values "
            "(2, 'Kowalski Piotr', 'ul. Polna 3' || ascii_char(13) || ascii_char(10) || '00-001 Warszawa' || "
            "ascii_char(10) || 'Polska', '600 200 300', null, 10);\n"
            "insert into KLIENCI (ID, NAZWISKO, ADRES, KONTAKT, EMAIL, RABAT) values "
            "(3, 'Adamski Jan', 'Rynek 1' || ascii_char(10) || '30-001 Kraków', '', 'jan@example.pl', 5);\n"
            "insert into KLIENCI (ID, NAZWISKO, ADRES, KONTAKT, EMAIL, RABAT) values "
            "(4, 'kowalczyk Anna', 'ul. Krótka 8', '700 300 400', 'anna@example.pl', 15);\n"
            "insert into KLIENCI (ID, NAZWISKO, ADRES, KONTAKT, EMAIL, RABAT) values "
            "(5, 'Kozłowska Maria', 'ul. Leśna 2' || ascii_char(10) || '60-001 Poznań', '800 400 500', null, 0);\n"
            "insert into KLIENCI (ID, NAZWISKO, ADRES, KONTAKT, EMAIL, RABAT) values "
            "(6, 'Zieliński Marek', 'pl. Wolności 9', '900 500 600', 'marek@example.pl', 20);\n");
    }

    // Everything but the order is fixed. The order is pasted in as SQL text, not bound as a
    // parameter, so it must be a valid order by list; open() passes it through CheckedGridOrder
    // first.
    static QStringList sql(const QString &order)
    {
        // STALY and KOLOR are computed from RABAT, with 10 itself on the upper side: clients 2, 4
        // and 6 (10, 15 and 20) get 'T' and 255, the others 'N' and 65280. ID is selected twice
        // because the key column asks for it as KLIENT_ID.
        return {QStringLiteral("select ID, NAZWISKO, ADRES, KONTAKT, EMAIL, RABAT,"),
                QStringLiteral("  iif(RABAT >= 10, 'T', 'N') as STALY,"),
                QStringLiteral("  iif(RABAT >= 10, 255, 65280) as KOLOR,"),
                QStringLiteral("  ID as KLIENT_ID"),
                QStringLiteral("from KLIENCI"),
                QStringLiteral("order by ") + order};
    }

    static QList<hv::GridColumn> columns()
    {
        using hv::GridColumn;
        // The field names here must match the names and aliases selected in sql().
        return {
            GridColumn::text(QStringLiteral("ID"), QString(), 40).alignRight(),
            GridColumn::text(QStringLiteral("NAZWISKO"), QStringLiteral("Nazwisko i imię"), 150),
            GridColumn::text(QStringLiteral("ADRES"), QStringLiteral("Adres"), 230)
                .paintedBy(std::make_shared<hv::GreyContinuationPainter>()),
            GridColumn::text(QStringLiteral("KONTAKT"), QStringLiteral("Kontakt"), 100)
                .paintedBy(std::make_shared<hv::RightNotePainter>(
                    [](const QModelIndex &index) {
                        // Reads the ID from column 0 of the same row, so ID has to stay the first
                        // column. Client 3 gets the note "[3]" although its KONTAKT is empty.
                        return QStringLiteral("[%1]").arg(index.sibling(index.row(), 0).data().toInt());
                    })),
            GridColumn::text(QStringLiteral("EMAIL"), QStringLiteral("Email"), 120),
            GridColumn::text(QStringLiteral("RABAT"), QStringLiteral("Rabat"), 70)
                .alignRight()
                .formatted(hv::cellformat::withSuffix(hv::cellformat::money(), QStringLiteral(" %"))),
            GridColumn::text(QStringLiteral("STALY"), QStringLiteral("Stały"), 44)
                .paintedBy(std::make_shared<hv::CheckBoxPainter>(Qt::AlignHCenter)),
            GridColumn::text(QStringLiteral("KOLOR"), QStringLiteral("Kolor"), 44)
                .paintedBy(std::make_shared<hv::ColorSwatchPainter>(false)),
            GridColumn::key(QStringLiteral("KLIENT_ID")),
        };
    }

    // The database, transaction and dataset are built in the initialiser list, each from the one
    // before it. The dataset has no SQL yet, so a test calls open() before it expects rows.
    ListGridDemo()
        : db(TempDatabase::Options{true, rowsScript()})
        , tr(db.connection())
        , ds(tr)
    {
        window.setObjectName(QStringLiteral("Form_Demo"));
        window.resize(900, 260);
        auto *layout = new QVBoxLayout(&window);
        filter = new QLineEdit(&window);
        filter->setPlaceholderText(QStringLiteral("Nazwisko"));
        grid = new hv::ListGrid(&window);
        grid->setObjectName(QStringLiteral("DBGrid1"));
        searchBar = new hv::SearchBar(grid, &window);
        layout->addWidget(filter);
        layout->addWidget(searchBar);
        layout->addWidget(grid);

        // Fills the members through their addresses. This has to come before the texts are set and
        // before ListShortcuts is given the pointers, which are null until here.
        for (QAction **a : {&aDodaj, &aUsun, &aDrukuj, &aSzukaj, &aEdytuj, &aWybierz, &aSzukajNastepne})
            *a = new QAction(&window);
        aDodaj->setText(QStringLiteral("Dodaj"));
        aUsun->setText(QStringLiteral("Usuń"));
        aDrukuj->setText(QStringLiteral("Drukuj..."));
        aEdytuj->setText(QStringLiteral("Edytuj"));
        aSzukajNastepne->setShortcut(QKeySequence(Qt::Key_F3));
        // A shortcut works only once its action is added to a widget; being a child of the window
        // is not enough for F3 to fire.
        window.addAction(aSzukajNastepne);
        QObject::connect(aSzukaj, &QAction::triggered, searchBar, &hv::SearchBar::open);
        QObject::connect(aSzukajNastepne, &QAction::triggered, grid, [this] { grid->findNext(); });

        // The actions are matched by position and all have the same type, so swapping two of them
        // would still compile.
        shortcuts = new hv::ListShortcuts(grid, {aDodaj, aUsun, aDrukuj, aSzukaj, aEdytuj, aWybierz}, &window);
        shortcuts->setSearchField(searchBar->field());

        grid->setColumns(columns());
        grid->setDataset(&ds);
        // The grid only reports the clicked field; SortGridBy gets the present order as well and
        // returns the new one, which is kept for the next request.
        QObject::connect(grid, &hv::ListGrid::sortRequested, grid,
                         [this](const QString &field) { orderBy = hv::SortGridBy(*grid, field, orderBy); });
    }

    // Opens the list as a window does after reading its settings.
    void open(const QString &savedOrder = QStringLiteral("NAZWISKO"))
    {
        // The check takes the grid, whose columns were set in the constructor. NAZWISKO is passed
        // as the default order.
        orderBy = hv::CheckedGridOrder(*grid, savedOrder, QStringLiteral("NAZWISKO"));
        ds.setSql(sql(orderBy));
        ds.open();
        // Uses the checked order, not savedOrder, so the mark agrees with the SQL that was run.
        grid->setSortMark(orderBy);
    }

    // Surnames in the dataset's row order; empty when it holds no rows.
    QStringList names() const
    {
        QStringList list;
        for (int r = 0; r < ds.rowCount(); ++r)
            list << ds.value(r, ds.fieldIndex(QStringLiteral("NAZWISKO"))).toString();
        return list;
    }

    // The order of these members matters: tr is built from db and ds from tr. Destruction runs
    // backwards, so the window and its grid go first, while the dataset they use still exists.
    TempDatabase db;
    hv::fb::Transaction tr;
    hv::fb::Dataset ds;
    QWidget window;
    // The window owns the widgets and actions below as their Qt parent; these pointers only refer
    // to them and must not be deleted.
    QLineEdit *filter = nullptr;
    hv::SearchBar *searchBar = nullptr;
    hv::ListGrid *grid = nullptr;
    hv::ListShortcuts *shortcuts = nullptr;
    QAction *aDodaj = nullptr;
    QAction *aUsun = nullptr;
    QAction *aDrukuj = nullptr;
    QAction *aSzukaj = nullptr;
    QAction *aEdytuj = nullptr;
    QAction *aWybierz = nullptr;
    QAction *aSzukajNastepne = nullptr;
    QString orderBy;
};

} // namespace hv::test
