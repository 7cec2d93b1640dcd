#pragma once

// A small hotel whose occupancy and revenue figures are counted by hand.
namespace hv::test {

// Standards: 1 "Standard" (rooms 101, 102), 2 "Apartament" (201; 202 and 203
// taken out of service). March 2025 has 31 days, so 3 active rooms × 31 = 93
// room-nights are available.
//
// Stays (nights inside March in brackets):
//  A 101  30.03–02.04  3 nights, 2 persons, 1000 / 1080    (2: 30, 31 March)
//         per night 1000 ÷ 3 = 333.3333 net, the last night 333.3334;
//         March 666.6666, April 333.3334. Gross 360 a night.
//  B 102  06.03–07.03  one night, 1 person, 200 / 216       (1)
//  C 201  05.03–10.03  5 nights, 3 persons; priced 1500 less 10 % = 1350 / 1458 (5)
//  D 202  20.03–22.03  2 nights, 2 persons, 400 / 432, a room inactive now (2)
//  E 102  27.02–02.03  3 nights, 1 person, 301 / 325.08     (1: 1 March, the last night)
//         per night 100.3333 net, last 100.3334; February 200.6666, March 100.3334.
//         Gross 108.36 a night.
//  F 101  10.04–12.04  2 nights, 200 / 216 (April only)
//  G 201  01.02–03.02  2 nights, 100 / 108 (February only)
// Bookings: 1 = A (1080, 300 paid on 1 March and 200 on 1 April: partial);
// 2 = B + C (1674, 1000 paid on 5 March: partial); 3 = D (432, paid on 31 March);
// 4 = E (325.08, nothing paid); 5 = F; 6 = G (paid on 1 February).
inline const char *kStatisticsFixture = R"SQL(
insert into KLIENCI (ID, NAZWISKO) values (1, 'Nowak');
insert into KLIENCI (ID, NAZWISKO) values (2, 'Wiśniewska');
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (1, 8, 'N');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (1, 1, 1, 'Standard', 'P');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (2, 1, 2, 'Apartament', 'P');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (1, 1, 1, '101', 2, 0, 'T', 'T');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (2, 1, 2, '102', 2, 0, 'T', 'T');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (3, 2, 3, '201', 4, 1, 'T', 'T');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (4, 2, 4, '202', 4, 1, 'N', 'T');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (5, 2, 5, '203', 4, 1, 'N', 'T');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (1, 1, '2025-01-10', 1080, 300, 500, 'P');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (2, 2, '2025-01-11', 1674, 0, 1000, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (3, 2, '2025-01-12', 432, 0, 432, 'Z');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (4, 1, '2025-01-13', 325.08, 0, 0, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (5, 1, '2025-01-14', 216, 0, 0, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (6, 1, '2025-01-15', 108, 0, 108, 'Z');
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, WYLICZ, RABAT, NETTO, SVAT, BRUTTO) values (1, 1, 1, 1, '2025-03-30', '2025-04-02', 2, 'N', 1000, 0, 1000, '8 %', 1080);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, WYLICZ, RABAT, NETTO, SVAT, BRUTTO) values (2, 2, 2, 2, '2025-03-06', '2025-03-07', 1, 'N', 200, 0, 200, '8 %', 216);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, WYLICZ, RABAT, NETTO, SVAT, BRUTTO) values (3, 3, 2, 2, '2025-03-05', '2025-03-10', 3, 'N', 1500, 10, 1350, '8 %', 1458);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, WYLICZ, RABAT, NETTO, SVAT, BRUTTO) values (4, 4, 2, 3, '2025-03-20', '2025-03-22', 2, 'N', 400, 0, 400, '8 %', 432);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, WYLICZ, RABAT, NETTO, SVAT, BRUTTO) values (5, 2, 1, 4, '2025-02-27', '2025-03-02', 1, 'N', 301, 0, 301, '8 %', 325.08);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, WYLICZ, RABAT, NETTO, SVAT, BRUTTO) values (6, 1, 1, 5, '2025-04-10', '2025-04-12', 2, 'N', 200, 0, 200, '8 %', 216);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, WYLICZ, RABAT, NETTO, SVAT, BRUTTO) values (7, 3, 1, 6, '2025-02-01', '2025-02-03', 2, 'N', 100, 0, 100, '8 %', 108);
insert into WPLATY (ID, UNIA_ID, DATA, KWOTA) values (1, 1, '2025-03-01', 300);
insert into WPLATY (ID, UNIA_ID, DATA, KWOTA) values (2, 1, '2025-04-01', 200);
insert into WPLATY (ID, UNIA_ID, DATA, KWOTA) values (3, 2, '2025-03-05', 1000);
insert into WPLATY (ID, UNIA_ID, DATA, KWOTA) values (4, 3, '2025-03-31', 432);
insert into WPLATY (ID, UNIA_ID, DATA, KWOTA) values (5, 6, '2025-02-01', 108);
)SQL";

} // namespace hv::test
