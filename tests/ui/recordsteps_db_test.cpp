// The add and edit steps every list window shares: a record editor that fails
// leaves no half-made row behind, the failure is reported under the step's tag,
// and the window catches up.
#include "data/Session.h"
#include "data/fb/Dataset.h"
#include "ui/lists/RecordSteps.h"

#include "support/ServicesFixture.h"

#include <QAction>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace hv;

namespace {

class RecordStepsTest : public test::ServicesFixture
{
protected:
    QString fixture() const override
    {
        return QStringLiteral("insert into STAWKIVAT (ID, STAWKA, ZWOL) values (1, 8, 'N');\n"
                              "set generator GEN_STAWKIVAT_ID to 1;\n");
    }

    void SetUp() override
    {
        ServicesFixture::SetUp();
        list = std::make_unique<fb::Dataset>(session.transaction());
        list->setSql(QStringLiteral("select ID, STAWKA, ZWOL from STAWKIVAT\norder by ID"));
        list->open();
        add.setEnabled(true);
        edit.setEnabled(true);
        steps.dataset = list.get();
        steps.addTag = "TEST.ADD.1";
        steps.editTag = "TEST.EDIT.2";
        steps.addAction = &add;
        steps.editAction = &edit;
        steps.appendRow = [this] {
            list->append();
            list->setValue(QStringLiteral("STAWKA"), 23);
            list->setValue(QStringLiteral("ZWOL"), QStringLiteral("N"));
        };
        steps.updateActions = [this] { ++updates; };
        steps.afterStep = [this] { ++caughtUp; };
    }

    std::unique_ptr<fb::Dataset> list;
    QAction add;
    QAction edit;
    RecordSteps steps;
    int updates = 0;
    int caughtUp = 0;
};

TEST_F(RecordStepsTest, AFailingEditorLeavesNoRowAndIsReportedUnderTheStepsTag)
{
    struct Case { const char *name; bool adding; const char *tag; };
    const Case cases[] = {{"add", true, "TEST.ADD.1"}, {"edit", false, "TEST.EDIT.2"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        updates = caughtUp = 0;
        steps.runEditor = [this] {
            list->setValue(QStringLiteral("STAWKA"), 99);
            throw std::runtime_error("edytor nie działa");
        };
        if (c.adding)
            recordsteps::add(steps);
        else
            recordsteps::edit(steps);
        EXPECT_FALSE(list->isEditing()) << "the unsaved row is dropped";
        EXPECT_EQ(committed(QStringLiteral("select ID, STAWKA from STAWKIVAT order by ID")), QStringList{"1|8.00"});
        EXPECT_EQ(list->rowCount(), 1);
        const QString log = logText();
        EXPECT_TRUE(log.contains(QLatin1String(c.tag)) && log.contains(QStringLiteral("edytor nie działa")))
            << log.toStdString();
        EXPECT_EQ(updates, 1) << "the actions are brought up to date before the step";
        EXPECT_EQ(caughtUp, 1) << "the window catches up after it";
    }
}

TEST_F(RecordStepsTest, ADisabledActionRunsNothing)
{
    add.setEnabled(false);
    bool ran = false;
    steps.runEditor = [&] { ran = true; };
    recordsteps::add(steps);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(list->isEditing());
    EXPECT_EQ(updates, 1);
}

} // namespace
