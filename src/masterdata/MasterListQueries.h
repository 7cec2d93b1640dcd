#pragma once

#include <QStringList>

namespace hv {

namespace fb { class Dataset; }

// The selects of the master-data lists: fixed text, the order on the last line.
namespace masterlists {

QStringList rooms();            // POKOJE in the list's order (KOLEJ)
QStringList standardNames();    // ID and NAZWA of STANDARDY, for the rooms' lookup
QStringList standards();        // STANDARDY in the list's order (KOLEJ)
QStringList vatRates();         // STAWKIVAT, highest rate first, exempt after
QStringList seasons();          // SEZONY by their first day

// What the list of rooms to clean is narrowed by.
struct RoomCleaningFilter
{
    bool notCleanedOnly = false;
    bool activeOnly = false;
};
QStringList roomsToClean(const RoomCleaningFilter &filter);
// Runs roomsToClean() in dataset (an open dataset is closed first).
void openRoomsToClean(fb::Dataset &dataset, const RoomCleaningFilter &filter);

} // namespace masterlists

} // namespace hv
