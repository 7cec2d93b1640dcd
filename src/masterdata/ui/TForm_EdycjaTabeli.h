#pragma once

#include "masterdata/RecordRowKind.h"
#include "ui/grid/ListGrid.h"
#include "ui/SingleInstance.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace hv {

namespace fb { class Dataset; }
class ColorChooser;

// The generic record editor: one row per column of the caller's list grid,
// over the grid's dataset and its current record (already in insert or edit
// state). Saves with post + commitRetaining.
//
// Row kinds: see RowKind; fields of other types are plain text rows named
// by their type (e.g. "ftLargeint").
class TForm_EdycjaTabeli : public QDialog, public SingleInstance<TForm_EdycjaTabeli>
{
    Q_OBJECT
public:
    explicit TForm_EdycjaTabeli(QWidget *parent = nullptr);
    ~TForm_EdycjaTabeli() override;

    // Builds the rows from grid's columns and current record, shows the dialog
    // modally; true when the record was saved. The record's pending insert or
    // edit is cancelled on return either way.
    bool execute(const QString &title, ListGrid &grid);

    // The program's one instance: the one main() created, else one made now
    // with the active main window as parent.
    static TForm_EdycjaTabeli *instance();

    // --- while the dialog is open (e.g. from the caller's before-post handler)
    bool isRunning() const { return m_grid != nullptr; }
    // The value text of the row showing field (as the user sees it in the
    // editor, e.g. "15.06.2000" for a DATADDMM row); empty when no such row.
    QString rowValue(const QString &field) const;
    int rowOf(const QString &field) const;          // -1 when none

    // Called after a row's value changed, also while it is being typed or
    // chosen (field: that row's), and once when the rows are built (field
    // empty), so that the caller can fill in rows that follow from others and
    // show a hint. Holds for the next execute() only.
    using RowWatcher = std::function<void(TForm_EdycjaTabeli &editor, const QString &field)>;
    void setRowWatcher(RowWatcher watcher) { m_watcher = std::move(watcher); }
    // The row's value as it stands now, the text of an open cell editor included;
    // for a STATUS row its code, not its label.
    QString liveValue(const QString &field) const;
    // Sets a row as the user would (a STATUS row by its code); false when there is no such row.
    bool setFieldValue(const QString &field, const QString &value);
    // A line of advice below the rows (hidden when empty); not a message box.
    void setHint(const QString &text);
    QString hint() const;
    QLabel *hintLabel() const { return m_hint; }

    // --- rows, for callers' checks and tests ----------------------------------
    int rowCount() const { return int(m_rows.size()); }
    QString rowCaption(int row) const;
    QString rowField(int row) const;
    RowKind rowKindOf(int row) const;
    QString rowKind(int row) const;                 // the kind's word, or the type name of an Other row
    QString rowValue(int row) const;
    QString rowKey(int row) const;                  // LOOKUP and RELATION rows
    QStringList rowChoices(int row) const;          // the row's parameter lines
    int rowSize(int row) const;
    QString displayText(int row) const;             // what the value cell shows
    int currentRow() const;
    void setCurrentRow(int row);
    bool isModified() const { return m_modified; }

    QTableWidget *table() const { return m_table; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *rowButton(int row) const;          // the "···" button, nullptr when none
    ColorChooser *colorChooser() const { return m_colorChooser; }

    // The kind word of the type names of fields the editor has no kind for.
    static const QStringList &fieldTypeNames();

    // Saves as "OK" does; false (dialog left open) on a missing required
    // value or a failed write.
    bool save();

    // accept() saves first (as "OK"); reject() closes without asking (as "Anuluj").
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class EdycjaTabeliDelegate;
    friend class EdycjaTabeliGrid;

    struct Row
    {
        QString caption;
        QString value;
        QString key;
        QString field;
        RowKind kind = RowKind::Other;
        QString kindWord;             // Other rows: the word or type name they came with
        int size = 0;
        QStringList choices;
        bool required = false;
        bool calculated = false;      // a display-only field of the dataset
        int spinMin = 0;
        int spinMax = 0;
        // LOOKUP rows: the record's key field and the list looked into.
        QString lookupKeyField;
        QPointer<fb::Dataset> lookupList;
        QString lookupListKey;
        QString lookupListResult;
        QString shown;                // display text of DATADDMM rows
        QPushButton *button = nullptr;
    };

    void buildRows();
    // The parts of a row: its kind (from the column's word or the field's
    // type), the choices of its kind, the text shown.
    void setRowKind(Row &row, const GridColumn &col, const fb::DatasetField *field);
    void setRowChoices(Row &row, const GridColumn &col, const fb::DatasetField *field);
    void setRowValue(Row &row, const QVariant &raw, bool heading);
    void showRows();
    void clearRows();
    void layoutWindow();
    void refreshRow(int row);
    // Sets a row's value as an edit by the user would (marks the dialog modified).
    void setRowText(int row, const QString &value, const QString &key = QString(), bool withKey = false);
    // The text of an open cell editor of row, as typed or chosen so far.
    void rowTyped(int row, const QString &text);
    void editorClosed(int row);
    void notifyWatcher(const QString &field);
    bool hasButton(int row) const;
    // Tab and Shift+Tab: the next or previous row becomes current; false
    // past the last row or before the first (the focus then leaves the grid).
    bool stepRow(bool next);
    void rowButtonClicked(int row);
    void chooseLookup(int row);
    void chooseRelation(int row);
    void rebuildLookupChoices(Row &row);
    QString lookupKeyOf(const Row &row, const QString &label) const;
    static QString labelOf(const QStringList &choices, const QString &code);
    void openMemo(int row, const QString &appended);
    void openColor(int row);
    void toggleCheckBox(int row);
    void writeRows();
    void commitEditor();
    void finish(int result);
    void updateSelectionColours();

    QTableWidget *m_table = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_hint = nullptr;
    RowWatcher m_watcher;
    bool m_watching = false;          // inside the watcher: its own changes do not call it again
    int m_typingRow = -1;             // the row whose cell editor holds m_typingText
    QString m_typingText;
    ColorChooser *m_colorChooser = nullptr;
    QTimer m_colorTimer;              // runs 100 ms after the chooser closed
    QTimer m_focusTimer;              // gives the focus back after the text editor
    QMetaObject::Connection m_focusWatch;
    int m_colorRow = -1;
    int m_memoRow = -1;

    std::vector<Row> m_rows;
    QPointer<ListGrid> m_grid;
    QPointer<fb::Dataset> m_dataset;
    bool m_modified = false;
    bool m_finishing = false;
};

} // namespace hv
