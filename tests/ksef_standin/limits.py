"""The request limits of limity/limity-api.md, read from open-api.json's x-rate-limits:
sliding windows of a second, a minute and an hour, counted per limit group and per
pair of context and client address (per address for the public endpoints). A breach
answers 429 with Retry-After and blocks the pair until then."""
import json
import math
import re
import threading
import time
from collections import deque

WINDOWS = (("perSecond", 1.0), ("perMinute", 60.0), ("perHour", 3600.0))
# The test environment's defaults are ten times those of production.
PROFILES = {"test": 10, "production": 1}


class Route:
    def __init__(self, method, template, group, limits, public):
        self.method, self.template, self.group, self.limits, self.public = method, template, group, limits, public
        self.regex = re.compile("^" + re.sub(r"\\{[^}]+\\}", "[^/]+", re.escape(template)) + "$")


def load_routes(open_api_path):
    with open(open_api_path, encoding="utf-8") as f:
        api = json.load(f)
    routes = []
    for template, ops in api["paths"].items():
        for method, op in ops.items():
            limits = op.get("x-rate-limits")
            if not limits:
                continue
            text = op.get("responses", {}).get("429", {}).get("description", "")
            m = re.search(r"\*\*Limity liczby żądań\*\*\s*\|([^\n]*)", text)
            group = m.group(1).split("|")[-1].strip() if m else "-"
            if group in ("-", "other", ""):
                group = f"{method.upper()} {template}"   # its own counter
            routes.append(Route(method.upper(), template, group, limits, not op.get("security")))
    # Literal paths before templated ones of the same length.
    routes.sort(key=lambda r: r.template.count("{"))
    return routes


class Limits:
    def __init__(self, open_api_path, profile="test"):
        self.routes = load_routes(open_api_path)
        self.lock = threading.Lock()
        self.set_profile(profile)

    def set_profile(self, profile):
        with self.lock:
            self.factor = PROFILES[profile]
            self.overrides = {}
            self.hits = {}
            self.blocked = {}

    def override(self, group, limits):
        """Own values for a group (as POST /testdata/rate-limits would set them)."""
        with self.lock:
            self.overrides[group] = {k: int(v) for k, v in limits.items() if k in dict(WINDOWS)}
            self.hits.clear()
            self.blocked.clear()

    def route(self, method, path):
        for r in self.routes:
            if r.method == method and r.regex.match(path):
                return r
        return None

    def _limits(self, route):
        if route.group in self.overrides:
            return self.overrides[route.group]
        return {k: v * self.factor for k, v in route.limits.items()}

    def check(self, route, context, address):
        """None when the request may go on (and is counted), else (seconds, sentence)."""
        key = (route.group, address if route.public or not context else f"{context}@{address}")
        now = time.monotonic()
        with self.lock:
            until = self.blocked.get(key)
            if until and now < until:
                wait = max(1, math.ceil(until - now))
                return wait, f"Dostęp zablokowany po przekroczeniu limitu. Spróbuj ponownie po {wait} sekundach."
            q = self.hits.setdefault(key, deque())
            while q and now - q[0] >= 3600.0:
                q.popleft()
            for name, span in WINDOWS:
                limit = self._limits(route).get(name)
                if limit is None:
                    continue
                inside = [t for t in q if now - t < span] if span < 3600 else list(q)
                if len(inside) >= limit:
                    wait = max(1, math.ceil(inside[-limit] + span - now))
                    self.blocked[key] = now + wait
                    unit = {"perSecond": "na sekundę", "perMinute": "na minutę", "perHour": "na godzinę"}[name]
                    return wait, f"Przekroczono limit {limit} żądań {unit}. Spróbuj ponownie po {wait} sekundach."
            q.append(now)
            return None
