/*
 * Answers which holiday falls on a date from a hash filled once, in the constructor. The fixed
 * list goes in ahead of the script's results, so on a shared day the fixed name wins.
 */
#include "calendar/TSwieta.h"

#include "calendar/TextLines.h"
#include "calendar/Zevirevade.h"

#include <QDir>
#include <QFileInfo>

namespace hv {

TSwieta::TSwieta(const QString &programFolder, int firstYear, int lastYear)
    : m_constFile(QDir(programFolder).filePath(kConstFileName))
    , m_moveFile(QDir(programFolder).filePath(kMoveFileName))
{
    // readTextLines replaces the content of the list it is given, so this has to run before the
    // script's values are appended.
    if (QFileInfo::exists(m_constFile))
        m_constLoaded = readTextLines(m_constFile, m_entries);

    QStringList script;
    if (QFileInfo::exists(m_moveFile))
        m_moveLoaded = readTextLines(m_moveFile, script);
    if (m_moveLoaded) {
        // Counted in 64 bits so that a last year of INT_MAX still ends the loop.
        for (qint64 year = firstYear; year <= lastYear; ++year) {
            // A fresh copy per year, because the replacement destroys the marker the next year
            // needs.
            QStringList lines = script;
            const QString text = QString::number(year);
            for (QString &line : lines)
                line.replace(QLatin1String("<year>"), text);
            Zevirevade::run(lines, m_entries);
        }
    }

    for (const QString &entry : std::as_const(m_entries)) {
        const qsizetype eq = entry.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = entry.left(eq).toCaseFolded();
        // insert() would overwrite an earlier name; the check keeps the first one.
        if (!m_firstByKey.contains(key))
            m_firstByKey.insert(key, entry.mid(eq + 1));
    }
}

QString TSwieta::holiday(const QDate &date) const
{
    if (!date.isValid())
        return {};
    const QString key = QStringLiteral("%1.%2")
                            .arg(date.month(), 2, 10, QLatin1Char('0'))
                            .arg(date.day(), 2, 10, QLatin1Char('0'));
    return m_firstByKey.value(key);
}

} // namespace hv
