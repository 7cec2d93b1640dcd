#include "data/fb/FbHandles.h"

#include "data/fb/FbStatus.h"

namespace hv::fb::detail {

// Each call below releases the interface when it succeeds; when it fails
// (e.g. the connection is lost) only the reference is given back.

void detachQuietly(Firebird::IAttachment *attachment) noexcept
{
    QuietStatus st;
    attachment->detach(st.get());
    if (st.failed())
        attachment->release();
}

void rollbackQuietly(Firebird::ITransaction *transaction) noexcept
{
    QuietStatus st;
    transaction->rollback(st.get());
    if (st.failed())
        transaction->release();
}

void freeQuietly(Firebird::IStatement *statement) noexcept
{
    QuietStatus st;
    statement->free(st.get());
    if (st.failed())
        statement->release();
}

void closeQuietly(Firebird::IResultSet *cursor) noexcept
{
    QuietStatus st;
    cursor->close(st.get());
    if (st.failed())
        cursor->release();
}

void cancelQuietly(Firebird::IBlob *blob) noexcept
{
    QuietStatus st;
    blob->cancel(st.get());
    if (st.failed())
        blob->release();
}

void disposeBuilder(Firebird::IXpbBuilder *builder) noexcept
{
    builder->dispose();
}

} // namespace hv::fb::detail
