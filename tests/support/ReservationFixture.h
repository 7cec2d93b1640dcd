#pragma once

// A small hotel for the reservation editor's tests.
//
// Rooms: 101 (standard "Standard", per person, 2 places + 1 extra bed),
// 102 (same standard, 3 places), 201 ("Apartament", per room, 2 places).
// Prices: base season 100 a place and 50 an extra bed for "Standard", 300 a
// room for "Apartament"; summer (1 July - 31 August) 150 / 70 for "Standard".
// VAT: "Standard" 8 %, "Apartament" 23 %.
// Clients: 1 Kowalski (10 %, e-mail), 2 Nowak (60 %, no e-mail),
// 3 Wiśniewski (0 %, empty e-mail).
// Booking 1 of client 3: room 102 from 10 to 13 May 2027, 3 persons,
// 900,00 net, 972,00 gross, 100,00 paid.
namespace hv::test {

inline const char *kReservationFixture = R"SQL(
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (1, 8, 'N');
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (2, 23, 'N');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (1, 1, 1, 'Standard', 'O');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (2, 2, 2, 'Apartament', 'P');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (1, 1, 1, '101', 2, 1, 'T', 'T');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (2, 1, 2, '102', 3, 0, 'T', 'T');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (3, 2, 3, '201', 2, 0, 'T', 'T');
insert into SEZONY (ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR) values (2, 'Lato', 1, 7, 31, 8, 255);
insert into CENNIK (ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE) values (1, 1, 1, 100, 50);
insert into CENNIK (ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE) values (2, 2, 1, 150, 70);
insert into CENNIK (ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE) values (3, 1, 2, 300, 0);
insert into KLIENCI (ID, NAZWISKO, ADRES, EMAIL, RABAT, OPIS) values (1, 'Kowalski Jan', 'ul. Polna 3', 'jan@example.pl', 10, 'Stały gość');
insert into KLIENCI (ID, NAZWISKO, ADRES, EMAIL, RABAT, OPIS) values (2, 'Nowak Anna', 'Rynek 1', null, 60, null);
insert into KLIENCI (ID, NAZWISKO, ADRES, EMAIL, RABAT, OPIS) values (3, 'Wiśniewski Piotr', 'pl. Wolności 9', '', 0, null);
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (1, 3, '2027-04-01', 972, 97, 100, 'P');
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, WYLICZ, RABAT, NETTO, SVAT, BRUTTO, FAKTURA)
  values (1, 2, 3, 1, '2027-05-10', '2027-05-13', 3, 'N', 900, 0, 900, '8 %', 972, 0);
set generator GEN_UNIA_ID to 1;
set generator GEN_REZERWACJE_ID to 1;
set generator GEN_KLIENCI_ID to 3;
)SQL";

} // namespace hv::test
