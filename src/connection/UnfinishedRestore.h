#pragma once

#include "connection/RestoreRecord.h"

#include <QString>

namespace hv {

namespace fb { class Connection; }

// A database left shut down (MON$SHUTDOWN_MODE other than 0) is what a
// restore that did not finish leaves: it is not worked on.
bool isShutDown(fb::Connection &connection);
// A connection refused because the database is shut down.
bool isShutdownRefusal(const QString &failure);

// The message for a database found shut down, naming the safety copy this
// workstation recorded for it (record.database == databaseName), and the
// question whether to restore it (or to choose a backup when none is known).
QString unfinishedRestoreText(const RestoreRecord &record, const QString &databaseName);
// The safety copy to offer for databaseName; empty when none was recorded here.
QString recordedSafetyCopy(const RestoreRecord &record, const QString &databaseName);

} // namespace hv
