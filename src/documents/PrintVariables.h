#pragma once

#include "core/PropertyData.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace hv::print {

// A variable's answer in pieces: plain text (escaped when printed, its line
// breaks kept) and markup the printout wrote itself (a bold caption around
// what a user typed).
struct Value
{
    struct Piece
    {
        QString text;
        bool markup = false;
        bool operator==(const Piece &) const = default;
    };
    QList<Piece> pieces;

    Value &operator+=(const Value &more)
    {
        pieces += more.pieces;
        return *this;
    }
    bool operator==(const Value &) const = default;
};
inline Value text(QString t) { return {{{std::move(t), false}}}; }
inline Value markup(QString m) { return {{{std::move(m), true}}}; }
inline Value operator+(Value a, const Value &b) { return a += b; }

// A printout's own variables; nullopt: not one of its names.
using Values = std::function<std::optional<Value>(const QString &name)>;

// What a variable nobody answers prints: on the page, so that a mistyped name
// in a template is seen on the first printout.
QString unknownText();

// The variables every printout shares, the property's data: "MIEJSCOWOSC",
// "OBIEKT.NAZWA", "OBIEKT.ADRES" (their "¦" lines broken), "OBIEKT.NAZWA.WIERSZ"
// (the name on one line), "OBIEKT.NIP", "OBIEKT.BANK", "OBIEKT.KONTO",
// "OBIEKT.EMAIL", "OBIEKT.WWW", "OBIEKT.TELEFON". Names compare exactly.
const QStringList &sharedNames();
std::optional<QString> sharedValue(const PropertyData &property, const QString &name);

// A printed variable's value: the shared ones first, then the printout's own;
// nullopt when neither knows the name.
std::optional<Value> resolve(const PropertyData &property, const Values &own, const QString &name);

} // namespace hv::print
