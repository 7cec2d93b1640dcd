#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace hv {

// Every question and message box of the program goes through this service, so
// that logic stays free of widgets and tests can answer from a script.
class Prompts
{
public:
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Icon { None, Information, Question, Warning, Error };
    enum class Answer { Ok, Cancel, Yes, No };
    enum class Beep { Standard, Information, Warning };

    virtual ~Prompts() = default;

    virtual Answer ask(const QString &caption, const QString &text, Buttons buttons,
                       Icon icon = Icon::Question, Answer defaultAnswer = Answer::Yes) = 0;
    // A question with buttons of its own (in order); the index of the one
    // pressed, -1 for Esc or a closed box.
    virtual int choose(const QString &caption, const QString &text, const QStringList &choices,
                       int defaultChoice = 0) = 0;
    virtual void warn(const QString &caption, const QString &text) = 0;
    virtual void inform(const QString &caption, const QString &text) = 0;
    // Masked text input; nullopt when cancelled.
    virtual std::optional<QString> inputPassword(const QString &caption, const QString &prompt) = 0;
    virtual void beep(Beep kind) = 0;
    // File dialogs; the filter is in Qt's form ("Pliki PDF (*.pdf);;Wszystkie pliki (*)").
    // The chosen path, or empty when cancelled. Saving proposes `name` in `folder`,
    // adds the first filter's extension to a bare name and asks before overwriting.
    virtual QString saveFile(const QString &caption, const QString &folder, const QString &name,
                             const QString &filter) = 0;
    virtual QString openFile(const QString &caption, const QString &folder, const QString &filter) = 0;

    // The program's instance (set at start-up, or by a test). Never null: a
    // silent default answers Cancel/No and shows nothing until one is set.
    static Prompts &instance();
    static void setInstance(Prompts *prompts);   // nullptr restores the silent default
    // The instance set with setInstance, nullptr while the silent default serves.
    static Prompts *installed();
};

// Application title: the caption of the program's message boxes.
inline QString appTitle() { return QStringLiteral("Halvora2"); }

} // namespace hv
