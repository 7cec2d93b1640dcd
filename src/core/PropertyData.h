#pragma once

#include <QString>

namespace hv {

class TDM;

// The property's identity (DaneObiektu), read at each connection and held by
// the main window for whatever prints or shows it. Name and address keep
// their lines separated by "¦".
struct PropertyData
{
    QString name;
    QString address;
    QString www;
    QString email;
    QString phone;
    QString bank;
    QString account;
    QString town;
    QString nip;
    bool autoNotCleaned = true;   // check-out marks the booking's rooms not cleaned

    // The name on one line: every "¦" becomes ", ".
    QString nameOnOneLine() const;

    bool operator==(const PropertyData &) const = default;
};

// Reads every field through the parameter store (defaults: empty, flag on).
PropertyData loadPropertyData(TDM &dm);
// Writes every field back, each with its own commit.
void savePropertyData(TDM &dm, const PropertyData &data);

} // namespace hv
