#include "BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <vector>

// halvora2_bench [--cache DIR] [--make-only] [benchmark options]
//                [--child NAME ARGS...]   (work measured in a process of its own)
// Makes the missing benchmark databases in DIR, runs the benchmarks and
// ends with one "ratio <name> <value>" line per figure.
int main(int argc, char **argv)
{
    QString cache = qEnvironmentVariable("HV_BENCH_CACHE");
    if (cache.isEmpty()) {
        const QString xdg = qEnvironmentVariable("XDG_CACHE_HOME");
        cache = (xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.cache") : xdg) + QStringLiteral("/halvora2-bench");
    }
    bool makeOnly = false;
    QString child;
    QStringList childArgs;
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--child") == 0 && i + 1 < argc) {
            child = QString::fromLocal8Bit(argv[++i]);
            while (++i < argc)
                childArgs << QString::fromLocal8Bit(argv[i]);
        } else if (std::strcmp(argv[i], "--cache") == 0 && i + 1 < argc)
            cache = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--make-only") == 0)
            makeOnly = true;
        else
            rest.push_back(argv[i]);
    }
    hv::bench::setCacheFolder(cache);
    // A child works on databases its parent made (and holds open).
    if (child.isEmpty() && !hv::bench::makeMissingDatabases())
        return 1;
    if (makeOnly)
        return 0;

    // Windows are measured without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    if (!child.isEmpty())
        return hv::bench::runChild(child, childArgs);

    int benchArgc = int(rest.size());
    rest.push_back(nullptr);
    benchmark::Initialize(&benchArgc, rest.data());
    if (benchmark::ReportUnrecognizedArguments(benchArgc, rest.data()))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::fflush(stderr);
    for (const auto &[name, value] : hv::bench::ratios())
        std::printf("ratio %s %.3f\n", qPrintable(name), value);
    std::fflush(stdout);
    hv::bench::runExitHandlers();
    return 0;
}
