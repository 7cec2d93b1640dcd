#include "data/TaxIds.h"

#include <array>

namespace hv::invoicing {

namespace {

// The digits of text when it is exactly count ASCII digits, else empty.
QString digitsOnly(const QString &text, int count)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return {};
    }
    return text.size() == count ? text : QString();
}

} // namespace

bool isValidNip(const QString &nip)
{
    return !nipDigits(nip).isEmpty();
}

QString nipDigits(const QString &nip)
{
    QString t = nip.trimmed();
    if (t.startsWith(QLatin1String("PL"), Qt::CaseInsensitive))
        t = t.mid(2);
    t.remove(u'-');
    t.remove(u' ');
    const QString d = digitsOnly(t, 10);
    // The first three digits name a tax office: never 0.. nor .00, so
    // "0000000000" (whose checksum holds) is no NIP.
    if (d.isEmpty() || d.at(0) == u'0' || (d.at(1) == u'0' && d.at(2) == u'0'))
        return {};
    static constexpr std::array<int, 9> weights{6, 5, 7, 2, 3, 4, 5, 6, 7};
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += weights[i] * d.at(i).digitValue();
    const int check = sum % 11;
    return check != 10 && check == d.at(9).digitValue() ? d : QString();
}

bool isValidPesel(const QString &pesel)
{
    const QString d = digitsOnly(pesel.trimmed(), 11);
    if (d.isEmpty())
        return false;
    static constexpr std::array<int, 10> weights{1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += weights[i] * d.at(i).digitValue();
    return (10 - sum % 10) % 10 == d.at(10).digitValue();
}

} // namespace hv::invoicing
