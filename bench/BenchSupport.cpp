#include "BenchSupport.h"

#include "connection/SchemaUpgrade.h"
#include "connection/SchemaVersion.h"
#include "connection/UpgradeSteps.h"
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace hv::bench {

namespace {

// A function-local static is built on first use, so registration from another file's static
// initialiser works whatever order the files are initialised in.
std::vector<BenchDatabase> &registry()
{
    static std::vector<BenchDatabase> list;
    return list;
}

QString &folder()
{
    static QString path;
    return path;
}

std::vector<std::pair<QString, double>> &figures()
{
    static std::vector<std::pair<QString, double>> list;
    return list;
}

fb::ConnectParams params()
{
    fb::ConnectParams p;
    p.userName = QStringLiteral("SYSDBA");
    return p;
}

std::vector<std::pair<QString, ChildFunction>> &children()
{
    static std::vector<std::pair<QString, ChildFunction>> list;
    return list;
}

} // namespace

bool registerChild(const QString &name, ChildFunction function)
{
    children().emplace_back(name, std::move(function));
    return true;
}

int runChild(const QString &name, const QStringList &args)
{
    for (const auto &[childName, function] : children())
        if (childName == name)
            return function(args);
    std::fprintf(stderr, "No child work named %s\n", qPrintable(name));
    return 2;
}

bool registerDatabase(const BenchDatabase &database)
{
    registry().push_back(database);
    return true;
}

const std::vector<BenchDatabase> &databases()
{
    return registry();
}

QString cacheFolder()
{
    return folder();
}

void setCacheFolder(const QString &path)
{
    folder() = path;
}

QString databasePath(const QString &fileName)
{
    return QDir(folder()).filePath(fileName);
}

bool makeMissingDatabases()
{
    if (!QDir().mkpath(folder())) {
        std::fprintf(stderr, "Cannot create the cache folder %s\n", qPrintable(folder()));
        return false;
    }
    QFile schemaFile(QStringLiteral(HV_SCHEMA_SQL));
    if (!schemaFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Cannot read %s\n", qPrintable(schemaFile.fileName()));
        return false;
    }
    const QString schema = QString::fromUtf8(schemaFile.readAll());
    for (const BenchDatabase &database : databases()) {
        const QString path = databasePath(database.fileName);
        if (QFileInfo::exists(path)) {
            // A cached database of an older schema moves with the program, by its own steps.
            try {
                fb::Connection connection;
                connection.open(path, params());
                if (SchemaVersion::read(connection) < kSchemaVersion) {
                    std::fprintf(stderr, "Upgrading the benchmark database %s ...\n", qPrintable(path));
                    SchemaUpgrade(connection, loadUpgradeSteps(QStringLiteral(HV_UPGRADES_DIR), kSchemaVersion))
                        .run([](const QString &line) { std::fprintf(stderr, "  %s\n", qPrintable(line)); });
                }
                connection.close();
            } catch (const std::exception &e) {
                std::fprintf(stderr, "Cannot upgrade %s: %s\n", qPrintable(path), e.what());
                return false;
            }
            continue;
        }
        // Built under a temporary name: an interrupted run leaves no half-made database behind.
        const QString partial = path + QStringLiteral(".part");
        QFile::remove(partial);
        std::fprintf(stderr, "Creating the benchmark database %s ...\n", qPrintable(path));
        try {
            fb::Connection connection;
            fb::CreateOptions options;
            options.forcedWrites = false;
            connection.create(partial, params(), options);
            connection.executeScript(schema);
            database.fill(connection);
            connection.close();
        } catch (const fb::Error &e) {
            std::fprintf(stderr, "Cannot create %s: %s\n", qPrintable(path), qPrintable(e.message()));
            QFile::remove(partial);
            return false;
        }
        if (!QFile::rename(partial, path)) {
            std::fprintf(stderr, "Cannot rename %s\n", qPrintable(partial));
            return false;
        }
    }
    return true;
}

void recordRatio(const QString &name, double value)
{
    // A benchmark function can run more than once; a later value replaces the earlier one and
    // keeps its place in the output.
    for (auto &f : figures()) {
        if (f.first == name) {
            f.second = value;
            return;
        }
    }
    figures().emplace_back(name, value);
}

const std::vector<std::pair<QString, double>> &ratios()
{
    return figures();
}

namespace {
std::vector<std::function<void()>> &exitHandlers()
{
    static std::vector<std::function<void()>> list;
    return list;
}
} // namespace

void atExit(std::function<void()> cleanup)
{
    exitHandlers().push_back(std::move(cleanup));
}

void runExitHandlers()
{
    auto &list = exitHandlers();
    while (!list.empty()) {
        // Last registered runs first. The handler is taken off the list before the call, so it may
        // itself register another, which then runs next.
        auto last = std::move(list.back());
        list.pop_back();
        last();
    }
}

double median(std::vector<double> &values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An even count takes the mean of the middle pair: 1, 2, 3, 10 gives (2 + 3) / 2 = 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

} // namespace hv::bench
