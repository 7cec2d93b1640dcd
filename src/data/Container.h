#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace hv {

// The "CDF" container of the program's protected files (params.cd).
//
// File = outer scramble( Base64( "CDF" + key in UTF-16LE + byte 3 + payload ) ).
// With a key, every payload byte is XORed with the key's bytes in turn. A key is
// never typed by the user: it is derived from a password (containerKeyFromPassword),
// and the characters that derivation yields are always in 1..127, so "the key's
// bytes" are simply the low byte of each character. That low-byte rule is also
// what a hand-made key with other characters gets.

// Applies the outer scramble; applying it twice restores the bytes.
QByteArray containerScramble(const QByteArray &bytes);

// The key that protects a container for this password; empty for an empty password.
// The password's bytes are its Latin-1 form (characters beyond Latin-1 become '?').
QString containerKeyFromPassword(const QString &password);

// The file bytes of a container holding payload, protected by key when it is not empty.
QByteArray containerEncode(const QByteArray &payload, const QString &key);

enum class ContainerStatus {
    Ok,
    BadFormat,       // not a container, or nothing after the header
    WrongPassword,   // protected and the password does not give its key
    NoPassword,      // protected and the password prompt was left empty or cancelled
};

// Decoding without any prompt or message, for callers that know the key.
// Protected containers are opened with key; the payload is set only on Ok.
ContainerStatus containerDecodeWithKey(const QByteArray &fileBytes, const QString &key, QByteArray *payload);

// Reads and writes containers the way the program's windows do: decoding asks
// for the password of a protected file and explains failures to the user
// through hv::Prompts; the key of the last decode stays current for the next encode.
class ContainerCodec
{
public:
    // Payload on success, nullopt on failure (the user has been told, except
    // for a left-empty or cancelled password prompt).
    std::optional<QByteArray> decode(const QByteArray &fileBytes);
    ContainerStatus lastStatus() const { return m_lastStatus; }

    // Encodes with the current key (empty after an unprotected file).
    QByteArray encode(const QByteArray &payload) const { return containerEncode(payload, m_key); }
    QByteArray encode(const QByteArray &payload, const QString &key) const { return containerEncode(payload, key); }

    const QString &currentKey() const { return m_key; }
    void setCurrentKey(const QString &key) { m_key = key; }

    // The program's one codec (the TFunCData services module).
    static ContainerCodec &instance();

private:
    QString m_key;
    ContainerStatus m_lastStatus = ContainerStatus::Ok;
};

// Replaces bytes by the payload on success (ContainerCodec::instance().decode).
bool containerDecode(QByteArray &bytes);

} // namespace hv
