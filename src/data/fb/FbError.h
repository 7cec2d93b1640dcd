#pragma once

#include <QString>
#include <stdexcept>

namespace hv::fb {

// What went wrong, as far as callers need to tell it apart.
enum class ErrorKind {
    Other,
    LockConflict,   // another transaction holds the row (nowait)
    UpdateConflict, // the row was changed by a concurrent transaction
    ForeignKey,     // a restricting reference refused the change
    Unavailable,    // file missing / unreadable, server unreachable
    Login,          // wrong account or password
    Usage           // misuse of this layer (unknown parameter name, no current row...)
};

class Error : public std::runtime_error
{
public:
    Error(ErrorKind kind, const QString &message, long gdsCode = 0, bool connectionLost = false);

    ErrorKind kind() const { return m_kind; }
    // Firebird's formatted message (all status lines joined by line breaks).
    const QString &message() const { return m_message; }
    // The first significant isc_ code of the status vector, 0 when none.
    long gdsCode() const { return m_gdsCode; }

    bool isLockConflict() const { return m_kind == ErrorKind::LockConflict || m_kind == ErrorKind::UpdateConflict; }
    bool isForeignKey() const { return m_kind == ErrorKind::ForeignKey; }
    // The attachment this failure came from is gone (network broken, server
    // stopped, connection or database shut down): nothing more can be done
    // on it until it is opened again.
    bool isConnectionLost() const { return m_connectionLost; }

private:
    ErrorKind m_kind;
    QString m_message;
    long m_gdsCode;
    bool m_connectionLost;
};

// "Brak połączenia z bazą danych." (ErrorKind::Usage): work asked of a
// connection that is closed or gone.
Error noConnectionError();

} // namespace hv::fb
