#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>
#include <string>

namespace hv::test {

namespace {

std::string describe(const ScriptedPrompts::Call &call)
{
    std::string s = ScriptedPrompts::kindName(call.kind);
    // A beep carries no caption or text, so only its kind is named.
    if (call.kind != ScriptedPrompts::Kind::Beep)
        s += " caption=\"" + call.caption.toStdString() + "\" text=\"" + call.text.toStdString() + "\"";
    return s;
}

// The answer for an ask the script did not foresee. It is one the box can really give: a YesNo box
// has no Cancel, so it gets No, while OkCancel and YesNoCancel leave the switch and get Cancel.
Prompts::Answer cautiousAnswer(Prompts::Buttons buttons)
{
    switch (buttons) {
    case Prompts::Buttons::Ok:
        return Prompts::Answer::Ok;
    case Prompts::Buttons::YesNo:
        return Prompts::Answer::No;
    case Prompts::Buttons::OkCancel:
    case Prompts::Buttons::YesNoCancel:
        break;
    }
    return Prompts::Answer::Cancel;
}

} // namespace

// m_previous is read in the initializer list, before the body replaces the installed instance.
// Nested objects must therefore be destroyed in reverse order of creation, or a later restore
// would bring back one that is already gone.
ScriptedPrompts::ScriptedPrompts()
    : m_previous(Prompts::installed())
{
    Prompts::setInstance(this);
}

ScriptedPrompts::~ScriptedPrompts()
{
    Prompts::setInstance(m_previous);
    // The previous instance is already back when leftovers are reported. An expectation whose text
    // is nullopt is listed as "*", one with an empty text as "".
    if (m_requireAllUsed && !m_script.empty()) {
        std::string left;
        for (const Expectation &e : m_script)
            left += std::string("\n  ") + kindName(e.kind) + " text=\"" + e.text.value_or(QStringLiteral("*")).toStdString() + "\"";
        ADD_FAILURE() << "ScriptedPrompts: " << m_script.size() << " expected prompt(s) never came:" << left;
    }
}

const char *ScriptedPrompts::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Ask: return "ask";
    case Kind::Choose: return "choose";
    case Kind::Warn: return "warn";
    case Kind::Inform: return "inform";
    case Kind::InputPassword: return "inputPassword";
    case Kind::Beep: return "beep";
    case Kind::SaveFile: return "saveFile";
    case Kind::OpenFile: return "openFile";
    }
    return "?";
}

// Returning *this lets expectations be chained, and the chain order is the order in which the
// prompts must come.
ScriptedPrompts &ScriptedPrompts::expectAsk(std::optional<QString> text, Answer answer, std::optional<QString> caption)
{
    Expectation e;
    e.kind = Kind::Ask;
    e.text = std::move(text);
    e.caption = std::move(caption);
    e.answer = answer;
    m_script.push_back(std::move(e));
    return *this;
}

ScriptedPrompts &ScriptedPrompts::expectChoose(std::optional<QString> text, int choice, std::optional<QString> caption)
{
    Expectation e;
    e.kind = Kind::Choose;
    e.text = std::move(text);
    e.caption = std::move(caption);
    e.choice = choice;
    m_script.push_back(std::move(e));
    return *this;
}

ScriptedPrompts &ScriptedPrompts::expectWarn(std::optional<QString> text, std::optional<QString> caption)
{
    Expectation e;
    e.kind = Kind::Warn;
    e.text = std::move(text);
    e.caption = std::move(caption);
    m_script.push_back(std::move(e));
    return *this;
}

ScriptedPrompts &ScriptedPrompts::expectInform(std::optional<QString> text, std::optional<QString> caption)
{
    Expectation e;
    e.kind = Kind::Inform;
    e.text = std::move(text);
    e.caption = std::move(caption);
    m_script.push_back(std::move(e));
    return *this;
}

// The input is what the box will answer and is never compared. The prompt goes into text because
// inputPassword() records it there, so take() can check it like any other text.
ScriptedPrompts &ScriptedPrompts::expectPassword(std::optional<QString> input, std::optional<QString> caption,
                                                 std::optional<QString> prompt)
{
    Expectation e;
    e.kind = Kind::InputPassword;
    e.input = std::move(input);
    e.caption = std::move(caption);
    e.text = std::move(prompt);
    m_script.push_back(std::move(e));
    return *this;
}

// As with passwords, input holds the answer and text the value to compare, here the proposed file
// name. Folder and filter are recorded in the Call but not checked; a test that cares reads them
// from calls().
ScriptedPrompts &ScriptedPrompts::expectSaveFile(QString path, std::optional<QString> caption,
                                                 std::optional<QString> proposedName)
{
    Expectation e;
    e.kind = Kind::SaveFile;
    e.input = std::move(path);
    e.caption = std::move(caption);
    e.text = std::move(proposedName);
    m_script.push_back(std::move(e));
    return *this;
}

ScriptedPrompts &ScriptedPrompts::expectOpenFile(QString path, std::optional<QString> caption)
{
    Expectation e;
    e.kind = Kind::OpenFile;
    e.input = std::move(path);
    e.caption = std::move(caption);
    m_script.push_back(std::move(e));
    return *this;
}

// Use this together with setStrictBeeps(true). Otherwise beep() never takes the expectation, which
// stays at the front: with a script of beep, warn, the warning is then reported as unexpected.
ScriptedPrompts &ScriptedPrompts::expectBeep(std::optional<Beep> kind)
{
    Expectation e;
    e.kind = Kind::Beep;
    e.beep = kind;
    m_script.push_back(std::move(e));
    return *this;
}

// Returns copies in call order, so the result stays valid after clearCalls() or further prompts.
std::vector<ScriptedPrompts::Call> ScriptedPrompts::callsOf(Kind kind) const
{
    std::vector<Call> out;
    for (const Call &c : m_calls)
        if (c.kind == kind)
            out.push_back(c);
    return out;
}

int ScriptedPrompts::count(Kind kind) const
{
    int n = 0;
    for (const Call &c : m_calls)
        n += c.kind == kind ? 1 : 0;
    return n;
}

// Order is strict, and a call of the wrong kind leaves the script untouched. With warn, ask
// scripted, an ask arriving first fails and returns nullopt, but a following warn still matches
// the front and the ask after it matches too.
std::optional<ScriptedPrompts::Expectation> ScriptedPrompts::take(const Call &call)
{
    if (m_script.empty()) {
        ADD_FAILURE() << "ScriptedPrompts: unexpected " << describe(call) << " (script is empty)";
        return std::nullopt;
    }
    const Expectation &next = m_script.front();
    if (next.kind != call.kind) {
        ADD_FAILURE() << "ScriptedPrompts: unexpected " << describe(call) << "; the script expects "
                      << kindName(next.kind) << " text=\"" << next.text.value_or(QStringLiteral("*")).toStdString() << "\"";
        return std::nullopt;
    }
    // Copied before pop_front(), which destroys the element that next refers to.
    Expectation e = next;
    m_script.pop_front();
    // A mismatching text or caption is a failure, but the scripted answer is
    // still given so that one wrong word does not derail the rest of the test.
    if (e.caption && *e.caption != call.caption)
        ADD_FAILURE() << "ScriptedPrompts: " << kindName(call.kind) << " caption \"" << call.caption.toStdString()
                      << "\", expected \"" << e.caption->toStdString() << "\"";
    // Caption and text are checked separately, so one call can report both. The comparison is
    // exact, including case and spaces.
    if (e.text && *e.text != call.text)
        ADD_FAILURE() << "ScriptedPrompts: " << kindName(call.kind) << " text \"" << call.text.toStdString()
                      << "\", expected \"" << e.text->toStdString() << "\"";
    if (call.kind == Kind::Beep && e.beep && *e.beep != call.beep)
        ADD_FAILURE() << "ScriptedPrompts: beep of another kind than expected";
    return e;
}

Prompts::Answer ScriptedPrompts::ask(const QString &caption, const QString &text, Buttons buttons, Icon icon,
                                     Answer defaultAnswer)
{
    Call call;
    call.kind = Kind::Ask;
    call.caption = caption;
    call.text = text;
    call.buttons = buttons;
    call.icon = icon;
    call.defaultAnswer = defaultAnswer;
    // Recorded before take(), so calls() and count() include prompts that the script rejects.
    m_calls.push_back(call);
    const auto e = take(call);
    // The scripted answer is returned as it stands, without comparing it with buttons or
    // defaultAnswer.
    return e ? e->answer : cautiousAnswer(buttons);
}

int ScriptedPrompts::choose(const QString &caption, const QString &text, const QStringList &choices, int)
{
    Call call;
    call.kind = Kind::Choose;
    call.caption = caption;
    call.text = text;
    call.choices = choices;
    m_calls.push_back(call);
    const auto e = take(call);
    if (!e)
        return -1;
    if (e->choice >= int(choices.size()))
        ADD_FAILURE() << "ScriptedPrompts: choice " << e->choice << " of " << choices.size() << " buttons";
    return e->choice < int(choices.size()) ? e->choice : -1;
}

void ScriptedPrompts::warn(const QString &caption, const QString &text)
{
    Call call;
    call.kind = Kind::Warn;
    call.caption = caption;
    call.text = text;
    m_calls.push_back(call);
    // A warning has no answer, so take() is called only for its checks and to advance the script.
    take(call);
}

void ScriptedPrompts::inform(const QString &caption, const QString &text)
{
    Call call;
    call.kind = Kind::Inform;
    call.caption = caption;
    call.text = text;
    m_calls.push_back(call);
    take(call);
}

std::optional<QString> ScriptedPrompts::inputPassword(const QString &caption, const QString &prompt)
{
    Call call;
    call.kind = Kind::InputPassword;
    call.caption = caption;
    call.text = prompt;
    m_calls.push_back(call);
    const auto e = take(call);
    // An unexpected call and a scripted cancel both give nullopt. A scripted empty string is
    // different: it comes back as an entered, empty password.
    return e ? e->input : std::nullopt;
}

QString ScriptedPrompts::saveFile(const QString &caption, const QString &folder, const QString &name,
                                 const QString &filter)
{
    Call call;
    call.kind = Kind::SaveFile;
    call.caption = caption;
    call.text = name;
    call.folder = folder;
    call.filter = filter;
    m_calls.push_back(call);
    const auto e = take(call);
    // An empty string means no file was chosen, whether the script said so or the call was
    // unexpected.
    return e ? e->input.value_or(QString()) : QString();
}

QString ScriptedPrompts::openFile(const QString &caption, const QString &folder, const QString &filter)
{
    Call call;
    call.kind = Kind::OpenFile;
    call.caption = caption;
    call.folder = folder;
    call.filter = filter;
    m_calls.push_back(call);
    const auto e = take(call);
    return e ? e->input.value_or(QString()) : QString();
}

void ScriptedPrompts::beep(Beep kind)
{
    Call call;
    call.kind = Kind::Beep;
    call.beep = kind;
    m_calls.push_back(call);
    // Without strict beeps the call is only counted, and the script does not move.
    if (m_strictBeeps)
        take(call);
}

} // namespace hv::test
