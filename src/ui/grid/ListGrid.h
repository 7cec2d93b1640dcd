#pragma once

#include "data/fb/Dataset.h"
#include "ui/grid/GridColumn.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QTableView>
#include <functional>

namespace hv::fb {
class DatasetModel;
}

namespace hv {

class ListScrollBar;
class SortHeader;

// The list grid of the list windows: a table view over a Dataset with
// described columns (grid order, widths, hidden and fixed key columns), the
// dataset's current row as the grid's current row, type-to-find in the
// current column with the found text highlighted, a sort mark in the header
// and the cell painters of its columns.
//
// The column state lives here, not in the header, so it survives the model
// resets of every reopen; the header is brought in line with it.
class ListGrid : public QTableView
{
    Q_OBJECT

public:
    enum class SortTrigger { DoubleClick, Click };

    explicit ListGrid(QWidget *parent = nullptr);
    ~ListGrid() override;

    // --- data -------------------------------------------------------------
    // Shows the dataset through a DatasetModel owned by the grid.
    void setDataset(fb::Dataset *dataset);
    fb::Dataset *dataset() const { return m_dataset; }
    fb::DatasetModel *datasetModel() const { return m_model; }
    // While frozen the grid neither follows the dataset's current row nor
    // repaints (a printout walks every row); thawing shows the row it ends on.
    void freeze();
    void thaw();
    bool isFrozen() const { return m_frozen > 0; }

    // --- columns, in grid order -------------------------------------------
    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &gridColumns() const { return m_columns; }
    int gridColumnCount() const { return int(m_columns.size()); }
    const GridColumn &gridColumn(int position) const { return m_columns.at(position); }
    const GridColumn *findColumn(const QString &field) const;   // case-insensitive; nullptr when absent
    // A caller may adjust a description (editor bounds, read-only) before opening the record editor.
    GridColumn *mutableColumn(const QString &field) { return columnFor(field); }
    int columnPosition(const QString &field) const;              // -1 when absent
    QStringList columnOrder() const;                             // field names in grid order
    QStringList visibleFields() const;                           // shown columns in grid order
    // Moves the column at position from to position to (others shift).
    void moveGridColumn(int from, int to);
    bool isFieldVisible(const QString &field) const;
    // Fixed columns stay hidden whatever is asked.
    void setFieldVisible(const QString &field, bool visible);
    int fieldWidth(const QString &field) const;                  // -1 when absent
    // Widths are never below minimumWidth(): the header's text shows whole.
    void setFieldWidth(const QString &field, int width);
    int minimumWidth(const GridColumn &column) const;
    // Whether the list can be ordered by the field: a grid column, not
    // marked unsortable, and (once the dataset is open) a column of the select.
    bool isSortableField(const QString &field) const;

    // Settings section of the layout: the explicit one, else the window's
    // object name + "_" + the grid's object name (e.g. Form_Klienci_DBGrid1).
    QString layoutSection() const;
    void setLayoutSection(const QString &section) { m_layoutSection = section; }

    // The first grid column keeps its place when columns are dragged (default on).
    void setFirstColumnPinned(bool pinned) { m_firstPinned = pinned; }
    bool isFirstColumnPinned() const { return m_firstPinned; }

    // --- cells ------------------------------------------------------------
    const GridColumn *columnAt(const QModelIndex &index) const;
    QModelIndex cellIndex(int row, const QString &field) const;
    QRect cellRect(int row, const QString &field) const;         // in viewport coordinates
    QRect cellScreenRect(int row, const QString &field) const;   // for ShowBalloon
    QString cellText(const QModelIndex &index) const;            // the shown text
    QString cellText(int row, const QString &field) const;
    QString currentField() const { return m_currentField; }
    bool setCurrentField(const QString &field);
    // Moves the dataset (and so the grid) to a row.
    bool goToRow(int row);
    // Scrolls the row to the top of the grid (as far as the rows after it allow); the current row stays.
    void scrollRowToTop(int row);
    // The vertical bar over the whole list, shown while the list is held in part.
    ListScrollBar *listScrollBar() const { return m_listBar; }

    // --- type-to-find -----------------------------------------------------
    void setIncrementalSearch(bool on) { m_incrementalSearch = on; }
    bool incrementalSearch() const { return m_incrementalSearch; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    void clearSearchText() { setSearchText(QString()); }
    // Row of the first cell of the current column from `from` on whose text
    // begins with text (letter case ignored); with wrap, the rows before
    // `from` follow. -1 when none.
    int findRow(const QString &text, int from, bool wrap) const;
    // Next match of the search text below the current row (then from the top); false when none.
    bool findNext();

    // --- sort mark --------------------------------------------------------
    // Marks the column named by the order's first word, descending when the
    // order contains " desc"; an empty order removes the mark.
    void setSortMark(const QString &order);
    QString sortMarkField() const { return m_sortField; }
    bool sortMarkDescending() const { return m_sortDescending; }
    void setSortTrigger(SortTrigger trigger) { m_sortTrigger = trigger; }
    SortTrigger sortTrigger() const { return m_sortTrigger; }
    SortHeader *sortHeader() const { return m_header; }

    // --- look -------------------------------------------------------------
    // Cells of the current row other than the current cell.
    void setActiveRowColor(const QColor &color) { m_activeRowColor = color; viewport()->update(); }
    QColor activeRowColor() const { return m_activeRowColor; }
    // Background of cells outside the current row; an invalid colour means the grid's own.
    using BackgroundFunction = std::function<QColor(const QModelIndex &index)>;
    void setBackgroundFunction(BackgroundFunction function) { m_background = std::move(function); viewport()->update(); }
    QColor cellBackground(const QModelIndex &index) const;

signals:
    // A header of a non-fixed column was double-clicked (or clicked, see SortTrigger).
    void sortRequested(const QString &field);
    // A click inside the square of an enabled check box.
    void checkBoxClicked(const QModelIndex &index, const QString &field);
    void currentFieldChanged(const QString &field);
    // Reading the next block of a dataset read in blocks failed.
    void fetchFailed(const QString &message);
    // Columns were moved, resized, shown or hidden.
    void columnsChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void changeEvent(QEvent *event) override;

private:
    GridColumn *columnFor(const QString &field);
    int logicalIndex(const QString &field) const;
    void applyLayout();
    void syncCurrentIndex();
    void onDatasetRowChanged();
    void onSectionMoved();
    void onSectionResized(int logical, int oldSize, int newSize);
    void onHeaderActivated(int logical, SortTrigger how);

    QPointer<fb::Dataset> m_dataset;
    fb::DatasetModel *m_model = nullptr;
    SortHeader *m_header = nullptr;
    ListScrollBar *m_listBar = nullptr;
    QList<GridColumn> m_columns;
    QString m_layoutSection;
    QString m_currentField;
    QString m_searchText;
    QString m_sortField;
    bool m_sortDescending = false;
    SortTrigger m_sortTrigger = SortTrigger::DoubleClick;
    bool m_incrementalSearch = true;
    bool m_firstPinned = true;
    bool m_applying = false;
    bool m_syncing = false;
    int m_frozen = 0;
    QColor m_activeRowColor;
    BackgroundFunction m_background;
};

} // namespace hv
