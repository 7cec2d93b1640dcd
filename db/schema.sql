/*
  Halvora 2.0: the empty database supplied with the installation.
  Firebird 3, SQL dialect 3. The program creates the database file with
  default character set UTF8 and then runs this script, so there is no
  CREATE DATABASE here.

  Foreign keys that must restrict deletes are declared without an ON DELETE
  clause: only that form is recorded as 'RESTRICT' in RDB$REF_CONSTRAINTS
  (an explicit ON DELETE NO ACTION is stored as 'NO ACTION'), and the
  program's check before a delete looks for 'RESTRICT'.
*/

/* ---------------------------------------------------------------- tables */

create table KLIENCI (
  ID        integer not null,
  NAZWISKO  varchar(128),
  ADRES     varchar(256),
  KONTAKT   varchar(64),
  EMAIL     varchar(64),
  NIP       varchar(16),
  PESEL     varchar(16),
  NRDOWODU  varchar(16),
  RABAT     numeric(18,2),
  OPIS      varchar(512),
  -- F Polish company (NIP), U EU company (VAT-EU), Z foreign buyer, O private person
  RODZAJ    char(1),
  -- ISO 3166 alpha-2
  KRAJ      char(2),
  -- local government unit and VAT group member (T/N; empty: no)
  JST       char(1),
  GV        char(1),
  constraint PK_KLIENCI primary key (ID)
);

create table STAWKIVAT (
  ID      integer not null,
  STAWKA  numeric(18,2),
  ZWOL    char(1),
  constraint PK_STAWKIVAT primary key (ID)
);

create table STANDARDY (
  ID            integer not null,
  STAWKIVAT_ID  integer not null,
  KOLEJ         integer,
  NAZWA         varchar(32) not null,
  CENAZA        char(1) not null,
  OPIS          varchar(512),
  constraint PK_STANDARDY primary key (ID),
  constraint FK_STANDARDY_STAWKIVAT foreign key (STAWKIVAT_ID) references STAWKIVAT (ID)
);

create table POKOJE (
  ID           integer not null,
  STANDARD_ID  integer not null,
  KOLEJ        smallint,
  NUMER        varchar(16),
  MIEJSC       smallint,
  DOSTAWEK     smallint,
  AKTYWNY      char(1),
  POSPRZATANY  char(1),
  OPIS         varchar(512),
  constraint PK_POKOJE primary key (ID),
  constraint FK_POKOJE_STANDARDY foreign key (STANDARD_ID) references STANDARDY (ID)
);

create table SEZONY (
  ID      integer not null,
  NAZWA   varchar(32) not null,
  DZIEN1  smallint,
  MIES1   smallint,
  DZIEN2  smallint,
  MIES2   smallint,
  KOLOR   integer,
  constraint PK_SEZONY primary key (ID)
);

create table CENNIK (
  ID           integer not null,
  SEZON_ID     integer not null,
  STANDARD_ID  integer not null,
  ZAMIEJSCE    numeric(18,4),
  ZADOSTAWKE   numeric(18,4),
  constraint PK_CENNIK primary key (ID),
  constraint FK_CENNIK_SEZONY foreign key (SEZON_ID) references SEZONY (ID),
  constraint FK_CENNIK_STANDARDY foreign key (STANDARD_ID) references STANDARDY (ID)
);

create table UNIA (
  ID          integer not null,
  KLIENT_ID   integer not null,
  DATAZGLOSZ  date,
  BRUTTO      numeric(18,4),
  PPLATA      numeric(18,4),
  WPLAC       numeric(18,4),
  STATUS      char(1) not null,
  OPIS        varchar(256),
  constraint PK_UNIA primary key (ID),
  constraint FK_UNIA_KLIENCI foreign key (KLIENT_ID) references KLIENCI (ID)
);

create table REZERWACJE (
  ID         integer not null,
  POKOJ_ID   integer not null,
  KLIENT_ID  integer not null,
  UNIA_ID    integer not null,
  DATA1      date,
  DATA2      date,
  OSOB       smallint,
  MELDUNEK   char(1) not null,
  WYLICZ     numeric(18,4),
  RABAT      numeric(18,2),
  NETTO      numeric(18,4),
  SVAT       varchar(8) not null,
  BRUTTO     numeric(18,4),
  FAKTURA    integer,
  PROFORMA   integer,
  constraint PK_REZERWACJE primary key (ID),
  constraint FK_REZERWACJE_POKOJE foreign key (POKOJ_ID) references POKOJE (ID),
  constraint FK_REZERWACJE_KLIENCI foreign key (KLIENT_ID) references KLIENCI (ID),
  -- a booking is deleted by deleting its UNIA row; its rooms go with it
  constraint FK_REZERWACJE_UNIA foreign key (UNIA_ID) references UNIA (ID) on delete cascade
);

create table WPLATY (
  ID       integer not null,
  UNIA_ID  integer not null,
  DATA     date,
  KWOTA    numeric(18,4),
  OPIS     varchar(64),
  constraint PK_WPLATY primary key (ID),
  -- restricts: a booking with recorded payments is not deleted along with the money
  constraint FK_WPLATY_UNIA foreign key (UNIA_ID) references UNIA (ID)
);

create table FAKTURY (
  ID           integer not null,
  KLIENT_ID    integer not null,
  TYP          char(1) not null,
  -- empty on a draft VAT invoice: the number is drawn when it is issued
  NUMER        varchar(32),
  DATAW        date,
  DATAS        date,
  TERMIN       date,
  SPOSOB       varchar(16),
  WALUTA       varchar(3),
  ZAMKNIETE    char(1),
  ZAPLACONO    char(1),
  FAKTURAPROF  integer,
  -- the date the paid flag was set
  DATAZAPL     date,
  -- the sale is already on a fiscal receipt
  DOPARAGONU   char(1),
  -- KSeF state: null a draft or a pro-forma, P issued before structured invoices
  -- ("poza KSeF"), W issued and waiting to be sent, K accepted, O rejected
  KSEF         char(1),
  -- the issued structured file, byte for byte, and its SHA-256 (Base64)
  KSEFPLIK     blob sub_type 0,
  KSEFSKROT    varchar(44),
  KSEFCZAS     timestamp,
  KSEFSTANOWISKO varchar(64),
  KSEFNUMER    varchar(36),
  KSEFPOWOD    varchar(512),
  -- issued in offline mode
  KSEFOFFLINE  char(1),
  -- the online session and the invoice's reference number in it
  KSEFSESJA    varchar(64),
  KSEFREF      varchar(64),
  -- the official receipt (UPO) as received, and when KSeF gave the number
  KSEFUPO      blob sub_type 0,
  KSEFPRZYJETA timestamp,
  -- KSeF's status code of a rejection
  KSEFKOD      integer,
  -- the workstation sending it now, and since when
  KSEFZAJETA   varchar(64),
  KSEFZAJETACZAS timestamp,
  -- failed tries, the next try not before, why the last one failed
  KSEFPROBY    integer,
  KSEFNASTEPNA timestamp,
  KSEFBLAD     varchar(512),
  -- a technical correction: the rebuilt file and its SHA-256 beside the original
  KSEFPLIKKOR  blob sub_type 0,
  KSEFSKROTKOR varchar(44),
  -- a correction (TYP 'K'): the corrected invoice, PrzyczynaKorekty and TypKorekty
  KORYGOWANA   integer,
  PRZYCZYNAKOR varchar(256),
  TYPKOR       smallint,
  constraint PK_FAKTURY primary key (ID),
  constraint FK_FAKTURY_KLIENCI foreign key (KLIENT_ID) references KLIENCI (ID)
);

create table FAKTURYDETAL (
  ID          integer not null,
  FAKTURA_ID  integer not null,
  TABELA      varchar(16),
  REKORD      integer not null,
  NAZWA1      varchar(32),
  NAZWA2      varchar(32),
  PKWIU       varchar(16),
  NETTO       numeric(18,4),
  SVAT        varchar(8),
  BRUTTO      numeric(18,4),
  -- the gross in grosze, fixed when the invoice is issued
  BRUTTOGR    bigint,
  -- a line of a correction showing the state before it
  STANPRZED   char(1),
  constraint PK_FAKTURYDETAL primary key (ID),
  constraint FK_FAKTURYDETAL_FAKTURY foreign key (FAKTURA_ID) references FAKTURY (ID)
);

create table POWIADOM (
  ID      integer not null,
  SYMBOL  varchar(4),
  AKTYW   char(1),
  NAZWA   varchar(32),
  TEMAT   varchar(64),
  TRESC   blob sub_type 1,
  constraint PK_POWIADOM primary key (ID)
);

/* A plain varchar value (not a blob) so that parameter reads and
   update-or-insert take it as ordinary text; 8000 characters hold any
   address or list of payment methods. */
create table PARAMETRY (
  GRUPA    varchar(32) not null,
  NAZWA    varchar(64) not null,
  WARTOSC  varchar(8000),
  constraint PK_PARAMETRY primary key (GRUPA, NAZWA)
);

/* The schema version of the database, in its one row (ID 1). The program
   upgrades an older database with the steps of db/upgrades and refuses a
   newer one; a database without this table counts as version 1. */
create table WERSJA (
  ID     integer not null,
  NUMER  integer not null,
  constraint PK_WERSJA primary key (ID)
);
-- every account reads the version, whatever rights it has on the other tables
grant select on WERSJA to PUBLIC;

/* ------------------------------------------------------------ generators */

create generator GEN_CENNIK_ID;
create generator GEN_FAKTURY_ID;
create generator GEN_FAKTURYDETAL_ID;
create generator GEN_KLIENCI_ID;
create generator GEN_POKOJE_ID;
create generator GEN_POWIADOM_ID;
create generator GEN_REZERWACJE_ID;
create generator GEN_SEZONY_ID;
create generator GEN_STANDARDY_ID;
create generator GEN_STAWKIVAT_ID;
create generator GEN_UNIA_ID;
create generator GEN_WPLATY_ID;

/* --------------------------------------------------------------- indexes */

-- the chart and the lists read stays by date range; the overlap check by room and dates
create index IX_REZERWACJE_DATA1 on REZERWACJE (DATA1);
create index IX_REZERWACJE_DATA2 on REZERWACJE (DATA2);
create index IX_REZERWACJE_POKOJ_DATA1 on REZERWACJE (POKOJ_ID, DATA1);
create index IX_REZERWACJE_POKOJ_DATA2 on REZERWACJE (POKOJ_ID, DATA2);
-- a period's stays: by departure, and the few longer than a month by their length
create index IX_REZERWACJE_DNI on REZERWACJE computed by (DATA2 - DATA1);
-- REZERWACJE.UNIA_ID, WPLATY.UNIA_ID and FAKTURYDETAL.FAKTURA_ID are indexed by their foreign keys
create index IX_UNIA_DATAZGLOSZ on UNIA (DATAZGLOSZ);
create index IX_FAKTURY_DATAW on FAKTURY (DATAW);
create index IX_FAKTURY_KSEF on FAKTURY (KSEF);
create index IX_FAKTURY_KORYGOWANA on FAKTURY (KORYGOWANA);
-- the statistics sum the payments of a period
create index IX_WPLATY_DATA on WPLATY (DATA);
create index IX_CENNIK_SEZON_STANDARD on CENNIK (SEZON_ID, STANDARD_ID);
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

commit;

/* ------------------------------------------------------------- base rows */

insert into WERSJA (ID, NUMER) values (1, 6);

-- The base season covers every day no other season covers; pale green (R 232, G 245, B 233).
insert into SEZONY (ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR)
  values (1, 'Sezon podstawowy', 1, 1, 31, 12, 15332840);

-- One notification per event, all off until the user turns them on.
-- Bodies are HTML of the notification editor.
insert into POWIADOM (ID, SYMBOL, AKTYW, NAZWA, TEMAT, TRESC) values (1, 'DREZ', 'N',
  'Nowa rezerwacja',
  'Potwierdzenie rezerwacji nr «REZERWACJA.NUMER»',
  '<html><body>
<p>«MIEJSCOWOSC», «DATA»</p>
<p>Szanowni Państwo,<br>«KLIENT.NAZWA»<br>«KLIENT.ADRES»</p>
<p>dziękujemy za dokonanie rezerwacji. Potwierdzamy przyjęcie rezerwacji nr «REZERWACJA.NUMER» z dnia «REZERWACJA.DATAZGLOSZ».</p>
<p>Termin pobytu: od «REZERWACJA.DATAOD» do «REZERWACJA.DATADO»<br>
Liczba pokoi: «REZERWACJA.POKOI», liczba osób: «REZERWACJA.OSOB»</p>
<p>Wartość rezerwacji: «REZERWACJA.BRUTTO» zł<br>
Wymagana przedpłata: «REZERWACJA.PPLATA» zł<br>
Wpłacono: «REZERWACJA.WPLAC» zł<br>
Pozostało do zapłaty: «REZERWACJA.POZOSTALO» zł</p>
<p>Przedpłatę prosimy wpłacić na konto nr «OBIEKT.KONTO» («OBIEKT.BANK»), podając w tytule przelewu numer rezerwacji.</p>
<p>Z poważaniem<br>«OBIEKT.NAZWA»<br>«OBIEKT.ADRES»<br>tel. «OBIEKT.TELEFON», e-mail «OBIEKT.EMAIL»<br>«OBIEKT.WWW»</p>
</body></html>');

insert into POWIADOM (ID, SYMBOL, AKTYW, NAZWA, TEMAT, TRESC) values (2, 'ZREZ', 'N',
  'Zmiana rezerwacji',
  'Zmiana rezerwacji nr «REZERWACJA.NUMER»',
  '<html><body>
<p>«MIEJSCOWOSC», «DATA»</p>
<p>Szanowni Państwo,<br>«KLIENT.NAZWA»</p>
<p>uprzejmie informujemy, że rezerwacja nr «REZERWACJA.NUMER» została zmieniona. Aktualne dane rezerwacji:</p>
<p>Termin pobytu: od «REZERWACJA.DATAOD» do «REZERWACJA.DATADO»<br>
Liczba pokoi: «REZERWACJA.POKOI», liczba osób: «REZERWACJA.OSOB»</p>
<p>Wartość rezerwacji: «REZERWACJA.BRUTTO» zł<br>
Wymagana przedpłata: «REZERWACJA.PPLATA» zł<br>
Wpłacono: «REZERWACJA.WPLAC» zł<br>
Pozostało do zapłaty: «REZERWACJA.POZOSTALO» zł<br>
Status opłat: «REZERWACJA.STATUS»</p>
<p>Z poważaniem<br>«OBIEKT.NAZWA»<br>tel. «OBIEKT.TELEFON», e-mail «OBIEKT.EMAIL»</p>
</body></html>');

insert into POWIADOM (ID, SYMBOL, AKTYW, NAZWA, TEMAT, TRESC) values (3, 'UREZ', 'N',
  'Usunięcie rezerwacji',
  'Anulowanie rezerwacji nr «REZERWACJA.NUMER»',
  '<html><body>
<p>«MIEJSCOWOSC», «DATA»</p>
<p>Szanowni Państwo,<br>«KLIENT.NAZWA»</p>
<p>uprzejmie informujemy, że rezerwacja nr «REZERWACJA.NUMER» na pobyt od «REZERWACJA.DATAOD» do «REZERWACJA.DATADO» została anulowana.</p>
<p>W sprawie rozliczenia dokonanych wpłat («REZERWACJA.WPLAC» zł) prosimy o kontakt.</p>
<p>Z poważaniem<br>«OBIEKT.NAZWA»<br>tel. «OBIEKT.TELEFON», e-mail «OBIEKT.EMAIL»</p>
</body></html>');

insert into POWIADOM (ID, SYMBOL, AKTYW, NAZWA, TEMAT, TRESC) values (4, 'WPLA', 'N',
  'Zarejestrowanie wpłaty',
  'Wpłata do rezerwacji nr «REZERWACJA.NUMER»',
  '<html><body>
<p>«MIEJSCOWOSC», «DATA»</p>
<p>Szanowni Państwo,<br>«KLIENT.NAZWA»</p>
<p>potwierdzamy zaksięgowanie wpłaty do rezerwacji nr «REZERWACJA.NUMER» (pobyt od «REZERWACJA.DATAOD» do «REZERWACJA.DATADO»).</p>
<p>Wartość rezerwacji: «REZERWACJA.BRUTTO» zł<br>
Wpłacono łącznie: «REZERWACJA.WPLAC» zł<br>
Pozostało do zapłaty: «REZERWACJA.POZOSTALO» zł<br>
Status opłat: «REZERWACJA.STATUS»</p>
<p>Dziękujemy i zapraszamy.<br>«OBIEKT.NAZWA»</p>
</body></html>');

-- New rows continue after the supplied ones.
set generator GEN_SEZONY_ID to 1;
set generator GEN_POWIADOM_ID to 4;

commit;
