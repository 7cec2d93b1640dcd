// A workstation restoring a database on the server that stops at a named
// step and waits there to be killed (the kill tests run it as a child):
//   restore_kill_helper HOST DATABASE BACKUP SETTINGS STEP
// The password comes from HV_TEST_FB_PASSWORD. "STOP" is written to the
// standard output when the step is reached; STEP "none" runs to the end.
#include "connection/DatabaseBackup.h"
#include "data/base/IniFile.h"

#include <QCoreApplication>
#include <QHash>

#include <cstdio>
#include <unistd.h>

using namespace hv;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: restore_kill_helper HOST DATABASE BACKUP SETTINGS STEP\n");
        return 2;
    }
    const QHash<QString, RestoreStep> steps = {
        {"temporary", RestoreStep::TemporaryStreaming}, {"shutdown", RestoreStep::Shutdown},
        {"replacing", RestoreStep::Replacing},          {"dropping", RestoreStep::Dropping}};
    const bool stops = steps.contains(args[5]);
    const RestoreStep stopAt = steps.value(args[5]);

    IniFile settings;
    settings.load(args[4]);
    settings.setPath(args[4]);
    RestoreHooks hooks;
    hooks.previous = RestoreRecord::load(settings);
    hooks.record = [&settings](const RestoreRecord &record) {
        record.save(settings);
        settings.save();
    };
    hooks.disconnectOthers = [](const QStringList &) { return true; };
    hooks.step = [&](RestoreStep step) {
        if (stops && step == stopAt) {
            std::printf("STOP\n");
            std::fflush(stdout);
            for (;;)
                ::pause();
        }
    };
    fb::ConnectParams account;
    account.userName = qEnvironmentVariable("HV_TEST_FB_USER", QStringLiteral("SYSDBA"));
    account.password = qEnvironmentVariable("HV_TEST_FB_PASSWORD");
    DatabaseBackup job(BackupTarget{args[1], args[2], true}, account, [](const LogLine &line) {
        std::fprintf(stderr, "%s\n", line.text.toUtf8().constData());
    });
    return job.restore(args[3], hooks) ? 0 : 1;
}
