/* Version 2 to 3: every column the clients list and the invoice list sort by
   has its index, ascending and descending; a period's stays are found by
   departure, and the few longer than a month by their length. */
create index IX_REZERWACJE_DNI on REZERWACJE computed by (DATA2 - DATA1);
-- the clients list sorts by any of its columns, either way (the key serves ID ascending;
-- OPIS, 512 characters, is longer than an index key may be: sorted without one)
create descending index IX_KLIENCI_ID_D on KLIENCI (ID);
create index IX_KLIENCI_NAZWISKO on KLIENCI (NAZWISKO);
create descending index IX_KLIENCI_NAZWISKO_D on KLIENCI (NAZWISKO);
create index IX_KLIENCI_ADRES on KLIENCI (ADRES);
create descending index IX_KLIENCI_ADRES_D on KLIENCI (ADRES);
create index IX_KLIENCI_KONTAKT on KLIENCI (KONTAKT);
create descending index IX_KLIENCI_KONTAKT_D on KLIENCI (KONTAKT);
create index IX_KLIENCI_EMAIL on KLIENCI (EMAIL);
create descending index IX_KLIENCI_EMAIL_D on KLIENCI (EMAIL);
create index IX_KLIENCI_NIP on KLIENCI (NIP);
create descending index IX_KLIENCI_NIP_D on KLIENCI (NIP);
create index IX_KLIENCI_PESEL on KLIENCI (PESEL);
create descending index IX_KLIENCI_PESEL_D on KLIENCI (PESEL);
create index IX_KLIENCI_NRDOWODU on KLIENCI (NRDOWODU);
create descending index IX_KLIENCI_NRDOWODU_D on KLIENCI (NRDOWODU);
create index IX_KLIENCI_RABAT on KLIENCI (RABAT);
create descending index IX_KLIENCI_RABAT_D on KLIENCI (RABAT);
-- the invoice list likewise (ascending ID and DATAW have their indexes above; the buyer's
-- name is KLIENCI's; the days to pay are worked out as the list does)
create descending index IX_FAKTURY_ID_D on FAKTURY (ID);
create descending index IX_FAKTURY_DATAW_D on FAKTURY (DATAW);
create index IX_FAKTURY_TYP on FAKTURY (TYP);
create descending index IX_FAKTURY_TYP_D on FAKTURY (TYP);
create index IX_FAKTURY_NUMER on FAKTURY (NUMER);
create descending index IX_FAKTURY_NUMER_D on FAKTURY (NUMER);
create index IX_FAKTURY_DATAS on FAKTURY (DATAS);
create descending index IX_FAKTURY_DATAS_D on FAKTURY (DATAS);
create index IX_FAKTURY_TERMIN on FAKTURY (TERMIN);
create descending index IX_FAKTURY_TERMIN_D on FAKTURY (TERMIN);
create index IX_FAKTURY_SPOSOB on FAKTURY (SPOSOB);
create descending index IX_FAKTURY_SPOSOB_D on FAKTURY (SPOSOB);
create index IX_FAKTURY_WALUTA on FAKTURY (WALUTA);
create descending index IX_FAKTURY_WALUTA_D on FAKTURY (WALUTA);
create index IX_FAKTURY_ZAMKNIETE on FAKTURY (ZAMKNIETE);
create descending index IX_FAKTURY_ZAMKNIETE_D on FAKTURY (ZAMKNIETE);
create index IX_FAKTURY_ZAPLACONO on FAKTURY (ZAPLACONO);
create descending index IX_FAKTURY_ZAPLACONO_D on FAKTURY (ZAPLACONO);
create index IX_FAKTURY_TERMINDNI on FAKTURY computed by (datediff(day from DATAW to TERMIN));
create descending index IX_FAKTURY_TERMINDNI_D on FAKTURY computed by (datediff(day from DATAW to TERMIN));
