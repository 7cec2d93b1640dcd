/* Version 4 to 5: sending invoices to KSeF. Each workstation claims an
   invoice before it sends it; the answers KSeF gave are kept with it. */
-- the online session and the invoice's reference number in it
alter table FAKTURY add KSEFSESJA varchar(64);
alter table FAKTURY add KSEFREF varchar(64);
-- the official receipt (UPO), byte for byte as received, and when KSeF gave the number
alter table FAKTURY add KSEFUPO blob sub_type 0;
alter table FAKTURY add KSEFPRZYJETA timestamp;
-- KSeF's status code of a rejection (KSEFPOWOD holds the reason)
alter table FAKTURY add KSEFKOD integer;
-- the workstation sending it now, and since when (a claim older than the
-- time-out is taken over)
alter table FAKTURY add KSEFZAJETA varchar(64);
alter table FAKTURY add KSEFZAJETACZAS timestamp;
-- tries that failed for a passing reason, the next try not before, and why the last failed
alter table FAKTURY add KSEFPROBY integer;
alter table FAKTURY add KSEFNASTEPNA timestamp;
alter table FAKTURY add KSEFBLAD varchar(512);
-- a technical correction: the rebuilt file and its SHA-256 beside the original,
-- whose hash KOD I keeps
alter table FAKTURY add KSEFPLIKKOR blob sub_type 0;
alter table FAKTURY add KSEFSKROTKOR varchar(44);
