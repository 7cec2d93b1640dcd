"""KSeF numbers (faktury/numer-ksef.md) and reference numbers."""
import datetime
import secrets


def crc8(data: bytes) -> int:
    """CRC-8, polynomial 0x07, initial value 0x00."""
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = ((crc << 1) ^ 0x07) & 0xFF if crc & 0x80 else (crc << 1) & 0xFF
    return crc


def ksef_number(seller_nip: str, day: datetime.date, technical: str) -> str:
    """9999999999-RRRRMMDD-FFFFFFFFFFFF-FF: 32 characters of data and their CRC-8."""
    data = f"{seller_nip}-{day:%Y%m%d}-{technical}"
    return f"{data}-{crc8(data.encode('ascii')):02X}"


def technical_part() -> str:
    return secrets.token_hex(6).upper()


def reference(kind: str, when: datetime.datetime) -> str:
    """YYYYMMDD-KK-XXXXXXXXXX-XXXXXXXXXX-CC, as the examples of open-api.json."""
    body = f"{when:%Y%m%d}-{kind}-{secrets.token_hex(5).upper()}-{secrets.token_hex(5).upper()}"
    return f"{body}-{crc8(body.encode('ascii')):02X}"


def challenge(when: datetime.datetime) -> str:
    return reference("CR", when)
