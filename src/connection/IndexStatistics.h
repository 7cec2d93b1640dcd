#pragma once

#include <QDate>
#include <QString>
#include <functional>

namespace hv::fb { class Connection; }

namespace hv {

// The engine works an index's selectivity out only when the index is made
// or told to ("set statistics"); without it plans are guesses. Nothing in
// the engine says when that was last done, so the date is kept in PARAMETRY,
// with the database's creation time: a restored database has a new one, so
// its first connection refreshes whatever date the backup carried.
struct IndexStatistics
{
    using Log = std::function<void(const QString &)>;
    enum class Result {
        Refreshed,
        NotDue,       // already done on that day
        NotAllowed    // the account may not alter the database: one line to the log
    };

    static QString group() { return QStringLiteral("BazaDanych"); }
    static QString name() { return QStringLiteral("StatystykiIndeksow"); }

    // Recomputes the statistics of every active index of the program's tables
    // unless it was done on `today` already in this very database (`force`:
    // after an upgrade, whatever the date says), then records `today`.
    // Throws fb::Error.
    static Result refresh(fb::Connection &connection, const QDate &today, bool force, const Log &log);

    // The day of the last refresh of this database, null when none is
    // recorded or the record came with a restored backup. Throws fb::Error.
    static QDate lastRefresh(fb::Connection &connection);
};

} // namespace hv
