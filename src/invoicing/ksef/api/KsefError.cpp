#include "invoicing/ksef/api/KsefError.h"

#include "invoicing/ksef/api/KsefStatusText.h"

namespace hv::invoicing::ksef::api {

bool KsefError::retryable() const
{
    switch (failure) {
    case KsefFailure::Unreachable:
    case KsefFailure::NoAnswer:
    case KsefFailure::RateLimited:
    case KsefFailure::ServerError:
    case KsefFailure::BadAnswer:
        return true;
    default:
        return false;
    }
}

QString KsefError::userText() const
{
    if (!message.isEmpty())
        return message;
    switch (failure) {
    case KsefFailure::None:
        return {};
    case KsefFailure::Unreachable:
        return QStringLiteral("Brak połączenia z KSeF.");
    case KsefFailure::NoAnswer:
        return QStringLiteral("KSeF nie odpowiedział na czas; stan wysyłki zostanie sprawdzony.");
    case KsefFailure::Tls:
        return QStringLiteral("Nie można potwierdzić tożsamości serwera KSeF (certyfikat TLS).");
    case KsefFailure::RateLimited:
        return QStringLiteral("KSeF ogranicza liczbę żądań; ponowienie za %1 s.").arg(retryAfterSeconds);
    case KsefFailure::ServerError:
        return QStringLiteral("Błąd po stronie KSeF (HTTP %1); wysyłka zostanie ponowiona.").arg(httpStatus);
    case KsefFailure::Unauthorized:
        return QStringLiteral("KSeF odmówił dostępu: uwierzytelnienie lub uprawnienia nie wystarczają.");
    case KsefFailure::Refused:
        if (code == 0) {
            return QStringLiteral("KSeF odrzucił żądanie: %1 (HTTP %2).")
                .arg(description.trimmed().isEmpty() ? QStringLiteral("bez opisu") : description.trimmed())
                .arg(httpStatus);
        }
        return ksefExceptionText(code, description, details);
    case KsefFailure::BadAnswer:
        return QStringLiteral("Nieczytelna odpowiedź KSeF: %1").arg(description);
    case KsefFailure::Cancelled:
        return QStringLiteral("Wysyłka do KSeF przerwana.");
    case KsefFailure::Local:
        return description;
    }
    return description;
}

} // namespace hv::invoicing::ksef::api
