#pragma once

#include "data/fb/Connection.h"

#include <QString>

namespace hv {

// Creates a new database file at `path` from the schema script (and, with
// `demo`, fills it with the demo hotel). An existing file is never touched.
// On failure returns false with a Polish message in *error; a file made by a
// failed attempt is removed so that the attempt can be repeated.
bool createDatabase(const QString &path, bool demo, const QString &schemaSqlPath, QString *error,
                    const fb::ConnectParams &params = {});

} // namespace hv
