#include "ui/lists/RecordSteps.h"

#include "data/DataServices.h"
#include "data/UnitOfWork.h"
#include "data/fb/Dataset.h"
#include "ui/lists/MasterListKit.h"

#include <QAction>
#include <QWidget>

namespace hv::recordsteps {

namespace {

bool enabled(const RecordSteps &steps, QAction *action)
{
    if (steps.updateActions)
        steps.updateActions();
    return action && action->isEnabled();
}

void catchUp(const RecordSteps &steps)
{
    if (steps.afterStep)
        steps.afterStep();
    else if (steps.updateActions)
        steps.updateActions();
}

void cancelPending(fb::Dataset &dataset)
{
    try {
        if (dataset.isEditing())
            dataset.cancel();
    } catch (const std::exception &) {
    }
}

// The editor on the row appended or put in edit state; its failure is the step's.
void runEditor(const RecordSteps &steps, const char *tag)
{
    try {
        steps.runEditor();
        cancelPending(*steps.dataset);
        if (steps.afterEditor)
            steps.afterEditor();
        TDM::instance().ReopenAndLocate(*steps.dataset, steps.dataset->currentId());
    } catch (const std::exception &e) {
        cancelPending(*steps.dataset);
        masterlist::report(tag, e);
    }
    catchUp(steps);
}

} // namespace

void add(const RecordSteps &steps)
{
    if (!enabled(steps, steps.addAction))
        return;
    if (steps.focusOnAdd)
        steps.focusOnAdd->setFocus(Qt::OtherFocusReason);
    try {
        steps.appendRow();
    } catch (const std::exception &e) {
        cancelPending(*steps.dataset);
        masterlist::report(steps.addTag, e);
        catchUp(steps);
        return;
    }
    runEditor(steps, steps.addTag);
}

void edit(const RecordSteps &steps)
{
    if (!enabled(steps, steps.editAction))
        return;
    if (steps.locateCurrent)
        steps.locateCurrent();
    try {
        steps.dataset->edit();
    } catch (const std::exception &e) {
        masterlist::report(steps.editTag, e);
        return;
    }
    runEditor(steps, steps.editTag);
}

void remove(const RecordSteps &steps)
{
    if (!enabled(steps, steps.deleteAction))
        return;
    if (steps.locateCurrent)
        steps.locateCurrent();
    const qint64 id = steps.dataset->currentId();
    try {
        UnitOfWork unit(steps.dataset->transaction());
        if (steps.removeRow(id))
            unit.commit();
    } catch (const std::exception &e) {
        masterlist::report(steps.deleteTag, e);
    }
    TDM::instance().ReopenAndLocate(*steps.dataset, steps.reopenOnFollowingRow ? 0 : id);
    catchUp(steps);
}

} // namespace hv::recordsteps
