#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace hv::fb { class Connection; }

namespace hv::bench {

// A large database a benchmark reads: made once from the schema and kept
// in the cache folder (outside the repository) under fileName. Bump the
// name when its content changes.
struct BenchDatabase
{
    QString fileName;
    std::function<void(fb::Connection &connection)> fill;   // runs after the schema
};

// Called from static initialisers of the benchmark files.
bool registerDatabase(const BenchDatabase &database);
const std::vector<BenchDatabase> &databases();

// The cache folder the program was given (--cache), and a database's path in it.
QString cacheFolder();
void setCacheFolder(const QString &folder);
QString databasePath(const QString &fileName);

// Makes every registered database that is missing; false (after a message
// on stderr) when one could not be made.
bool makeMissingDatabases();

// A figure printed at the end as "ratio <name> <value>".
void recordRatio(const QString &name, double value);
const std::vector<std::pair<QString, double>> &ratios();

// Work run by main() before the application object goes (windows, connections).
void atExit(std::function<void()> cleanup);
void runExitHandlers();

// Work measured in a process of its own: the program started again with
// "--child NAME ARGS..." runs the function registered under NAME (after the
// application object exists) and exits with its result.
using ChildFunction = std::function<int(const QStringList &args)>;
bool registerChild(const QString &name, ChildFunction function);
int runChild(const QString &name, const QStringList &args);

// Median of a list of durations (the list is reordered).
double median(std::vector<double> &values);

} // namespace hv::bench
