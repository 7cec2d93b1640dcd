#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

namespace hv {

namespace fb { class Transaction; }

// How far a new hotel has been set up. Until it has rooms and a price list
// (nothing can be booked before) the main window shows the first steps: the
// hotel's data, standards, rooms, the price list.
struct HotelSetup
{
    bool named = false;        // the property has a name (Ustawienia >> Parametry)
    qint64 standards = 0;
    qint64 rooms = 0;
    qint64 prices = 0;         // price-list rows

    bool needsFirstSteps() const { return rooms == 0 || prices == 0; }
};

// The counts read in the given transaction; `named` is left to the caller,
// who holds the property data.
HotelSetup readHotelSetup(fb::Transaction &transaction);

struct FirstStep
{
    QString action;     // object name of the main window's action that does it
    QString caption;    // the button
    QString text;       // what is done there
    bool done = false;
};

// The four steps in order, each marked done from the setup.
std::vector<FirstStep> firstSteps(const HotelSetup &setup);

// The caption's text for a property without a name (instead of nothing).
QString unnamedPropertyCaption();

} // namespace hv
