#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace hv::fb { class Connection; }

namespace hv {

// Another workstation attached to the same database.
struct OtherAttachment
{
    QString user;
    QString address;   // empty for an embedded attachment on this computer
    QString process;   // the program's path, empty when the server does not know it
    QDateTime since;
};

// The other attachments of connection's database, oldest first. Throws fb::Error.
QList<OtherAttachment> otherAttachments(fb::Connection &connection);

} // namespace hv
