/*
 * Turns the answer to one question into a flag telling the closing window whether to go on.
 */
#include "ui/AskToSave.h"

#include "data/Prompts.h"

namespace hv {

bool closeAfterAskingToSave(const QString &caption, const std::function<bool()> &save)
{
    switch (Prompts::instance().ask(caption, QStringLiteral("Czy zapisać zmiany?"), Prompts::Buttons::YesNoCancel,
                                    Prompts::Icon::Question, Prompts::Answer::Yes)) {
    case Prompts::Answer::Yes:
        return save();
    case Prompts::Answer::No:
        return true;
    // Cancel, like anything else but Yes or No, keeps the window open.
    default:
        return false;
    }
}

} // namespace hv
