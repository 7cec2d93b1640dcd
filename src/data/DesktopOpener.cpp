#include "data/DesktopOpener.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>

namespace hv {

namespace {

QString reasonFor(DesktopOpener::Failure failure, bool isFile, int code, const QString &program)
{
    switch (failure) {
    case DesktopOpener::Failure::NoProgram:
        return isFile ? QStringLiteral("w systemie nie ustawiono programu do otwierania takich plików")
                      : QStringLiteral("w systemie nie ustawiono domyślnej przeglądarki internetowej");
    case DesktopOpener::Failure::NotFound:
        return QStringLiteral("plik nie istnieje");
    case DesktopOpener::Failure::ProgramFailed:
        return QStringLiteral("program, który miał to otworzyć, zgłosił błąd");
    case DesktopOpener::Failure::NotStarted:
        return QStringLiteral("nie można uruchomić programu %1").arg(program);
    case DesktopOpener::Failure::Other:
        break;
    }
    return QStringLiteral("program %1 zakończył pracę z kodem %2").arg(program).arg(code);
}

} // namespace

DesktopOpener::DesktopOpener(QString program)
    : m_program(std::move(program))
{
}

void DesktopOpener::openFile(const QString &path, Failed failed) const
{
    // Absolute, so that no name is taken for an option.
    start(QFileInfo(path).absoluteFilePath(), true, std::move(failed));
}

void DesktopOpener::openUrl(const QUrl &url, Failed failed) const
{
    start(url.toString(QUrl::FullyEncoded), false, std::move(failed));
}

void DesktopOpener::start(const QString &target, bool isFile, Failed failed) const
{
    auto *process = new QProcess(QCoreApplication::instance());
    const QString program = m_program;
    const auto fail = [failed, isFile, program](Failure failure, int code) {
        if (failed)
            failed(failure, reasonFor(failure, isFile, code, program));
    };
    if (target.startsWith(u'-')) {
        process->deleteLater();
        fail(Failure::Other, 1);
        return;
    }
    // The program it starts may outlive this one: it must not hang on our
    // pipes, so it gets no input and writes where we write.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(process, &QProcess::errorOccurred, process, [process, fail](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        fail(Failure::NotStarted, -1);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process, [process, fail](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        if (status != QProcess::NormalExit)
            fail(Failure::Other, -1);
        else if (code == 3)
            fail(Failure::NoProgram, code);
        else if (code == 2)
            fail(Failure::NotFound, code);
        else if (code == 4)
            fail(Failure::ProgramFailed, code);
        else if (code != 0)
            fail(Failure::Other, code);
    });
    // A viewer still open when the program ends keeps running: only xdg-open
    // itself is stopped (Qt would stop it anyway, with a warning).
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, process, [process] {
        process->disconnect();
        process->kill();
        process->waitForFinished(1000);
    });
    process->start(m_program, {target});
}

} // namespace hv
