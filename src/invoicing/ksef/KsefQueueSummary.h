#pragma once

#include "invoicing/ksef/KsefDeadline.h"

#include <QDate>
#include <QList>
#include <QString>

namespace hv::fb { class Transaction; }

namespace hv::invoicing::ksef {

// What waits for KSeF, as the main window warns of it.
struct KsefQueueSummary
{
    int waiting = 0;        // issued, not yet in KSeF (KSEF = 'W')
    QDate deadline;         // the earliest of their deadlines
    bool late = false;      // that deadline has passed

    bool isEmpty() const { return waiting == 0; }
};

// Counts by issue date: the day an invoice was issued and how many were.
struct IssuedCount
{
    QDate issued;
    int count = 0;
};

KsefQueueSummary summarize(const QList<IssuedCount> &waiting, const WorkingDays &days, const KsefOutage &outage,
                           const QDate &today);
// The invoices waiting in the database. Throws fb::Error.
QList<IssuedCount> readWaitingInvoices(fb::Transaction &transaction);

// "3 faktury czekają na wysłanie do KSeF; termin: jutro"; "termin minął DD-MM-RRRR"
// once late; empty when nothing waits.
QString summaryText(const KsefQueueSummary &summary, const QDate &today);

} // namespace hv::invoicing::ksef
