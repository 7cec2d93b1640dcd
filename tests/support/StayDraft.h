#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace hv::fb { class Transaction; }

namespace hv::test {

// One stay to be put on an invoice: its line name, rate as stored and gross.
struct StayLine
{
    const char *name;
    const char *rate;
    const char *gross;
};

// A draft VAT invoice of the client (in PLN, due 14 days after issued) with
// a stay per line in room 1 and the client's booking (ID client × 10), the
// stays numbered on from lastStay; for the rows of IssueRows.h.
qint64 draftWithStays(fb::Transaction &transaction, qint64 client, const QList<StayLine> &lines, qint64 &lastStay,
                      const QDate &issued = QDate(2026, 5, 12), const QString &payment = QStringLiteral("przelew"));

} // namespace hv::test
