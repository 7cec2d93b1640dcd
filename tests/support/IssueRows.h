#pragma once

// Rows for issuing structured invoices.
namespace hv::test {

// The property's data as issuing needs it: name and address lines, a NIP
// whose checksum holds, bank account and town.
inline const char *kPropertyRows = R"SQL(
insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values ('DaneObiektu', 'ObjNazwa', 'Hotel Pod Lipą¦Sp. z o.o.');
insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values ('DaneObiektu', 'ObjAdres', 'ul. Krótka 1¦31-100 Kraków');
insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values ('DaneObiektu', 'ObjNIP', '725-180-11-26');
insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values ('DaneObiektu', 'ObjBank', 'Bank Spółdzielczy');
insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values ('DaneObiektu', 'ObjKonto', '61 1090 1014 0000 0712 1981 2874');
insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values ('DaneObiektu', 'Miejscowosc', 'Kraków');
)SQL";

// Buyers of every kind: 1 a Polish company (valid NIP, a three-line
// address), 2 a private guest without an address, 3 an EU company (DE), 4 a
// Polish company without an address, 5 a company whose NIP fails the
// checksum; a booking per client (ID client × 10), booking 10 took a payment
// on 2026-05-01; the stays are made by the tests. The exemption basis of "zw".
inline const char *kIssueRows = R"SQL(
insert into KLIENCI (ID, NAZWISKO, ADRES, NIP, RODZAJ, KRAJ) values (1, 'Nowak Sp. z o.o.', 'ul. Polna 1' || ascii_char(13) || ascii_char(10) || '30-001 Kraków' || ascii_char(13) || ascii_char(10) || 'małopolskie', '959-000-11-22', 'F', 'PL');
insert into KLIENCI (ID, NAZWISKO, ADRES, NIP, RODZAJ, KRAJ) values (2, 'Jan Kowalski', '', '', 'O', 'PL');
insert into KLIENCI (ID, NAZWISKO, ADRES, NIP, RODZAJ, KRAJ) values (3, 'Müller Reisen GmbH', 'Hauptstraße 1' || ascii_char(13) || ascii_char(10) || '10115 Berlin', 'DE123456789', 'U', 'DE');
insert into KLIENCI (ID, NAZWISKO, ADRES, NIP, RODZAJ, KRAJ) values (4, 'Bez Adresu Sp. z o.o.', '', '9590001122', 'F', 'PL');
insert into KLIENCI (ID, NAZWISKO, ADRES, NIP, RODZAJ, KRAJ) values (5, 'Zły NIP Sp. z o.o.', 'ul. Krzywa 2', '5260001122', 'F', 'PL');
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (1, 8, 'N');
insert into STANDARDY (ID, STAWKIVAT_ID, NAZWA, CENAZA) values (1, 1, 'Standard', 'P');
insert into POKOJE (ID, STANDARD_ID, NUMER, AKTYWNY) values (1, 1, '101', 'T');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (10, 1, '2026-04-01', 0, 0, 0, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (20, 2, '2026-04-01', 0, 0, 0, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (30, 3, '2026-04-01', 0, 0, 0, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (40, 4, '2026-04-01', 0, 0, 0, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (50, 5, '2026-04-01', 0, 0, 0, 'R');
insert into WPLATY (ID, UNIA_ID, DATA, KWOTA, OPIS) values (1, 10, '2026-05-01', 300, 'zaliczka');
insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values ('KSeF', 'PodstawaZwolnienia', 'art. 43 ust. 1 pkt 36 ustawy o VAT');
set generator GEN_REZERWACJE_ID to 1000;
set generator GEN_FAKTURY_ID to 100;
set generator GEN_FAKTURYDETAL_ID to 100;
)SQL";

} // namespace hv::test
