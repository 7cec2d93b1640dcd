"""The faults a test orders through POST /control (not part of KSeF)."""
import threading


class Faults:
    def __init__(self):
        self.lock = threading.Lock()
        self.reset()

    def reset(self):
        self.slow_ms = 0
        self.fail5xx = 0
        self.fail_status = 500
        self.throttle = 0
        self.throttle_retry_after = 1
        self.reject = None         # status for the next invoice: {"code", "description", "details"}
        self.duplicate = False     # the next invoice answered 440, its original accepted before
        self.drop_every = 0        # every n-th invoice send: the work done, the answer dropped
        self.drop_scope = "send"   # or "all": every n-th answer of the API
        self.drop_counter = 0

    def apply(self, order: dict, server):
        """Takes one control order; raises ValueError on an unknown or malformed one."""
        with self.lock:
            for key, value in order.items():
                if key == "reset":
                    if value:
                        self.reset()
                        server.limits.set_profile(server.limit_profile)
                        server.access_seconds = server.default_access_seconds
                elif key == "slow":
                    self.slow_ms = int(value)
                elif key == "fail5xx":
                    if isinstance(value, dict):
                        self.fail5xx = int(value.get("count", 1))
                        self.fail_status = int(value.get("status", 500))
                    else:
                        self.fail5xx = int(value)
                        self.fail_status = 500
                    if not 500 <= self.fail_status <= 599:
                        raise ValueError("fail5xx.status: 500-599")
                elif key == "throttle":
                    self.throttle = int(value.get("count", 1))
                    self.throttle_retry_after = int(value.get("retryAfter", 1))
                elif key == "reject":
                    if value in (None, False):
                        self.reject = None
                    else:
                        self.reject = {"code": int(value.get("code", 450)),
                                       "description": str(value.get("description") or
                                                          "Błąd weryfikacji semantyki dokumentu faktury"),
                                       "details": [str(d) for d in value.get("details", [])]}
                elif key == "duplicate":
                    self.duplicate = bool(value)
                elif key == "dropEvery":
                    if isinstance(value, dict):
                        self.drop_every = int(value.get("every", 0))
                        self.drop_scope = str(value.get("what", "send"))
                    else:
                        self.drop_every = int(value)
                        self.drop_scope = "send"
                    if self.drop_scope not in ("send", "all"):
                        raise ValueError("dropEvery.what: send albo all")
                    self.drop_counter = 0
                elif key == "down":
                    server.go_down(float(value))
                elif key == "rateLimits":
                    if isinstance(value, str):
                        server.limits.set_profile(value)
                    else:
                        for group, limits in value.items():
                            server.limits.override(group, limits)
                elif key == "accessTokenSeconds":
                    server.access_seconds = int(value)
                elif key == "processingMs":
                    server.processing_ms = int(value)
                else:
                    raise ValueError(f"nieznane polecenie {key}")

    def take(self, name):
        """One pending fault of a counted kind: True when this answer gets it."""
        with self.lock:
            if name == "fail5xx" and self.fail5xx > 0:
                self.fail5xx -= 1
                return True
            if name == "throttle" and self.throttle > 0:
                self.throttle -= 1
                return True
            if name == "duplicate" and self.duplicate:
                self.duplicate = False
                return True
            return False

    def take_reject(self):
        with self.lock:
            r, self.reject = self.reject, None
            return r

    def drop_this(self, is_send):
        with self.lock:
            if not self.drop_every or (self.drop_scope == "send" and not is_send):
                return False
            self.drop_counter += 1
            return self.drop_counter % self.drop_every == 0
