"""What survives the stand-in's own restart: authentication operations, sessions,
invoices and their numbers, kept as one JSON file in the state folder."""
import json
import os
import threading


class Store:
    def __init__(self, state_dir: str):
        self.path = os.path.join(state_dir, "state.json")
        self.lock = threading.RLock()
        self.data = {"auth": {}, "challenges": {}, "sessions": {}, "invoices": {}, "refresh": {}}
        if os.path.exists(self.path):
            with open(self.path, encoding="utf-8") as f:
                self.data.update(json.load(f))

    def save(self):
        with self.lock:
            tmp = self.path + ".tmp"
            with open(tmp, "w", encoding="utf-8") as f:
                json.dump(self.data, f, ensure_ascii=False)
                f.flush()
                os.fsync(f.fileno())
            os.replace(tmp, self.path)

    def __getitem__(self, table):
        return self.data[table]
