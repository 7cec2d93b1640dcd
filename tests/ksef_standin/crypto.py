"""The stand-in's own keys and the ciphers of KSeF: RSA-OAEP (SHA-256, MGF1-SHA-256)
for the KSeF token and the session key, AES-256-CBC with PKCS#7 for invoices."""
import base64
import datetime
import hashlib
import os
import subprocess

from cryptography import x509
from cryptography.hazmat.primitives import hashes, padding, serialization
from cryptography.hazmat.primitives.asymmetric import padding as asym_padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

USAGES = ("KsefTokenEncryption", "SymmetricKeyEncryption")


def b64(data: bytes) -> str:
    return base64.b64encode(data).decode("ascii")


def unb64(text, name="value") -> bytes:
    if not isinstance(text, str):
        raise ValueError(f"{name}: oczekiwano tekstu Base64")
    try:
        return base64.b64decode(text.encode("ascii"), validate=True)
    except Exception as exc:  # binascii.Error, UnicodeEncodeError
        raise ValueError(f"{name}: nieprawidłowy Base64") from exc


def sha256_b64(data: bytes) -> str:
    return b64(hashlib.sha256(data).digest())


def _openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def ensure_pki(state_dir: str):
    """On the first start: a test CA, the TLS certificate for 127.0.0.1/localhost
    signed by it, and one "ministry" key pair per usage (self-signed certificates)."""
    ca_key, ca_pem = "ca.key", "ca.pem"
    if not os.path.exists(os.path.join(state_dir, ca_pem)):
        _openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca_pem,
                 "-days", "3650", "-subj", "/CN=KSeF stand-in test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                 "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=state_dir)
    if not os.path.exists(os.path.join(state_dir, "server.pem")):
        ext = os.path.join(state_dir, "server.ext")
        with open(ext, "w") as f:
            f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                    "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n")
        _openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
                 "-subj", "/CN=127.0.0.1", cwd=state_dir)
        _openssl("x509", "-req", "-in", "server.csr", "-CA", ca_pem, "-CAkey", ca_key, "-CAcreateserial",
                 "-out", "server.pem", "-days", "825", "-extfile", ext, cwd=state_dir)
    for usage in USAGES:
        if not os.path.exists(os.path.join(state_dir, f"{usage}.pem")):
            _openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", f"{usage}.key",
                     "-out", f"{usage}.pem", "-days", "1825",
                     "-subj", f"/O=Stand-in KSeF/CN={usage}", cwd=state_dir)
    for name in ("ca.key", "server.key") + tuple(f"{u}.key" for u in USAGES):
        os.chmod(os.path.join(state_dir, name), 0o600)


class MinistryKey:
    """One served public key certificate and its private key."""

    def __init__(self, state_dir: str, usage: str):
        self.usage = usage
        with open(os.path.join(state_dir, f"{usage}.pem"), "rb") as f:
            self.certificate = x509.load_pem_x509_certificate(f.read())
        with open(os.path.join(state_dir, f"{usage}.key"), "rb") as f:
            self.private_key = serialization.load_pem_private_key(f.read(), password=None)
        der = self.certificate.public_bytes(serialization.Encoding.DER)
        spki = self.certificate.public_key().public_bytes(
            serialization.Encoding.DER, serialization.PublicFormat.SubjectPublicKeyInfo)
        self.der = der
        self.certificate_id = sha256_b64(der)
        self.public_key_id = sha256_b64(spki)   # 44 characters, as EncryptionInfo.publicKeyId

    def served(self) -> dict:
        def iso(d):
            return d.replace(tzinfo=datetime.timezone.utc).isoformat()
        return {
            "certificate": b64(self.der),
            "certificateId": self.certificate_id,
            "publicKeyId": self.public_key_id,
            "validFrom": iso(self.certificate.not_valid_before),
            "validTo": iso(self.certificate.not_valid_after),
            "usage": [self.usage],
        }

    def decrypt_oaep(self, data: bytes) -> bytes:
        """RSA-OAEP with SHA-256 and MGF1-SHA-256; raises ValueError when it does not open."""
        return self.private_key.decrypt(data, asym_padding.OAEP(
            mgf=asym_padding.MGF1(algorithm=hashes.SHA256()), algorithm=hashes.SHA256(), label=None))


def aes_cbc_decrypt(key: bytes, iv: bytes, data: bytes) -> bytes:
    """AES-256-CBC, PKCS#7; raises ValueError on a wrong length or padding."""
    if len(key) != 32 or len(iv) != 16:
        raise ValueError("klucz 32 bajty, IV 16 bajtów")
    if not data or len(data) % 16:
        raise ValueError("długość szyfrogramu nie jest wielokrotnością 16 bajtów")
    decryptor = Cipher(algorithms.AES(key), modes.CBC(iv)).decryptor()
    padded = decryptor.update(data) + decryptor.finalize()
    unpadder = padding.PKCS7(128).unpadder()
    return unpadder.update(padded) + unpadder.finalize()
