"""Online sessions (sesja-interaktywna.md, faktury/sesje/): open with the session key
encrypted for SymmetricKeyEncryption, send invoices encrypted with AES-256-CBC (the IV
given when the session opened, as open-api.json's EncryptionInfo places it), their
status, close, and the receipts."""
import datetime
import hashlib
import hmac
import time

import fa3
import ksefnumbers
import upo
from auth import ApiError, iso, now_utc
from crypto import aes_cbc_decrypt, b64, unb64

SESSION_HOURS = 12
MAX_INVOICES = 10000
MAX_INVOICE_BYTES = 1_000_000
FORM = {"systemCode": "FA (3)", "schemaVersion": "1-0E", "value": "FA"}
INVALID_INPUT = "Błąd walidacji danych wejściowych."


def _no_session(ref):
    return ApiError(400, 21173, "Brak sesji o wskazanym numerze referencyjnym.",
                    [f"Sesja o numerze referencyjnym {ref} nie została znaleziona."])


class Sessions:
    def __init__(self, server):
        self.server = server
        self.store = server.store

    # --- sessions ----------------------------------------------------------------
    def open(self, nip, op, body):
        if not isinstance(body, dict) or "formCode" not in body or "encryption" not in body:
            raise ApiError(400, 21405, INVALID_INPUT, ["Wymagane pola: formCode, encryption."])
        if body["formCode"] != FORM:
            raise ApiError(400, 21405, INVALID_INPUT, ["Wskazany kod formularza nie jest wspierany."])
        enc = body["encryption"]
        key = self.server.keys["SymmetricKeyEncryption"]
        if not isinstance(enc, dict):
            raise ApiError(400, 21405, INVALID_INPUT, ["encryption: oczekiwano obiektu."])
        if enc.get("publicKeyId") not in (None, key.public_key_id):
            raise ApiError(400, 21470, "Przesłany identyfikator klucza jest nieznany lub wskazuje na wycofany klucz.",
                           [f"Klucz o identyfikatorze {enc.get('publicKeyId')} nie jest wspierany."])
        try:
            wrapped = unb64(enc.get("encryptedSymmetricKey"), "encryptedSymmetricKey")
            iv = unb64(enc.get("initializationVector"), "initializationVector")
        except ValueError as e:
            raise ApiError(400, 21405, INVALID_INPUT, [str(e)])
        if len(iv) != 16:
            raise ApiError(400, 21405, INVALID_INPUT, ["Wektor inicjalizujący musi mieć 16 bajtów."])
        try:
            sym = key.decrypt_oaep(wrapped)
            status = {"code": 100, "description": "Sesja interaktywna otwarta"} if len(sym) == 32 else None
        except Exception:
            sym, status = b"", None
        if status is None:
            status = {"code": 415, "description": "Błąd odszyfrowania dostarczonego klucza"}
        when = now_utc()
        ref = ksefnumbers.reference("SO", when)
        session = {"referenceNumber": ref, "contextNip": nip, "key": b64(sym), "iv": b64(iv),
                   "status": status, "dateCreated": iso(when), "dateUpdated": iso(when),
                   "validUntil": iso(when + datetime.timedelta(hours=SESSION_HOURS)),
                   "authDocumentHash": op.get("authDocumentHash"), "tokenReference": op.get("tokenReference"),
                   "invoices": [], "closedAt": None}
        with self.store.lock:
            self.store["sessions"][ref] = session
            self.store.save()
        return {"referenceNumber": ref, "validUntil": session["validUntil"]}

    def _session(self, nip, ref):
        s = self.store["sessions"].get(ref)
        if s is None or s["contextNip"] != nip:
            raise _no_session(ref)
        return s

    def _expire(self, s):
        if s["status"]["code"] == 100 and datetime.datetime.fromisoformat(s["validUntil"]) < now_utc():
            self._finish(s)

    def close(self, nip, ref):
        with self.store.lock:
            s = self._session(nip, ref)
            self._expire(s)
            if s["status"]["code"] != 100:
                raise ApiError(400, 21180, "Status sesji nie pozwala na wykonanie operacji.",
                               [f"Status sesji {s['status']['code']} uniemożliwia jej zamknięcie."])
            self._finish(s)
            self.store.save()

    def _finish(self, s):
        s["status"] = {"code": 170, "description": "Sesja interaktywna zamknięta"}
        s["closedAt"] = time.time()
        s["dateUpdated"] = iso(now_utc())

    def _final_status(self, s):
        """A closed session, once processed: its outcome and its receipt."""
        invoices = [self.store["invoices"][r] for r in s["invoices"]]
        ok = [i for i in invoices if i["status"]["code"] == 200]
        if not invoices:
            s["status"] = {"code": 440, "description": "Sesja anulowana", "details": ["Nie przesłano faktur"]}
        elif not ok:
            s["status"] = {"code": 445, "description": "Błąd weryfikacji, brak poprawnych faktur"}
        else:
            s["status"] = {"code": 200, "description": "Sesja interaktywna przetworzona pomyślnie"}
            s["upoReference"] = ksefnumbers.reference("EU", now_utc())
            s["upo"] = upo.session_upo(s, ok).decode("utf-8")
        s["dateUpdated"] = iso(now_utc())

    def status(self, nip, ref, base_url):
        with self.store.lock:
            s = self._session(nip, ref)
            self._expire(s)
            if s["status"]["code"] == 170 and time.time() >= s["closedAt"] + self.server.processing_ms / 1000.0:
                self._final_status(s)
                self.store.save()
            invoices = [self.store["invoices"][r] for r in s["invoices"]]
            done = [i for i in invoices if self._visible(i)["code"] >= 200]
            answer = {"status": s["status"], "dateCreated": s["dateCreated"], "dateUpdated": s["dateUpdated"],
                      "validUntil": s["validUntil"], "invoiceCount": len(invoices),
                      "successfulInvoiceCount": sum(1 for i in done if i["status"]["code"] == 200),
                      "failedInvoiceCount": sum(1 for i in done if i["status"]["code"] != 200)}
            if s.get("upo"):
                answer["upo"] = {"pages": [{"referenceNumber": s["upoReference"],
                                            "downloadUrl": self._link(base_url, ref, "session", s["upoReference"]),
                                            "downloadUrlExpirationDate": iso(now_utc() + datetime.timedelta(hours=1))}]}
            return answer

    # --- invoices ----------------------------------------------------------------
    def send(self, nip, ref, body):
        if not isinstance(body, dict):
            raise ApiError(400, 21405, INVALID_INPUT, ["Oczekiwano obiektu JSON."])
        missing = [k for k in ("invoiceHash", "invoiceSize", "encryptedInvoiceHash", "encryptedInvoiceSize",
                               "encryptedInvoiceContent") if k not in body]
        if missing:
            raise ApiError(400, 21405, INVALID_INPUT, [f"Brak pola {', '.join(missing)}."])
        for k in ("invoiceSize", "encryptedInvoiceSize"):
            if not isinstance(body[k], int) or isinstance(body[k], bool) or body[k] < 1:
                raise ApiError(400, 21405, INVALID_INPUT, [f"{k}: liczba dodatnia."])
        for k in ("invoiceHash", "encryptedInvoiceHash", "hashOfCorrectedInvoice"):
            v = body.get(k)
            if v is None and k == "hashOfCorrectedInvoice":
                continue
            if not isinstance(v, str) or len(v) != 44:
                raise ApiError(400, 21405, INVALID_INPUT, [f"{k}: skrót SHA-256 w Base64 (44 znaki)."])
        offline = body.get("offlineMode", False)
        if not isinstance(offline, bool):
            raise ApiError(400, 21405, INVALID_INPUT, ["offlineMode: wartość logiczna."])
        if body.get("hashOfCorrectedInvoice") and not offline:
            raise ApiError(400, 21405, INVALID_INPUT,
                           ["Korekta techniczna (hashOfCorrectedInvoice) dotyczy wyłącznie faktur offline (offlineMode)."])
        if body["invoiceSize"] > MAX_INVOICE_BYTES:
            raise ApiError(400, 21405, INVALID_INPUT,
                           [f"Rozmiar faktury przekracza dozwolony rozmiar {MAX_INVOICE_BYTES} bajtów."])
        try:
            encrypted = unb64(body["encryptedInvoiceContent"], "encryptedInvoiceContent")
        except ValueError as e:
            raise ApiError(400, 21405, INVALID_INPUT, [str(e)])
        if len(encrypted) != body["encryptedInvoiceSize"]:
            raise ApiError(400, 21402, "Nieprawidłowy rozmiar pliku.",
                           ["Długość treści nie zgadza się z rozmiarem pliku."])
        if b64(hashlib.sha256(encrypted).digest()) != body["encryptedInvoiceHash"]:
            raise ApiError(400, 21403, "Nieprawidłowy skrót pliku.", ["Skrót treści nie zgadza się ze skrótem pliku."])

        with self.store.lock:
            s = self._session(nip, ref)
            self._expire(s)
            if s["status"]["code"] != 100:
                raise ApiError(400, 21180, "Status sesji nie pozwala na wykonanie operacji.",
                               [f"Status sesji {s['status']['code']} uniemożliwia wysyłkę faktur."])
            if len(s["invoices"]) >= MAX_INVOICES:
                raise ApiError(400, 21155, "Przekroczono dozwoloną liczbę faktur w sesji.",
                               [f"Sesja o numerze referencyjnym {ref} osiągnęła dozwolony limit liczby faktur {MAX_INVOICES}."])
            key, iv = unb64(s["key"]), unb64(s["iv"])

        plain = None
        try:
            plain = aes_cbc_decrypt(key, iv, encrypted)
        except ValueError:
            pass
        if plain is not None:
            if len(plain) != body["invoiceSize"]:
                raise ApiError(400, 21402, "Nieprawidłowy rozmiar pliku.",
                               ["Rozmiar odszyfrowanej faktury nie zgadza się z invoiceSize."])
            if b64(hashlib.sha256(plain).digest()) != body["invoiceHash"]:
                raise ApiError(400, 21403, "Nieprawidłowy skrót pliku.",
                               ["Skrót odszyfrowanej faktury nie zgadza się z invoiceHash."])
        correction = body.get("hashOfCorrectedInvoice")
        if correction:
            self._check_correction(nip, correction)

        # Checks that take time (the schema) run before the store is locked.
        fields, fault = None, None
        if plain is None:
            fault = {"code": 435, "description": "Błąd odszyfrowania pliku"}
        else:
            try:
                fields = fa3.check(plain, self.server.schema_dir)
            except fa3.InvoiceFault as f:
                fault = {"code": f.code, "description": f.description, "details": f.details}
        when = now_utc()
        inv_ref = ksefnumbers.reference("EE", when)
        inv = {"referenceNumber": inv_ref, "sessionReferenceNumber": ref, "invoiceHash": body["invoiceHash"],
               "offlineMode": offline, "hashOfCorrectedInvoice": correction, "invoicingDate": iso(when),
               "readyAt": time.time() + self.server.processing_ms / 1000.0,
               "invoicingMode": "Offline" if offline else "Online"}
        if fields:
            inv.update(fields)
        with self.store.lock:
            s = self._session(nip, ref)
            inv["ordinalNumber"] = len(s["invoices"]) + 1
            inv["status"] = fault or self._judge(nip, s, inv, when)
            self.store["invoices"][inv_ref] = inv
            s["invoices"].append(inv_ref)
            s["dateUpdated"] = iso(when)
            self.store.save()
        return {"referenceNumber": inv_ref}

    def _check_correction(self, nip, corrected_hash):
        """A technical correction (offline/korekta-techniczna.md) names a rejected offline invoice
        of this seller whose file had that hash, and none of its corrections was accepted."""
        with self.store.lock:
            invoices = list(self.store["invoices"].values())
        originals = [i for i in invoices if i["invoiceHash"] == corrected_hash
                     and self.store["sessions"][i["sessionReferenceNumber"]]["contextNip"] == nip]
        if any(i["status"]["code"] == 200 for i in originals):
            raise ApiError(400, 21167, "Status faktury nie pozwala na korektę techniczną.",
                           ["Nie można wysłać korekty technicznej do prawidłowo przetworzonej faktury."])
        if any(i.get("hashOfCorrectedInvoice") == corrected_hash and i["status"]["code"] == 200 for i in invoices):
            raise ApiError(400, 21166, "Korekta techniczna niedostępna.",
                           ["Faktura posiada już przetworzoną prawidłowo korektę techniczną."])

    def _judge(self, nip, s, inv, when):
        """The outcome of an invoice that passed its file checks (called with the store locked)."""
        faults = self.server.faults
        if inv["sellerNip"] != nip:
            return {"code": 410, "description": "Nieprawidłowy zakres uprawnień",
                    "details": [f"Brak uprawnień do wystawienia faktury w imieniu NIP {inv['sellerNip']} "
                                f"w kontekście {nip}."]}
        rejection = faults.take_reject()
        if rejection:
            return rejection
        original = self._original(inv)
        if original is None and faults.take("duplicate"):
            # As if an earlier send of this very invoice had been accepted and its answer lost.
            original = dict(inv, referenceNumber=ksefnumbers.reference("EE", when))
            self._accept(s, original, when)
            original["ordinalNumber"] = len(s["invoices"]) + 1
            inv["ordinalNumber"] = original["ordinalNumber"] + 1
            self.store["invoices"][original["referenceNumber"]] = original
            s["invoices"].append(original["referenceNumber"])
        if original is not None:
            return {"code": 440, "description": "Duplikat faktury",
                    "details": [f"Duplikat faktury. Faktura o numerze KSeF: {original['ksefNumber']} została już "
                                f"prawidłowo przesłana do systemu w sesji: {original['sessionReferenceNumber']}"],
                    "extensions": {"originalSessionReferenceNumber": original["sessionReferenceNumber"],
                                   "originalKsefNumber": original["ksefNumber"]}}
        if inv["issueDate"] and inv["issueDate"] > when.date().isoformat():
            return {"code": 450, "description": "Błąd weryfikacji semantyki dokumentu faktury",
                    "details": ["Data wystawienia faktury (P_1) jest późniejsza niż data przyjęcia do KSeF."]}
        self._accept(s, inv, when)
        return inv["status"]

    def _original(self, inv):
        key = (inv["sellerNip"], inv["kind"], inv["invoiceNumber"])
        for other in self.store["invoices"].values():
            if other["status"]["code"] == 200 and (other.get("sellerNip"), other.get("kind"),
                                                   other.get("invoiceNumber")) == key:
                return other
        return None

    def _accept(self, s, inv, when):
        taken = {i.get("ksefNumber") for i in self.store["invoices"].values()}
        while True:
            number = ksefnumbers.ksef_number(inv["sellerNip"], when.date(), ksefnumbers.technical_part())
            if number not in taken:
                break
        inv["ksefNumber"] = number
        inv["acquisitionDate"] = iso(when + datetime.timedelta(milliseconds=100))
        inv["permanentStorageDate"] = iso(when + datetime.timedelta(milliseconds=200))
        inv["status"] = {"code": 200, "description": "Sukces"}
        inv["upo"] = upo.invoice_upo(s, inv).decode("utf-8")

    @staticmethod
    def _visible(inv):
        if time.time() < inv["readyAt"]:
            return {"code": 150, "description": "Trwa przetwarzanie"}
        return inv["status"]

    def _invoice_answer(self, inv, base_url):
        status = self._visible(inv)
        out = {"ordinalNumber": inv["ordinalNumber"], "referenceNumber": inv["referenceNumber"],
               "invoiceHash": inv["invoiceHash"], "invoicingDate": inv["invoicingDate"],
               "invoicingMode": inv["invoicingMode"], "status": status}
        if inv.get("invoiceNumber"):
            out["invoiceNumber"] = inv["invoiceNumber"]
        if status["code"] == 200:
            out.update(ksefNumber=inv["ksefNumber"], acquisitionDate=inv["acquisitionDate"],
                       permanentStorageDate=inv["permanentStorageDate"],
                       upoDownloadUrl=self._link(base_url, inv["sessionReferenceNumber"], "invoice",
                                                 inv["referenceNumber"]),
                       upoDownloadUrlExpirationDate=iso(now_utc() + datetime.timedelta(hours=1)))
        return out

    def invoice_status(self, nip, ref, inv_ref, base_url):
        with self.store.lock:
            s = self._session(nip, ref)
            if inv_ref not in s["invoices"]:
                raise ApiError(400, 21405, INVALID_INPUT,
                               [f"Faktura o numerze referencyjnym {inv_ref} nie została znaleziona w sesji {ref}."])
            return self._invoice_answer(self.store["invoices"][inv_ref], base_url)

    def invoices(self, nip, ref, page_size, continuation, base_url, failed_only=False):
        with self.store.lock:
            s = self._session(nip, ref)
            rows = [self.store["invoices"][r] for r in s["invoices"]]
            if failed_only:
                rows = [i for i in rows if self._visible(i)["code"] >= 300]
            start = 0
            if continuation:
                try:
                    start = int(continuation)
                except ValueError:
                    raise ApiError(400, 21418, "Przekazany token kontynuacji ma nieprawidłowy format.")
            page = rows[start:start + page_size]
            answer = {"invoices": [self._invoice_answer(i, base_url) for i in page]}
            if start + page_size < len(rows):
                answer["continuationToken"] = str(start + page_size)
            return answer

    # --- receipts ----------------------------------------------------------------
    def invoice_upo(self, nip, ref, inv_ref=None, ksef_number=None):
        with self.store.lock:
            s = self._session(nip, ref)
            for r in s["invoices"]:
                inv = self.store["invoices"][r]
                if self._visible(inv)["code"] == 200 and (r == inv_ref or inv.get("ksefNumber") == ksef_number):
                    return inv["upo"].encode("utf-8")
        raise ApiError(400, 21178, "Nie znaleziono UPO dla podanych kryteriów.",
                       [f"UPO o numerze KSeF {ksef_number or inv_ref} i numerze referencyjnym sesji {ref} "
                        "nie zostało znalezione."])

    def session_upo(self, nip, ref, upo_ref):
        with self.store.lock:
            s = self._session(nip, ref)
            if s.get("upoReference") == upo_ref and s.get("upo"):
                return s["upo"].encode("utf-8")
        raise ApiError(400, 21178, "Nie znaleziono UPO dla podanych kryteriów.",
                       [f"UPO o numerze referencyjnym {upo_ref} dla sesji {ref} nie zostało znalezione."])

    # Download links without the access token, as upoDownloadUrl: signed and timed.
    def _link(self, base_url, ref, kind, item):
        expires = int(time.time()) + 3600
        sig = hmac.new(self.server.auth.tokens.secret, f"{ref}/{kind}/{item}/{expires}".encode(),
                       hashlib.sha256).hexdigest()
        return f"{base_url}/storage/{ref}/{kind}/{item}.xml?se={expires}&sig={sig}"

    def storage(self, ref, kind, item, expires, sig):
        want = hmac.new(self.server.auth.tokens.secret, f"{ref}/{kind}/{item}/{expires}".encode(),
                        hashlib.sha256).hexdigest()
        if not hmac.compare_digest(want, sig or "") or int(expires or 0) < time.time():
            return None
        with self.store.lock:
            s = self.store["sessions"].get(ref)
            if s is None:
                return None
            if kind == "session":
                return s["upo"].encode("utf-8") if s.get("upoReference") == item and s.get("upo") else None
            inv = self.store["invoices"].get(item)
            if inv is None or inv["sessionReferenceNumber"] != ref or not inv.get("upo"):
                return None
            return inv["upo"].encode("utf-8")

    def all_invoices(self):
        with self.store.lock:
            return [{"referenceNumber": i["referenceNumber"], "sessionReferenceNumber": i["sessionReferenceNumber"],
                     "ksefNumber": i.get("ksefNumber"), "invoiceHash": i["invoiceHash"],
                     "invoiceNumber": i.get("invoiceNumber"), "sellerNip": i.get("sellerNip"),
                     "kind": i.get("kind"), "offlineMode": i["offlineMode"],
                     "hashOfCorrectedInvoice": i.get("hashOfCorrectedInvoice"), "status": i["status"]["code"],
                     "statusDescription": i["status"]["description"]}
                    for i in self.store["invoices"].values()]
