#pragma once

#include "data/fb/Connection.h"

#include <QDate>
#include <QString>
#include <functional>

namespace hv {

// The schema script beside the program.
QString schemaScriptPath();

// Creates a new database file at `path` from the schema script and fills it
// with the demo hotel (`demo`) or with the starter data of an empty hotel
// (the VAT rates, core/StarterData). An existing file is never touched.
// On failure returns false with a Polish message in *error; a file made by a
// failed attempt is removed so that the attempt can be repeated. demoWork
// runs after the demo hotel is filled (its issued invoices, made by the
// layers above this one).
using DemoWork = std::function<void(fb::Connection &connection, const QDate &today)>;
bool createDatabase(const QString &path, bool demo, const QString &schemaSqlPath, QString *error,
                    const fb::ConnectParams &params = {}, const DemoWork &demoWork = {});

} // namespace hv
