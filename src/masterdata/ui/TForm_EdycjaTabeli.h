#pragma once

#include <QDialog>

namespace hv {

class ListGrid;

// The generic record editor: one row per column of the caller's list grid,
// over the grid's dataset and its current record (already in insert or edit
// state). Saves with post + commitRetaining.
class TForm_EdycjaTabeli : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_EdycjaTabeli(QWidget *parent = nullptr);
    ~TForm_EdycjaTabeli() override;

    // Builds the rows from grid's columns and current record, shows the dialog
    // modally; true when the record was saved. The record's pending insert or
    // edit is cancelled on return either way.
    bool execute(const QString &title, ListGrid &grid);

    // The program's one instance (created at start-up), for the list windows.
    static TForm_EdycjaTabeli *instance();
};

} // namespace hv
