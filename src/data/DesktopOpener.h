#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace hv {

// Opens a file or a web address with the desktop's default program, through
// xdg-open. Its answer is reliable only as its exit code (Qt's own opener
// reports success once xdg-open has started, and xdg-open tells "no method
// available" on its error output only), and in a desktop without its own
// opener xdg-open runs the program in the foreground until it is closed, so
// it is not waited for: a failure comes back through the callback once
// xdg-open ends with one. Success is silent.
class DesktopOpener
{
public:
    enum class Failure {
        NoProgram,       // nothing registered for this kind of file or address (exit code 3)
        NotFound,        // the file is not there (2)
        ProgramFailed,   // the registered program failed (4)
        NotStarted,      // xdg-open itself could not run
        Other,           // any other end
    };
    // what: the reason in Polish, to be shown after "Nie można otworzyć …: ".
    using Failed = std::function<void(Failure failure, const QString &what)>;

    explicit DesktopOpener(QString program = QStringLiteral("xdg-open"));

    // A local file (by its path) or a web address. Returns at once; failed is
    // called later, on this thread's event loop, only when opening failed.
    void openFile(const QString &path, Failed failed) const;
    void openUrl(const QUrl &url, Failed failed) const;

private:
    void start(const QString &target, bool isFile, Failed failed) const;

    QString m_program;
};

} // namespace hv
