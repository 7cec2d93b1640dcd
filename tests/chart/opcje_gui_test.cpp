/*
 * Checks the chart options window in two settings, with one fixture for each. The first fixture
 * opens the window alone over a ChartSettings and a ChartRange owned by the test, so results can
 * be read straight from those objects; the second runs the "Opcje" action of a connected main
 * window and also looks at the settings file, the date pickers and the reload signals. Because the
 * window is modal, both hand a callback to NextModal before opening it; the callback works the
 * controls and must leave the window closed. Prompts are answered by ScriptedPrompts, which also
 * counts the questions asked.
 */
#include "chart/ChartRange.h"
#include "chart/ChartSettings.h"
#include "chart/ui/CleaningPicture.h"
#include "chart/ui/TForm_Opcje.h"
#include "data/base/AppPaths.h"
#include "data/base/IniFile.h"
#include "app/TForm_1HV2.h"
#include "data/DataServices.h"

#include "support/NextModal.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDataDir.h"
#include "support/TempDatabase.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace hv;
using hv::test::NextModal;
using hv::test::ScriptedPrompts;
using Answer = Prompts::Answer;
using Kind = ScriptedPrompts::Kind;

namespace {

// Leaves a picture of the widget in /tmp for a person to look at. Nothing is asserted about the
// file, so a failed save does not fail the test.
void grab(QWidget *w, const QString &name)
{
    w->grab().save(QStringLiteral("/tmp/%1.png").arg(name));
}

// Settings that differ from the defaults in every key the window edits.
ChartSettings unusualSettings()
{
    // Tests rely on these exact values: a control counts as loaded only because its value here is
    // not the default, and the changes made in the tests are chosen to move away from them. A new
    // key edited by the window needs a non-default value here too.
    ChartSettings s;
    s.skalujWiersze = false;
    s.skalujKolumny = true;
    s.pokazIloscMiejsc = false;
    s.pokazPokojeNAktyw = true;
    s.pokazIkonyRezerw = false;
    s.pokazIkonyWgOM = ChartSettings::ByCheckIn;
    s.pokazOpisyRezerw = true;
    s.kolorOpisowWgOM = ChartSettings::ByPayment;
    s.qInfoRezerwacji = ChartSettings::InfoOnHover;
    s.pokazStatSprzata = false;
    // Not edited by the window. It is set to 44 so that a test can tell whether OK leaves foreign
    // keys alone.
    s.szerokoscKolumn = 44;
    return s;
}

// The window on its own, over settings and a range of the test's.
class OptionsWindowTest : public ::testing::Test
{
protected:
    // The window gets pointers to the fixture's own objects, so a test sees what OK wrote by
    // reading settings and range directly. The days 7 and 21 differ from each other, which would
    // expose the two spin boxes being swapped.
    void SetUp() override
    {
        settings = unusualSettings();
        range.setDaysAround(7, 21);
        window = std::make_unique<TForm_Opcje>();
        window->setChartSettings(&settings);
        window->setChartRange(&range);
    }

    // Shows the window, lets act work on it while it is open, and returns
    // what Show returned. Fails when the window stays open.
    bool showAndDo(const QString &page, const std::function<void(TForm_Opcje *)> &act)
    {
        bool acted = false;
        // The callback has to be registered before Show is called, because Show does not return
        // until the window closes. Everything the test does to the open window therefore happens
        // inside Show.
        NextModal next([&](QWidget *w) {
            EXPECT_EQ(w, window.get());
            acted = true;
            act(window.get());
            // An ASSERT in act returns only from that callback, possibly before its click on OK or
            // Anuluj. Closing the window here turns that into a reported failure; otherwise Show
            // would keep waiting and the run would hang.
            if (window->isVisible()) {
                ADD_FAILURE() << "the window is still open";
                window->done(QDialog::Rejected);
            }
        });
        const bool written = window->Show(page);
        // Catches the case where no modal window appeared at all, in which none of the checks in
        // act would have run and the test would otherwise pass.
        EXPECT_TRUE(acted);
        return written;
    }

    // Members are destroyed in reverse order, so the window goes first, while the settings and
    // range it points to still exist. Keep window declared last.
    ChartSettings settings;
    ChartRange range;
    std::unique_ptr<TForm_Opcje> window;
};

TEST_F(OptionsWindowTest, CaptionTreePageAndControls)
{
    showAndDo(QString(), [](TForm_Opcje *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Opcje  (indywidualne)"));
        ASSERT_EQ(w->tree()->topLevelItemCount(), 1);
        EXPECT_EQ(w->tree()->topLevelItem(0)->text(0), QStringLiteral("Grafik"));
        EXPECT_EQ(w->tree()->currentItem(), w->tree()->topLevelItem(0));
        EXPECT_EQ(w->captionBarText(), QStringLiteral("Grafik"));
        EXPECT_EQ(w->currentPageName(), QStringLiteral("Grafik"));

        // This group has no accessor, so it is found by its object name. The later isAncestorOf
        // checks use it to show that both spin boxes sit inside the frame and not merely somewhere
        // in the window.
        auto *group = w->findChild<QGroupBox *>(QStringLiteral("gbZakres"));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->title(), QStringLiteral("Domyślny zakres indywidualny grafiku:"));
        // The labels are collected into one list and searched by text, so their order and any
        // further labels do not matter.
        QStringList labels;
        for (QLabel *l : w->findChildren<QLabel *>())
            if (!l->text().isEmpty())
                labels << l->text();
        for (const char *text : {"Dni przed:", "Dni po:", "Pokaż info o rezerwacji:"})
            EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
        for (QSpinBox *s : {w->daysBeforeEdit(), w->daysAfterEdit()}) {
            EXPECT_EQ(s->minimum(), 0);
            EXPECT_EQ(s->maximum(), 100);
            EXPECT_EQ(group->isAncestorOf(s), true);
        }
        const std::vector<std::pair<QCheckBox *, const char *>> checks{
            {w->resizeRowsCheck(), "Rozciąganie wierszy myszką"},
            {w->resizeColumnsCheck(), "Rozciąganie kolumn myszką"},
            {w->placesCheck(), "Pokaż liczbę miejsc w pokoju"},
            {w->inactiveRoomsCheck(), "Pokaż pokoje nieaktywne"},
            {w->iconsCheck(), "Pokaż ikony rezerwacji wg statusu"},
            {w->descriptionsCheck(), "Pokaż opisy rezerwacji. Kolor wg statusu"},
            {w->cleaningCheck(), "Pokaż status posprzątania"},
        };
        for (const auto &[box, text] : checks)
            EXPECT_EQ(box->text(), QString::fromUtf8(text));
        // The button ids are the contract between the radio groups and the settings: id 0,
        // "Opłat", stands for ByPayment and id 1, "Meldunku", for ByCheckIn. The other tests click
        // and compare by these ids.
        for (QButtonGroup *g : {w->iconsChoice(), w->descriptionsChoice()}) {
            ASSERT_EQ(g->buttons().size(), 2);
            EXPECT_EQ(g->button(0)->text(), QStringLiteral("Opłat"));
            EXPECT_EQ(g->button(1)->text(), QStringLiteral("Meldunku"));
        }
        ASSERT_EQ(w->infoChoice()->count(), 2);
        EXPECT_EQ(w->infoChoice()->itemText(0), QStringLiteral("Po kliknięciu aktywnej rezerwacji"));
        EXPECT_EQ(w->infoChoice()->itemText(1), QStringLiteral("Po najechaniu myszką rezerwacji"));
        EXPECT_EQ(w->okButton()->text(), QStringLiteral("OK"));
        EXPECT_EQ(w->cancelButton()->text(), QStringLiteral("Anuluj"));

        // The chart's own picture beside the cleaning box.
        ASSERT_EQ(w->cleaningPictureLabel()->pixmap().size(), QSize(16, 16));
        // QImage treats images of different formats as unequal even when they look the same, so
        // both sides are converted to ARGB32 before comparing.
        EXPECT_EQ(w->cleaningPictureLabel()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                  cleaningPicture().convertToFormat(QImage::Format_ARGB32));
        grab(w, QStringLiteral("opcje"));
        w->cancelButton()->click();
    });
}

TEST_F(OptionsWindowTest, ShowSelectsThePageByNameOrTheFirst)
{
    // Covers the exact name, the same name in lower case, a name no page has, and a null string.
    // The last two must fall back to the first page.
    for (const QString &name : {QStringLiteral("Grafik"), QStringLiteral("grafik"), QStringLiteral("Nieznana"),
                                QString()}) {
        // Clears the selection left by the previous pass. Without this the tree would already
        // stand on the first node and the test would pass even if Show selected nothing.
        window->tree()->setCurrentItem(nullptr);
        showAndDo(name, [&](TForm_Opcje *w) {
            EXPECT_EQ(w->currentPageName(), QStringLiteral("Grafik")) << name.toStdString();
            EXPECT_EQ(w->tree()->currentItem(), w->tree()->topLevelItem(0)) << name.toStdString();
            w->cancelButton()->click();
        });
    }
}

TEST_F(OptionsWindowTest, NodePathJoinsTheParentCaptions)
{
    // The items need no tree widget, since nodePath is static and is given only an item. The root
    // lives on the stack and deletes its child and grandchild when it goes out of scope.
    QTreeWidgetItem root(QStringList{QStringLiteral("Grafik")});
    auto *child = new QTreeWidgetItem(&root, QStringList{QStringLiteral("Kolory")});
    auto *grandChild = new QTreeWidgetItem(child, QStringList{QStringLiteral("Tło")});
    EXPECT_EQ(TForm_Opcje::nodePath(&root), QStringLiteral("Grafik"));
    EXPECT_EQ(TForm_Opcje::nodePath(grandChild), QStringLiteral("Grafik >> Kolory >> Tło"));
}

TEST_F(OptionsWindowTest, ControlsTakeTheCurrentValuesAndStartUnmodified)
{
    // Expected values come from unusualSettings and SetUp. For example, pokazIkonyWgOM is
    // ByCheckIn, so button 1 is checked even though the icons box is off, and InfoOnHover appears
    // as index 1 of the drop-down.
    showAndDo(QString(), [](TForm_Opcje *w) {
        EXPECT_EQ(w->daysBeforeEdit()->value(), 7);
        EXPECT_EQ(w->daysAfterEdit()->value(), 21);
        EXPECT_FALSE(w->resizeRowsCheck()->isChecked());
        EXPECT_TRUE(w->resizeColumnsCheck()->isChecked());
        EXPECT_FALSE(w->placesCheck()->isChecked());
        EXPECT_TRUE(w->inactiveRoomsCheck()->isChecked());
        EXPECT_FALSE(w->iconsCheck()->isChecked());
        EXPECT_EQ(w->iconsChoice()->checkedId(), 1);
        EXPECT_TRUE(w->descriptionsCheck()->isChecked());
        EXPECT_EQ(w->descriptionsChoice()->checkedId(), 0);
        EXPECT_EQ(w->infoChoice()->currentIndex(), 1);
        EXPECT_FALSE(w->cleaningCheck()->isChecked());
        EXPECT_FALSE(w->isModified());
        // Icons off: their choice is disabled; descriptions on: theirs enabled.
        EXPECT_FALSE(w->iconsGroup()->isEnabled());
        EXPECT_TRUE(w->descriptionsGroup()->isEnabled());
        w->cancelButton()->click();
    });
}

TEST_F(OptionsWindowTest, EachRadioGroupFollowsTheCheckBoxAboveIt)
{
    showAndDo(QString(), [](TForm_Opcje *w) {
        struct Case
        {
            bool icons;
            bool descriptions;
        };
        // The window starts with icons off and descriptions on, so the first case flips both boxes
        // at once. Going through all four combinations shows that each box drives only its own
        // group.
        for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
            w->iconsCheck()->setChecked(c.icons);
            w->descriptionsCheck()->setChecked(c.descriptions);
            EXPECT_EQ(w->iconsGroup()->isEnabled(), c.icons);
            EXPECT_EQ(w->descriptionsGroup()->isEnabled(), c.descriptions);
            // Disabling a parent widget disables its children, so the buttons are checked as well:
            // it is they that must refuse a click.
            for (QAbstractButton *b : w->iconsChoice()->buttons())
                EXPECT_EQ(b->isEnabled(), c.icons);
        }
        EXPECT_TRUE(w->isModified());
        w->cancelButton()->click();
    });
}

TEST_F(OptionsWindowTest, EverySpinBoxCheckBoxAndTheDropDownMarkTheWindowModified)
{
    // Each change must really alter the loaded value, because setting a control to the value it
    // already has emits no change signal. Hence 3 instead of 7, 40 instead of 21, and index 0
    // instead of 1. The radio groups are left out on purpose, as they do not mark the window
    // modified; another test covers them.
    const std::vector<std::pair<const char *, std::function<void(TForm_Opcje *)>>> changes{
        {"Dni przed", [](TForm_Opcje *w) { w->daysBeforeEdit()->setValue(3); }},
        {"Dni po", [](TForm_Opcje *w) { w->daysAfterEdit()->setValue(40); }},
        {"wiersze", [](TForm_Opcje *w) { w->resizeRowsCheck()->click(); }},
        {"kolumny", [](TForm_Opcje *w) { w->resizeColumnsCheck()->click(); }},
        {"miejsca", [](TForm_Opcje *w) { w->placesCheck()->click(); }},
        {"nieaktywne", [](TForm_Opcje *w) { w->inactiveRoomsCheck()->click(); }},
        {"ikony", [](TForm_Opcje *w) { w->iconsCheck()->click(); }},
        {"opisy", [](TForm_Opcje *w) { w->descriptionsCheck()->click(); }},
        {"info", [](TForm_Opcje *w) { w->infoChoice()->setCurrentIndex(0); }},
        {"posprzątanie", [](TForm_Opcje *w) { w->cleaningCheck()->click(); }},
    };
    for (const auto &[what, change] : changes) {
        showAndDo(QString(), [&](TForm_Opcje *w) {
            // The same window is shown again on every pass, so this also checks that Show clears
            // the modified state left by the change cancelled just before.
            EXPECT_FALSE(w->isModified()) << what;
            change(w);
            EXPECT_TRUE(w->isModified()) << what;
            w->cancelButton()->click();
        });
    }
}

TEST_F(OptionsWindowTest, OkWritesEveryValue)
{
    int written = 0;
    QObject::connect(window.get(), &TForm_Opcje::settingsWritten, [&] { ++written; });
    const bool result = showAndDo(QString(), [](TForm_Opcje *w) {
        // 0 and 100 are the ends of the spin boxes' range, so the test also shows that the limits
        // themselves can be saved.
        w->daysBeforeEdit()->setValue(0);
        w->daysAfterEdit()->setValue(100);
        w->resizeRowsCheck()->setChecked(true);
        w->resizeColumnsCheck()->setChecked(false);
        w->placesCheck()->setChecked(true);
        w->inactiveRoomsCheck()->setChecked(false);
        // The box has to be checked before the radio button is clicked: icons start switched off,
        // and click() on a disabled button does nothing.
        w->iconsCheck()->setChecked(true);
        w->iconsChoice()->button(0)->click();
        // Chosen while the group is enabled, then its box unchecked.
        w->descriptionsChoice()->button(1)->click();
        w->descriptionsCheck()->setChecked(false);
        EXPECT_FALSE(w->descriptionsChoice()->button(0)->isEnabled());
        w->infoChoice()->setCurrentIndex(0);
        w->cleaningCheck()->setChecked(true);
        w->okButton()->click();
    });
    EXPECT_TRUE(result);
    // One press of OK must announce the write once, however many values changed.
    EXPECT_EQ(written, 1);
    EXPECT_EQ(range.daysBefore(), 0);
    EXPECT_EQ(range.daysAfter(), 100);

    // Starts from the original settings and replaces just the edited fields, so the comparison
    // also fails if OK disturbs a field that is not listed here. The choice ByCheckIn for
    // descriptions is expected although its box ended up unchecked: a disabled group still saves
    // its selection.
    ChartSettings expected = unusualSettings();
    expected.skalujWiersze = true;
    expected.skalujKolumny = false;
    expected.pokazIloscMiejsc = true;
    expected.pokazPokojeNAktyw = false;
    expected.pokazIkonyRezerw = true;
    expected.pokazIkonyWgOM = ChartSettings::ByPayment;
    expected.pokazOpisyRezerw = false;
    expected.kolorOpisowWgOM = ChartSettings::ByCheckIn;
    expected.qInfoRezerwacji = ChartSettings::InfoOnClick;
    expected.pokazStatSprzata = true;
    EXPECT_TRUE(settings == expected);
    // Keys the window does not edit stay as they were.
    EXPECT_EQ(settings.szerokoscKolumn, 44);
}

TEST_F(OptionsWindowTest, AnulujWritesNothingAndAsksNothing)
{
    // No question is scripted, and the count at the end confirms that Anuluj drops even a modified
    // window without asking, unlike the close box.
    ScriptedPrompts prompts;
    int written = 0;
    QObject::connect(window.get(), &TForm_Opcje::settingsWritten, [&] { ++written; });
    const bool result = showAndDo(QString(), [](TForm_Opcje *w) {
        w->daysBeforeEdit()->setValue(1);
        w->resizeColumnsCheck()->click();
        w->iconsChoice()->button(0)->click();
        w->cancelButton()->click();
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(written, 0);
    EXPECT_TRUE(settings == unusualSettings());
    EXPECT_EQ(range.daysBefore(), 7);
    EXPECT_EQ(prompts.count(Kind::Ask), 0);
}

TEST_F(OptionsWindowTest, ChangingOnlyARadioGroupAndClosingAsksAndSavesNothing)
{
    ScriptedPrompts prompts;
    const bool result = showAndDo(QString(), [](TForm_Opcje *w) {
        // Descriptions are on in these settings, so the button is enabled and the click really
        // moves the choice from ByPayment to ByCheckIn. The window still counts as unmodified,
        // which is why close() asks nothing and the choice is dropped.
        w->descriptionsChoice()->button(1)->click();
        EXPECT_FALSE(w->isModified());
        w->close();
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(prompts.count(Kind::Ask), 0);
    EXPECT_EQ(settings.kolorOpisowWgOM, ChartSettings::ByPayment);

    // The same change with OK is saved.
    EXPECT_TRUE(showAndDo(QString(), [](TForm_Opcje *w) {
        w->descriptionsChoice()->button(1)->click();
        w->okButton()->click();
    }));
    EXPECT_EQ(settings.kolorOpisowWgOM, ChartSettings::ByCheckIn);
}

TEST_F(OptionsWindowTest, ClosingAModifiedWindowAsksWhetherToSave)
{
    struct Case
    {
        const char *name;
        Answer answer;
        bool closes;
        bool writes;
    };
    // Yes closes and writes, No closes without writing, and Cancel keeps the window open with the
    // change still pending.
    for (const Case c : {Case{"Tak", Answer::Yes, true, true}, Case{"Nie", Answer::No, true, false},
                         Case{"Anuluj", Answer::Cancel, false, false}}) {
        // The Yes case writes into settings, so each case starts again from the same values.
        // pokazStatSprzata is false there and the click makes it true, so afterwards it equals
        // c.writes: true for "Tak", false for the other two.
        settings = unusualSettings();
        ScriptedPrompts prompts;
        prompts.expectAsk(QStringLiteral("Czy zapisać zmiany?"), c.answer, QStringLiteral("Opcje  (indywidualne)"));
        bool stillOpen = false;
        const bool result = showAndDo(QString(), [&](TForm_Opcje *w) {
            w->cleaningCheck()->click();
            w->close();
            // Taken right after close(), before the callback closes the window itself; later the
            // window is hidden in every case and the difference would be lost.
            stillOpen = w->isVisible();
            if (stillOpen) {
                EXPECT_TRUE(w->isModified()) << c.name;
                w->cancelButton()->click();
            }
        });
        // In the Cancel case this also proves that the following click on Anuluj did not ask a
        // second time.
        ASSERT_EQ(prompts.count(Kind::Ask), 1) << c.name;
        EXPECT_EQ(prompts.calls().front().buttons, Prompts::Buttons::YesNoCancel) << c.name;
        EXPECT_EQ(stillOpen, !c.closes) << c.name;
        EXPECT_EQ(result, c.writes) << c.name;
        EXPECT_EQ(settings.pokazStatSprzata, c.writes) << c.name;
    }
}

TEST_F(OptionsWindowTest, EscapeAsksLikeTheCloseBox)
{
    ScriptedPrompts prompts;
    prompts.expectAsk(QStringLiteral("Czy zapisać zmiany?"), Answer::Yes);
    const bool result = showAndDo(QString(), [](TForm_Opcje *w) {
        w->daysAfterEdit()->setValue(12);
        // A plain QDialog answers Escape with reject() and no close event, so this enters by
        // another way than close() and must still lead to the same question. With Yes as the
        // answer, 12 replaces the original 21.
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_TRUE(result);
    EXPECT_EQ(range.daysAfter(), 12);
}

TEST_F(OptionsWindowTest, SelectedNodeIsSkyBlueWithTheFocusAndGreyWithout)
{
    showAndDo(QString(), [](TForm_Opcje *w) {
        QTreeWidget *tree = w->tree();
        QTreeWidgetItem *node = tree->topLevelItem(0);
        ASSERT_TRUE(node->isSelected());
        const QRect r = tree->visualItemRect(node);
        // A point inside the row, right of the caption text.
        const QPoint probe(r.right() - 4, r.center().y());

        // Takes the focus away from the tree, then lets pending events run so that the row is
        // drawn in its unfocused state before the pixel is read.
        w->okButton()->setFocus();
        QApplication::processEvents();
        ASSERT_FALSE(tree->hasFocus());
        EXPECT_EQ(tree->viewport()->grab().toImage().pixelColor(probe), TForm_Opcje::unfocusedSelection());

        // A widget has the focus only while its window is active, and activation may arrive later
        // from the window system. That is why the test waits up to two seconds instead of checking
        // at once.
        QApplication::setActiveWindow(w);
        tree->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tree->hasFocus(); }, 2000));
        EXPECT_EQ(tree->viewport()->grab().toImage().pixelColor(probe), TForm_Opcje::focusedSelection());
        grab(w, QStringLiteral("opcje_tree_focus"));
        w->cancelButton()->click();
    });
}

TEST_F(OptionsWindowTest, ADisabledNodeIsGreyAndCannotBeSelected)
{
    // The program has one page; a disabled node is added here to see the rule.
    auto *disabled = new QTreeWidgetItem(window->tree(), QStringList{QStringLiteral("Nieczynne")});
    // Removes only the enabled flag and keeps the others, so the node remains selectable by its
    // flags and it is the disabled state alone that must prevent selection.
    disabled->setFlags(disabled->flags() & ~Qt::ItemIsEnabled);
    showAndDo(QString(), [&](TForm_Opcje *w) {
        QTreeWidget *tree = w->tree();
        const QRect r = tree->visualItemRect(disabled);
        ASSERT_TRUE(r.isValid());
        // Item views receive mouse events on their viewport, and visualItemRect is in viewport
        // coordinates, so the click goes there and not to the tree itself.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
        EXPECT_FALSE(disabled->isSelected());
        EXPECT_EQ(w->captionBarText(), QStringLiteral("Grafik"));

        // Its caption is drawn in the grey text colour, the enabled one in the normal one.
        const QImage image = tree->viewport()->grab().toImage();
        // Finds the lowest sum of red, green and blue in an area, from 0 for black to 765 for
        // white. Smoothed letter edges blend into the background, so the darkest pixel is the one
        // closest to the real text colour.
        const auto darkest = [&image](const QRect &area) {
            int best = 255 * 3;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    best = qMin(best, c.red() + c.green() + c.blue());
                }
            return best;
        };
        const QColor grey = tree->palette().color(QPalette::Disabled, QPalette::Text);
        const QColor ink = tree->palette().color(QPalette::Active, QPalette::Text);
        const int greyLevel = grey.red() + grey.green() + grey.blue();
        const int inkLevel = ink.red() + ink.green() + ink.blue();
        // The two tolerances of 30 below must not meet, hence a gap of more than 60. With black
        // ink (0) and a grey of 120 per channel (360), the disabled row may have nothing darker
        // than 330, while the enabled one must reach 30 or less.
        ASSERT_GT(greyLevel, inkLevel + 60);
        EXPECT_GE(darkest(r), greyLevel - 30);
        EXPECT_LE(darkest(tree->visualItemRect(tree->topLevelItem(0))), inkLevel + 30);
        w->cancelButton()->click();
    });
}

TEST_F(OptionsWindowTest, WithoutSettingsTheDefaultsAreShownAndOnlyTheRangeIsWritten)
{
    window->setChartSettings(nullptr);
    EXPECT_TRUE(showAndDo(QString(), [](TForm_Opcje *w) {
        // Both values differ from unusualSettings, where rows are false and the descriptions
        // choice is 0, so they cannot come from the settings attached in SetUp. Show still returns
        // true, because the range is written.
        EXPECT_TRUE(w->resizeRowsCheck()->isChecked());
        EXPECT_EQ(w->descriptionsChoice()->checkedId(), 1);
        w->daysBeforeEdit()->setValue(2);
        w->okButton()->click();
    }));
    EXPECT_EQ(range.daysBefore(), 2);
}

// ---------------------------------------------------------------- from the main window

// The main window connected to an empty database, with the options window
// created as main() creates it.
class OptionsFromMainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes googletest skip the test body but still run TearDown,
        // which copes with a half-built fixture because resetting an empty unique_ptr does
        // nothing.
        ASSERT_TRUE(data.isValid());
        db = std::make_unique<test::TempDatabase>();
        IniFile ini;
        ini.setPath(AppPaths::settingsFile());
        // The database path is saved to the settings file before the main window is created and
        // shown, so it is already on disk when the window connects.
        ini.writeString("FB", "Database", db->path());
        ASSERT_TRUE(ini.save());

        window = std::make_unique<TForm_1HV2>();
        dm = std::make_unique<TDM>(window->session());
        dm->openLog(AppPaths::logFile());
        options = new TForm_Opcje(window.get());
        const fb::ConnectParams params = test::TempDatabase::connectParams();
        // params is captured by value because the provider is kept by the window and may run after
        // SetUp has returned. It is installed before show(), since the connection is awaited right
        // after that.
        window->setConnectionLinesProvider([params] {
            return QStringList{"user_name=" + params.userName, "password=" + params.password,
                               "lc_ctype=UNICODE_FSS"};
        });
        QObject::connect(window.get(), &TForm_1HV2::chartReloadRequested,
                         [this](bool seasons, qint64 booking) { reloads << qMakePair(seasons, booking); });
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isConnected(); }, 20000));
        // Discards reloads signalled while the window was starting, so that a test expecting
        // exactly one reload counts only what "Opcje" caused.
        reloads.clear();
    }
    void TearDown() override
    {
        // The order matters: dm was built on the window's session and goes before the window, and
        // the temporary database goes last, once its users are gone. options is not deleted here;
        // it was created with the main window as its constructor argument.
        dm.reset();
        window.reset();
        db.reset();
    }

    // Runs "Opcje" and acts on the options window while it is open.
    void runOptions(const std::function<void(TForm_Opcje *)> &act)
    {
        // The ASSERTs here return from runOptions only, so the calling test goes on with its own
        // checks after such a failure.
        QAction *a = window->findChild<QAction *>(QStringLiteral("aOpcje"));
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isEnabled());
        bool acted = false;
        NextModal next([&](QWidget *w) {
            EXPECT_EQ(w, options);
            acted = true;
            act(options);
            if (options->isVisible()) {
                ADD_FAILURE() << "the options window is still open";
                options->done(QDialog::Rejected);
            }
        });
        // The options window is expected to open and close inside trigger(), which is why
        // NextModal is set up first and acted can be checked on the next line.
        a->trigger();
        EXPECT_TRUE(acted);
    }
    // Reads the settings file afresh on each call, so the checks see what was really saved and not
    // values held in memory by the main window.
    static IniFile fileOnDisk()
    {
        IniFile ini;
        ini.load(AppPaths::settingsFile());
        return ini;
    }

    test::TempDataDir data;
    std::unique_ptr<test::TempDatabase> db;
    std::unique_ptr<TForm_1HV2> window;
    std::unique_ptr<TDM> dm;
    TForm_Opcje *options = nullptr;
    // One entry for each chartReloadRequested signal: the seasons flag and the booking number, in
    // the order they arrived.
    QList<QPair<bool, qint64>> reloads;
};

TEST_F(OptionsFromMainWindow, IsTheProgramsInstanceEditingTheMainWindowsSettings)
{
    // Compares addresses, not contents: the options window must edit the main window's own
    // objects, so that a change made with OK is at once the program's current setting.
    EXPECT_EQ(TForm_Opcje::instance(), options);
    EXPECT_EQ(options->chartSettings(), &window->chartSettings());
    EXPECT_EQ(options->chartRange(), &window->chartRange());
}

TEST_F(OptionsFromMainWindow, UncheckingColumnResizingWritesSkalujKolumnyFalse)
{
    ASSERT_TRUE(window->chartSettings().skalujKolumny);
    runOptions([](TForm_Opcje *w) {
        EXPECT_TRUE(w->resizeColumnsCheck()->isChecked());
        w->resizeColumnsCheck()->click();
        w->okButton()->click();
    });
    EXPECT_FALSE(window->chartSettings().skalujKolumny);
    EXPECT_TRUE(window->chartSettings().skalujWiersze);
    const IniFile ini = fileOnDisk();
    ASSERT_TRUE(ini.hasKey("Grafik", "SkalujKolumny"));
    // The fallback given to each read is the opposite of the expected value, so a missing key
    // fails the test instead of passing by default.
    EXPECT_FALSE(ini.readBool("Grafik", "SkalujKolumny", true));
    EXPECT_TRUE(ini.readBool("Grafik", "SkalujWiersze", false));
}

TEST_F(OptionsFromMainWindow, DaysBeforeAndAfterSetTheIndividualRange)
{
    ChartRange &range = window->chartRange();
    // Set first so that start and end are worked out from the two day counts. With a chart date of
    // 10 June, 5 days before and 20 after give 5 June to 30 June.
    range.setKind(ChartRange::Individual);
    const QDate chartDate = range.chartDate();
    runOptions([](TForm_Opcje *w) {
        w->daysBeforeEdit()->setValue(5);
        w->daysAfterEdit()->setValue(20);
        w->okButton()->click();
    });
    EXPECT_EQ(range.start(), chartDate.addDays(-5));
    EXPECT_EQ(range.end(), chartDate.addDays(20));
    const IniFile ini = fileOnDisk();
    // The fallback of -1 lies outside the 0 to 100 the spin boxes allow, so it cannot be taken for
    // a saved value.
    EXPECT_EQ(ini.readInt("Grafik", "DniPrzed", -1), 5);
    EXPECT_EQ(ini.readInt("Grafik", "DniPo", -1), 20);
    // The pickers show the new range and the chart reloads with the seasons.
    auto *startEdit = window->findChild<QDateEdit *>(QStringLiteral("dtpGrafikOd"));
    auto *endEdit = window->findChild<QDateEdit *>(QStringLiteral("dtpGrafikDo"));
    ASSERT_NE(startEdit, nullptr);
    ASSERT_NE(endEdit, nullptr);
    EXPECT_EQ(startEdit->date(), chartDate.addDays(-5));
    EXPECT_EQ(endEdit->date(), chartDate.addDays(20));
    ASSERT_EQ(reloads.size(), 1);
    EXPECT_EQ(reloads.front(), qMakePair(true, qint64(0)));
}

TEST_F(OptionsFromMainWindow, AnulujLeavesTheSettingsButTheChartReloads)
{
    // A copy, not a reference: it has to keep the values from before the window opened for the
    // comparison afterwards.
    const ChartSettings before = window->chartSettings();
    const int daysBefore = window->chartRange().daysBefore();
    runOptions([](TForm_Opcje *w) {
        w->daysBeforeEdit()->setValue(w->daysBeforeEdit()->value() + 3);
        w->placesCheck()->click();
        w->iconsChoice()->button(1)->click();
        w->cancelButton()->click();
    });
    EXPECT_TRUE(window->chartSettings() == before);
    EXPECT_EQ(window->chartRange().daysBefore(), daysBefore);
    // The main window asks for one reload with the seasons after the options window closes, even
    // when nothing was written. Do not make the reload depend on the result of Show without
    // changing this test.
    ASSERT_EQ(reloads.size(), 1);
    EXPECT_EQ(reloads.front(), qMakePair(true, qint64(0)));
}

} // namespace
