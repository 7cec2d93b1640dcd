"""Authentication (uwierzytelnianie.md): challenges, the XAdES and KSeF-token ways in,
the operation's status, the access and refresh tokens (HS256 JWT signed with the
stand-in's own secret, so that they outlive its restart)."""
import base64
import datetime
import glob
import hashlib
import hmac
import json
import os
import secrets
import time

import ksefnumbers
import xades
from crypto import unb64

CHALLENGE_SECONDS = 600
OPERATION_SECONDS = 2700
REFRESH_SECONDS = 7 * 24 * 3600


class ApiError(Exception):
    """An answer other than success: HTTP status, exception code, description, details."""

    def __init__(self, status, code, description, details=None, headers=None):
        super().__init__(description)
        self.status, self.code, self.description = status, code, description
        self.details = details or []
        self.headers = headers or {}


def now_utc():
    return datetime.datetime.now(datetime.timezone.utc)


def iso(dt):
    return dt.isoformat(timespec="milliseconds")


def _b64url(data: bytes) -> str:
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode("ascii")


class Tokens:
    def __init__(self, state_dir):
        path = os.path.join(state_dir, "jwt.secret")
        if not os.path.exists(path):
            with open(path, "wb") as f:
                f.write(secrets.token_bytes(32))
            os.chmod(path, 0o600)
        with open(path, "rb") as f:
            self.secret = f.read()

    def issue(self, claims: dict, seconds: int):
        now = int(time.time())
        body = dict(claims, iat=now, exp=now + seconds, iss="ksef-stand-in", aud="ksef-stand-in",
                    jti=secrets.token_hex(8))
        head = _b64url(json.dumps({"alg": "HS256", "typ": "JWT"}).encode())
        payload = _b64url(json.dumps(body, separators=(",", ":")).encode())
        sig = _b64url(hmac.new(self.secret, f"{head}.{payload}".encode(), hashlib.sha256).digest())
        valid_until = datetime.datetime.fromtimestamp(now + seconds, datetime.timezone.utc)
        return {"token": f"{head}.{payload}.{sig}", "validUntil": iso(valid_until)}, body

    def read(self, token: str):
        """The claims of a token this stand-in signed and that has not run out, else None."""
        try:
            head, payload, sig = token.split(".")
            want = _b64url(hmac.new(self.secret, f"{head}.{payload}".encode(), hashlib.sha256).digest())
            if not hmac.compare_digest(want, sig):
                return None
            claims = json.loads(base64.urlsafe_b64decode(payload + "=" * (-len(payload) % 4)))
        except Exception:
            return None
        if claims.get("exp", 0) <= time.time():
            return None
        return claims


class Auth:
    def __init__(self, server):
        self.server = server
        self.store = server.store
        self.tokens = Tokens(server.state_dir)

    # --- challenge -----------------------------------------------------------------
    def challenge(self, client_ip):
        when = now_utc()
        value = ksefnumbers.challenge(when)
        with self.store.lock:
            table = self.store["challenges"]
            cutoff = time.time() - CHALLENGE_SECONDS
            for k in [k for k, v in table.items() if v["createdAt"] < cutoff]:
                del table[k]
            table[value] = {"timestampMs": int(when.timestamp() * 1000), "createdAt": time.time()}
            self.store.save()
        return {"challenge": value, "timestamp": iso(when), "timestampMs": int(when.timestamp() * 1000),
                "clientIp": client_ip}

    def _take_challenge(self, value):
        with self.store.lock:
            entry = self.store["challenges"].pop(value, None) if isinstance(value, str) else None
            self.store.save()
        if not entry or entry["createdAt"] < time.time() - CHALLENGE_SECONDS:
            raise ApiError(400, 21111, "Nieprawidłowe wyzwanie autoryzacyjne.")
        return entry

    # --- the two ways in -----------------------------------------------------------
    def _start(self, method, nip, outcome, extra):
        when = now_utc()
        ref = ksefnumbers.reference("AU", when)
        token, _ = self.tokens.issue({"token-type": "OperationToken", "ref": ref}, OPERATION_SECONDS)
        with self.store.lock:
            self.store["auth"][ref] = dict(extra, method=method, contextNip=nip, startDate=iso(when),
                                           readyAt=time.time() + self.server.processing_ms / 1000.0,
                                           outcome=outcome, redeemed=False, refreshGeneration=0)
            self.store.save()
        return {"referenceNumber": ref, "authenticationToken": token}

    def xades_signature(self, body: bytes):
        try:
            signed = xades.verify(body)
        except xades.SignatureError as e:
            raise ApiError(400, e.code, e.description, [e.detail] if e.detail else [])
        problem = xades.schema_errors(signed.request, self.server.docs_dir)
        if problem:
            raise ApiError(400, 21401, "Dokument nie jest zgodny ze schemą (xsd).", [problem])
        entry = self._take_challenge(signed.challenge)
        challenge_time = datetime.datetime.fromtimestamp(entry["timestampMs"] / 1000, datetime.timezone.utc)
        skew = datetime.timedelta(minutes=5)
        if not (challenge_time - skew <= signed.signing_time <= now_utc() + skew):
            raise ApiError(400, 9105, "Nieprawidłowy podpis.", ["SigningTime spoza czasu ważności wyzwania."])
        if signed.context_nip is None:
            raise ApiError(400, 21117, "Nieprawidłowy identyfikator podmiotu dla wskazanego typu kontekstu.",
                           ["Zaślepka KSeF obsługuje wyłącznie kontekst NIP."])
        cas = xades.load_cas(sorted(glob.glob(os.path.join(self.server.state_dir, "trusted-auth-ca", "*.pem"))))
        reason = xades.chains_to(signed.certificate, cas, now_utc())
        if reason:
            outcome = {"code": 460, "description": "Uwierzytelnianie zakończone niepowodzeniem z powodu błędu certyfikatu",
                       "details": [reason]}
        else:
            if signed.subject_type == "certificateFingerprint":
                subject_nip = self._fingerprint_nip(xades.certificate_fingerprint(signed.certificate))
            else:
                subject_nip = xades.certificate_nip(signed.certificate)
            if subject_nip != signed.context_nip:
                outcome = {"code": 415, "description": "Uwierzytelnianie zakończone niepowodzeniem",
                           "details": ["Brak przypisanych uprawnień"]}
            else:
                outcome = {"code": 200, "description": "Uwierzytelnianie zakończone sukcesem"}
        return self._start("QualifiedSeal" if xades.certificate_nip(signed.certificate) else "QualifiedSignature",
                           signed.context_nip, outcome,
                           {"authDocumentHash": base64.b64encode(hashlib.sha256(body).digest()).decode()})

    def _fingerprint_nip(self, fingerprint):
        path = os.path.join(self.server.state_dir, "fingerprints.json")
        if not os.path.exists(path):
            return None
        with open(path, encoding="utf-8") as f:
            entry = json.load(f).get(fingerprint.lower()) or {}
        return entry.get("nip")

    def ksef_token(self, body: dict):
        for name in ("challenge", "contextIdentifier", "encryptedToken"):
            if name not in body:
                raise ApiError(400, 21405, "Błąd walidacji danych wejściowych.",
                               [f"Brak pola {name}."])
        ctx = body["contextIdentifier"]
        if not isinstance(ctx, dict) or ctx.get("type") != "Nip" or not isinstance(ctx.get("value"), str):
            raise ApiError(400, 21405, "Błąd walidacji danych wejściowych.",
                           ["Zaślepka KSeF obsługuje wyłącznie kontekst typu Nip."])
        key = self.server.keys["KsefTokenEncryption"]
        if body.get("publicKeyId") not in (None, key.public_key_id):
            raise ApiError(400, 21470, "Przesłany identyfikator klucza jest nieznany lub wskazuje na wycofany klucz.",
                           [f"Klucz o identyfikatorze {body.get('publicKeyId')} nie jest wspierany."])
        try:
            encrypted = unb64(body["encryptedToken"], "encryptedToken")
        except ValueError as e:
            raise ApiError(400, 21405, "Błąd walidacji danych wejściowych.", [str(e)])
        entry = self._take_challenge(body["challenge"])
        nip = ctx["value"]
        bad = "Uwierzytelnianie zakończone niepowodzeniem z powodu błędnego tokenu"
        token_ref = None
        try:
            plain = key.decrypt_oaep(encrypted).decode("utf-8")
            token, _, stamp = plain.rpartition("|")
        except Exception:
            token, stamp = None, None
        registered = self._registered_tokens()
        if not token or token not in registered:
            outcome = {"code": 450, "description": bad, "details": ["Nieprawidłowy token"]}
        elif stamp != str(entry["timestampMs"]):
            outcome = {"code": 450, "description": bad, "details": ["Nieprawidłowy czas tokena"]}
        elif registered[token].get("nip") != nip:
            outcome = {"code": 415, "description": "Uwierzytelnianie zakończone niepowodzeniem",
                       "details": ["Brak przypisanych uprawnień"]}
        else:
            outcome = {"code": 200, "description": "Uwierzytelnianie zakończone sukcesem"}
        if token:
            # The token's own reference number, stable for the token, for the UPO.
            digest = hashlib.sha256(token.encode()).hexdigest().upper()
            token_ref = f"20250101-EC-{digest[:10]}-{digest[10:20]}-{digest[20:22]}"
        return self._start("Token", nip, outcome, {"tokenReference": token_ref})

    def _registered_tokens(self):
        path = os.path.join(self.server.state_dir, "tokens.json")
        try:
            with open(path, encoding="utf-8") as f:
                data = json.load(f)
            return data if isinstance(data, dict) else {}
        except (OSError, ValueError):
            return {}

    # --- status, redeem, refresh ---------------------------------------------------
    def _operation(self, bearer, ref=None):
        claims = self.tokens.read(bearer or "")
        if not claims or claims.get("token-type") != "OperationToken":
            raise ApiError(401, 0, "Wymagane jest uwierzytelnienie.")
        if ref is not None and claims["ref"] != ref:
            raise ApiError(403, 0, "Brak dostępu do wskazanego zasobu.", headers={"reasonCode": "insufficient-resource-access"})
        op = self.store["auth"].get(claims["ref"])
        if op is None:
            raise ApiError(400, 21304, "Brak uwierzytelnienia.",
                           [f"Operacja uwierzytelniania o numerze referencyjnym {claims['ref']} nie została znaleziona."])
        return claims["ref"], op

    @staticmethod
    def _status(op):
        if time.time() < op["readyAt"]:
            return {"code": 100, "description": "Uwierzytelnianie w toku"}
        return op["outcome"]

    def status(self, bearer, ref):
        ref, op = self._operation(bearer, ref)
        category = "Token" if op["method"] == "Token" else "XadesSignature"
        answer = {"startDate": op["startDate"], "authenticationMethod": op["method"],
                  "authenticationMethodInfo": {"category": category, "code": op["method"],
                                               "displayName": "Token KSeF" if category == "Token" else "Podpis XAdES"},
                  "status": self._status(op), "isTokenRedeemed": op["redeemed"]}
        return answer

    def redeem(self, bearer):
        ref, op = self._operation(bearer)
        with self.store.lock:
            if op["redeemed"]:
                raise ApiError(400, 21301, "Brak autoryzacji.",
                               [f"Tokeny dla operacji uwierzytelniania {ref} zostały już pobrane."])
            status = self._status(op)
            if status["code"] != 200:
                raise ApiError(400, 21301, "Brak autoryzacji.",
                               [f"Status uwierzytelniania ({status['code']}) nie pozwala na pobranie tokenów."])
            op["redeemed"] = True
            self.store.save()
        access, _ = self._access(ref, op)
        refresh, _ = self.tokens.issue({"token-type": "RefreshToken", "ref": ref}, REFRESH_SECONDS)
        return {"accessToken": access, "refreshToken": refresh}

    def _access(self, ref, op):
        return self.tokens.issue({"token-type": "ContextToken", "ref": ref, "context-identifier-type": "Nip",
                                  "context-identifier-value": op["contextNip"],
                                  "authentication-method": op["method"]}, self.server.access_seconds)

    def refresh(self, bearer):
        claims = self.tokens.read(bearer or "")
        if not claims or claims.get("token-type") != "RefreshToken":
            raise ApiError(401, 0, "Wymagane jest uwierzytelnienie.")
        op = self.store["auth"].get(claims["ref"])
        if op is None:
            raise ApiError(400, 21304, "Brak uwierzytelnienia.",
                           [f"Operacja uwierzytelniania o numerze referencyjnym {claims['ref']} nie została znaleziona."])
        if self._status(op)["code"] != 200:
            raise ApiError(400, 21301, "Brak autoryzacji.",
                           ["Status uwierzytelniania nie pozwala na odświeżenie tokenu dostępowego."])
        with self.store.lock:
            op["lastTokenRefreshDate"] = iso(now_utc())
            self.store.save()
        access, _ = self._access(claims["ref"], op)
        return {"accessToken": access}

    def context(self, bearer):
        """The context NIP of a valid access token, else 401."""
        claims = self.tokens.read(bearer or "")
        if not claims or claims.get("token-type") != "ContextToken":
            raise ApiError(401, 0, "Wymagane jest uwierzytelnienie.")
        op = self.store["auth"].get(claims["ref"])
        if op is None:
            raise ApiError(401, 0, "Wymagane jest uwierzytelnienie.")
        return claims["context-identifier-value"], op
