// "Drukuj..." of the clients, rooms and rooms-to-clean windows: the real
// print window with the supplied templates, the rows in the list's order, the
// variables each window answers, the list left where it was.
#include "data/base/AppPaths.h"
#include "data/fb/Dataset.h"
#include "data/fb/Statement.h"
#include "documents/report/PageModel.h"
#include "documents/ui/TForm_Drukuj.h"
#include "masterdata/ui/TForm_Pokoje.h"
#include "masterdata/ui/TForm_PokojeNPosprzatane.h"
#include "masterdata/ui/TForm_Standardy.h"
#include "ui/grid/ListGrid.h"

#include "support/MasterListFixture.h"
#include "support/PrintCapture.h"
#include "support/ScriptedPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

using namespace hv;

namespace {

class ListPrintingTest : public hv::test::MasterListFixture
{
protected:
    void SetUp() override
    {
        MasterListFixture::SetUp();
        AppPaths::setProgramFolderOverride(QStringLiteral(HV_PROGRAM_DIR));
    }
    void TearDown() override
    {
        AppPaths::setProgramFolderOverride(QString());
        MasterListFixture::TearDown();
    }

    // The room numbers printed, in their order on the page.
    static QStringList numbers(const report::Page &page)
    {
        static const QRegularExpression number(QStringLiteral("^[12]0[1-3]$"));
        QStringList out;
        for (const report::PageItem &item : page.items) {
            if (item.kind == report::ObjectKind::Text && number.match(item.text.plainText()).hasMatch())
                out << item.text.plainText();
        }
        return out;
    }
    // Ctrl+P in the list, as a user prints it.
    static test::PrintCapture printFrom(ListGrid *grid)
    {
        return test::capturePrint(grid, [grid] {
            focusOn(grid);
            QTest::keyClick(grid, Qt::Key_P, Qt::ControlModifier);
        });
    }
};

} // namespace

TEST_F(ListPrintingTest, RoomsPrintInTheirOrderWithActiveAskedPerRowAndTheListStaysOnItsRoom)
{
    TForm_Standardy standards;
    TForm_Pokoje rooms;
    rooms.openWindow(TForm_Pokoje::ListMode, 14);
    show(&rooms);
    ASSERT_EQ(rooms.rooms()->currentId(), 14);

    const test::PrintCapture printed = printFrom(rooms.grid());
    ASSERT_TRUE(printed.shown);
    EXPECT_TRUE(printed.listFrozen);
    ASSERT_EQ(printed.pages.size(), 1);
    const QString text = printed.text();
    EXPECT_TRUE(text.contains(QStringLiteral("Lista pokoi"))) << text.toStdString();
    // The list's title names its job and its PDF.
    EXPECT_EQ(printed.documentName, QStringLiteral("Lista pokoi"));
    EXPECT_EQ(printed.pdfName, QStringLiteral("Lista pokoi.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Strona 1/1")));
    // In the list's order (KOLEJ), each with its own "Aktywny".
    EXPECT_EQ(numbers(printed.pages[0]), QStringList({"101", "102", "103", "201", "202"}));
    struct Case { const char *number; bool active; };
    for (const Case &c : {Case{"101", true}, Case{"102", true}, Case{"103", false}, Case{"201", true}}) {
        const QStringList row = test::printedRowOf(printed.pages[0], QString::fromLatin1(c.number));
        ASSERT_FALSE(row.isEmpty()) << c.number;
        EXPECT_EQ(row.contains(QStringLiteral("Tak")), c.active) << c.number << " " << row.join('|').toStdString();
    }
    EXPECT_TRUE(test::printedRowOf(printed.pages[0], QStringLiteral("101")).contains(QStringLiteral("Jedynka")));

    // The list is back on its room, thawed, and its grid shows it.
    EXPECT_EQ(rooms.rooms()->currentId(), 14);
    EXPECT_FALSE(rooms.grid()->isFrozen());
    EXPECT_EQ(rooms.grid()->currentIndex().row(), rooms.rooms()->recNo());
    rooms.closeWindow();
}

TEST_F(ListPrintingTest, RoomsToCleanPrintTheListedRoomsAndTheFilterOfTheButtons)
{
    TForm_PokojeNPosprzatane window;
    window.openWindow();
    show(&window);
    // The property's name as the database holds it when printing (another workstation may have changed it).
    tdm->SetParam(QStringLiteral("DaneObiektu"), QStringLiteral("ObjNazwa"), QStringLiteral("Pensjonat Jodła¦Zakopane"));
    test::PrintCapture printed = printFrom(window.grid());
    ASSERT_EQ(printed.pages.size(), 1);
    QString text = printed.text();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Pensjonat Jodła\nZakopane\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Pokoje nieposprzątane, aktywne"))) << text.toStdString();
    // Not cleaned and in use: 102 and 201; 103 is out of use, 101 and 202 are clean.
    EXPECT_EQ(numbers(printed.pages[0]), QStringList({"102", "201"}));
    EXPECT_EQ(printed.pdfName, QString::fromUtf8("Pokoje do sprzątania.pdf"));

    window.notCleanedButton()->click();
    window.activeButton()->click();
    printed = printFrom(window.grid());
    ASSERT_EQ(printed.pages.size(), 1);
    text = printed.text();
    EXPECT_FALSE(text.contains(QStringLiteral("Filtr"))) << text.toStdString();
    EXPECT_EQ(numbers(printed.pages[0]), QStringList({"101", "102", "103", "201", "202"}));
    window.closeWindow();
}

TEST_F(ListPrintingTest, ABrokenTemplateIsReportedAndTheListGoesOn)
{
    QTemporaryDir program;
    ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("Reports")));
    QFile broken(program.filePath(QStringLiteral("Reports/PokojeNP.hvr")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<report>\n<band type=\"data\" height=\"5\">\n</report>\n");
    broken.close();
    AppPaths::setProgramFolderOverride(program.path() + u'/');

    TForm_PokojeNPosprzatane window;
    window.openWindow();
    show(&window);
    ASSERT_TRUE(window.dataset()->locate(qint64(14)));
    test::ScriptedPrompts prompts;
    prompts.expectWarn(std::nullopt);
    EXPECT_FALSE(printFrom(window.grid()).shown);
    ASSERT_EQ(prompts.count(test::ScriptedPrompts::Kind::Warn), 1);
    const QString message = prompts.callsOf(test::ScriptedPrompts::Kind::Warn).front().text;
    EXPECT_TRUE(message.contains(QStringLiteral("PokojeNP.hvr"))) << message.toStdString();
    EXPECT_EQ(prompts.callsOf(test::ScriptedPrompts::Kind::Warn).front().caption, QStringLiteral("PNP.aDrukuj"));
    EXPECT_EQ(window.dataset()->currentId(), 14);
    EXPECT_FALSE(window.grid()->isFrozen());
    window.closeWindow();
}
