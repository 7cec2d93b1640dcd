#include "data/Prompts.h"

namespace hv {

namespace {

// Shows nothing and takes the cautious answer, so that code running before the
// program's own prompts exist (or in a test that did not script them) never blocks.
class SilentPrompts final : public Prompts
{
public:
    Answer ask(const QString &, const QString &, Buttons buttons, Icon, Answer) override
    {
        switch (buttons) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::YesNo:
            return Answer::No;
        case Buttons::OkCancel:
        case Buttons::YesNoCancel:
            break;
        }
        return Answer::Cancel;
    }
    int choose(const QString &, const QString &, const QStringList &, int) override { return -1; }
    void warn(const QString &, const QString &) override {}
    void inform(const QString &, const QString &) override {}
    std::optional<QString> inputPassword(const QString &, const QString &) override { return std::nullopt; }
    void beep(Beep) override {}
    QString saveFile(const QString &, const QString &, const QString &, const QString &) override { return {}; }
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
};

Prompts *g_installed = nullptr;

} // namespace

Prompts &Prompts::instance()
{
    if (g_installed)
        return *g_installed;
    static SilentPrompts silent;
    return silent;
}

void Prompts::setInstance(Prompts *prompts)
{
    g_installed = prompts;
}

Prompts *Prompts::installed()
{
    return g_installed;
}

} // namespace hv
