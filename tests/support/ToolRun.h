#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace hv::test {

// What a command line tool did: its exit code (-1 when it did not start or
// crashed) and its output.
struct ToolRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool ok() const { return exitCode == 0; }
};

// Runs program with arguments (no shell), input on its standard input.
ToolRun runTool(const QString &program, const QStringList &arguments, const QByteArray &input = {});

} // namespace hv::test
