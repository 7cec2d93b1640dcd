#include "data/SecretBox.h"

#include "data/base/AppPaths.h"
#include "data/base/RegularFile.h"

#include <QByteArray>
#include <QFile>
#include <QFileDevice>
#include <cstring>
#include <mutex>
#include <sodium.h>

namespace hv {

namespace {

QString &machineIdOverride()
{
    static QString path;
    return path;
}

bool sodiumReady()
{
    static int result = -1;
    static std::once_flag once;
    // Initialisation runs once even with concurrent callers. A failure is remembered, so later
    // calls return false without another attempt.
    std::call_once(once, [] { result = sodium_init(); });
    return result >= 0;   // 1 = already initialised elsewhere, also fine
}

// Wipes the key when it goes out of scope.
struct Key
{
    // Not initialised, so the bytes mean nothing until valid is true.
    unsigned char bytes[crypto_secretbox_KEYBYTES];
    bool valid = false;
    ~Key() { sodium_memzero(bytes, sizeof bytes); }
};

// Keyed hash, so that the stored form does not reveal the machine id itself.
const char kContext[] = "Halvora2 stored secret v1";

bool keyFromMachineId(Key &key)
{
    const QString path = machineIdOverride().isEmpty() ? QStringLiteral("/etc/machine-id") : machineIdOverride();
    QFile file;
    if (!openRegularFile(file, path, QIODevice::ReadOnly))
        return false;
    // Trimming keeps the file's closing newline out of the hash, so its presence does not change
    // the key.
    const QByteArray id = file.readAll().trimmed();
    if (id.isEmpty())
        return false;
    // The id is the message and the context, without its closing NUL, is the hash key. Changing
    // the context gives another key, and values protected under the old one would no longer open
    // with it.
    crypto_generichash(key.bytes, sizeof key.bytes,
                       reinterpret_cast<const unsigned char *>(id.constData()), size_t(id.size()),
                       reinterpret_cast<const unsigned char *>(kContext), sizeof kContext - 1);
    key.valid = true;
    return true;
}

QString keyFilePath()
{
    return AppPaths::dataFolder() + QStringLiteral("secret.key");
}

bool readKeyFile(const QString &path, Key &key)
{
    QFile file;
    if (!openRegularFile(file, path, QIODevice::ReadOnly))
        return false;
    // Asking for one byte more than the key size tells a longer file from an exact one: for a
    // 32-byte key, reading 33 bytes means refusal.
    const QByteArray bytes = file.read(sizeof key.bytes + 1);
    if (bytes.size() != qsizetype(sizeof key.bytes))
        return false;
    memcpy(key.bytes, bytes.constData(), sizeof key.bytes);
    key.valid = true;
    return true;
}

bool keyFromFile(Key &key)
{
    if (!AppPaths::ensureDataFolder())
        return false;
    const QString path = keyFilePath();
    // An existing file of the wrong size makes this fail and is not replaced; a new key could not
    // open values protected with the old one.
    if (QFile::exists(path))
        return readKeyFile(path, key);
    randombytes_buf(key.bytes, sizeof key.bytes);
    QFile file(path);
    // Created owner-only from the first byte on; NewOnly refuses to overwrite a
    // key another process made in the meantime.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return readKeyFile(path, key);
    const bool written = file.write(reinterpret_cast<const char *>(key.bytes), sizeof key.bytes) == qint64(sizeof key.bytes)
                         && file.flush();
    file.close();
    // A partly written file must go, or later calls would find it, reject its size and fail.
    if (!written) {
        QFile::remove(path);
        return false;
    }
    key.valid = true;
    return true;
}

bool machineKey(Key &key)
{
    if (!sodiumReady())
        return false;
    // A machine id, when there is one, alone keys the secrets.
    return keyFromMachineId(key) || keyFromFile(key);
}

} // namespace

bool SecretBox::isProtected(const QString &stored)
{
    return stored.startsWith(QLatin1String(kMarker));
}

std::optional<QString> SecretBox::protect(const QString &plain)
{
    Key key;
    if (!machineKey(key))
        return std::nullopt;
    const QByteArray message = plain.toUtf8();
    // The layout is nonce, authentication tag, ciphertext. With a 24-byte nonce and a 16-byte tag,
    // a 10-byte message needs 50 bytes.
    QByteArray box(qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + message.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(box.data());
    // The key stays the same between calls, so each call needs a fresh nonce. It is stored in
    // front because opening needs it again.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(message.constData()),
                          (unsigned long long)message.size(), nonce, key.bytes);
    return QLatin1String(kMarker) + QString::fromLatin1(box.toBase64());
}

std::optional<QString> SecretBox::unprotect(const QString &stored)
{
    const Result result = open(stored);
    if (result.status == Opened::Plain || result.status == Opened::Opened)
        return result.plain;
    return std::nullopt;
}

SecretBox::Result SecretBox::open(const QString &stored)
{
    if (!isProtected(stored))
        return {Opened::Plain, stored};
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(qsizetype(strlen(kMarker))).toLatin1(),
                                                        QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray *box = decoded ? &decoded.decoded : nullptr;
    if (!box || box->size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return {Opened::Damaged, {}};
    if (!sodiumReady())
        return {Opened::Damaged, {}};
    const auto *nonce = reinterpret_cast<const unsigned char *>(box->constData());
    const auto *cipher = nonce + crypto_secretbox_NONCEBYTES;
    const qsizetype cipherSize = box->size() - qsizetype(crypto_secretbox_NONCEBYTES);
    QByteArray message(cipherSize - qsizetype(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    // The machine id where there is one; the key file only on a computer without.
    Key key;
    if (!keyFromMachineId(key))
        readKeyFile(keyFilePath(), key);
    const bool opened = key.valid
                        && crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(message.data()), cipher,
                                                      (unsigned long long)cipherSize, nonce, key.bytes) == 0;
    // The box is whole (its size and text say so) and its tag does not fit
    // this computer's key: sealed elsewhere, or with a key this one lost.
    if (!opened)
        return {Opened::OtherComputer, {}};
    const QString plain = QString::fromUtf8(message);
    sodium_memzero(message.data(), size_t(message.size()));
    return {Opened::Opened, plain};
}

void SecretBox::setMachineIdPathOverride(const QString &path)
{
    machineIdOverride() = path;
}

} // namespace hv
