#include "invoicing/ksef/PaymentForms.h"

#include <QRegularExpression>
#include <QStringList>

namespace hv::invoicing::ksef {

int paymentFormCode(const QString &method, const QString &mapping)
{
    const QString m = method.simplified().toLower();
    if (m.isEmpty())
        return 0;
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n\u00A6]+"));
    for (const QString &line : mapping.split(lineBreaks, Qt::SkipEmptyParts)) {
        const qsizetype eq = line.lastIndexOf(u'=');
        if (eq <= 0 || line.left(eq).simplified().toLower() != m)
            continue;
        bool ok = false;
        const int code = line.mid(eq + 1).trimmed().toInt(&ok);
        if (ok && code >= 1 && code <= 7)
            return code;
    }
    struct Known { const char *prefix; int code; };
    static const Known known[] = {
        {"gotówka", 1}, {"gotowka", 1}, {"karta", 2}, {"karta płatnicza", 2}, {"bon", 3}, {"czek", 4},
        {"kredyt", 5}, {"przelew", 6}, {"mobilna", 7}, {"płatność mobilna", 7}, {"blik", 7},
    };
    for (const Known &k : known) {
        if (m.startsWith(QString::fromUtf8(k.prefix)))
            return k.code;
    }
    return 0;
}

} // namespace hv::invoicing::ksef
