#include "chart/ui/ReservationMenu.h"

#include "core/ui/TForm_1HV2.h"

#include <QAction>

namespace hv {

ReservationMenu::ReservationMenu(TForm_1HV2 *mainWindow, QWidget *parent)
    : QMenu(parent)
    , m_main(mainWindow)
{
    setObjectName(QStringLiteral("pmRezerwacje"));
    const auto add = [this](QMenu *menu, const char *name) {
        if (QAction *a = mainAction(name))
            menu->addAction(a);
    };
    add(this, "aDodaj");
    add(this, "aEdytuj");
    add(this, "aUsun");
    addSeparator();
    add(this, "aDodajWplate");
    m_checkIn = addMenu(QStringLiteral("Meldunek"));
    m_checkIn->setObjectName(QStringLiteral("pmMeldunek"));
    add(m_checkIn, "aMeldunekNiezameldowany");
    add(m_checkIn, "aMeldunekZameldowany");
    add(m_checkIn, "aMeldunekWymeldowany");
    addSeparator();
    m_columns = addAction(QStringLiteral("Kolumny"));
    m_columns->setObjectName(QStringLiteral("pmKolumny"));
    addSeparator();
    m_rooms = addMenu(QStringLiteral("Wybrane pokoje"));
    m_rooms->setObjectName(QStringLiteral("pmWybranePokoje"));
    add(m_rooms, "aZaznaczJakoPosprzatane");
    add(m_rooms, "aZaznaczJakoNieposprzatane");
}

QAction *ReservationMenu::mainAction(const char *name) const
{
    return m_main ? m_main->findChild<QAction *>(QString::fromLatin1(name)) : nullptr;
}

void ReservationMenu::prepare(bool listTab, bool bookingSelected, bool roomsSelected)
{
    if (m_main)
        m_main->UpdateActions();
    m_checkIn->menuAction()->setEnabled(bookingSelected);
    m_rooms->menuAction()->setEnabled(!listTab && roomsSelected);
    m_columns->setEnabled(listTab);
}

} // namespace hv
