"""Checks a XAdES-BES signed AuthTokenRequest as auth/podpis-xades.md describes it:
enveloped or enveloping (never detached), the references (the document and the
SignedProperties), the SignedInfo signature (RSA PKCS#1 v1.5, RSA-PSS or ECDSA with
R||S), and the qualifying properties: the signing certificate's digest, issuer and
serial, and the signing time."""
import base64
import copy
import datetime
import hashlib
import re

from cryptography import x509
from cryptography.exceptions import InvalidSignature
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec, padding, rsa, utils
from lxml import etree

DS = "http://www.w3.org/2000/09/xmldsig#"
XADES = "http://uri.etsi.org/01903/v1.3.2#"
XADES141 = "http://uri.etsi.org/01903/v1.4.1#"
SIGNED_PROPERTIES_TYPE = "http://uri.etsi.org/01903#SignedProperties"
AUTH_NAMESPACES = ("http://ksef.mf.gov.pl/auth/token/2.0", "http://ksef.mf.gov.pl/auth/token/2.1")

# (exclusive, with_comments); C14N 1.1 differs from 1.0 only for xml:id/xml:base
# inheritance, which an AuthTokenRequest does not use.
C14N = {
    "http://www.w3.org/TR/2001/REC-xml-c14n-20010315": (False, False),
    "http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments": (False, True),
    "http://www.w3.org/2006/12/xml-c14n11": (False, False),
    "http://www.w3.org/2006/12/xml-c14n11#WithComments": (False, True),
    "http://www.w3.org/2001/10/xml-exc-c14n#": (True, False),
    "http://www.w3.org/2001/10/xml-exc-c14n#WithComments": (True, True),
}
ENVELOPED = "http://www.w3.org/2000/09/xmldsig#enveloped-signature"
XPATH = "http://www.w3.org/TR/1999/REC-xpath-19991116"
FILTER2 = "http://www.w3.org/2002/06/xmldsig-filter2"
BASE64 = "http://www.w3.org/2000/09/xmldsig#base64"

DIGESTS = {
    "http://www.w3.org/2000/09/xmldsig#sha1": hashlib.sha1,
    "http://www.w3.org/2001/04/xmlenc#sha256": hashlib.sha256,
    "http://www.w3.org/2001/04/xmldsig-more#sha384": hashlib.sha384,
    "http://www.w3.org/2001/04/xmlenc#sha512": hashlib.sha512,
    "http://www.w3.org/2007/05/xmldsig-more#sha3-256": hashlib.sha3_256,
    "http://www.w3.org/2007/05/xmldsig-more#sha3-384": hashlib.sha3_384,
    "http://www.w3.org/2007/05/xmldsig-more#sha3-512": hashlib.sha3_512,
}
_H = {"sha1": hashes.SHA1, "sha256": hashes.SHA256, "sha384": hashes.SHA384, "sha512": hashes.SHA512,
      "sha3-256": hashes.SHA3_256, "sha3-384": hashes.SHA3_384, "sha3-512": hashes.SHA3_512}
SIGNATURES = {  # algorithm -> (family, hash)
    "http://www.w3.org/2000/09/xmldsig#rsa-sha1": ("rsa", "sha1"),
    "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256": ("rsa", "sha256"),
    "http://www.w3.org/2001/04/xmldsig-more#rsa-sha384": ("rsa", "sha384"),
    "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512": ("rsa", "sha512"),
    "http://www.w3.org/2007/05/xmldsig-more#sha1-rsa-MGF1": ("pss", "sha1"),
    "http://www.w3.org/2007/05/xmldsig-more#sha256-rsa-MGF1": ("pss", "sha256"),
    "http://www.w3.org/2007/05/xmldsig-more#sha384-rsa-MGF1": ("pss", "sha384"),
    "http://www.w3.org/2007/05/xmldsig-more#sha512-rsa-MGF1": ("pss", "sha512"),
    "http://www.w3.org/2007/05/xmldsig-more#sha3-256-rsa-MGF1": ("pss", "sha3-256"),
    "http://www.w3.org/2007/05/xmldsig-more#sha3-384-rsa-MGF1": ("pss", "sha3-384"),
    "http://www.w3.org/2007/05/xmldsig-more#sha3-512-rsa-MGF1": ("pss", "sha3-512"),
    "http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha1": ("ecdsa", "sha1"),
    "http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256": ("ecdsa", "sha256"),
    "http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha384": ("ecdsa", "sha384"),
    "http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha512": ("ecdsa", "sha512"),
    "http://www.w3.org/2021/04/xmldsig-more#ecdsa-sha3-256": ("ecdsa", "sha3-256"),
    "http://www.w3.org/2021/04/xmldsig-more#ecdsa-sha3-384": ("ecdsa", "sha3-384"),
    "http://www.w3.org/2021/04/xmldsig-more#ecdsa-sha3-512": ("ecdsa", "sha3-512"),
}


class SignatureError(Exception):
    """A refusal with the KSeF exception code of POST /auth/xades-signature."""

    def __init__(self, code: int, description: str, detail: str = ""):
        super().__init__(detail or description)
        self.code, self.description, self.detail = code, description, detail


def _invalid(detail):
    return SignatureError(9105, "Nieprawidłowy podpis.", detail)


class SignedRequest:
    def __init__(self, request, certificate, signing_time, challenge, nip, subject_type):
        self.request = request            # the AuthTokenRequest element
        self.certificate = certificate    # cryptography x509.Certificate
        self.signing_time = signing_time  # aware datetime
        self.challenge = challenge
        self.context_nip = nip            # None for another kind of context
        self.subject_type = subject_type


def _parser():
    return etree.XMLParser(resolve_entities=False, no_network=True, huge_tree=False, remove_blank_text=False)


def _c14n(node, algorithm, exclusive_prefixes=None):
    if algorithm not in C14N:
        raise _invalid(f"Nieobsługiwana kanonizacja {algorithm}")
    exclusive, comments = C14N[algorithm]
    return etree.tostring(node, method="c14n", exclusive=exclusive, with_comments=comments,
                          inclusive_ns_prefixes=exclusive_prefixes if exclusive else None)


def _remove_keeping_tail(node):
    """Removes an element but not the text after it (the enveloped-signature transform)."""
    parent = node.getparent()
    tail = node.tail
    prev = node.getprevious()
    parent.remove(node)
    if tail:
        if prev is not None:
            prev.tail = (prev.tail or "") + tail
        else:
            parent.text = (parent.text or "") + tail


def _by_id(root, ident):
    found = [e for e in root.iter() if isinstance(e.tag, str)
             and any(e.get(a) == ident for a in ("Id", "ID", "id"))]
    if len(found) != 1:
        raise _invalid(f"Referencja #{ident} nie wskazuje jednego elementu")
    return found[0]


def _path_of(root, node):
    path = []
    while node is not root:
        parent = node.getparent()
        path.append(parent.index(node))
        node = parent
    return list(reversed(path))


def _follow(root, path):
    for i in path:
        root = root[i]
    return root


def _reference_octets(doc_root, signature, reference):
    uri = reference.get("URI")
    if uri is None:
        raise SignatureError(9105, "Nieprawidłowy podpis.", "Podpis zewnętrzny (detached) nie jest akceptowany")
    # Work on a copy so that transforms do not touch the document checked next.
    root = copy.deepcopy(doc_root)
    sig_copy = _follow(root, _path_of(doc_root, signature))
    if uri == "":
        target = root
    elif uri.startswith("#"):
        target = _by_id(root, uri[1:])
    else:
        raise SignatureError(9105, "Nieprawidłowy podpis.", "Podpis zewnętrzny (detached) nie jest akceptowany")
    c14n_alg = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315"
    prefixes = None
    transforms = reference.find(f"{{{DS}}}Transforms")
    for t in (transforms if transforms is not None else []):
        if not isinstance(t.tag, str):
            continue
        alg = t.get("Algorithm")
        if alg in (ENVELOPED, XPATH, FILTER2):
            # All three allowed forms take the signature out of what is signed.
            if sig_copy.getparent() is not None and any(e is sig_copy for e in target.iter()):
                _remove_keeping_tail(sig_copy)
        elif alg in C14N:
            c14n_alg = alg
            incl = t.find("{http://www.w3.org/2001/10/xml-exc-c14n#}InclusiveNamespaces")
            prefixes = incl.get("PrefixList", "").split() if incl is not None else None
        elif alg == BASE64:
            raise _invalid("Transformata base64 nie dotyczy dokumentu AuthTokenRequest")
        else:
            raise _invalid(f"Niedozwolona transformata {alg}")
    return target, _c14n(target, c14n_alg, prefixes)


def _digest(reference, octets):
    method = reference.find(f"{{{DS}}}DigestMethod")
    value = reference.findtext(f"{{{DS}}}DigestValue")
    alg = method.get("Algorithm") if method is not None else None
    if alg not in DIGESTS or value is None:
        raise _invalid(f"Nieobsługiwany algorytm skrótu {alg}")
    if base64.b64decode("".join(value.split())) != DIGESTS[alg](octets).digest():
        raise _invalid(f"Skrót referencji {reference.get('URI')!r} nie zgadza się")


def _verify_signed_info(signed_info_octets, algorithm, signature_value, certificate):
    if algorithm not in SIGNATURES:
        raise _invalid(f"Nieobsługiwany algorytm podpisu {algorithm}")
    family, hname = SIGNATURES[algorithm]
    h = _H[hname]()
    key = certificate.public_key()
    try:
        if family in ("rsa", "pss"):
            if not isinstance(key, rsa.RSAPublicKey):
                raise _invalid("Algorytm RSA przy kluczu innego rodzaju")
            if key.key_size < 2048:
                raise _invalid("Klucz RSA krótszy niż 2048 bitów")
            pad = (padding.PKCS1v15() if family == "rsa"
                   else padding.PSS(mgf=padding.MGF1(_H[hname]()), salt_length=h.digest_size))
            key.verify(signature_value, signed_info_octets, pad, h)
        else:
            if not isinstance(key, ec.EllipticCurvePublicKey):
                raise _invalid("Algorytm ECDSA przy kluczu innego rodzaju")
            if key.curve.key_size < 256:
                raise _invalid("Krzywa krótsza niż 256 bitów")
            size = (key.curve.key_size + 7) // 8
            if len(signature_value) != 2 * size:
                raise _invalid(f"Podpis ECDSA musi mieć postać R||S ({2 * size} bajtów)")
            r = int.from_bytes(signature_value[:size], "big")
            s = int.from_bytes(signature_value[size:], "big")
            key.verify(utils.encode_dss_signature(r, s), signed_info_octets, ec.ECDSA(h))
    except InvalidSignature:
        raise _invalid("Wartość podpisu SignedInfo nie zgadza się z kluczem certyfikatu")


_ATTR_NAMES = {"2.5.4.3": "CN", "2.5.4.6": "C", "2.5.4.10": "O", "2.5.4.11": "OU", "2.5.4.7": "L",
               "2.5.4.8": "ST", "2.5.4.5": "SERIALNUMBER", "2.5.4.42": "GIVENNAME", "2.5.4.4": "SN",
               "2.5.4.97": "ORGANIZATIONIDENTIFIER", "1.2.840.113549.1.9.1": "EMAILADDRESS",
               "EMAIL": "EMAILADDRESS", "E": "EMAILADDRESS", "S": "ST", "SURNAME": "SN", "G": "GIVENNAME",
               "SERIALNUMBER": "SERIALNUMBER", "STREET": "STREET", "DC": "DC", "UID": "UID"}


def _dn_parts(text):
    """A distinguished name as a set of TYPE=value, whatever the order and spelling of the types."""
    parts = re.split(r"(?<!\\)[,+]", text)
    out = set()
    for p in parts:
        if "=" not in p:
            continue
        k, v = p.split("=", 1)
        k = k.strip().upper()
        if k.startswith("OID."):
            k = k[4:]
        k = _ATTR_NAMES.get(k, k)
        v = v.strip().replace("\\,", ",").replace("\\+", "+").replace('\\"', '"').replace("\\\\", "\\")
        out.add((k, v))
    return out


def _name_parts(name: x509.Name):
    out = set()
    for attr in name:
        k = _ATTR_NAMES.get(attr.oid.dotted_string, attr.oid.dotted_string)
        out.add((k, str(attr.value)))
    return out


def _check_signed_properties(props, certificate, cert_der):
    signing_time = props.findtext(f".//{{{XADES}}}SigningTime")
    if not signing_time:
        raise _invalid("Brak SigningTime we właściwościach podpisu")
    try:
        when = datetime.datetime.fromisoformat(signing_time.strip().replace("Z", "+00:00"))
    except ValueError:
        raise _invalid("Nieprawidłowy SigningTime")
    if when.tzinfo is None:
        when = when.replace(tzinfo=datetime.timezone.utc)
    certs = props.findall(f".//{{{XADES}}}SigningCertificate/{{{XADES}}}Cert")
    v2 = props.findall(f".//{{{XADES}}}SigningCertificateV2/{{{XADES}}}Cert")
    if not certs and not v2:
        raise _invalid("Brak SigningCertificate we właściwościach podpisu")
    matched = False
    for cert in certs + v2:
        method = cert.find(f"{{{XADES}}}CertDigest/{{{DS}}}DigestMethod")
        value = cert.findtext(f"{{{XADES}}}CertDigest/{{{DS}}}DigestValue")
        alg = method.get("Algorithm") if method is not None else None
        if alg not in DIGESTS or not value:
            raise _invalid(f"Nieobsługiwany skrót certyfikatu {alg}")
        if base64.b64decode("".join(value.split())) != DIGESTS[alg](cert_der).digest():
            continue
        issuer = cert.findtext(f"{{{XADES}}}IssuerSerial/{{{DS}}}X509IssuerName")
        serial = cert.findtext(f"{{{XADES}}}IssuerSerial/{{{DS}}}X509SerialNumber")
        if cert in certs:
            if issuer is None or serial is None:
                raise _invalid("Brak IssuerSerial certyfikatu podpisującego")
            if _dn_parts(issuer) != _name_parts(certificate.issuer):
                raise _invalid("X509IssuerName nie zgadza się z wystawcą certyfikatu")
            if int(serial.strip()) != certificate.serial_number:
                raise _invalid("X509SerialNumber nie zgadza się z numerem certyfikatu")
        matched = True
    if not matched:
        raise _invalid("Skrót certyfikatu w SigningCertificate nie zgadza się z certyfikatem podpisu")
    return when


def verify(xml: bytes) -> SignedRequest:
    """Checks the signature; raises SignatureError with the documented code."""
    try:
        doc = etree.fromstring(xml, _parser())
    except etree.XMLSyntaxError as exc:
        raise SignatureError(21001, "Nieczytelna treść.", str(exc))
    tree = doc.getroottree()
    if tree.docinfo.encoding and tree.docinfo.encoding.lower() not in ("utf-8", "utf8"):
        raise SignatureError(21217, "Nieprawidłowe kodowanie znaków.")
    signatures = doc.findall(f".//{{{DS}}}Signature")
    if doc.tag == f"{{{DS}}}Signature":
        signatures.insert(0, doc)
    if not signatures:
        raise SignatureError(9102, "Brak podpisu.")
    if len(signatures) > 1:
        raise SignatureError(9103, "Przekroczona liczba dozwolonych podpisów.")
    signature = signatures[0]
    if doc.tag == f"{{{DS}}}Signature":   # enveloping: the request inside ds:Object
        requests = [e for e in doc.iter() if isinstance(e.tag, str) and etree.QName(e).localname == "AuthTokenRequest"]
        if len(requests) != 1:
            raise SignatureError(9101, "Nieprawidłowy dokument.")
        request = requests[0]
    else:
        request = doc
    if etree.QName(request).localname != "AuthTokenRequest" or etree.QName(request).namespace not in AUTH_NAMESPACES:
        raise SignatureError(9101, "Nieprawidłowy dokument.", "Oczekiwano AuthTokenRequest")

    signed_info = signature.find(f"{{{DS}}}SignedInfo")
    if signed_info is None:
        raise _invalid("Brak SignedInfo")
    cm = signed_info.find(f"{{{DS}}}CanonicalizationMethod")
    sm = signed_info.find(f"{{{DS}}}SignatureMethod")
    sv = signature.findtext(f"{{{DS}}}SignatureValue")
    cert_text = signature.findtext(f"{{{DS}}}KeyInfo/{{{DS}}}X509Data/{{{DS}}}X509Certificate")
    if cm is None or sm is None or not sv:
        raise _invalid("Niepełny element Signature")
    if not cert_text:
        raise SignatureError(21115, "Nieprawidłowy certyfikat.", "Brak certyfikatu w KeyInfo")
    try:
        cert_der = base64.b64decode("".join(cert_text.split()))
        certificate = x509.load_der_x509_certificate(cert_der)
    except Exception:
        raise SignatureError(21115, "Nieprawidłowy certyfikat.")

    covered_request = covered_props = None
    for reference in signed_info.findall(f"{{{DS}}}Reference"):
        target, octets = _reference_octets(doc, signature, reference)
        _digest(reference, octets)
        # Identify the referenced element in the original document.
        uri = reference.get("URI")
        original = doc if uri == "" else _by_id(doc, uri[1:])
        if reference.get("Type") == SIGNED_PROPERTIES_TYPE or etree.QName(original).localname == "SignedProperties":
            covered_props = original
        elif original is request or (original is doc and request is doc) or request in original.iter():
            covered_request = original
    if covered_request is None:
        raise _invalid("Podpis nie obejmuje dokumentu AuthTokenRequest")
    if covered_props is None or etree.QName(covered_props).namespace not in (XADES, XADES141):
        raise _invalid("Podpis nie obejmuje SignedProperties (XAdES)")

    signed_info_octets = _c14n(signed_info, cm.get("Algorithm"))
    _verify_signed_info(signed_info_octets, sm.get("Algorithm"), base64.b64decode("".join(sv.split())), certificate)
    signing_time = _check_signed_properties(covered_props, certificate, cert_der)

    ns = etree.QName(request).namespace
    challenge = request.findtext(f"{{{ns}}}Challenge")
    nip = request.findtext(f"{{{ns}}}ContextIdentifier/{{{ns}}}Nip")
    subject_type = request.findtext(f"{{{ns}}}SubjectIdentifierType")
    return SignedRequest(request, certificate, signing_time, challenge, nip, subject_type)


def schema_errors(request, schema_dir_docs):
    """The request (without its signature) against the auth schema of its namespace."""
    ns = etree.QName(request).namespace
    # The 2.0 schema's IP patterns (^, $, \b) are no XSD regular expressions; its
    # rules are those of 2.1 with the other namespace, so 2.1 checks both.
    with open(f"{schema_dir_docs}/auth/schemy/schemat_auth_v2-1.xsd", "rb") as f:
        text = f.read().replace(b"http://ksef.mf.gov.pl/auth/token/2.1", ns.encode())
    schema = etree.XMLSchema(etree.fromstring(text, _parser()))
    bare = copy.deepcopy(request)
    for sig in bare.findall(f"{{{DS}}}Signature"):
        _remove_keeping_tail(sig)
    if schema.validate(bare):
        return None
    return "; ".join(str(e.message) for e in schema.error_log)


NIP_PATTERNS = [re.compile(r"(TINPL|NIP).*?(?P<identifier>\d{10})")]
ORG_PATTERNS = [re.compile(r"(VATPL).*?(?P<identifier>\d{10})")]


def certificate_nip(certificate):
    """The NIP a certificate names: serialNumber (TINPL/NIP) or organizationIdentifier (VATPL)."""
    for attr in certificate.subject:
        value = str(attr.value)
        if attr.oid.dotted_string == "2.5.4.5":
            for p in NIP_PATTERNS:
                m = p.search(value)
                if m:
                    return m.group("identifier")
        if attr.oid.dotted_string == "2.5.4.97":
            for p in ORG_PATTERNS:
                m = p.search(value)
                if m:
                    return m.group("identifier")
    return None


def certificate_fingerprint(certificate):
    return certificate.fingerprint(hashes.SHA256()).hex()


def chains_to(certificate, ca_certificates, now):
    """'' when the certificate is valid now and signed by one of the trusted CAs, else the reason."""
    if now < certificate.not_valid_before.replace(tzinfo=datetime.timezone.utc) or \
            now > certificate.not_valid_after.replace(tzinfo=datetime.timezone.utc):
        return "Nieważny certyfikat."
    for ca in ca_certificates:
        if ca.subject != certificate.issuer:
            continue
        try:
            key = ca.public_key()
            if isinstance(key, rsa.RSAPublicKey):
                key.verify(certificate.signature, certificate.tbs_certificate_bytes, padding.PKCS1v15(),
                           certificate.signature_hash_algorithm)
            else:
                key.verify(certificate.signature, certificate.tbs_certificate_bytes,
                           ec.ECDSA(certificate.signature_hash_algorithm))
            return ""
        except Exception:
            continue
    return "Niezaufany łańcuch certyfikatów."


def load_cas(paths):
    out = []
    for path in paths:
        with open(path, "rb") as f:
            data = f.read()
        for block in re.findall(rb"-----BEGIN CERTIFICATE-----.+?-----END CERTIFICATE-----", data, re.S):
            try:
                out.append(x509.load_pem_x509_certificate(block))
            except ValueError:
                pass
    return out
