#include "data/Prompts.h"

#include "support/QtPrinters.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using hv::Prompts;
using hv::test::ScriptedPrompts;

namespace {

TEST(Prompts, SilentDefaultTakesTheCautiousAnswer)
{
    // Precondition for the whole test: an object still installed would answer in place of the
    // silent default.
    ASSERT_EQ(Prompts::installed(), nullptr);
    Prompts &p = Prompts::instance();
    // The choice follows the buttons offered: Cancel where there is one, otherwise No, and Ok
    // where nothing else can be answered.
    EXPECT_EQ(p.ask({}, {}, Prompts::Buttons::YesNo), Prompts::Answer::No);
    EXPECT_EQ(p.ask({}, {}, Prompts::Buttons::YesNoCancel), Prompts::Answer::Cancel);
    EXPECT_EQ(p.ask({}, {}, Prompts::Buttons::OkCancel), Prompts::Answer::Cancel);
    EXPECT_EQ(p.ask({}, {}, Prompts::Buttons::Ok), Prompts::Answer::Ok);
    // A refused password is nullopt, which keeps it apart from an empty one; the file dialogs
    // below report a cancel as an empty path.
    EXPECT_EQ(p.inputPassword({}, {}), std::nullopt);
    EXPECT_EQ(p.saveFile("Zapisz", "/tmp", "Faktura.pdf", "Pliki PDF (*.pdf)"), QString());
    EXPECT_EQ(p.openFile("Otwórz", "/tmp", "Kopie (*.fbk)"), QString());
}

TEST(ScriptedPrompts, InstallsItselfAndRestoresThePrevious)
{
    {
        ScriptedPrompts outer;
        EXPECT_EQ(&Prompts::instance(), &outer);
        {
            // Shadows the outer object for this scope. Leaving it has to bring back the outer one,
            // not the empty state, so each object must remember what it replaced.
            ScriptedPrompts inner;
            EXPECT_EQ(&Prompts::instance(), &inner);
        }
        EXPECT_EQ(&Prompts::instance(), &outer);
    }
    EXPECT_EQ(Prompts::installed(), nullptr);
}

TEST(ScriptedPrompts, AnswersFromTheScriptAndRecordsEveryCall)
{
    ScriptedPrompts prompts;
    // The order of the chain is the order in which the calls must come. The optional last argument
    // of expectAsk() checks the caption, and nullopt in expectWarn() accepts whatever text
    // arrives.
    prompts.expectAsk(QStringLiteral("Czy zapisać zmiany?"), Prompts::Answer::Yes, hv::appTitle())
        .expectWarn(std::nullopt)
        .expectPassword(QStringLiteral("sekret"))
        .expectInform(QStringLiteral("Gotowe"));

    Prompts &p = Prompts::instance();
    EXPECT_EQ(p.ask(hv::appTitle(), QStringLiteral("Czy zapisać zmiany?"), Prompts::Buttons::YesNoCancel),
              Prompts::Answer::Yes);
    // Not in the script: without strict beeps it is let through, but still recorded.
    p.beep(Prompts::Beep::Warning);
    p.warn(QStringLiteral("X.Y.1"), QStringLiteral("cokolwiek"));
    EXPECT_EQ(p.inputPassword(QStringLiteral("Hasło"), QStringLiteral("Podaj hasło:")), std::optional<QString>(QStringLiteral("sekret")));
    p.inform(QStringLiteral("c"), QStringLiteral("Gotowe"));

    EXPECT_EQ(prompts.pending(), 0);
    // Four scripted calls and the beep. This is an ASSERT because the lines below index into the
    // list and would read past the end of a shorter one.
    ASSERT_EQ(prompts.calls().size(), 5u);
    EXPECT_EQ(prompts.calls()[0].buttons, Prompts::Buttons::YesNoCancel);
    EXPECT_EQ(prompts.calls()[1].kind, ScriptedPrompts::Kind::Beep);
    EXPECT_EQ(prompts.calls()[1].beep, Prompts::Beep::Warning);
    EXPECT_EQ(prompts.calls()[2].caption, QStringLiteral("X.Y.1"));
    EXPECT_EQ(prompts.calls()[3].text, QStringLiteral("Podaj hasło:"));
    EXPECT_EQ(prompts.count(ScriptedPrompts::Kind::Warn), 1);
}

TEST(ScriptedPrompts, FileDialogsAnswerTheScriptedPathOrCancelAndAreRecorded)
{
    const QString pdfFilter = QStringLiteral("Pliki PDF (*.pdf);;Wszystkie pliki (*)");
    ScriptedPrompts prompts;
    // The answer comes first, followed by the caption and suggested name the call must carry. The
    // second expectation names neither, so it accepts "Klienci.pdf", and its empty path plays a
    // cancelled dialog.
    prompts.expectSaveFile(QStringLiteral("/dane/Faktura 12.pdf"), QStringLiteral("Eksport do PDF"),
                           QStringLiteral("Faktura.pdf"))
        .expectSaveFile(QString())
        .expectOpenFile(QStringLiteral("/kopie/hotel.fbk"), QStringLiteral("Odtwórz"))
        .expectOpenFile(QString());

    Prompts &p = Prompts::instance();
    EXPECT_EQ(p.saveFile(QStringLiteral("Eksport do PDF"), QStringLiteral("/dane"), QStringLiteral("Faktura.pdf"), pdfFilter),
              QStringLiteral("/dane/Faktura 12.pdf"));
    EXPECT_EQ(p.saveFile(QStringLiteral("Eksport do PDF"), QStringLiteral("/dane"), QStringLiteral("Klienci.pdf"), pdfFilter),
              QString());
    EXPECT_EQ(p.openFile(QStringLiteral("Odtwórz"), QStringLiteral("/kopie"), QStringLiteral("Kopie (*.fbk)")),
              QStringLiteral("/kopie/hotel.fbk"));
    EXPECT_EQ(p.openFile(QStringLiteral("Odtwórz"), QStringLiteral("/kopie"), QStringLiteral("Kopie (*.fbk)")), QString());

    EXPECT_EQ(prompts.pending(), 0);
    // Filters by kind and keeps the call order, so the index here counts save dialogs, not all
    // calls.
    const auto saves = prompts.callsOf(ScriptedPrompts::Kind::SaveFile);
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[0].caption, QStringLiteral("Eksport do PDF"));
    EXPECT_EQ(saves[0].folder, QStringLiteral("/dane"));
    // For a save dialog the recorded text is the suggested file name.
    EXPECT_EQ(saves[0].text, QStringLiteral("Faktura.pdf"));
    EXPECT_EQ(saves[0].filter, pdfFilter);
    EXPECT_EQ(saves[1].text, QStringLiteral("Klienci.pdf"));
    const auto opens = prompts.callsOf(ScriptedPrompts::Kind::OpenFile);
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0].folder, QStringLiteral("/kopie"));
    EXPECT_EQ(opens[0].filter, QStringLiteral("Kopie (*.fbk)"));
}

TEST(ScriptedPrompts, UnexpectedOrMismatchedCallsFailTheTest)
{
    // The macro requires exactly one non-fatal failure containing the given text. The object is
    // created inside the block so that what its destructor reports is captured as well. The
    // unscripted question still gets the cautious No, or the inner check would add a second
    // failure.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompts prompts;
            EXPECT_EQ(Prompts::instance().ask({}, QStringLiteral("?"), Prompts::Buttons::YesNo), Prompts::Answer::No);
        },
        "unexpected ask");
    // The kind matches and the text does not. The expectation must count as used nevertheless,
    // since a leftover would be reported as a second failure.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompts prompts;
            prompts.expectWarn(QStringLiteral("Błędne hasło."));
            Prompts::instance().warn(hv::appTitle(), QStringLiteral("Błędny format pliku."));
        },
        "expected \"Błędne hasło.\"");
    // A call of the wrong kind leaves the password expectation unused, so the check for leftovers
    // is switched off to keep the count at one failure.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompts prompts;
            prompts.setRequireAllUsed(false);
            prompts.expectPassword(QStringLiteral("x"));
            Prompts::instance().warn(hv::appTitle(), QStringLiteral("?"));
        },
        "the script expects inputPassword");
    // Nothing is called at all; the failure comes from the destructor at the end of the block.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompts prompts;
            prompts.expectInform(QStringLiteral("never"));
        },
        "never came");
    // Strict mode turns the beep that an earlier test let through into a failure.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompts prompts;
            prompts.setStrictBeeps(true);
            Prompts::instance().beep(Prompts::Beep::Standard);
        },
        "unexpected beep");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompts prompts;
            EXPECT_EQ(Prompts::instance().saveFile("Eksport do PDF", "/tmp", "a.pdf", "Pliki PDF (*.pdf)"), QString());
        },
        "unexpected saveFile");
    // The caption is left open with nullopt, so the suggested name is the sole cause of the
    // mismatch.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompts prompts;
            prompts.expectSaveFile("/tmp/b.pdf", std::nullopt, QStringLiteral("Faktura.pdf"));
            Prompts::instance().saveFile("Eksport do PDF", "/tmp", "Klienci.pdf", "Pliki PDF (*.pdf)");
        },
        "expected \"Faktura.pdf\"");
    // A save call does not take the path scripted for an open dialog: it answers as cancelled, and
    // the open expectation stays pending.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompts prompts;
            prompts.setRequireAllUsed(false);
            prompts.expectOpenFile("/tmp/x.fbk");
            EXPECT_EQ(Prompts::instance().saveFile("Eksport do PDF", "/tmp", "a.pdf", "Pliki PDF (*.pdf)"), QString());
        },
        "the script expects openFile");
}

} // namespace
