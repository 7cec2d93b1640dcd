#include "connection/OtherAttachments.h"

#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

namespace hv {

QList<OtherAttachment> otherAttachments(fb::Connection &connection)
{
    QList<OtherAttachment> result;
    // The monitoring tables are a snapshot taken once per transaction: a new one each time.
    fb::Transaction tr(connection, fb::Transaction::Options{true, true, false, true});
    fb::Statement st(tr, QStringLiteral(
        "select MON$USER, MON$REMOTE_ADDRESS, MON$REMOTE_PROCESS, MON$TIMESTAMP\n"
        "from MON$ATTACHMENTS\n"
        "where MON$ATTACHMENT_ID <> CURRENT_CONNECTION and coalesce(MON$SYSTEM_FLAG, 0) = 0\n"
        "order by MON$TIMESTAMP"));
    st.execute();
    while (st.next()) {
        OtherAttachment a;
        a.user = st.toString(0).trimmed();
        a.address = st.isNull(1) ? QString() : st.toString(1).trimmed();
        a.process = st.isNull(2) ? QString() : st.toString(2).trimmed();
        a.since = st.value(3).toDateTime();
        result << a;
    }
    tr.commit();
    return result;
}

} // namespace hv
