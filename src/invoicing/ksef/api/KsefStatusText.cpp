#include "invoicing/ksef/api/KsefStatusText.h"

namespace hv::invoicing::ksef::api {

namespace {

struct CodeText
{
    int code;
    const char16_t *text;
};

QString withDetails(const QString &text, const QStringList &details)
{
    QStringList kept;
    for (const QString &d : details) {
        if (!d.trimmed().isEmpty())
            kept << d.trimmed();
    }
    return kept.isEmpty() ? text : text + QStringLiteral(" Szczegóły: ") + kept.join(QStringLiteral("; "));
}

template <std::size_t N>
const char16_t *lookUp(const CodeText (&table)[N], int code)
{
    for (const CodeText &c : table) {
        if (c.code == code)
            return c.text;
    }
    return nullptr;
}

const CodeText kExceptions[] = {
    {9101, u"KSeF odrzucił żądanie: nieprawidłowy dokument."},
    {9102, u"KSeF odrzucił żądanie uwierzytelnienia: brak podpisu."},
    {9103, u"KSeF odrzucił żądanie uwierzytelnienia: za dużo podpisów."},
    {9105, u"KSeF odrzucił żądanie uwierzytelnienia: nieprawidłowy podpis."},
    {21001, u"KSeF odrzucił żądanie: nieczytelna treść."},
    {21111, u"KSeF odrzucił uwierzytelnienie: nieprawidłowe wyzwanie autoryzacyjne."},
    {21115, u"KSeF odrzucił uwierzytelnienie: nieprawidłowy certyfikat."},
    {21117, u"KSeF odrzucił uwierzytelnienie: nieprawidłowy identyfikator podmiotu dla kontekstu (NIP)."},
    {21155, u"KSeF odrzucił fakturę: sesja osiągnęła dozwoloną liczbę faktur."},
    {21166, u"KSeF odrzucił korektę techniczną: faktura ma już przyjętą korektę techniczną."},
    {21167, u"KSeF odrzucił korektę techniczną: faktura została już przyjęta."},
    {21173, u"KSeF nie zna sesji o tym numerze."},
    {21178, u"KSeF nie ma UPO dla tej faktury."},
    {21180, u"Stan sesji w KSeF nie pozwala na tę operację."},
    {21217, u"KSeF odrzucił żądanie: nieprawidłowe kodowanie znaków."},
    {21301, u"KSeF odmówił dostępu: brak autoryzacji."},
    {21304, u"KSeF odmówił dostępu: brak uwierzytelnienia."},
    {21308, u"KSeF odmówił dostępu: próba użycia metod autoryzacyjnych osoby zmarłej."},
    {21401, u"KSeF odrzucił żądanie: dokument niezgodny ze schematem."},
    {21402, u"KSeF odrzucił fakturę: rozmiar pliku nie zgadza się z treścią."},
    {21403, u"KSeF odrzucił fakturę: skrót pliku nie zgadza się z treścią."},
    {21405, u"KSeF odrzucił żądanie: błąd walidacji danych wejściowych."},
    {21406, u"KSeF odrzucił uwierzytelnienie: konflikt podpisu i typu uwierzytelnienia."},
    {21470, u"KSeF nie zna klucza publicznego użytego do szyfrowania (klucz wycofany)."},
};

const CodeText kInvoiceStatuses[] = {
    {100, u"Faktura przyjęta przez KSeF do dalszego przetwarzania."},
    {150, u"KSeF przetwarza fakturę."},
    {200, u"Faktura przyjęta w KSeF."},
    {405, u"KSeF przerwał przetwarzanie faktury z powodu błędu sesji; faktura zostanie wysłana ponownie."},
    {410, u"KSeF odrzucił fakturę: brak uprawnień do wystawiania faktur w imieniu sprzedawcy."},
    {415, u"KSeF odrzucił fakturę: nie można wysłać faktury z załącznikiem."},
    {430, u"KSeF odrzucił fakturę: plik faktury nie przeszedł weryfikacji."},
    {435, u"KSeF nie mógł odszyfrować pliku faktury; faktura zostanie wysłana ponownie."},
    {440, u"KSeF odrzucił fakturę jako duplikat: faktura o tym numerze jest już w KSeF."},
    {450, u"KSeF odrzucił fakturę: błąd weryfikacji treści faktury."},
    {500, u"Nieznany błąd KSeF przy przetwarzaniu faktury; faktura zostanie wysłana ponownie."},
    {550, u"KSeF anulował przetwarzanie faktury; faktura zostanie wysłana ponownie."},
};

const CodeText kAuthStatuses[] = {
    {100, u"Uwierzytelnianie w KSeF w toku."},
    {200, u"Uwierzytelnienie w KSeF zakończone sukcesem."},
    {415, u"Uwierzytelnienie w KSeF nie powiodło się: brak uprawnień w kontekście NIP sprzedawcy."},
    {425, u"Uwierzytelnienie w KSeF zostało unieważnione."},
    {450, u"Uwierzytelnienie w KSeF nie powiodło się: błędny token KSeF."},
    {460, u"Uwierzytelnienie w KSeF nie powiodło się: błąd certyfikatu."},
    {470, u"Uwierzytelnienie w KSeF nie powiodło się: próba użycia metod autoryzacyjnych osoby zmarłej."},
    {480, u"Uwierzytelnienie w KSeF zablokowane: podejrzenie incydentu bezpieczeństwa. Skontaktuj się z "
          u"Ministerstwem Finansów."},
    {500, u"Nieznany błąd KSeF przy uwierzytelnianiu."},
};

QString textFor(const char16_t *known, const QString &fallbackLead, int code, const QString &description,
                const QStringList &details)
{
    if (known)
        return withDetails(QString::fromUtf16(known), details);
    const QString what = description.trimmed().isEmpty() ? QStringLiteral("bez opisu") : description.trimmed();
    return withDetails(QStringLiteral("%1: %2 (kod %3).").arg(fallbackLead, what).arg(code), details);
}

} // namespace

QString ksefExceptionText(int code, const QString &description, const QStringList &details)
{
    return textFor(lookUp(kExceptions, code), QStringLiteral("KSeF odrzucił żądanie"), code, description, details);
}

QString invoiceStatusText(int code, const QString &description, const QStringList &details)
{
    return textFor(lookUp(kInvoiceStatuses, code), QStringLiteral("KSeF odrzucił fakturę"), code, description,
                   details);
}

QString authStatusText(int code, const QString &description, const QStringList &details)
{
    return textFor(lookUp(kAuthStatuses, code), QStringLiteral("Uwierzytelnienie w KSeF nie powiodło się"), code,
                   description, details);
}

RejectionRemedy rejectionRemedy(int invoiceStatusCode, const QStringList &details)
{
    if (invoiceStatusCode == 450 && details.join(QLatin1Char(' ')).contains(QLatin1String("NIP")))
        return RejectionRemedy::OtherContent;
    switch (invoiceStatusCode) {
    case 410:   // permissions
    case 415:   // attachments need a batch session and a declaration
        return RejectionRemedy::OtherContent;
    case 430:
    case 440:
    case 450:
        return RejectionRemedy::TechnicalCorrection;
    default:
        return RejectionRemedy::SendAgain;
    }
}

} // namespace hv::invoicing::ksef::api
