#include "data/fb/FbError.h"

namespace hv::fb {

Error::Error(ErrorKind kind, const QString &message, long gdsCode, bool connectionLost)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
    , m_message(message)
    , m_gdsCode(gdsCode)
    , m_connectionLost(connectionLost)
{
}

Error noConnectionError()
{
    return Error(ErrorKind::Usage, QStringLiteral("Brak połączenia z bazą danych."));
}

} // namespace hv::fb
