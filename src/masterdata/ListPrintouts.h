#pragma once

#include "documents/PrintVariables.h"

#include <QList>
#include <QString>
#include <functional>

namespace hv::masterlist {

// One search box of the clients list as the printout names it.
struct TypedFilter
{
    QString caption;   // the box's placeholder, e.g. "Nazwisko"
    QString typed;
};

// "FILTR" of the clients list: a bold "Filtr" caption and one indented line
// per box something was typed into (typed text stays text); empty without any.
print::Value clientsFilter(const QList<TypedFilter> &boxes);
// The clients list printout's own variables: "FILTR".
print::Values clientsPrintValues(QList<TypedFilter> boxes);

// "AKTYWNY" of the rooms list: "Tak" for the printed room when it is in use, else empty;
// the printout moves the list's row, so it is asked per row. "FILTR": empty (no filter boxes).
print::Values roomsPrintValues(std::function<bool()> currentIsActive);

// "FILTR" of the rooms to clean: the two buttons pressed, empty with neither.
print::Value roomsToCleanFilter(bool notCleanedOnly, bool activeOnly);
print::Values roomsToCleanPrintValues(bool notCleanedOnly, bool activeOnly);

} // namespace hv::masterlist
