/* Version 5 to 6: correction invoices. A correction (TYP 'K') names the
   invoice it corrects; its lines hold the state before the change
   (STANPRZED 'T') and after it. */
-- the corrected invoice
alter table FAKTURY add KORYGOWANA integer;
-- PrzyczynaKorekty and TypKorekty (1, 2 or 3) of the structured file
alter table FAKTURY add PRZYCZYNAKOR varchar(256);
alter table FAKTURY add TYPKOR smallint;
-- a line of a correction showing the state before it
alter table FAKTURYDETAL add STANPRZED char(1);
create index IX_FAKTURY_KORYGOWANA on FAKTURY (KORYGOWANA);
