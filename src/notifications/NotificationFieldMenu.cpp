/*
 * Holds the fixed table of captions and codes that can be put into a notification template, and
 * derives a flat list of the codes from it on each call. An entry added to the table therefore
 * turns up in the list by itself. Its text does not: notificationFields() must build a pair for
 * the same code, or fillTemplate() leaves the code standing in the message.
 */
#include "notifications/NotificationFieldMenu.h"

namespace hv {

const FieldMenu &notificationFieldMenu()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and all callers share one table. Codes stand here without angle quotes; fieldText()
    // adds them, turning DATA into «DATA».
    static const FieldMenu menu{
        {
            {QStringLiteral("Miejscowość"), QStringLiteral("MIEJSCOWOSC")},
            {QStringLiteral("Data bieżąca"), QStringLiteral("DATA")},
        },
        {
            {QStringLiteral("Obiekt"), {
                {QStringLiteral("Nazwa"), QStringLiteral("OBIEKT.NAZWA")},
                {QStringLiteral("Adres"), QStringLiteral("OBIEKT.ADRES")},
                {QStringLiteral("NIP"), QStringLiteral("OBIEKT.NIP")},
                {QStringLiteral("Email"), QStringLiteral("OBIEKT.EMAIL")},
                {QStringLiteral("WWW"), QStringLiteral("OBIEKT.WWW")},
                {QStringLiteral("Telefon"), QStringLiteral("OBIEKT.TELEFON")},
                {QStringLiteral("Nazwa banku"), QStringLiteral("OBIEKT.BANK")},
                {QStringLiteral("Nr konta"), QStringLiteral("OBIEKT.KONTO")},
            }},
            {QStringLiteral("Klient"), {
                {QStringLiteral("Nazwisko/Nazwa"), QStringLiteral("KLIENT.NAZWA")},
                {QStringLiteral("Adres"), QStringLiteral("KLIENT.ADRES")},
                {QStringLiteral("Kontakt (telefon)"), QStringLiteral("KLIENT.KONTAKT")},
                {QStringLiteral("Email"), QStringLiteral("KLIENT.EMAIL")},
                {QStringLiteral("NIP"), QStringLiteral("KLIENT.NIP")},
                {QStringLiteral("PESEL"), QStringLiteral("KLIENT.PESEL")},
                {QStringLiteral("Nr dowodu"), QStringLiteral("KLIENT.NRDOWODU")},
            }},
            {QStringLiteral("Rezerwacja"), {
                {QStringLiteral("Nr rezerwacji"), QStringLiteral("REZERWACJA.NUMER")},
                {QStringLiteral("Data zgłoszenia"), QStringLiteral("REZERWACJA.DATAZGLOSZ")},
                {QStringLiteral("Data od"), QStringLiteral("REZERWACJA.DATAOD")},
                {QStringLiteral("Data do"), QStringLiteral("REZERWACJA.DATADO")},
                {QStringLiteral("Brutto"), QStringLiteral("REZERWACJA.BRUTTO")},
                {QStringLiteral("Przedpłata"), QStringLiteral("REZERWACJA.PPLATA")},
                {QStringLiteral("Wpłacono"), QStringLiteral("REZERWACJA.WPLAC")},
                {QStringLiteral("Pozostało"), QStringLiteral("REZERWACJA.POZOSTALO")},
                {QStringLiteral("Status opłat"), QStringLiteral("REZERWACJA.STATUS")},
                {QStringLiteral("Osób"), QStringLiteral("REZERWACJA.OSOB")},
                {QStringLiteral("Pokoi"), QStringLiteral("REZERWACJA.POKOI")},
            }},
        },
    };
    return menu;
}

// Flattens the two levels of the table, so the list runs MIEJSCOWOSC, DATA, OBIEKT.NAZWA and so on
// to REZERWACJA.POKOI.
QStringList notificationFieldCodes()
{
    QStringList codes;
    const FieldMenu &menu = notificationFieldMenu();
    for (const FieldMenuItem &item : menu.top)
        codes << item.code;
    // A group's caption is only a heading and has no code, so just its items are added; an empty
    // group would add nothing.
    for (const FieldMenuGroup &group : menu.groups)
        for (const FieldMenuItem &item : group.items)
            codes << item.code;
    return codes;
}

} // namespace hv
