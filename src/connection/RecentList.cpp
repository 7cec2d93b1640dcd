/*
 * Keeps most-recently-used lists in order and moves them to and from numbered keys of a settings
 * section. A list is read in key order, tidied around the newly chosen text, and written back with
 * fresh numbers from one.
 */
#include "connection/RecentList.h"

#include "data/base/AppPaths.h"
#include "data/base/IniFile.h"

#include <QRegularExpression>
#include <algorithm>
#include <utility>
#include <vector>

namespace hv::recent {

QStringList tidy(QStringList items, const QString &text, const QStringList &fixed, Qt::CaseSensitivity cs)
{
    const QString chosen = text.trimmed();
    if (!chosen.isEmpty()) {
        // Just the first match is taken out before the text goes on top, so the newly typed
        // spelling replaces the stored one when case is ignored.
        qsizetype at = -1;
        for (qsizetype i = 0; i < items.size() && at < 0; ++i)
            if (items.at(i).compare(chosen, cs) == 0)
                at = i;
        if (at >= 0)
            items.removeAt(at);
        items.prepend(chosen);
        // The limit applies before the fixed entries are appended, so the result can be longer:
        // ten chosen hosts plus a missing "localhost" give eleven.
        if (items.size() > kMaxChosen)
            items.resize(kMaxChosen);
    }
    for (const QString &entry : fixed)
        if (!entry.isEmpty() && !items.contains(entry, cs))
            items.append(entry);
    return items;
}

QStringList fixedHosts(const QStringList &ownAddresses)
{
    return QStringList{QStringLiteral("localhost")} + ownAddresses;
}

QStringList fixedDatabases()
{
    return {AppPaths::defaultDatabase()};
}

QStringList read(const IniFile &ini, const QString &section)
{
    // Nine digits at most keep the number within an int, so toInt cannot overflow.
    static const QRegularExpression numbered(QStringLiteral("^P(\\d{1,9})$"),
                                              QRegularExpression::CaseInsensitiveOption);
    std::vector<std::pair<int, QString>> entries;
    for (const QString &key : ini.keys(section)) {
        const QRegularExpressionMatch m = numbered.match(key);
        if (!m.hasMatch())
            continue;
        const QString value = ini.readString(section, key);
        if (!value.trimmed().isEmpty())
            entries.emplace_back(m.captured(1).toInt(), value);
    }
    // Sorting by number puts P2 before P10. Keys with equal numbers, such as P1 and P01, stay in
    // the order the file gave them.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList out;
    for (const auto &[number, value] : entries)
        out << value;
    return out;
}

void write(IniFile &ini, const QString &section, const QStringList &items)
{
    // Keys of a longer earlier list would otherwise stay behind.
    ini.eraseSection(section);
    // Index 0 becomes P01 and index 9 becomes P10; two digits are a minimum width, so index 99
    // gives P100.
    for (qsizetype i = 0; i < items.size(); ++i)
        ini.writeString(section, QStringLiteral("P%1").arg(i + 1, 2, 10, QLatin1Char('0')), items.at(i));
}

} // namespace hv::recent
