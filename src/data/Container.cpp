/*
 * Packs bytes into a container and unpacks them. The magic, the key, an end byte and the payload
 * XORed with the key are Base64-encoded, then scrambled by position; decoding undoes these steps
 * in reverse. An empty key makes an unprotected container. containerDecodeWithKey only returns a
 * status, while ContainerCodec asks for the password, warns the user and keeps the key and status
 * between calls.
 */
#include "data/Container.h"

#include "data/Prompts.h"

namespace hv {

namespace {

// Constants of the format; changing any of them makes existing files unreadable.
constexpr int kScramblePeriod = 211;
constexpr int kScrambleOffset = 23;    // mask = (pos % 211) + 23, at most 233
constexpr int kKeyModulus = 19;
constexpr int kKeyOffset = 5;          // mask = ((pos1 + code) % 19) + 5, at most 23
constexpr char kHeaderEnd = 3;
const QByteArray kMagic("CDF");

QByteArray keyUtf16(const QString &key)
{
    QByteArray out;
    out.reserve(key.size() * 2);
    // Low byte first on every machine, so the files do not depend on the computer that wrote them.
    for (QChar c : key) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

void xorWithKey(QByteArray &data, const QString &key)
{
    // Also prevents a modulo by zero below.
    if (key.isEmpty())
        return;
    const qsizetype n = key.size();
    // XOR is its own inverse, so this both encodes and decodes. The key repeats along the data:
    // for "AB" three bytes are masked with 0x41, 0x42 and 0x41.
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(uchar(data[i]) ^ uchar(key[i % n].unicode() & 0xFF));
}

// Base64 text of the file, or nothing when it is not valid Base64.
std::optional<QByteArray> innerData(const QByteArray &fileBytes)
{
    // The mask depends only on the position, so scrambling a second time restores the Base64 text.
    const QByteArray base64 = containerScramble(fileBytes);
    // Without the abort flag Qt skips invalid characters, and a foreign file would decode to
    // meaningless bytes instead of failing.
    auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

bool wellFormed(const QByteArray &inner)
{
    // Four bytes, an unprotected header with no payload, count as malformed. The size test also
    // keeps at(3) in isProtected within range.
    return inner.size() > 4 && inner.startsWith(kMagic);
}

bool isProtected(const QByteArray &inner)
{
    return inner.at(3) != kHeaderEnd;
}

// Payload of a protected container when key is the one stored in it.
std::optional<QByteArray> openWithKey(const QByteArray &inner, const QString &key)
{
    const QByteArray stored = keyUtf16(key);
    // Each key character takes two bytes: a key of 2 characters puts the end byte at index 7 and
    // the payload at 8.
    const qsizetype headerEnd = 3 + stored.size();
    // The size test must come first, as at(headerEnd) needs that index to exist. The end byte test
    // rejects a key that is only the beginning of the stored one.
    if (inner.size() <= headerEnd || inner.mid(3, stored.size()) != stored || inner.at(headerEnd) != kHeaderEnd)
        return std::nullopt;
    QByteArray payload = inner.mid(headerEnd + 1);
    xorWithKey(payload, key);
    return payload;
}

} // namespace

QByteArray containerScramble(const QByteArray &bytes)
{
    QByteArray out = bytes;
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = char(uchar(out[i]) ^ uchar((i % kScramblePeriod) + kScrambleOffset));
    return out;
}

QString containerKeyFromPassword(const QString &password)
{
    QString reversed;
    reversed.reserve(password.size());
    for (qsizetype i = password.size() - 1; i >= 0; --i)
        reversed.append(password[i]);
    // An empty password gives empty Base64 and so an empty key, which callers treat as no
    // password.
    const QByteArray base64 = (reversed + password).toLatin1().toBase64();
    QString key;
    key.reserve(base64.size());
    for (qsizetype i = 0; i < base64.size(); ++i) {
        const int code = uchar(base64[i]);
        // The position counts from 1. For "Y" (89) in first place the mask is (1 + 89) % 19 + 5 =
        // 19, and 89 ^ 19 = 74. Masks stay below 32 and Base64 characters start at 43, so no key
        // character can equal the end byte 3, which would make the container look unprotected.
        const int mask = ((int(i) + 1 + code) % kKeyModulus) + kKeyOffset;
        key.append(QChar(code ^ mask));
    }
    return key;
}

QByteArray containerEncode(const QByteArray &payload, const QString &key)
{
    QByteArray data = payload;
    xorWithKey(data, key);
    QByteArray inner = kMagic;
    inner += keyUtf16(key);
    inner += kHeaderEnd;
    inner += data;
    return containerScramble(inner.toBase64());
}

ContainerStatus containerDecodeWithKey(const QByteArray &fileBytes, const QString &key, QByteArray *payload)
{
    const auto inner = innerData(fileBytes);
    if (!inner || !wellFormed(*inner))
        return ContainerStatus::BadFormat;
    if (!isProtected(*inner)) {
        // The payload pointer may be null to check the file and key alone; on failure its target
        // is left untouched.
        if (payload)
            *payload = inner->mid(4);
        return ContainerStatus::Ok;
    }
    if (key.isEmpty())
        return ContainerStatus::NoPassword;
    auto opened = openWithKey(*inner, key);
    if (!opened)
        return ContainerStatus::WrongPassword;
    if (payload)
        *payload = *opened;
    return ContainerStatus::Ok;
}

std::optional<QByteArray> ContainerCodec::decode(const QByteArray &fileBytes)
{
    Prompts &prompts = Prompts::instance();
    const auto inner = innerData(fileBytes);
    if (!inner || !wellFormed(*inner)) {
        m_lastStatus = ContainerStatus::BadFormat;
        prompts.beep(Prompts::Beep::Standard);
        prompts.warn(appTitle(), QStringLiteral("Błędny format pliku."));
        return std::nullopt;
    }
    if (!isProtected(*inner)) {
        // Drops the key of an earlier file, since this one has none.
        m_key.clear();
        m_lastStatus = ContainerStatus::Ok;
        return inner->mid(4);
    }
    const std::optional<QString> password =
        prompts.inputPassword(QStringLiteral("Hasło"), QStringLiteral("Podaj hasło:"));
    // A cancelled prompt and an empty password both end as NoPassword, without a warning.
    m_key = containerKeyFromPassword(password.value_or(QString()));
    if (m_key.isEmpty()) {
        m_lastStatus = ContainerStatus::NoPassword;
        return std::nullopt;
    }
    auto payload = openWithKey(*inner, m_key);
    if (!payload) {
        // A key that did not open the container is not kept.
        m_key.clear();
        m_lastStatus = ContainerStatus::WrongPassword;
        prompts.beep(Prompts::Beep::Standard);
        prompts.warn(appTitle(), QStringLiteral("Błędne hasło."));
        return std::nullopt;
    }
    m_lastStatus = ContainerStatus::Ok;
    return payload;
}

ContainerCodec &ContainerCodec::instance()
{
    static ContainerCodec codec;
    return codec;
}

bool containerDecode(QByteArray &bytes)
{
    auto payload = ContainerCodec::instance().decode(bytes);
    if (!payload)
        return false;
    // The caller's bytes are replaced only on success, so after a failure they still hold the
    // file's contents.
    bytes = *payload;
    return true;
}

} // namespace hv
