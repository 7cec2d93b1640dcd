#pragma once

#include <QString>
#include <QStringList>

namespace hv {

// A local database file that is not there yet (the first start on a new data
// folder, or a path typed in the database choice): instead of the engine's
// error, the user is offered to make it here, empty or with the demo hotel,
// or to choose another database.
enum class NewDatabaseOutcome { Created, ChooseAnother, Cancelled };

QString newDatabaseQuestion(const QString &path);
QStringList newDatabaseChoices();   // empty, demo, choose (Anuluj is added by the box)

// Asks, and makes the chosen database with the schema beside the program. A
// failure is shown and the question asked again.
NewDatabaseOutcome offerNewDatabase(const QString &path);

} // namespace hv
