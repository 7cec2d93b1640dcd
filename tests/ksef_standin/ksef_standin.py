#!/usr/bin/python3
"""A stand-in KSeF API 2.0 for the tests: HTTPS on loopback, the endpoints a sending
client uses under /v2, with the bodies and status codes of open-api.json, and a
control endpoint (/control) through which a test orders faults. See README.md."""
import argparse
import json
import logging
import os
import re
import socket
import ssl
import sys
import threading
import time
import traceback
import uuid
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

# No __pycache__ in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import crypto  # noqa: E402
from auth import ApiError, Auth, iso, now_utc  # noqa: E402
from control import Faults  # noqa: E402
from limits import Limits  # noqa: E402
from sessions import Sessions  # noqa: E402
from store import Store  # noqa: E402

log = logging.getLogger("ksef-standin")
REF = r"([0-9A-Za-z-]{35,36})"


class DropAnswer(Exception):
    """The work is done; the answer is not sent."""


class StandIn:
    """Everything but the sockets: keys, state, limits, faults."""

    def __init__(self, args):
        self.state_dir = os.path.abspath(args.state_dir)
        self.schema_dir = os.path.abspath(args.schema_dir)
        self.docs_dir = os.path.join(self.schema_dir, "docs")
        os.makedirs(os.path.join(self.state_dir, "trusted-auth-ca"), exist_ok=True)
        tokens = os.path.join(self.state_dir, "tokens.json")
        if not os.path.exists(tokens):
            with open(tokens, "w") as f:
                f.write("{}\n")
        crypto.ensure_pki(self.state_dir)
        self.keys = {u: crypto.MinistryKey(self.state_dir, u) for u in crypto.USAGES}
        self.store = Store(self.state_dir)
        self.limit_profile = args.limits
        self.limits = Limits(os.path.join(self.docs_dir, "open-api.json"), args.limits)
        self.faults = Faults()
        self.default_access_seconds = self.access_seconds = args.access_token_seconds
        self.processing_ms = args.processing_ms
        self.auth = Auth(self)
        self.sessions = Sessions(self)
        self.port = args.port
        self.httpd = None
        self.serving = threading.Event()

    # --- the listening socket, and going down for a while -------------------------
    def listen(self):
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.minimum_version = ssl.TLSVersion.TLSv1_2
        ctx.load_cert_chain(os.path.join(self.state_dir, "server.pem"), os.path.join(self.state_dir, "server.key"))
        httpd = Server(("127.0.0.1", self.port), Handler)
        httpd.standin, httpd.tls = self, ctx
        self.port = httpd.server_address[1]
        self.httpd = httpd
        threading.Thread(target=httpd.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True).start()
        self.serving.set()

    def go_down(self, seconds):
        def outage():
            time.sleep(0.2)   # lets the control answer go out first
            httpd = self.httpd
            self.serving.clear()
            httpd.shutdown()
            httpd.server_close()
            httpd.cut_connections()
            log.info("down for %.1f s", seconds)
            time.sleep(seconds)
            while True:
                try:
                    self.listen()
                    break
                except OSError:
                    time.sleep(0.1)
            log.info("up again on port %d", self.port)
        threading.Thread(target=outage, daemon=True).start()


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.open_connections = set()
        self.connections_lock = threading.Lock()

    def finish_request(self, request, client_address):
        # The TLS handshake on the request's own thread, so a slow client blocks nobody.
        try:
            request.settimeout(30)
            tls = self.tls.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError) as e:
            log.info("TLS handshake failed from %s: %s", client_address[0], e)
            return
        with self.connections_lock:
            self.open_connections.add(tls)
        try:
            self.RequestHandlerClass(tls, client_address, self)
        finally:
            with self.connections_lock:
                self.open_connections.discard(tls)

    def cut_connections(self):
        """A server gone drops the connections it kept open too."""
        with self.connections_lock:
            for sock in list(self.open_connections):
                try:
                    sock.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    def handle_error(self, request, client_address):
        log.warning("connection error: %s", traceback.format_exc(limit=2))


ROUTES = []


def route(method, pattern):
    def wrap(fn):
        ROUTES.append((method, re.compile("^" + pattern + "$"), fn))
        return fn
    return wrap


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "KSeF-stand-in"
    sys_version = ""

    def log_message(self, fmt, *args):
        log.info("%s %s", self.address_string(), fmt % args)

    @property
    def si(self) -> StandIn:
        return self.server.standin

    def do_GET(self):
        self._dispatch("GET")

    def do_POST(self):
        self._dispatch("POST")

    def do_DELETE(self):
        self._dispatch("DELETE")

    # --- plumbing ----------------------------------------------------------------
    def _body(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length > 8_000_000:
            raise ApiError(413, 21405, "Błąd walidacji danych wejściowych.", ["Żądanie jest zbyt duże."])
        return self.rfile.read(length) if length else b""

    def _json(self):
        raw = self._body()
        try:
            return json.loads(raw.decode("utf-8")) if raw else {}
        except (UnicodeDecodeError, ValueError):
            raise ApiError(400, 21405, "Błąd walidacji danych wejściowych.", ["Treść nie jest poprawnym JSON."])

    def _bearer(self):
        h = self.headers.get("Authorization", "")
        return h[7:].strip() if h.startswith("Bearer ") else None

    def _send(self, status, body=b"", ctype="application/json", headers=None):
        self.send_response(status)
        if body or status not in (204,):
            self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for k, v in (headers or {}).items():
            self.send_header(k, v)
        self.end_headers()
        if body and self.command != "HEAD":
            self.wfile.write(body)

    def _send_json(self, status, obj, headers=None):
        self._send(status, json.dumps(obj, ensure_ascii=False).encode("utf-8"), headers=headers)

    def _problem(self, err: ApiError):
        trace = uuid.uuid4().hex
        ts = iso(now_utc())
        problem = self.headers.get("X-Error-Format", "").lower() == "problem-details"
        if err.status == 429:
            if problem:
                return "application/problem+json", {"title": "Too Many Requests", "status": 429, "instance": self.path,
                                                    "detail": err.details[0], "timestamp": ts, "traceId": trace}
            return "application/json", {"status": {"code": 429, "description": "Too Many Requests",
                                                   "details": err.details}}
        if err.status in (401, 403):
            body = {"title": "Unauthorized" if err.status == 401 else "Forbidden", "status": err.status,
                    "detail": err.description, "instance": self.path, "traceId": trace, "timestamp": ts}
            if err.status == 403:
                body["reasonCode"] = err.headers.pop("reasonCode", "insufficient-resource-access")
            return "application/problem+json", body
        if err.status >= 500:
            return "application/problem+json", {"title": "Internal Server Error", "status": err.status,
                                                "detail": err.description, "instance": self.path,
                                                "timestamp": ts, "traceId": trace}
        if problem:
            return "application/problem+json", {"title": "Bad Request", "status": err.status, "instance": self.path,
                                                "detail": "Żądanie jest nieprawidłowe.",
                                                "errors": [{"code": err.code, "description": err.description,
                                                            "details": err.details}],
                                                "timestamp": ts, "traceId": trace}
        return "application/json", {"exception": {
            "exceptionDetailList": [{"exceptionCode": err.code, "exceptionDescription": err.description,
                                     "details": err.details}],
            "referenceNumber": str(uuid.uuid4()), "serviceCode": trace, "serviceCtx": "srvSTANDIN",
            "serviceName": "KSeF stand-in", "timestamp": ts}}

    def _send_error(self, err: ApiError):
        ctype, body = self._problem(err)
        self._send(err.status, json.dumps(body, ensure_ascii=False).encode("utf-8"), ctype, err.headers)

    def _drop(self):
        # The answer breaks off after its first bytes: a bare close before any byte
        # would let an HTTP client send the request again by itself (Qt does), and
        # the test would never see the loss.
        log.info("answer dropped: %s %s", self.command, urlsplit(self.path).path)
        self.close_connection = True
        try:
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 4096\r\n\r\n{")
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def _dispatch(self, method):
        url = urlsplit(self.path)
        path = url.path
        query = parse_qs(url.query)
        try:
            if path.startswith("/control"):
                return self._control(method, path)
            if path.startswith("/storage/"):
                return self._storage(path, query)
            if not path.startswith("/v2/"):
                raise ApiError(404, 0, "Nie znaleziono.")
            api_path = path[3:]
            faults = self.si.faults
            if faults.slow_ms:
                time.sleep(faults.slow_ms / 1000.0)
            if faults.take("fail5xx"):
                raise ApiError(faults.fail_status, 500, "Wewnętrzny błąd serwera (zlecony przez test).")
            if faults.take("throttle"):
                wait = faults.throttle_retry_after
                raise ApiError(429, 429, "Too Many Requests",
                               [f"Przekroczono limit żądań. Spróbuj ponownie po {wait} sekundach."],
                               {"Retry-After": str(wait)})
            for m, regex, fn in ROUTES:
                match = regex.match(api_path)
                if m == method and match:
                    break
            else:
                raise ApiError(404, 0, "Nie znaleziono.") if not any(r.match(api_path) for _, r, _ in ROUTES) \
                    else ApiError(405, 0, "Metoda niedozwolona.")
            limit_route = self.si.limits.route(method, api_path)
            context = None
            if limit_route and not limit_route.public:
                claims = self.si.auth.tokens.read(self._bearer() or "")
                context = claims.get("context-identifier-value") if claims else None
            if limit_route:
                over = self.si.limits.check(limit_route, context, self.client_address[0])
                if over:
                    raise ApiError(429, 429, "Too Many Requests", [over[1]], {"Retry-After": str(over[0])})
            answer = fn(self, *match.groups(), query=query)
            if faults.drop_this(is_send=(fn is send_invoice)):
                raise DropAnswer()
            status, body, extra = answer
            if isinstance(body, (bytes, bytearray)):
                self._send(status, bytes(body), "application/xml", extra)
            elif body is None:
                self._send(status, b"", headers=extra)
            else:
                self._send_json(status, body, extra)
        except DropAnswer:
            self._drop()
        except ApiError as e:
            self._send_error(e)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True
        except Exception:
            log.error("unexpected: %s", traceback.format_exc())
            self._send_error(ApiError(500, 500, "Nieznany błąd."))

    def base_url(self):
        return f"https://127.0.0.1:{self.si.port}"

    # --- not KSeF: the test's levers ---------------------------------------------
    def _control(self, method, path):
        if method == "POST" and path == "/control":
            try:
                order = self._json()
                if not isinstance(order, dict):
                    raise ValueError("oczekiwano obiektu JSON")
                self.si.faults.apply(order, self.si)
            except (ValueError, TypeError, AttributeError, KeyError) as e:
                return self._send_json(400, {"error": str(e)})
            except ApiError as e:
                return self._send_json(400, {"error": e.description})
            return self._send_json(200, {"ok": True})
        if method == "GET" and path == "/control/invoices":
            return self._send_json(200, {"invoices": self.si.sessions.all_invoices()})
        return self._send_json(404, {"error": "nieznane polecenie"})

    def _storage(self, path, query):
        m = re.match(r"^/storage/" + REF + r"/(invoice|session)/" + REF + r"\.xml$", path)
        data = None
        if m:
            data = self.si.sessions.storage(m.group(1), m.group(2), m.group(3), (query.get("se") or ["0"])[0],
                                            (query.get("sig") or [""])[0])
        if data is None:
            return self._send(404, b"<Error><Code>BlobNotFound</Code></Error>", "application/xml")
        self._send(200, data, "application/xml", {"x-ms-meta-hash": crypto.sha256_b64(data)})


def _context(h):
    return h.si.auth.context(h._bearer())


def _xml(data):
    return 200, data, {"x-ms-meta-hash": crypto.sha256_b64(data)}


@route("GET", "/security/public-key-certificates")
def public_keys(h, query):
    return 200, [k.served() for k in h.si.keys.values()], None


@route("POST", "/auth/challenge")
def challenge(h, query):
    h._body()
    return 200, h.si.auth.challenge(h.client_address[0]), None


@route("POST", "/auth/xades-signature")
def xades_signature(h, query):
    return 202, h.si.auth.xades_signature(h._body()), None


@route("POST", "/auth/ksef-token")
def ksef_token(h, query):
    return 202, h.si.auth.ksef_token(h._json()), None


@route("POST", "/auth/token/redeem")
def redeem(h, query):
    h._body()
    return 200, h.si.auth.redeem(h._bearer()), None


@route("POST", "/auth/token/refresh")
def refresh(h, query):
    h._body()
    return 200, h.si.auth.refresh(h._bearer()), None


@route("GET", "/auth/" + REF)
def auth_status(h, ref, query):
    return 200, h.si.auth.status(h._bearer(), ref), None


@route("POST", "/sessions/online")
def open_session(h, query):
    nip, op = _context(h)
    return 201, h.si.sessions.open(nip, op, h._json()), None


@route("POST", "/sessions/online/" + REF + "/invoices")
def send_invoice(h, ref, query):
    nip, _ = _context(h)
    return 202, h.si.sessions.send(nip, ref, h._json()), None


@route("POST", "/sessions/online/" + REF + "/close")
def close_session(h, ref, query):
    nip, _ = _context(h)
    h._body()
    h.si.sessions.close(nip, ref)
    return 204, None, None


@route("GET", "/sessions/" + REF)
def session_status(h, ref, query):
    nip, _ = _context(h)
    return 200, h.si.sessions.status(nip, ref, h.base_url()), None


def _page(h, query):
    try:
        size = int((query.get("pageSize") or ["10"])[0])
    except ValueError:
        size = 0
    if not 10 <= size <= 1000:
        raise ApiError(400, 21405, "Błąd walidacji danych wejściowych.", ["pageSize: od 10 do 1000."])
    return size, h.headers.get("x-continuation-token")


@route("GET", "/sessions/" + REF + "/invoices")
def session_invoices(h, ref, query):
    nip, _ = _context(h)
    size, cont = _page(h, query)
    return 200, h.si.sessions.invoices(nip, ref, size, cont, h.base_url()), None


@route("GET", "/sessions/" + REF + "/invoices/failed")
def session_failed(h, ref, query):
    nip, _ = _context(h)
    size, cont = _page(h, query)
    return 200, h.si.sessions.invoices(nip, ref, size, cont, h.base_url(), failed_only=True), None


@route("GET", "/sessions/" + REF + "/invoices/" + REF)
def invoice_status(h, ref, inv_ref, query):
    nip, _ = _context(h)
    return 200, h.si.sessions.invoice_status(nip, ref, inv_ref, h.base_url()), None


@route("GET", "/sessions/" + REF + "/invoices/ksef/" + REF + "/upo")
def upo_by_ksef(h, ref, number, query):
    nip, _ = _context(h)
    return _xml(h.si.sessions.invoice_upo(nip, ref, ksef_number=number))


@route("GET", "/sessions/" + REF + "/invoices/" + REF + "/upo")
def upo_by_ref(h, ref, inv_ref, query):
    nip, _ = _context(h)
    return _xml(h.si.sessions.invoice_upo(nip, ref, inv_ref=inv_ref))


@route("GET", "/sessions/" + REF + "/upo/" + REF)
def session_upo(h, ref, upo_ref, query):
    nip, _ = _context(h)
    return _xml(h.si.sessions.session_upo(nip, ref, upo_ref))


def main():
    p = argparse.ArgumentParser(description="Zaślepka KSeF API 2.0 dla testów")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--state-dir", required=True)
    p.add_argument("--schema-dir", required=True, help="folder z docs/ (open-api.json, schematy) i validate")
    p.add_argument("--limits", choices=("test", "production"), default="test",
                   help="limity środowiska testowego (10x) albo produkcyjnego")
    p.add_argument("--access-token-seconds", type=int, default=900)
    p.add_argument("--processing-ms", type=int, default=200,
                   help="czas, przez który faktura i uwierzytelnianie są 'w toku'")
    args = p.parse_args()
    os.makedirs(args.state_dir, exist_ok=True)
    logging.basicConfig(filename=os.path.join(args.state_dir, "standin.log"), level=logging.INFO,
                        format="%(asctime)s %(threadName)s %(message)s")
    si = StandIn(args)
    si.listen()
    print(f"READY https://127.0.0.1:{si.port}/v2 {os.path.join(si.state_dir, 'ca.pem')}", flush=True)
    log.info("listening on port %d", si.port)
    try:
        while True:
            time.sleep(3600)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
