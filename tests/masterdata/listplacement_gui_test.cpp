// Where the list windows open: with nothing saved, centred over the main
// window and wide enough for their columns; a saved placement wins.
#include "data/base/IniFile.h"
#include "masterdata/ui/TForm_Klienci.h"
#include "masterdata/ui/TForm_Pokoje.h"
#include "masterdata/ui/TForm_PokojeNPosprzatane.h"
#include "masterdata/ui/TForm_Sezony.h"
#include "masterdata/ui/TForm_Standardy.h"
#include "masterdata/ui/TForm_StawkiVAT.h"
#include "reservations/ui/TForm_ListaRezerwacji.h"

#include "support/MasterListFixture.h"
#include "support/NextModal.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace hv;
using hv::test::NextModal;

namespace {

// Opens list windows over a main window at a known spot and checks their geometry while they are
// modal. listWindow() wraps a concrete class in callables that take a plain QDialog, and
// listWindows() makes the table the tests loop over. openAndLook() arms the check, opens the
// window and closes it again. Placement goes in through loadSettings before the first opening and
// comes out through saveSettings; both are empty for windows without settings, so they are tested
// before being called.
struct ListWindow
{
    const char *name;
    // The caller takes ownership in a unique_ptr although the window also has a parent. This works
    // because the window is destroyed before the fixture's main window, and a destroyed QObject
    // removes itself from its parent.
    std::function<QDialog *(QWidget *parent)> make;
    std::function<void(QDialog *)> execute;   // opens it as the main window does (modal)
    std::function<ListGrid *(QDialog *)> grid;
    std::function<void(QDialog *, IniFile &)> loadSettings;   // empty: the window keeps none
    std::function<void(QDialog *, IniFile &)> saveSettings;
    // Filled in only together with the two settings callables, so it may be used only after one of
    // them has been found set.
    QString placementSection;
};

// The callables downcast without a check, so they may be given only a dialog that make of the same
// entry created.
template <typename W>
ListWindow listWindow(const char *name, std::function<void(W *)> execute, bool withSettings)
{
    ListWindow l;
    l.name = name;
    l.make = [](QWidget *parent) -> QDialog * { return new W(parent); };
    l.execute = [execute](QDialog *d) { execute(static_cast<W *>(d)); };
    l.grid = [](QDialog *d) { return static_cast<W *>(d)->grid(); };
    // Has to be decided at compile time: for a class that is not a SettingsParticipant, the calls
    // below might not compile at all. withSettings then leaves out a class at run time.
    if constexpr (std::is_base_of_v<SettingsParticipant, W>) {
        if (withSettings) {
            l.loadSettings = [](QDialog *d, IniFile &ini) { static_cast<W *>(d)->loadSettings(ini); };
            l.saveSettings = [](QDialog *d, IniFile &ini) { static_cast<W *>(d)->saveSettings(ini); };
            l.placementSection = W::placementSection();
        }
    }
    return l;
}

// The order matters: WideColumnsWidenTheWindowUpToTheScreen picks its window by index 3.
QList<ListWindow> listWindows()
{
    return {
        listWindow<TForm_Klienci>("Klienci", [](TForm_Klienci *w) { w->execute(TForm_Klienci::ListMode, 0); }, true),
        listWindow<TForm_Pokoje>("Pokoje", [](TForm_Pokoje *w) { w->execute(TForm_Pokoje::ListMode, 0); }, true),
        listWindow<TForm_Standardy>("Standardy", [](TForm_Standardy *w) { w->execute(TForm_Standardy::ListMode, 0); },
                                    true),
        listWindow<TForm_StawkiVAT>("Stawki VAT", [](TForm_StawkiVAT *w) { w->execute(TForm_StawkiVAT::ListMode, 0); },
                                    false),
        listWindow<TForm_Sezony>("Sezony", [](TForm_Sezony *w) { w->execute(); }, true),
        listWindow<TForm_PokojeNPosprzatane>("Pokoje nieposprzątane",
                                             [](TForm_PokojeNPosprzatane *w) { w->execute(); }, false),
        listWindow<TForm_ListaRezerwacji>(
            "Lista rezerwacji",
            [](TForm_ListaRezerwacji *w) { w->execute(TForm_ListaRezerwacji::BrowseMode, 0, 0, QString()); }, true),
    };
}

class ListPlacementTest : public hv::test::MasterListFixture
{
protected:
    void SetUp() override
    {
        MasterListFixture::SetUp();
        // The main window away from the screen's centre and corner.
        main.setWindowTitle(QStringLiteral("Halvora"));
        // With an available area starting at 0,0, the main window spans x 60 to 479, so its centre
        // is near 269. A list 600 wide centred there would start left of the screen and has to be
        // held at the edge, a case the centring test allows for.
        main.setGeometry(avail().left() + 60, avail().top() + 80, 420, 300);
        main.show();
        // The tests read the main window's frameGeometry(), which can be relied on only once the
        // window is on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    }

    // The available geometry leaves out areas such as taskbars, so windows are expected to stay
    // clear of these too.
    static QRect avail() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // Opens the window modally and hands it to look while it is open.
    static void openAndLook(const ListWindow &l, QDialog *w, const std::function<void()> &look)
    {
        // Becomes true only if the modal window that appeared is w itself. If another one came up,
        // or none, the expectation after execute fails.
        bool looked = false;
        NextModal inside([&](QWidget *modal) {
            if (modal == w) {
                look();
                looked = true;
            }
            // Outside the condition, so w is closed even when the modal window was a different
            // one.
            w->reject();
        });
        l.execute(w);
        EXPECT_TRUE(looked) << l.name;
    }

    QWidget main;
};

TEST_F(ListPlacementTest, WithNothingSavedOpensCentredOverTheMainWindowShowingItsColumns)
{
    for (const ListWindow &l : listWindows()) {
        SCOPED_TRACE(l.name);
        std::unique_ptr<QDialog> w(l.make(&main));
        IniFile empty;
        if (l.loadSettings)
            l.loadSettings(w.get(), empty);
        openAndLook(l, w.get(), [&] {
            // The window system may add a frame; that goes on the screen too.
            const QRect f = w->frameGeometry();
            const QRect g = w->geometry();
            // The largest frame margin plus one pixel for rounding, because the centre of the
            // inner area is compared with the centre of the main window's frame. With margins of 1
            // left, 30 top, 1 right and 1 bottom, the slack is 31.
            const int slack = 1 + std::max({g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                                            f.bottom() - g.bottom()});
            const QPoint centre = main.frameGeometry().center();
            // Within the screen and centred over the main window, except where
            // the screen's edge holds it back (or it cannot be made that small).
            if (w->minimumWidth() + f.width() - g.width() <= avail().width()) {
                EXPECT_GE(f.left(), avail().left());
                EXPECT_LE(f.right(), avail().right());
                // A frame that touches an edge may have been pushed there, so its centre says
                // nothing. QRect's right() is the last pixel inside, so equality means touching.
                if (f.left() != avail().left() && f.right() != avail().right()) {
                    EXPECT_LE(std::abs(g.center().x() - centre.x()), slack);
                }
            }
            if (w->minimumHeight() + f.height() - g.height() <= avail().height()) {
                EXPECT_GE(f.top(), avail().top());
                EXPECT_LE(f.bottom(), avail().bottom());
                if (f.top() != avail().top() && f.bottom() != avail().bottom()) {
                    EXPECT_LE(std::abs(g.center().y() - centre.y()), slack);
                }
            }
            // Every shown column in view, unless the screen is too narrow.
            ListGrid *grid = l.grid(w.get());
            // The header's length is the sum of its shown columns; a viewport at least as wide
            // needs no horizontal scrolling. A window filling the whole width may have to scroll.
            if (f.width() < avail().width()) {
                EXPECT_GE(grid->viewport()->width(), grid->horizontalHeader()->length());
            }
        });
    }
}

TEST_F(ListPlacementTest, WideColumnsWidenTheWindowUpToTheScreen)
{
    // at() counts from zero, so this is the fourth entry of listWindows().
    const ListWindow l = listWindows().at(3);   // Stawki VAT: narrow by default
    std::unique_ptr<QDialog> w(l.make(&main));
    ListGrid *grid = l.grid(w.get());
    // Set before opening, because the window's width is worked out from its columns when it opens.
    grid->setFieldWidth(QStringLiteral("STAWKA"), 400);
    openAndLook(l, w.get(), [&] {
        EXPECT_GT(w->width(), 400);
        EXPECT_GE(grid->viewport()->width(), grid->horizontalHeader()->length());
    });
    grid->setFieldWidth(QStringLiteral("STAWKA"), avail().width() * 2);
    // A second window, so that the very wide column is met at a first opening and not after an
    // earlier placement.
    std::unique_ptr<QDialog> wide(l.make(&main));
    l.grid(wide.get())->setFieldWidth(QStringLiteral("STAWKA"), avail().width() * 2);
    openAndLook(l, wide.get(), [&] {
        // The column alone is twice the available width, for example 3840 on 1920, so the frame
        // must stop at exactly 1920.
        EXPECT_EQ(wide->frameGeometry().width(), avail().width());
        EXPECT_TRUE(avail().contains(wide->frameGeometry()));
    });
}

TEST_F(ListPlacementTest, SavedPlacementWinsAndIsKept)
{
    for (const ListWindow &l : listWindows()) {
        if (!l.loadSettings)
            continue;
        SCOPED_TRACE(l.name);
        std::unique_ptr<QDialog> w(l.make(&main));
        // A size the window can take (not below its minimum) that fits the screen.
        const QRect saved(avail().left() + 30, avail().top() + 40, std::max(500, w->minimumSizeHint().width()),
                          std::max(300, w->minimumSizeHint().height()));
        // Allows for a frame around the saved inner area. At the smallest size tested, 500 by 300,
        // the available area must be at least 30 + 500 + 8 = 538 wide and 40 + 300 + 8 = 348 high.
        if (!avail().contains(saved.marginsAdded(QMargins(8, 30, 8, 8))))
            continue;   // this screen is too small for the window
        IniFile ini;
        // The four values describe the inner area without the frame, as the comparison with
        // geometry() below shows.
        ini.writeInt(l.placementSection, QStringLiteral("OdLewej"), saved.x());
        ini.writeInt(l.placementSection, QStringLiteral("OdGory"), saved.y());
        ini.writeInt(l.placementSection, QStringLiteral("Szer"), saved.width());
        ini.writeInt(l.placementSection, QStringLiteral("Wys"), saved.height());
        l.loadSettings(w.get(), ini);
        openAndLook(l, w.get(), [&] { EXPECT_EQ(w->geometry(), saved); });
        // Opened again after the user moved it: where the user left it.
        const QRect moved = saved.translated(20, 10);
        // Moves the closed window in place of the user. The settings are not loaded again, so the
        // next opening must keep the window's own geometry and not return to the loaded one.
        w->setGeometry(moved);
        openAndLook(l, w.get(), [&] { EXPECT_EQ(w->geometry(), moved); });
        IniFile out;
        l.saveSettings(w.get(), out);
        // The -1 is what comes back if the key was not written. The expected value is the
        // available area's left edge plus 30 + 20.
        EXPECT_EQ(out.readInt(l.placementSection, QStringLiteral("OdLewej"), -1), moved.x());
        EXPECT_EQ(out.readInt(l.placementSection, QStringLiteral("Szer"), -1), moved.width());
    }
}

TEST_F(ListPlacementTest, AWindowNeverOpenedSavesNoPlacement)
{
    for (const ListWindow &l : listWindows()) {
        if (!l.saveSettings)
            continue;
        SCOPED_TRACE(l.name);
        std::unique_ptr<QDialog> w(l.make(&main));
        IniFile empty;
        // Loading from an empty file must not count as having a placement.
        l.loadSettings(w.get(), empty);
        IniFile out;
        l.saveSettings(w.get(), out);
        // Else the next start would find it "saved" in the screen's corner.
        EXPECT_FALSE(out.hasKey(l.placementSection, QStringLiteral("OdLewej")));
        EXPECT_FALSE(out.hasKey(l.placementSection, QStringLiteral("Szer")));

        // Nothing to check inside; the window only needs to have been open once for its placement
        // to be worth saving.
        openAndLook(l, w.get(), [] {});
        // Writes to the same object that has just been shown to lack these keys, so a value found
        // now comes from this save.
        l.saveSettings(w.get(), out);
        EXPECT_EQ(out.readInt(l.placementSection, QStringLiteral("OdLewej"), -1), w->normalGeometry().x());
    }
}

} // namespace
