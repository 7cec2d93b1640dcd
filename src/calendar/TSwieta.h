#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

namespace hv {

// The holiday calendar of a range of years: first the lines of the fixed list
// "HolidaysConst.txt" as they stand, then, year after year, the values the
// script "HolidaysMove.txt" returns for that year (each "<year>" in the script
// replaced by the year). Entries read "mm.dd=name"; the year plays no part in a
// look-up. A missing file simply contributes nothing.
class TSwieta
{
public:
    static inline const QString kConstFileName = QStringLiteral("HolidaysConst.txt");
    static inline const QString kMoveFileName = QStringLiteral("HolidaysMove.txt");

    TSwieta(const QString &programFolder, int firstYear, int lastYear);

    // The name of the first entry whose key is the date's "mm.dd" (case
    // ignored), or the empty text.
    QString holiday(const QDate &date) const;

    const QStringList &entries() const { return m_entries; }
    QString constFile() const { return m_constFile; }
    QString moveFile() const { return m_moveFile; }
    // Whether each file was there and could be read.
    bool constLoaded() const { return m_constLoaded; }
    bool moveLoaded() const { return m_moveLoaded; }

private:
    QString m_constFile;
    QString m_moveFile;
    QStringList m_entries;
    QHash<QString, QString> m_firstByKey; // case-folded key -> name of its first entry
    bool m_constLoaded = false;
    bool m_moveLoaded = false;
};

} // namespace hv
