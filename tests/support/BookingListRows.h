/*
 * Supplies one SQL script that fills the reservation tables with a small, fully known data set.
 * Rows come parents first (VAT rate, room standard, rooms, price, clients, bookings, stays), so
 * each id a row refers to has been inserted by then. The generators are set last, above the ids
 * written by hand, so that records added later by a test do not collide with them.
 */
#pragma once

// Three rooms, three clients (one with a quote in the name) and four
// bookings of every status over five stays: the reservation list's rows,
// shared by its service and window tests.
namespace hv::test {

// Booking 1 covers two stays (1 and 2, in rooms 101 and 102), the other bookings one each, and
// client 3 has no booking at all. A stay's WYLICZ is its nights times the 100 of CENNIK: stay 4
// runs from 20 to 25 June, five nights, so 500 net and 540 gross at 8 %. The booking's own BRUTTO
// is set independently: 1000 for booking 1, though its stays add up to 432. The doubled quote is
// SQL escaping and is stored as O'Brien.
inline const char *const kBookingListRows = R"SQL(
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (1, 8, 'N');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (1, 1, 1, 'Pokój', 'P');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (1, 1, 1, '101', 2, 0, 'T', 'T');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (2, 1, 2, '102', 3, 0, 'T', 'T');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (3, 1, 3, '103', 2, 0, 'T', 'T');
insert into CENNIK (ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE) values (1, 1, 1, 100, 0);
insert into KLIENCI (ID, NAZWISKO, RABAT) values (1, 'O''Brien Anna', 0);
insert into KLIENCI (ID, NAZWISKO, RABAT) values (2, 'Kowalski Jan', 0);
insert into KLIENCI (ID, NAZWISKO, RABAT) values (3, 'Nowak Ewa', 0);
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS, OPIS) values (1, 1, '2025-04-01', 1000, 100, 0, 'R', 'dwa pokoje');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS, OPIS) values (2, 2, '2025-03-15', 500, 50, 50, 'P', null);
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS, OPIS) values (3, 2, '2025-02-10', 300, 30, 300, 'Z', null);
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS, OPIS) values (4, 1, '2025-05-20', 200, 0, 0, 'R', null);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, WYLICZ, RABAT, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA)
  values (1, 1, 1, 1, '2025-05-01', '2025-05-03', 2, 'N', 200, 0, 200, '8 %', 216, 0, 0);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, WYLICZ, RABAT, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA)
  values (2, 2, 1, 1, '2025-05-10', '2025-05-12', 3, 'N', 200, 0, 200, '8 %', 216, 0, 0);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, WYLICZ, RABAT, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA)
  values (3, 1, 2, 2, '2025-05-05', '2025-05-08', 2, 'N', 300, 0, 300, '8 %', 324, 0, 0);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, WYLICZ, RABAT, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA)
  values (4, 3, 2, 3, '2025-06-20', '2025-06-25', 1, 'N', 500, 0, 500, '8 %', 540, 0, 0);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, WYLICZ, RABAT, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA)
  values (5, 3, 1, 4, '2025-08-01', '2025-08-02', 2, 'N', 100, 0, 100, '8 %', 108, 0, 0);
set generator GEN_UNIA_ID to 10;
set generator GEN_REZERWACJE_ID to 10;
set generator GEN_KLIENCI_ID to 10;
)SQL";

} // namespace hv::test
