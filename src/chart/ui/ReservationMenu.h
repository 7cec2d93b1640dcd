#pragma once

#include <QMenu>
#include <QPointer>

namespace hv {

class MainFrame;

// The reservation menu of the chart's day cells and of the "Lista rezerwacji"
// tab: the main window's "Dodaj", "Edytuj", "Usuń", "Dodaj wpłatę", the
// "Meldunek" submenu, "Kolumny" (the list's column chooser) and "Wybrane
// pokoje" with the two housekeeping marks. The items are the main window's
// own actions, so their enabling and shortcuts are the main window's.
class ReservationMenu : public QMenu
{
    Q_OBJECT

public:
    // Without a main window the action items are left out (tests of the
    // parts that do not need them).
    explicit ReservationMenu(MainFrame *mainWindow, QWidget *parent = nullptr);

    // Before the menu opens: the main window refreshes its actions;
    // "Meldunek" needs a selected booking, "Wybrane pokoje" the chart tab and
    // a selected room, "Kolumny" the list tab.
    void prepare(bool listTab, bool bookingSelected, bool roomsSelected);

    // "Kolumny": the list tab puts its column menu under it.
    QAction *columnsItem() const { return m_columns; }
    QMenu *checkInMenu() const { return m_checkIn; }
    QMenu *roomsMenu() const { return m_rooms; }

private:

    QPointer<MainFrame> m_main;
    QMenu *m_checkIn = nullptr;
    QMenu *m_rooms = nullptr;
    QAction *m_columns = nullptr;
};

} // namespace hv
