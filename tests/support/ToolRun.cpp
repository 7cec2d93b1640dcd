#include "support/ToolRun.h"

#include <QProcess>

namespace hv::test {

ToolRun runTool(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    ToolRun run;
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForStarted(30000))
        return run;
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    if (p.exitStatus() == QProcess::NormalExit)
        run.exitCode = p.exitCode();
    return run;
}

} // namespace hv::test
