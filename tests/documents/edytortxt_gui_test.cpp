// The drop-down text editor: placement over a cell, the counter and its
// limit, and how it ends (OK, Ctrl+Enter, Esc, "Anuluj", a click elsewhere).
#include "documents/ui/TForm_EdytorTXT.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextCursor>
#include <QPointer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using hv::TForm_EdytorTXT;

namespace {

struct Result
{
    int calls = 0;
    bool accepted = false;
    QString text;
};

class EdytorTxtTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->setObjectName(QStringLiteral("Host"));
        host->setGeometry(50, 50, 500, 300);
        host->show();
        QApplication::setActiveWindow(host.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        editor = new TForm_EdytorTXT(host.get());
    }
    void TearDown() override
    {
        if (editor && editor->isVisible())
            editor->close();
        host.reset();   // takes the editor with it
    }

    void open(const QString &text, int maxLength, const QRect &cell = QRect(10, 20, 150, 22))
    {
        editor->open(host.get(), cell, text, maxLength, [this](bool accepted, const QString &t) {
            ++result.calls;
            result.accepted = accepted;
            result.text = t;
        });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    }

    QColor counterColour() const { return editor->counter()->palette().color(QPalette::WindowText); }

    std::unique_ptr<QWidget> host;
    QPointer<TForm_EdytorTXT> editor;
    Result result;
};

TEST_F(EdytorTxtTest, OpensOverTheCellWithTrimmedTextAndCounter)
{
    open(QStringLiteral("  \r\n ul. Długa 5\n80-001 Gdańsk \n\n"), 256);
    EXPECT_EQ(editor->editor()->toPlainText(), QStringLiteral("ul. Długa 5\n80-001 Gdańsk"));
    EXPECT_EQ(editor->counter()->text(), QStringLiteral("25/256"));
    EXPECT_EQ(counterColour(), QColor(Qt::black));
    EXPECT_EQ(editor->editor()->textCursor().position(), 25);   // caret at the end

    // Cell (10,20) 150x22 of the host, widened by 20 and lengthened by 100.
    const QPoint topLeft = host->mapToGlobal(QPoint(10, 20));
    EXPECT_EQ(editor->geometry(), QRect(topLeft, QSize(170, 122)));
    EXPECT_TRUE(editor->windowFlags() & Qt::Popup);
    EXPECT_EQ(editor->minimumSize(), QSize(150, 60));

    QImage shot = editor->grab().toImage();
    shot.save(QStringLiteral("/tmp/edytortxt.png"));
}

TEST_F(EdytorTxtTest, OkAndCtrlEnterAcceptTheText)
{
    open(QStringLiteral("abc"), 0);
    QTest::keyClicks(editor->editor(), QStringLiteral("de"));
    EXPECT_EQ(editor->counter()->text(), QStringLiteral("5/0"));
    EXPECT_EQ(counterColour(), QColor(Qt::black));   // 0 means no limit
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(result.calls, 1);
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.text, QStringLiteral("abcde"));

    open(QStringLiteral("x"), 10);
    QTest::keyClick(editor->editor(), Qt::Key_Return);   // a plain Enter is a line break
    QTest::keyClicks(editor->editor(), QStringLiteral("y"));
    QTest::keyClick(editor->editor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(result.calls, 2);
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.text, QStringLiteral("x\ny"));
}

TEST_F(EdytorTxtTest, CancelEscAndAClickElsewhereDoNotAccept)
{
    struct Case
    {
        const char *name;
        std::function<void(EdytorTxtTest &)> close;
    };
    const std::vector<Case> cases{
        {"Anuluj", [](EdytorTxtTest &t) { QTest::mouseClick(t.editor->cancelButton(), Qt::LeftButton); }},
        {"Esc", [](EdytorTxtTest &t) { QTest::keyClick(t.editor->editor(), Qt::Key_Escape); }},
        {"click elsewhere",
         [](EdytorTxtTest &t) {
             // Well outside the editor's rectangle, on the host window, as
             // the window system delivers it (a popup sees it first).
             QTest::mouseClick(t.host->windowHandle(), Qt::LeftButton, {}, QPoint(450, 280));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        result = Result();
        open(QStringLiteral("abc"), 50);
        QTest::keyClicks(editor->editor(), QStringLiteral("123"));
        c.close(*this);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !editor->isVisible(); }, 2000));
        EXPECT_EQ(result.calls, 1);
        EXPECT_FALSE(result.accepted);
        EXPECT_EQ(result.text, QStringLiteral("abc123"));
    }
}

TEST_F(EdytorTxtTest, LimitStopsTypingAndPastingButALongStartShowsRed)
{
    open(QStringLiteral("abcdefgh"), 10);
    QTest::keyClicks(editor->editor(), QStringLiteral("ijklm"));
    EXPECT_EQ(editor->editor()->toPlainText(), QStringLiteral("abcdefghij"));
    EXPECT_EQ(editor->counter()->text(), QStringLiteral("10/10"));
    EXPECT_EQ(counterColour(), QColor(Qt::black));
    // A paste in the middle is cut to what still fits.
    QTest::keyClick(editor->editor(), Qt::Key_Backspace);
    QTest::keyClick(editor->editor(), Qt::Key_Backspace);
    QTextCursor c = editor->editor()->textCursor();
    c.setPosition(2);
    editor->editor()->setTextCursor(c);
    editor->editor()->insertPlainText(QStringLiteral("XYZ"));
    EXPECT_EQ(editor->editor()->toPlainText(), QStringLiteral("abXYcdefgh"));
    editor->close();

    // Longer than allowed from the start: red, and it cannot grow.
    open(QStringLiteral("0123456789ABC"), 10);
    EXPECT_EQ(editor->counter()->text(), QStringLiteral("13/10"));
    EXPECT_EQ(counterColour(), QColor(Qt::red));
    QTest::keyClicks(editor->editor(), QStringLiteral("D"));
    EXPECT_EQ(editor->editor()->toPlainText(), QStringLiteral("0123456789ABC"));
    QTest::keyClick(editor->editor(), Qt::Key_Backspace);
    QTest::keyClick(editor->editor(), Qt::Key_Backspace);
    QTest::keyClick(editor->editor(), Qt::Key_Backspace);
    EXPECT_EQ(editor->counter()->text(), QStringLiteral("10/10"));
    EXPECT_EQ(counterColour(), QColor(Qt::black));
    QTest::keyClicks(editor->editor(), QStringLiteral("E"));
    EXPECT_EQ(editor->counter()->text(), QStringLiteral("10/10"));
}

TEST_F(EdytorTxtTest, PlacementKeepsInsideTheWorkArea)
{
    const QRect area(0, 0, 800, 600);
    // Ordinary cell.
    EXPECT_EQ(TForm_EdytorTXT::placement(QRect(100, 100, 200, 22), area), QRect(100, 100, 220, 122));
    // Near the lower edge: shortened to end at the bottom, not moved up.
    EXPECT_EQ(TForm_EdytorTXT::placement(QRect(100, 550, 200, 22), area), QRect(100, 550, 220, 50));
    // Near the right edge: narrowed; left of and above the area: clipped.
    EXPECT_EQ(TForm_EdytorTXT::placement(QRect(700, 100, 200, 22), area), QRect(700, 100, 100, 122));
    EXPECT_EQ(TForm_EdytorTXT::placement(QRect(-30, -10, 200, 22), area), QRect(0, 0, 190, 112));

    // The real window near the screen's bottom.
    const QRect screen = host->screen()->availableGeometry();
    host->move(screen.left() + 20, screen.bottom() - 200);
    QTest::qWait(20);
    const QRect cell(10, 100, 150, 22);
    open(QStringLiteral("x"), 5, cell);
    EXPECT_EQ(editor->frameGeometry().bottom(), screen.bottom());
    EXPECT_EQ(editor->geometry().top(), host->mapToGlobal(cell.topLeft()).y());
}

TEST_F(EdytorTxtTest, InstanceIsCreatedWhenMainDidNot)
{
    // The fixture's editor was the first one made, so it is the instance.
    EXPECT_EQ(TForm_EdytorTXT::instance(), editor.data());
    delete editor;
    // Without a main window the one made now has no parent, and stays the one.
    std::unique_ptr<TForm_EdytorTXT> made(TForm_EdytorTXT::instance());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parentWidget(), nullptr);
    EXPECT_EQ(TForm_EdytorTXT::instance(), made.get());
    made->open(host.get(), QRect(0, 0, 100, 20), QStringLiteral("abc"), 3, nullptr);
    EXPECT_EQ(made->parentWidget(), host.get());   // belongs to the owner's window while shown
    made->close();
    made->setParent(nullptr);
}

} // namespace
