#pragma once

#include <QtGlobal>

#include <functional>

class QAction;
class QWidget;

namespace hv {

namespace fb { class Dataset; }

// Adding, editing and deleting a row of a list in the record editor, the
// same in every window that keeps a table. Each step brings the actions up
// to date first and runs only while its action is enabled; a failure is
// reported under the step's tag. After the editor a row it did not save is
// dropped, the list reopens on the current row and the window catches up.
struct RecordSteps
{
    fb::Dataset *dataset = nullptr;
    const char *addTag = "";
    const char *editTag = "";
    const char *deleteTag = "";
    std::function<void()> appendRow;        // appends the new row with its starting values
    std::function<void()> runEditor;        // the record editor on the current row
    std::function<void()> afterEditor;      // reopens what the editor's choosers may have added
    // Deletes row id in one unit of work, which commits when this returns true.
    std::function<bool(qint64 id)> removeRow;
    // After a delete the list reopens on the row the delete left current
    // (the one that followed) instead of on the deleted row's identifier.
    bool reopenOnFollowingRow = false;

    // The window's side (ListDialog fills what is left empty).
    QAction *addAction = nullptr;
    QAction *editAction = nullptr;
    QAction *deleteAction = nullptr;
    QWidget *focusOnAdd = nullptr;          // takes the focus before the row is appended
    std::function<void()> updateActions;    // run before each step
    std::function<void()> afterStep;        // after a step's reopening; updateActions when empty
    // Puts the dataset on the row edit and delete work on, where that is not
    // simply the list's current row.
    std::function<void()> locateCurrent;
};

namespace recordsteps {

void add(const RecordSteps &steps);
void edit(const RecordSteps &steps);
// Deletes through removeRow, then reopens the list (see reopenOnFollowingRow).
void remove(const RecordSteps &steps);

} // namespace recordsteps

} // namespace hv
