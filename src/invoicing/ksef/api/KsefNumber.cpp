#include "invoicing/ksef/api/KsefNumber.h"

#include <QDate>
#include <QRegularExpression>

namespace hv::invoicing::ksef::api {

quint8 ksefCrc8(const QByteArray &data)
{
    quint8 crc = 0;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? quint8((crc << 1) ^ 0x07) : quint8(crc << 1);
    }
    return crc;
}

bool isValidKsefNumber(const QString &number)
{
    // The NIP's shape is the one of the API's number pattern (no "00" in
    // its 2nd-3rd digits, no leading zero); the date must be a real day.
    static const QRegularExpression shape(QStringLiteral(
        "^[1-9](\\d[1-9]|[1-9]\\d)\\d{7}-(\\d{8})-[0-9A-F]{12}-([0-9A-F]{2})$"));
    const auto m = shape.match(number);
    if (number.size() != 35 || !m.hasMatch())
        return false;
    if (!QDate::fromString(m.captured(2), QStringLiteral("yyyyMMdd")).isValid())
        return false;
    const QByteArray data = number.left(32).toLatin1();
    return QStringLiteral("%1").arg(ksefCrc8(data), 2, 16, QLatin1Char('0')).toUpper() == m.captured(3);
}

QString ksefNumberSellerNip(const QString &number)
{
    return isValidKsefNumber(number) ? number.left(10) : QString();
}

} // namespace hv::invoicing::ksef::api
