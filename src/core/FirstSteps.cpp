#include "core/FirstSteps.h"

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

namespace hv {

HotelSetup readHotelSetup(fb::Transaction &transaction)
{
    fb::Statement st(transaction, QStringLiteral(
        "select (select count(*) from STANDARDY), (select count(*) from POKOJE where ID > 0), "
        "(select count(*) from CENNIK) from RDB$DATABASE"));
    st.execute();
    HotelSetup setup;
    if (st.next()) {
        setup.standards = st.toInt(0);
        setup.rooms = st.toInt(1);
        setup.prices = st.toInt(2);
    }
    return setup;
}

std::vector<FirstStep> firstSteps(const HotelSetup &setup)
{
    return {
        {QStringLiteral("aParametry"), QStringLiteral("Parametry"),
         QStringLiteral("Ustawienia >> Parametry: nazwa i adres hotelu, NIP, konto, numeracja faktur."), setup.named},
        {QStringLiteral("aStandardy"), QStringLiteral("Standardy"),
         QStringLiteral("Wykazy >> Standardy: rodzaje pokoi (np. jednoosobowy, dwuosobowy) ze stawką VAT "
                        "(stawki 23 %, 8 %, 5 % i zw są już wpisane)."),
         setup.standards > 0},
        {QStringLiteral("aPokoje"), QStringLiteral("Pokoje"),
         QStringLiteral("Wykazy >> Pokoje: numery pokoi, ich standard i liczba miejsc."), setup.rooms > 0},
        {QStringLiteral("aCennik"), QStringLiteral("Cennik"),
         QStringLiteral("Wykazy >> Cennik: cena za dobę w każdym sezonie i standardzie."), setup.prices > 0},
    };
}

QString unnamedPropertyCaption()
{
    return QStringLiteral("nowy hotel (nazwę wpisz w Ustawienia >> Parametry)");
}

} // namespace hv
