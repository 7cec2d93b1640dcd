#pragma once

// A printout's variable as its template gets it, the pieces joined as they are
// (markup stays markup, text stays unescaped); unknown names give the unknown text.
#include "documents/PrintVariables.h"

namespace hv::test {

inline QString printedValue(const PropertyData &property, const print::Values &own, const QString &name)
{
    const std::optional<print::Value> value = print::resolve(property, own, name);
    if (!value)
        return print::unknownText();
    QString out;
    for (const print::Value::Piece &piece : value->pieces)
        out += piece.text;
    return out;
}

} // namespace hv::test
