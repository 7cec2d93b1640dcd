#pragma once

#include "data/Prompts.h"

#include <QString>
#include <deque>
#include <optional>
#include <vector>

namespace hv::test {

// A Prompts double that answers from a script. Every call is recorded. Asks,
// warnings, information boxes, password inputs and file dialogs must be
// expected, in order; an unexpected one fails the running test (ADD_FAILURE)
// and gets the cautious answer (Cancel / No / no input / no file). Beeps are recorded only, unless strict beeps
// are switched on. The object installs itself with Prompts::setInstance while
// it lives and puts the previous instance back when destroyed; expectations
// left unused then fail the test too (switch off with setRequireAllUsed(false)).
class ScriptedPrompts : public hv::Prompts
{
public:
    enum class Kind { Ask, Choose, Warn, Inform, InputPassword, Beep, SaveFile, OpenFile };

    struct Call
    {
        Kind kind = Kind::Ask;
        QString caption;
        QString text;                        // the prompt for InputPassword, the proposed name for SaveFile
        QString folder;                      // SaveFile, OpenFile
        QString filter;                      // SaveFile, OpenFile
        Buttons buttons = Buttons::Ok;       // Ask only
        Icon icon = Icon::None;              // Ask only
        Answer defaultAnswer = Answer::Ok;   // Ask only
        Beep beep = Beep::Standard;          // Beep only
        QStringList choices;                 // Choose only
    };

    ScriptedPrompts();
    ~ScriptedPrompts() override;
    ScriptedPrompts(const ScriptedPrompts &) = delete;
    ScriptedPrompts &operator=(const ScriptedPrompts &) = delete;

    // Script. A text or caption left as nullopt matches anything.
    ScriptedPrompts &expectAsk(std::optional<QString> text, Answer answer,
                               std::optional<QString> caption = std::nullopt);
    // choice = the index pressed, -1 for Esc.
    ScriptedPrompts &expectChoose(std::optional<QString> text, int choice,
                                  std::optional<QString> caption = std::nullopt);
    ScriptedPrompts &expectWarn(std::optional<QString> text, std::optional<QString> caption = std::nullopt);
    ScriptedPrompts &expectInform(std::optional<QString> text, std::optional<QString> caption = std::nullopt);
    // input = nullopt answers as a cancelled box.
    ScriptedPrompts &expectPassword(std::optional<QString> input, std::optional<QString> caption = std::nullopt,
                                    std::optional<QString> prompt = std::nullopt);
    // path = the file chosen; empty answers as a cancelled dialog.
    ScriptedPrompts &expectSaveFile(QString path, std::optional<QString> caption = std::nullopt,
                                    std::optional<QString> proposedName = std::nullopt);
    ScriptedPrompts &expectOpenFile(QString path, std::optional<QString> caption = std::nullopt);
    // Only consulted with strict beeps.
    ScriptedPrompts &expectBeep(std::optional<Beep> kind = std::nullopt);

    void setStrictBeeps(bool strict) { m_strictBeeps = strict; }
    void setRequireAllUsed(bool require) { m_requireAllUsed = require; }

    // Everything that was called, in order, expected or not.
    const std::vector<Call> &calls() const { return m_calls; }
    std::vector<Call> callsOf(Kind kind) const;
    int count(Kind kind) const;
    int beepCount() const { return count(Kind::Beep); }
    // Expectations not used yet.
    int pending() const { return int(m_script.size()); }
    void clearCalls() { m_calls.clear(); }

    static const char *kindName(Kind kind);

    // hv::Prompts
    Answer ask(const QString &caption, const QString &text, Buttons buttons,
               Icon icon = Icon::Question, Answer defaultAnswer = Answer::Yes) override;
    int choose(const QString &caption, const QString &text, const QStringList &choices,
               int defaultChoice = 0) override;
    void warn(const QString &caption, const QString &text) override;
    void inform(const QString &caption, const QString &text) override;
    std::optional<QString> inputPassword(const QString &caption, const QString &prompt) override;
    void beep(Beep kind) override;
    QString saveFile(const QString &caption, const QString &folder, const QString &name,
                     const QString &filter) override;
    QString openFile(const QString &caption, const QString &folder, const QString &filter) override;

private:
    struct Expectation
    {
        Kind kind = Kind::Ask;
        std::optional<QString> caption;
        std::optional<QString> text;
        Answer answer = Answer::Ok;
        std::optional<QString> input;        // the typed password or the chosen file
        std::optional<Beep> beep;
        int choice = -1;
    };

    // The next expectation when it is of this kind and matches; reports a failure otherwise.
    std::optional<Expectation> take(const Call &call);

    hv::Prompts *m_previous = nullptr;
    std::deque<Expectation> m_script;
    std::vector<Call> m_calls;
    bool m_strictBeeps = false;
    bool m_requireAllUsed = true;
};

} // namespace hv::test
