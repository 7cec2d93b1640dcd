/* Version 3 to 4: structured invoices. A VAT invoice is a draft without a
   number until it is issued; issuing keeps the exact file with its hash.
   Clients carry the buyer's kind and country; lines their gross in grosze. */
alter table FAKTURY alter NUMER drop not null;
-- the date the paid flag was set (DataZaplaty)
alter table FAKTURY add DATAZAPL date;
-- the sale is already on a fiscal receipt (FP)
alter table FAKTURY add DOPARAGONU char(1);
-- KSeF state: null a draft or a pro-forma, P issued before structured invoices
-- ("poza KSeF"), W issued and waiting to be sent, K accepted, O rejected
alter table FAKTURY add KSEF char(1);
alter table FAKTURY add KSEFPLIK blob sub_type 0;
-- SHA-256 of KSEFPLIK, Base64
alter table FAKTURY add KSEFSKROT varchar(44);
alter table FAKTURY add KSEFCZAS timestamp;
alter table FAKTURY add KSEFSTANOWISKO varchar(64);
alter table FAKTURY add KSEFNUMER varchar(36);
alter table FAKTURY add KSEFPOWOD varchar(512);
-- issued in offline mode (KOD II on the printout)
alter table FAKTURY add KSEFOFFLINE char(1);
alter table FAKTURYDETAL add BRUTTOGR bigint;
-- F Polish company (NIP), U EU company (VAT-EU), Z foreign buyer, O private person
alter table KLIENCI add RODZAJ char(1);
-- ISO 3166 alpha-2
alter table KLIENCI add KRAJ char(2);
-- local government unit and VAT group member (T/N; empty: no)
alter table KLIENCI add JST char(1);
alter table KLIENCI add GV char(1);
create index IX_FAKTURY_KSEF on FAKTURY (KSEF);
update FAKTURY set KSEF = 'P' where KSEF is null and TYP = 'F' and ZAMKNIETE = 'T';
update KLIENCI set KRAJ = 'PL' where KRAJ is null;
-- an empty NIP is a private person, one with the prefix of another EU country an EU company,
-- other letters a foreign buyer, digits a Polish company (a wrong checksum refuses issuing)
update KLIENCI set RODZAJ = case
    when char_length(replace(replace(trim(coalesce(NIP, '')), '-', ''), ' ', '')) = 0 then 'O'
    when upper(substring(trim(NIP) from 1 for 2)) in ('AT', 'BE', 'BG', 'CY', 'CZ', 'DE', 'DK', 'EE', 'EL', 'GR',
         'ES', 'FI', 'FR', 'HR', 'HU', 'IE', 'IT', 'LT', 'LU', 'LV', 'MT', 'NL', 'PT', 'RO', 'SE', 'SI', 'SK', 'XI') then 'U'
    when upper(substring(trim(NIP) from 1 for 2)) similar to '[A-Z]{2}'
         and upper(substring(trim(NIP) from 1 for 2)) <> 'PL' then 'Z'
    else 'F' end
  where RODZAJ is null;
