#include "data/fb/FbError.h"

namespace hv::fb {

Error::Error(ErrorKind kind, const QString &message, long gdsCode)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
    , m_message(message)
    , m_gdsCode(gdsCode)
{
}

} // namespace hv::fb
