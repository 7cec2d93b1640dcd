#pragma once

#include "data/base/SafeFileWrite.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace hv {

// An INI store that keeps sections and keys in file order (the column layout
// of a grid is stored as key order, so order matters). UTF-8, CR LF tolerated.
// Section and key names compare case-insensitively, as on the original platform.
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(const QString &path);   // loads; a missing/unreadable file gives an empty store

    bool load(const QString &path);          // false when missing/unreadable (store left empty)
    bool save() const;                       // writes to the path it was loaded from (atomically)
    bool saveAs(const QString &path) const;
    // save() telling why it failed (a full disk, a read-only folder...).
    FileWriteResult saveChecked() const;
    FileWriteResult write(const QString &path) const;
    const QString &path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }

    QStringList sections() const;
    QStringList keys(const QString &section) const;   // in file order
    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    int readInt(const QString &section, const QString &key, int def) const;     // def when not an integer
    bool readBool(const QString &section, const QString &key, bool def) const;  // "1"/"0"

    // Replaces the value in place; a new key is appended to its section, a new section to the file.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInt(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);     // 1 or 0

    void eraseSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);

private:
    struct Entry { QString key; QString value; };
    struct Section { QString name; std::vector<Entry> entries; };
    Section *find(const QString &section);
    const Section *find(const QString &section) const;

    QString m_path;
    std::vector<Section> m_sections;
};

} // namespace hv
