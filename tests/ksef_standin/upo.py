"""Official receipts (UPO) in the structure of faktury/upo/schemy/upo-v4-3.xsd, written as
the test environment writes them: its own receiving party's name, not the schema's
fixed "Ministerstwo Finansów" (see README.md), and without the receipt's signature."""
from xml.sax.saxutils import escape

NS = "http://upo.schematy.mf.gov.pl/KSeF/v4-3"
RECEIVER = "Ministerstwo Finansów - środowisko testowe (TE)"


def _authentication(session):
    nip = escape(session["contextNip"])
    if session.get("authDocumentHash"):
        proof = f"<SkrotDokumentuUwierzytelniajacego>{escape(session['authDocumentHash'])}</SkrotDokumentuUwierzytelniajacego>"
    else:
        proof = f"<NumerReferencyjnyTokenaKSeF>{escape(session['tokenReference'])}</NumerReferencyjnyTokenaKSeF>"
    return (f"\t<Uwierzytelnienie>\n\t\t<IdKontekstu>\n\t\t\t<Nip>{nip}</Nip>\n\t\t</IdKontekstu>\n"
            f"\t\t{proof}\n\t</Uwierzytelnienie>\n")


def _document(inv):
    return ("\t<Dokument>\n"
            f"\t\t<NipSprzedawcy>{escape(inv['sellerNip'])}</NipSprzedawcy>\n"
            f"\t\t<NumerKSeFDokumentu>{escape(inv['ksefNumber'])}</NumerKSeFDokumentu>\n"
            f"\t\t<NumerFaktury>{escape(inv['invoiceNumber'])}</NumerFaktury>\n"
            f"\t\t<DataWystawieniaFaktury>{escape(inv['issueDate'])}</DataWystawieniaFaktury>\n"
            f"\t\t<DataPrzeslaniaDokumentu>{escape(inv['invoicingDate'])}</DataPrzeslaniaDokumentu>\n"
            f"\t\t<DataNadaniaNumeruKSeF>{escape(inv['acquisitionDate'])}</DataNadaniaNumeruKSeF>\n"
            f"\t\t<SkrotDokumentu>{escape(inv['invoiceHash'])}</SkrotDokumentu>\n"
            f"\t\t<TrybWysylki>{'Offline' if inv.get('offlineMode') else 'Online'}</TrybWysylki>\n"
            "\t</Dokument>\n")


def _head(session):
    return ('<?xml version="1.0" encoding="utf-8"?>\n'
            f'<Potwierdzenie xmlns="{NS}">\n'
            f"\t<NazwaPodmiotuPrzyjmujacego>{RECEIVER}</NazwaPodmiotuPrzyjmujacego>\n"
            f"\t<NumerReferencyjnySesji>{escape(session['referenceNumber'])}</NumerReferencyjnySesji>\n"
            + _authentication(session))


_FORM = "\t<NazwaStrukturyLogicznej>Schemat_FA(3)_v1-0E.xsd</NazwaStrukturyLogicznej>\n\t<KodFormularza>FA (3)</KodFormularza>\n"


def invoice_upo(session, inv) -> bytes:
    return (_head(session) + _FORM + _document(inv) + "</Potwierdzenie>\n").encode("utf-8")


def session_upo(session, invoices) -> bytes:
    n = len(invoices)
    # ZakresDokumentowDo as the published example has it: the last document's
    # ordinal (the schema's note says "exclusive"; the example counts 1..2 for two).
    description = ("\t<OpisPotwierdzenia>\n\t\t<Strona>1</Strona>\n\t\t<LiczbaStron>1</LiczbaStron>\n"
                   f"\t\t<ZakresDokumentowOd>1</ZakresDokumentowOd>\n\t\t<ZakresDokumentowDo>{n}</ZakresDokumentowDo>\n"
                   f"\t\t<CalkowitaLiczbaDokumentow>{n}</CalkowitaLiczbaDokumentow>\n\t</OpisPotwierdzenia>\n")
    return (_head(session) + description + _FORM + "".join(_document(i) for i in invoices)
            + "</Potwierdzenie>\n").encode("utf-8")
