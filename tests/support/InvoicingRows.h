/*
 * SQL script that fills a test database with data for invoicing. Rows that others point to by ID
 * come before the rows that use them, so the VAT rate and the standard precede the rooms, and
 * clients and bookings precede the stays. The stays differ in their FAKTURA and PROFORMA marks: 0
 * in both, a pro-forma number, or null in both.
 */
#pragma once

// Clients, rooms and stays to invoice: client 1 has stays 100 (room 101,
// 23 %), 101 and 102 (room 12, 8 %), 103 (already on pro-forma 7) and 104
// (marks null, i.e. on nothing); client 2 has stay 200.
namespace hv::test {

// Booking 10 has BRUTTO 393, the sum of stays 100, 101 and 102 (123 + 216 + 54); 103 and 104 are
// left out of it. Both rooms share the 23 % standard, so the 8 % of stays 101 and 102 stands only
// in their own SVAT. The generator moves to 300, past the highest fixed ID, 200, so that generated
// IDs do not collide.
inline const char *kInvoicingRows = R"SQL(
insert into KLIENCI (ID, NAZWISKO, ADRES, NIP) values (1, 'Nowak Sp. z o.o.', 'ul. Polna 1, Kraków', '5260001128');
insert into KLIENCI (ID, NAZWISKO, ADRES, NIP) values (2, 'Wiśniewska', 'ul. Leśna 2', '');
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (1, 23, 'N');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (1, 1, 1, 'Standard', 'P');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, AKTYWNY) values (1, 1, 1, '101', 2, 'T');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, AKTYWNY) values (2, 1, 2, '12', 2, 'T');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (10, 1, '2025-04-01', 393, 0, 0, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (20, 2, '2025-04-02', 123, 0, 0, 'R');
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA)
  values (100, 1, 1, 10, '2025-05-10', '2025-05-13', 2, 'N', 100, '23 %', 123, 0, 0);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA)
  values (101, 2, 1, 10, '2025-05-10', '2025-05-12', 2, 'N', 200, '8 %', 216, 0, 0);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA)
  values (102, 2, 1, 10, '2025-06-01', '2025-06-02', 1, 'N', 50, '8 %', 54, 0, 0);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA)
  values (103, 1, 1, 10, '2025-06-05', '2025-06-07', 1, 'N', 10, '23 %', 12.3, 0, 7);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA)
  values (104, 1, 1, 10, '2025-07-01', '2025-07-02', 1, 'N', 1, '23 %', 1.23, null, null);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA)
  values (200, 1, 2, 20, '2025-05-20', '2025-05-21', 1, 'N', 100, '23 %', 123, 0, 0);
set generator GEN_REZERWACJE_ID to 300;
)SQL";

} // namespace hv::test
