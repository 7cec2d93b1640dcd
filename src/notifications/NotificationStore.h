#pragma once

#include <QString>
#include <optional>

namespace hv {

// One POWIADOM row as the notification editor works on it.
struct NotificationDefinition
{
    qint64 id = 0;
    QString symbol;     // SYMBOL, the event
    QString name;       // NAZWA, shown only
    QString subject;    // TEMAT
    QString body;       // TRESC, the stored HTML
};

// Reading and saving notification definitions in the shared transaction.
// The rows come with the database: they are changed here, never added or
// deleted.
class NotificationStore
{
public:
    static constexpr int kSubjectLength = 64;   // TEMAT varchar(64)

    // Nothing when there is no such row; throws fb::Error on a database error.
    std::optional<NotificationDefinition> load(qint64 id);
    // Writes TEMAT and TRESC of the row in one unit of work and commits it.
    // Throws fb::Error when the row is gone or the database refuses (then
    // nothing of it is kept).
    void save(const NotificationDefinition &definition);
};

} // namespace hv
