/*
 * Fills one popup menu with actions borrowed from the main window, and switches its two submenus
 * and the column item on or off just before it opens.
 */
#include "chart/ui/ReservationMenu.h"

#include "ui/MainFrame.h"

#include <QAction>

namespace hv {

ReservationMenu::ReservationMenu(MainFrame *mainWindow, QWidget *parent)
    : QMenu(parent)
    , m_main(mainWindow)
{
    setObjectName(QStringLiteral("pmRezerwacje"));
    using C = MainFrame::Command;
    // The lookup happens once, at construction; a command that yields no action, or a missing main
    // window, adds nothing instead of an empty entry.
    const auto add = [this](QMenu *menu, C command) {
        if (QAction *a = m_main ? m_main->commandAction(command) : nullptr)
            menu->addAction(a);
    };
    add(this, C::AddBooking);
    add(this, C::EditBooking);
    add(this, C::DeleteBooking);
    addSeparator();
    add(this, C::AddPayment);
    m_checkIn = addMenu(QStringLiteral("Meldunek"));
    m_checkIn->setObjectName(QStringLiteral("pmMeldunek"));
    add(m_checkIn, C::CheckInNone);
    add(m_checkIn, C::CheckInIn);
    add(m_checkIn, C::CheckInOut);
    addSeparator();
    m_columns = addAction(QStringLiteral("Kolumny"));
    m_columns->setObjectName(QStringLiteral("pmKolumny"));
    addSeparator();
    m_rooms = addMenu(QStringLiteral("Wybrane pokoje"));
    m_rooms->setObjectName(QStringLiteral("pmWybranePokoje"));
    add(m_rooms, C::MarkCleaned);
    add(m_rooms, C::MarkNotCleaned);
}

void ReservationMenu::prepare(bool listTab, bool bookingSelected, bool roomsSelected)
{
    if (m_main)
        m_main->UpdateActions();
    // Enabling goes through menuAction(), the entry shown in the parent menu, so the actions
    // inside keep the state UpdateActions gave them.
    m_checkIn->menuAction()->setEnabled(bookingSelected);
    m_rooms->menuAction()->setEnabled(!listTab && roomsSelected);
    m_columns->setEnabled(listTab);
}

} // namespace hv
