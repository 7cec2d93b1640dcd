#pragma once

#include <QList>
#include <QString>

namespace hv { namespace fb { class Transaction; } }

// Which notification e-mails are sent: the AKTYW switch of each POWIADOM row.
namespace hv::parameters {

struct NotificationSwitch
{
    qint64 id = 0;
    bool active = false;   // AKTYW = "T"
    QString name;          // NAZWA
    QString subject;       // TEMAT
};

// Every POWIADOM row in ID order. Throws fb::Error.
QList<NotificationSwitch> readNotificationSwitches(fb::Transaction &transaction);
// Sets AKTYW ("T"/"N") in the caller's unit; nothing is committed here.
// Throws fb::Error when the row is gone or the database refuses.
void setNotificationActive(fb::Transaction &transaction, qint64 id, bool active);

} // namespace hv::parameters
