#include "data/base/IniFile.h"

#include "data/base/SafeFileWrite.h"

#include "data/base/RegularFile.h"

#include <QFile>

namespace hv {

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The format has no escapes: a line break inside a name or value would split
// it into lines of their own, so it becomes a space.
QString oneLine(QString text)
{
    // The pair goes first, otherwise CR LF would end up as two spaces instead of one.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

} // namespace

IniFile::IniFile(const QString &path)
{
    load(path);
}

bool IniFile::load(const QString &path)
{
    // Set before the file is opened, so after a failed load save() still writes to this path, for
    // example to create the settings file on first use.
    m_path = path;
    m_sections.clear();

    QFile file;
    if (!openRegularFile(file, path, QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    // A byte order mark left in place would keep the first line from starting with '[', and the
    // first section would be missed. It is not written back on save.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = QString::fromUtf8(bytes);

    Section *current = nullptr;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        // The value is cut from the untrimmed line below, so a CR left here would become part of
        // it.
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';'))
            continue;
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            if (close < 0)
                continue;
            // For "[ Grid ]" the bracket is at 7, so mid(1, 6) gives " Grid " and trimming leaves
            // "Grid". Text after the bracket is ignored.
            const QString name = trimmed.mid(1, close - 1).trimmed();
            current = find(name);   // a repeated section continues the first one
            if (!current) {
                m_sections.push_back(Section{name, {}});
                // push_back() may move all sections, so the pointer is taken again from the new
                // element.
                current = &m_sections.back();
            }
            continue;
        }
        if (!current)
            continue;   // lines before the first section belong to none
        // Only the first '=' divides the line: "a=b=c" gives key "a" and value "b=c". The key is
        // trimmed but the value is not, so "Width = 12" keeps " 12" with its space.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (key.isEmpty())
            continue;
        bool duplicate = false;
        for (const Entry &e : current->entries)
            duplicate = duplicate || sameName(e.key, key);
        if (duplicate)
            continue;   // the first occurrence wins, as readers see it
        current->entries.push_back(Entry{key, line.mid(eq + 1)});
    }
    return true;
}

bool IniFile::save() const
{
    return saveAs(m_path);
}

bool IniFile::saveAs(const QString &path) const
{
    return write(path).ok;
}

FileWriteResult IniFile::saveChecked() const
{
    return write(m_path);
}

FileWriteResult IniFile::write(const QString &path) const
{
    QString text;
    bool first = true;
    for (const Section &s : m_sections) {
        if (!first)
            text += u'\n';
        first = false;
        text += u'[' + s.name + QLatin1String("]\n");
        for (const Entry &e : s.entries)
            text += e.key + u'=' + e.value + u'\n';
    }
    return writeFileSafely(path, text.toUtf8());
}

// The pointer holds only until m_sections is changed; adding or erasing a section may move the
// others.
IniFile::Section *IniFile::find(const QString &section)
{
    for (Section &s : m_sections)
        if (sameName(s.name, section))
            return &s;
    return nullptr;
}

const IniFile::Section *IniFile::find(const QString &section) const
{
    for (const Section &s : m_sections)
        if (sameName(s.name, section))
            return &s;
    return nullptr;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section &s : m_sections)
        names << s.name;
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *s = find(section))
        for (const Entry &e : s->entries)
            names << e.key;
    return names;
}

bool IniFile::hasSection(const QString &section) const
{
    return find(section) != nullptr;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    if (const Section *s = find(section))
        for (const Entry &e : s->entries)
            if (sameName(e.key, key))
                return true;
    return false;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    if (const Section *s = find(section))
        for (const Entry &e : s->entries)
            if (sameName(e.key, key))
                return e.value;
    return def;
}

int IniFile::readInt(const QString &section, const QString &key, int def) const
{
    bool ok = false;
    // A missing key reads as an empty string, which fails to convert just like "abc", "0x1F" or a
    // number too large for int, so all of them give def. Trimming accepts the " 12" that load()
    // keeps.
    const int v = readString(section, key).trimmed().toInt(&ok, 10);
    return ok ? v : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    // Other integers than 1 also count as true, so "2" and "-1" do; a word such as "true" is not
    // an integer and gives def.
    return readInt(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // Trimmed as load() trims names, so that a written name is found again after the file is read
    // back.
    const QString name = oneLine(section).trimmed();
    // '=' would end the name early when the file is read back.
    const QString keyName = oneLine(key).trimmed().replace(u'=', u'_');
    const QString v = oneLine(value);
    Section *s = find(name);
    if (!s) {
        m_sections.push_back(Section{name, {}});
        s = &m_sections.back();
    }
    for (Entry &e : s->entries) {
        if (sameName(e.key, keyName)) {
            // Only the value changes: the entry keeps its place and the spelling its key was first
            // stored with.
            e.value = v;
            return;
        }
    }
    s->entries.push_back(Entry{keyName, v});
}

void IniFile::writeInt(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::eraseSection(const QString &section)
{
    for (auto it = m_sections.begin(); it != m_sections.end(); ++it) {
        if (sameName(it->name, section)) {
            // Names are unique, so one match is enough, and the loop must end here because erase()
            // invalidates the iterator.
            m_sections.erase(it);
            return;
        }
    }
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    Section *s = find(section);
    if (!s)
        return;
    for (auto it = s->entries.begin(); it != s->entries.end(); ++it) {
        if (sameName(it->key, key)) {
            s->entries.erase(it);
            return;
        }
    }
}

} // namespace hv
