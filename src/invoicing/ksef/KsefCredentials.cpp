#include "invoicing/ksef/KsefCredentials.h"

#include "data/Container.h"
#include "data/SecretBox.h"
#include "data/base/AppPaths.h"
#include "data/base/RegularFile.h"
#include "data/base/SafeFileWrite.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace hv::invoicing::ksef {

namespace {

const QString kFileName = QStringLiteral("ksef.cd");
const QLatin1StringView kCertificate("certyfikat");
const QLatin1StringView kToken("token");

struct Entry
{
    QString use;
    QString sealed;
};

enum class FileState { Missing, Read, Damaged };

FileState readEntries(QList<Entry> &entries)
{
    const QString path = KsefCredentials::filePath();
    if (!QFile::exists(path))
        return FileState::Missing;
    QFile file;
    if (!openRegularFile(file, path, QIODevice::ReadOnly))
        return FileState::Damaged;
    QByteArray payload;
    if (containerDecodeWithKey(file.readAll(), QString(), &payload) != ContainerStatus::Ok)
        return FileState::Damaged;
    for (const QString &line : QString::fromUtf8(payload).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            return FileState::Damaged;
        entries.append({line.left(eq), line.mid(eq + 1)});
    }
    return FileState::Read;
}

bool writeEntries(const QList<Entry> &entries, QString *error)
{
    // Nothing left to keep: no file at all.
    if (entries.isEmpty()) {
        const QString path = KsefCredentials::filePath();
        if (!QFile::exists(path) || QFile::remove(path))
            return true;
        if (error)
            *error = QStringLiteral("Nie można usunąć pliku %1.").arg(path);
        return false;
    }
    QString text;
    for (const Entry &e : entries)
        text += e.use + u'=' + e.sealed + QLatin1String("\r\n");
    if (!AppPaths::ensureDataFolder()) {
        if (error)
            *error = QStringLiteral("Nie można utworzyć folderu danych %1.").arg(AppPaths::dataFolder());
        return false;
    }
    const FileWriteResult written = writeFileSafely(KsefCredentials::filePath(), containerEncode(text.toUtf8(), QString()),
                                                    QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!written && error)
        *error = written.message();
    return bool(written);
}

bool validUse(const QString &use)
{
    if (use.isEmpty())
        return false;
    for (QChar c : use)
        if (c == u'=' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

QString plainOf(const KsefCredential &c)
{
    QJsonObject o;
    o.insert(QStringLiteral("rodzaj"), c.kind == KsefCredential::Kind::Token ? QString(kToken) : QString(kCertificate));
    if (c.kind == KsefCredential::Kind::Token) {
        o.insert(QStringLiteral("token"), c.token);
    } else {
        o.insert(QStringLiteral("certyfikat"), QString::fromLatin1(c.certificateDer.toBase64()));
        o.insert(QStringLiteral("klucz"), QString::fromLatin1(c.privateKey.toBase64()));
        o.insert(QStringLiteral("numer"), c.serialHex);
    }
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<KsefCredential> credentialOf(const QString &plain)
{
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(plain.toUtf8(), &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    KsefCredential c;
    const QString kind = o.value(QStringLiteral("rodzaj")).toString();
    if (kind == kToken) {
        c.kind = KsefCredential::Kind::Token;
        c.token = o.value(QStringLiteral("token")).toString();
        return c;
    }
    if (kind != kCertificate)
        return std::nullopt;
    c.certificateDer = QByteArray::fromBase64(o.value(QStringLiteral("certyfikat")).toString().toLatin1());
    c.privateKey = QByteArray::fromBase64(o.value(QStringLiteral("klucz")).toString().toLatin1());
    c.serialHex = o.value(QStringLiteral("numer")).toString();
    if (c.certificateDer.isEmpty() || c.privateKey.isEmpty())
        return std::nullopt;
    return c;
}

} // namespace

QString KsefCredentials::filePath()
{
    return AppPaths::dataFolder() + kFileName;
}

KsefCredentials::Read KsefCredentials::read(const QString &use)
{
    QList<Entry> entries;
    switch (readEntries(entries)) {
    case FileState::Missing: return {Status::Missing, std::nullopt};
    case FileState::Damaged: return {Status::Damaged, std::nullopt};
    case FileState::Read: break;
    }
    for (const Entry &e : entries) {
        if (e.use != use)
            continue;
        // Only a sealed value counts: a credential is never kept in clear.
        if (!SecretBox::isProtected(e.sealed))
            return {Status::Damaged, std::nullopt};
        const SecretBox::Result opened = SecretBox::open(e.sealed);
        if (opened.status == SecretBox::Opened::OtherComputer)
            return {Status::OtherComputer, std::nullopt};
        if (opened.status != SecretBox::Opened::Opened)
            return {Status::Damaged, std::nullopt};
        std::optional<KsefCredential> credential = credentialOf(opened.plain);
        if (!credential)
            return {Status::Damaged, std::nullopt};
        return {Status::Ok, std::move(credential)};
    }
    return {Status::Missing, std::nullopt};
}

bool KsefCredentials::write(const QString &use, const KsefCredential &credential, QString *error)
{
    if (!validUse(use)) {
        if (error)
            *error = QStringLiteral("Nieprawidłowa nazwa zastosowania poświadczenia KSeF.");
        return false;
    }
    QList<Entry> entries;
    // A damaged file or one sealed elsewhere gives way to the new entry; what
    // cannot be opened here is of no use here.
    if (readEntries(entries) == FileState::Damaged)
        entries.clear();
    const std::optional<QString> sealed = SecretBox::protect(plainOf(credential));
    if (!sealed) {
        if (error)
            *error = QStringLiteral("Nie można zabezpieczyć poświadczenia KSeF na tym komputerze; nic nie zapisano.");
        return false;
    }
    bool replaced = false;
    for (Entry &e : entries) {
        if (e.use == use) {
            e.sealed = *sealed;
            replaced = true;
        }
    }
    if (!replaced)
        entries.append({use, *sealed});
    return writeEntries(entries, error);
}

bool KsefCredentials::remove(const QString &use, QString *error)
{
    QList<Entry> entries;
    const FileState state = readEntries(entries);
    if (state == FileState::Missing)
        return true;
    const qsizetype before = entries.size();
    entries.removeIf([&](const Entry &e) { return e.use == use; });
    if (state == FileState::Read && entries.size() == before)
        return true;
    return writeEntries(entries, error);
}

QStringList KsefCredentials::uses()
{
    QList<Entry> entries;
    readEntries(entries);
    QStringList names;
    for (const Entry &e : entries)
        names << e.use;
    return names;
}

QString KsefCredentials::statusText(Status status)
{
    switch (status) {
    case Status::Ok:
    case Status::Missing:
        return {};
    case Status::OtherComputer:
        return QStringLiteral("Poświadczenie KSeF z pliku \"%1\" należy do innego komputera. "
                              "Wybierz certyfikat ponownie (Parametry, strona KSeF).")
            .arg(kFileName);
    case Status::Damaged:
        break;
    }
    return QStringLiteral("Plik poświadczeń KSeF \"%1\" jest uszkodzony. "
                          "Wybierz certyfikat ponownie (Parametry, strona KSeF).")
        .arg(kFileName);
}

} // namespace hv::invoicing::ksef
