"""An invoice's own checks (faktury/weryfikacja-faktury.md): UTF-8 without a byte-order
mark, no processing instruction, the FA(3) schema (through the schema folder's
validate script), and the fields the stand-in needs from it."""
import os
import re
import subprocess
import tempfile

from lxml import etree

NS = "http://crd.gov.pl/wzor/2025/06/25/13775/"
_BAD_CHARS = re.compile("[\u007f-\u0084\u0086-\u009f\ufdd0-\ufdef]")


class InvoiceFault(Exception):
    def __init__(self, code, description, details):
        super().__init__(description)
        self.code, self.description, self.details = code, description, details


def check(xml: bytes, schema_dir: str) -> dict:
    """The invoice's fields, or InvoiceFault with the invoice status code."""
    if xml.startswith(b"\xef\xbb\xbf"):
        raise InvoiceFault(430, "Błąd weryfikacji pliku faktury", ["Plik zawiera znak BOM."])
    try:
        text = xml.decode("utf-8")
    except UnicodeDecodeError:
        raise InvoiceFault(430, "Błąd weryfikacji pliku faktury", ["Plik nie jest zakodowany w UTF-8."])
    if _BAD_CHARS.search(text) or any(0xFFFE <= (ord(c) & 0xFFFF) for c in text if ord(c) > 0xFFFF):
        raise InvoiceFault(430, "Błąd weryfikacji pliku faktury", ["Plik zawiera niedozwolone znaki Unicode."])
    try:
        doc = etree.fromstring(xml, etree.XMLParser(resolve_entities=False, no_network=True))
    except etree.XMLSyntaxError as exc:
        raise InvoiceFault(430, "Błąd weryfikacji pliku faktury", [f"Niepoprawny XML: {exc}"])
    encoding = doc.getroottree().docinfo.encoding
    if encoding and encoding.lower() not in ("utf-8", "utf8"):
        raise InvoiceFault(430, "Błąd weryfikacji pliku faktury", ["Prolog wskazuje kodowanie inne niż UTF-8."])
    if doc.xpath("//processing-instruction()") or doc.getroottree().xpath("/processing-instruction()"):
        raise InvoiceFault(430, "Błąd weryfikacji pliku faktury", ["Plik zawiera instrukcję przetwarzania."])
    errors = _schema_errors(xml, schema_dir)
    if errors:
        raise InvoiceFault(430, "Błąd weryfikacji pliku faktury", errors)
    n = {"f": NS}
    return {
        "sellerNip": doc.findtext("f:Podmiot1/f:DaneIdentyfikacyjne/f:NIP", namespaces=n),
        "invoiceNumber": doc.findtext("f:Fa/f:P_2", namespaces=n),
        "issueDate": doc.findtext("f:Fa/f:P_1", namespaces=n),
        "kind": doc.findtext("f:Fa/f:RodzajFaktury", namespaces=n),
    }


def _schema_errors(xml: bytes, schema_dir: str):
    with tempfile.NamedTemporaryFile(suffix=".xml", delete=False) as f:
        f.write(xml)
        path = f.name
    try:
        script = os.path.join(schema_dir, "validate")
        if os.path.exists(script):
            cmd = ["/bin/sh", script, path]
            env = None
        else:
            cmd = ["xmllint", "--nonet", "--noout", "--schema",
                   os.path.join(schema_dir, "docs/faktury/schemy/FA/schemat_FA(3)_v1-0E.xsd"), path]
            env = dict(os.environ, XML_CATALOG_FILES=os.path.join(schema_dir, "catalog.xml"))
        done = subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=120)
        if done.returncode == 0:
            return []
        lines = [l.replace(path, "faktura.xml") for l in done.stderr.splitlines()
                 if l.strip() and not l.endswith("fails to validate")]
        return lines[:10] or ["Dokument nie jest zgodny ze schematem FA(3)."]
    finally:
        os.unlink(path)
