#include "ui/grid/ListGrid.h"

#include "data/fb/Dataset.h"
#include "data/fb/DatasetModel.h"
#include "data/fb/FbError.h"
#include "ui/WaitCursor.h"
#include "ui/grid/CheckBoxPainter.h"
#include "ui/grid/HeaderWidth.h"
#include "ui/grid/IncrementalSearch.h"
#include "ui/grid/ListGridDelegate.h"
#include "ui/grid/ListScrollBar.h"
#include "ui/grid/SortHeader.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSet>

namespace hv {

ListGrid::ListGrid(QWidget *parent)
    : QTableView(parent)
    , m_activeRowColor(230, 238, 250)
{
    m_header = new SortHeader(this);
    setHorizontalHeader(m_header);
    // A press on a header must not select the column (and jump to its top row).
    disconnect(m_header, SIGNAL(sectionPressed(int)), this, SLOT(selectColumn(int)));
    disconnect(m_header, SIGNAL(sectionEntered(int)), this, SLOT(_q_selectColumn(int)));
    m_header->setSectionsClickable(true);
    m_header->setSectionsMovable(true);
    m_header->setHighlightSections(false);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_header->setStretchLastSection(false);

    verticalHeader()->hide();
    const int rowHeight = fontMetrics().height() + 6;
    verticalHeader()->setMinimumSectionSize(rowHeight);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    // No column narrower than a row is high.
    m_header->setMinimumSectionSize(rowHeight);

    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setItemDelegate(new ListGridDelegate(this));

    connect(m_header, &QHeaderView::sectionMoved, this, [this] { onSectionMoved(); });
    connect(m_header, &QHeaderView::sectionResized, this, &ListGrid::onSectionResized);
    connect(m_header, &QHeaderView::sectionDoubleClicked, this,
            [this](int logical) { onHeaderActivated(logical, SortTrigger::DoubleClick); });
    connect(m_header, &QHeaderView::sectionClicked, this,
            [this](int logical) { onHeaderActivated(logical, SortTrigger::Click); });
    m_listBar = new ListScrollBar(this);
}

ListGrid::~ListGrid()
{
    // Before the view's own teardown moves the bar it follows.
    delete m_listBar;
}

void ListGrid::setDataset(fb::Dataset *dataset)
{
    if (m_model) {
        setModel(nullptr);
        delete m_model;
        m_model = nullptr;
    }
    m_dataset = dataset;
    if (!dataset) {
        m_listBar->sync();
        return;
    }
    m_model = new fb::DatasetModel(dataset, this);
    for (const GridColumn &c : std::as_const(m_columns))
        m_model->setHeader(c.field, c.caption);
    setModel(m_model);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyLayout();
        syncCurrentIndex();
        m_listBar->sync();
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, m_listBar, &ListScrollBar::sync);
    connect(m_model, &QAbstractItemModel::rowsRemoved, m_listBar, &ListScrollBar::sync);
    connect(m_model, &fb::DatasetModel::currentRowChanged, this, [this] { onDatasetRowChanged(); });
    connect(m_model, &fb::DatasetModel::fetchFailed, this, &ListGrid::fetchFailed);
    applyLayout();
    syncCurrentIndex();
    m_listBar->sync();
}

void ListGrid::scrollRowToTop(int row)
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    // A list read again has not laid out its rows yet.
    executeDelayedItemsLayout();
    if (verticalScrollMode() == QAbstractItemView::ScrollPerItem)
        verticalScrollBar()->setValue(row);
    else
        verticalScrollBar()->setValue(verticalHeader()->sectionPosition(row));
}

// --- columns ---------------------------------------------------------------

int ListGrid::minimumWidth(const GridColumn &column) const
{
    // No column narrower than a row is high, nor than its header's text.
    return qMax(m_header->minimumSectionSize(),
                headerWidth(m_header, column.caption.isEmpty() ? column.field : column.caption));
}

void ListGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    // A larger font: rows and headers grow with it.
    const int rowHeight = fontMetrics().height() + 6;
    verticalHeader()->setMinimumSectionSize(rowHeight);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    m_header->setMinimumSectionSize(rowHeight);
    for (GridColumn &c : m_columns)
        c.width = qMax(c.width, minimumWidth(c));
    applyLayout();
}

void ListGrid::setColumns(const QList<GridColumn> &columns)
{
    m_columns = columns;
    for (GridColumn &c : m_columns) {
        if (c.fixed)
            c.visible = false;
        c.width = qMax(c.width, minimumWidth(c));
    }
    if (m_model) {
        for (const GridColumn &c : std::as_const(m_columns))
            m_model->setHeader(c.field, c.caption);
    }
    applyLayout();
    syncCurrentIndex();
}

// The pointer leads into m_columns: after setColumns or a move it may dangle or stand for another
// column, so it should not be kept.
const GridColumn *ListGrid::findColumn(const QString &field) const
{
    const int i = columnPosition(field);
    return i >= 0 ? &m_columns.at(i) : nullptr;
}

GridColumn *ListGrid::columnFor(const QString &field)
{
    const int i = columnPosition(field);
    return i >= 0 ? &m_columns[i] : nullptr;
}

int ListGrid::columnPosition(const QString &field) const
{
    // Names compare without regard to case, and of two columns with the same field the first one
    // wins.
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QStringList ListGrid::columnOrder() const
{
    QStringList fields;
    for (const GridColumn &c : m_columns)
        fields << c.field;
    return fields;
}

QStringList ListGrid::visibleFields() const
{
    QStringList fields;
    for (const GridColumn &c : m_columns) {
        if (c.visible && !c.fixed)
            fields << c.field;
    }
    return fields;
}

void ListGrid::moveGridColumn(int from, int to)
{
    if (from < 0 || from >= m_columns.size() || to < 0 || to >= m_columns.size() || from == to)
        return;
    // The other columns close up: moving 3 to 0 turns A, B, C, D into D, A, B, C.
    m_columns.move(from, to);
    applyLayout();
    emit columnsChanged();
}

bool ListGrid::isFieldVisible(const QString &field) const
{
    const GridColumn *c = findColumn(field);
    return c && c->visible && !c->fixed;
}

void ListGrid::setFieldVisible(const QString &field, bool visible)
{
    GridColumn *c = columnFor(field);
    // Leaving early when nothing changes also keeps columnsChanged from being emitted for nothing.
    if (!c || c->fixed || c->visible == visible)
        return;
    c->visible = visible;
    applyLayout();
    syncCurrentIndex();   // a hidden current column gives way to the first shown one
    emit columnsChanged();
}

int ListGrid::fieldWidth(const QString &field) const
{
    const GridColumn *c = findColumn(field);
    return c ? c->width : -1;
}

void ListGrid::setFieldWidth(const QString &field, int width)
{
    GridColumn *c = columnFor(field);
    if (!c || width <= 0 || c->width == width)
        return;
    c->width = qMax(width, minimumWidth(*c));
    applyLayout();
    emit columnsChanged();
}

bool ListGrid::isSortableField(const QString &field) const
{
    const GridColumn *c = findColumn(field);
    if (!c || !c->sortable || !fb::Dataset::isValidOrderBy(c->field))
        return false;
    // Once the dataset's fields are known, the column must be a plain data field among them.
    // Before that, the column's own flag and the name check decide.
    if (m_dataset && m_dataset->fieldCount() > 0) {
        const int i = m_dataset->fieldIndex(c->field);
        return i >= 0 && m_dataset->field(i).kind == fb::FieldKind::Data;
    }
    return true;
}

QString ListGrid::layoutSection() const
{
    if (!m_layoutSection.isEmpty())
        return m_layoutSection;
    const QWidget *w = window();
    // A window named "clients" with a grid named "list" gives "clients_list"; a grid that is its
    // own window gives "_list".
    return (w && w != this ? w->objectName() : QString()) + u'_' + objectName();
}

int ListGrid::logicalIndex(const QString &field) const
{
    return m_model && !field.isEmpty() ? m_model->fieldColumn(field) : -1;
}

void ListGrid::applyLayout()
{
    if (!m_model)
        return;
    // The old value is put back at the end rather than false, so a nested call does not lift the
    // guard of an outer one.
    const bool wasApplying = m_applying;
    m_applying = true;
    const int n = m_model->columnCount();

    // Grid columns first, in grid order; the dataset's other fields after them, hidden.
    QList<int> sequence;
    QSet<int> placed;
    for (const GridColumn &c : std::as_const(m_columns)) {
        const int l = logicalIndex(c.field);
        // Two grid columns bound to the same field share one section, which takes the place of the
        // first.
        if (l >= 0 && !placed.contains(l)) {
            sequence << l;
            placed.insert(l);
        }
    }
    for (int l = 0; l < n; ++l) {
        if (!placed.contains(l))
            sequence << l;
    }
    // Working from left to right, each move fetches a section from further right, so those already
    // placed stay put. To get C, A, B from A, B, C, moving C to 0 is enough.
    for (int v = 0; v < sequence.size(); ++v) {
        const int current = m_header->visualIndex(sequence.at(v));
        if (current != v && current >= 0)
            m_header->moveSection(current, v);
    }
    for (int l = 0; l < n; ++l) {
        const GridColumn *c = findColumn(m_model->fieldName(l));
        const bool hidden = !c || c->fixed || !c->visible;
        m_header->setSectionHidden(l, hidden);
        if (!hidden)
            m_header->resizeSection(l, qMax(c->width, m_header->minimumSectionSize()));
    }
    // The mark is kept by field name and looked up again here, because a field's index can differ
    // after a model change.
    m_header->setSortMark(logicalIndex(m_sortField), m_sortDescending);
    m_applying = wasApplying;
}

void ListGrid::onSectionMoved()
{
    // Moves made by applyLayout itself arrive here too and must not be read back as the user's.
    if (m_applying || !m_model)
        return;
    // The grid order follows the header for the columns it shows sections of.
    QList<int> positions;
    QList<GridColumn> moved;
    QList<QPair<int, int>> byVisual;   // visual index, position
    for (int i = 0; i < m_columns.size(); ++i) {
        const int l = logicalIndex(m_columns.at(i).field);
        if (l >= 0) {
            positions << i;
            byVisual << qMakePair(m_header->visualIndex(l), i);
        }
    }
    std::sort(byVisual.begin(), byVisual.end());
    QList<GridColumn> columns = m_columns;
    // Columns without a section keep their place in the list, and the others are dealt out to the
    // remaining places in visual order. With A, X, B in the list, X lacking a field, and B dragged
    // before A, the result is B, X, A.
    for (int k = 0; k < positions.size(); ++k)
        columns[positions.at(k)] = m_columns.at(byVisual.at(k).second);

    const bool firstChanged = !columns.isEmpty()
                              && columns.first().field.compare(m_columns.first().field, Qt::CaseInsensitive) != 0;
    // With the first column pinned, a move that would put another in its place is dropped, and the
    // unchanged list then restores the header.
    if (!(m_firstPinned && firstChanged))
        m_columns = columns;
    applyLayout();   // puts a refused move back
    if (!(m_firstPinned && firstChanged))
        emit columnsChanged();
}

void ListGrid::onSectionResized(int logical, int, int newSize)
{
    if (m_applying || !m_model || newSize <= 0 || m_header->isSectionHidden(logical))
        return;
    GridColumn *c = columnFor(m_model->fieldName(logical));
    if (!c)
        return;
    const int least = minimumWidth(*c);
    if (newSize < least) {
        // Dragged narrower than its header: it stops there.
        m_header->resizeSection(logical, least);
        return;
    }
    if (c->width != newSize) {
        c->width = newSize;
        emit columnsChanged();
    }
}

void ListGrid::onHeaderActivated(int logical, SortTrigger how)
{
    if (how != m_sortTrigger || !m_model || logical < 0)
        return;
    const GridColumn *c = findColumn(m_model->fieldName(logical));
    // The signal carries the grid's own spelling of the field; a section without a column, or with
    // a fixed one, asks for no sort.
    if (c && !c->fixed)
        emit sortRequested(c->field);
}

// --- cells -----------------------------------------------------------------

const GridColumn *ListGrid::columnAt(const QModelIndex &index) const
{
    if (!m_model || !index.isValid())
        return nullptr;
    return findColumn(m_model->fieldName(index.column()));
}

QModelIndex ListGrid::cellIndex(int row, const QString &field) const
{
    const int l = logicalIndex(field);
    return l >= 0 ? m_model->index(row, l) : QModelIndex();
}

QRect ListGrid::cellRect(int row, const QString &field) const
{
    return visualRect(cellIndex(row, field));
}

QRect ListGrid::cellScreenRect(int row, const QString &field) const
{
    const QRect r = cellRect(row, field);
    return r.isValid() ? QRect(viewport()->mapToGlobal(r.topLeft()), r.size()) : QRect();
}

QString ListGrid::cellText(const QModelIndex &index) const
{
    if (!m_model || !index.isValid())
        return QString();
    const QVariant value = m_model->data(index, Qt::DisplayRole);
    const GridColumn *c = columnAt(index);
    // This is the formatted text, and findRow compares against it, so type-to-find matches what
    // the formatter produces and not the raw value.
    return c && c->format ? c->format(value) : cellformat::defaultText(value);
}

QString ListGrid::cellText(int row, const QString &field) const
{
    return cellText(cellIndex(row, field));
}

bool ListGrid::setCurrentField(const QString &field)
{
    const GridColumn *c = findColumn(field);
    if (!c || c->fixed || !c->visible)
        return false;
    // The field is set before syncCurrentIndex, so currentChanged finds it equal and does not
    // signal the change a second time.
    if (m_currentField.compare(c->field, Qt::CaseInsensitive) != 0) {
        m_currentField = c->field;
        m_searchText.clear();
        emit currentFieldChanged(m_currentField);
    }
    syncCurrentIndex();
    return true;
}

bool ListGrid::goToRow(int row)
{
    if (!m_dataset || !m_dataset->isOpen())
        return false;
    try {
        return m_dataset->setRecNo(row);
    } catch (const fb::Error &) {
        return false;   // a record being edited that cannot be left stays current
    }
}

void ListGrid::syncCurrentIndex()
{
    if (!m_model || !m_dataset)
        return;
    const QString previousField = m_currentField;
    // If the current field is hidden or absent from the dataset, the first shown column that has a
    // section takes over; with none left the field becomes empty.
    if (!isFieldVisible(m_currentField) || logicalIndex(m_currentField) < 0) {
        m_currentField.clear();
        for (const GridColumn &c : std::as_const(m_columns)) {
            if (c.visible && !c.fixed && logicalIndex(c.field) >= 0) {
                m_currentField = c.field;
                break;
            }
        }
    }
    if (m_currentField.compare(previousField, Qt::CaseInsensitive) != 0) {
        m_searchText.clear();
        emit currentFieldChanged(m_currentField);
    }
    const int row = m_dataset->recNo();
    const int l = logicalIndex(m_currentField);
    // Without a current record or a usable column there is no cell to go to, and the view's index
    // stays as it is.
    if (row < 0 || l < 0 || !selectionModel())
        return;
    const QModelIndex index = m_model->index(row, l);
    if (index != currentIndex()) {
        // setCurrentIndex calls currentChanged, which must not drive the dataset in answer to a
        // move that came from the dataset.
        m_syncing = true;
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        m_syncing = false;
    }
    scrollTo(index);
    viewport()->update();
}

void ListGrid::onDatasetRowChanged()
{
    // Row changes during a freeze are skipped, and thaw catches up with a single sync.
    if (!m_syncing && !m_frozen)
        syncCurrentIndex();
}

void ListGrid::freeze()
{
    // Calls nest: after two freezes the first thaw changes nothing and the second wakes the grid.
    if (m_frozen++ == 0)
        setUpdatesEnabled(false);
}

void ListGrid::thaw()
{
    if (m_frozen == 0 || --m_frozen > 0)
        return;
    // Done before updates are switched on, so the first repaint already has the right current row.
    syncCurrentIndex();
    setUpdatesEnabled(true);
}

void ListGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid() && m_model) {
        const QString field = m_model->fieldName(current.column());
        if (field.compare(m_currentField, Qt::CaseInsensitive) != 0) {
            m_currentField = field;
            m_searchText.clear();   // the typed text belongs to the column it was found in
            emit currentFieldChanged(field);
        }
        if (!m_syncing && m_dataset && m_dataset->recNo() != current.row()) {
            // The dataset reports its new row while goToRow is still running; the flag keeps that
            // report from starting a sync in the middle.
            m_syncing = true;
            goToRow(current.row());
            m_syncing = false;
            // The dataset did not go to the row, for instance because an edited record could not
            // be left, so the view returns to the dataset's record.
            if (m_dataset->recNo() != current.row())
                syncCurrentIndex();
        }
    }
    // The active-row colour moves with the current row.
    viewport()->update();
}

// --- type-to-find ----------------------------------------------------------

void ListGrid::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    viewport()->update();
}

int ListGrid::findRow(const QString &text, int from, bool wrap) const
{
    if (text.isEmpty() || !m_dataset || !m_dataset->isOpen())
        return -1;
    const auto matches = [&](int r) { return cellText(r, m_currentField).startsWith(text, Qt::CaseInsensitive); };
    const int start = qBound(0, from, m_dataset->rowCount());
    // A window on a long list (after a far jump): from its start means from the list's.
    const bool wholeList = start == 0 && m_dataset->rowsBefore() > 0;
    for (int r = start; r < m_dataset->rowCount() && !wholeList; ++r) {
        if (matches(r))
            return r;
    }
    if (m_dataset->canFetchMore() || wholeList) {
        // Rows not read yet: a column shown as stored is searched by the
        // database past the rows read; any other is read on block by block.
        const GridColumn *c = findColumn(m_currentField);
        const int f = c ? m_dataset->fieldIndex(c->field) : -1;
        const fb::FieldType type = f >= 0 ? m_dataset->field(f).info.type : fb::FieldType::Other;
        const bool asStored = c && !c->format && f >= 0 && m_dataset->field(f).kind == fb::FieldKind::Data
                              && (type == fb::FieldType::String || type == fb::FieldType::Integer
                                  || type == fb::FieldType::SmallInt || type == fb::FieldType::BigInt);
        if (asStored) {
            int row = -1;
            try {
                row = m_dataset->findStartingWith(c->field, text, wholeList ? 0 : m_dataset->rowCount());
            } catch (const fb::Error &) {
                return -1;   // a search that cannot be run finds nothing
            }
            if (row >= 0)
                return matches(row) ? row : -1;
        } else {
            try {
                if (wholeList)
                    m_dataset->first();   // read on from the list's start
                for (int r = wholeList ? 0 : m_dataset->rowCount(); m_dataset->fetchTo(r); ++r) {
                    if (matches(r))
                        return r;
                }
            } catch (const fb::Error &) {
                return -1;
            }
        }
    }
    const int rows = m_dataset->rowCount();
    if (wrap && m_dataset->rowsBefore() > 0)
        return findRow(text, 0, false);
    if (wrap) {
        for (int r = 0; r < start && r < rows; ++r) {
            if (cellText(r, m_currentField).startsWith(text, Qt::CaseInsensitive))
                return r;
        }
    }
    return -1;
}

bool ListGrid::findNext()
{
    if (m_searchText.isEmpty() || !m_dataset || !m_dataset->isOpen())
        return false;
    const int current = m_dataset->recNo();
    const int row = findRow(m_searchText, current + 1, true);
    // The search starts behind the current row and wraps, so the current row is tested last.
    // Getting it back means there is no other match.
    if (row < 0 || row == current)
        return false;
    if (!goToRow(row))
        return false;
    setSearchText(cellText(row, m_currentField).left(m_searchText.size()));
    return true;
}

// The mouse's way back: the wheel turned up at the top of a window on a long
// list reads the rows before it, as Up does on its first row.
void ListGrid::wheelEvent(QWheelEvent *event)
{
    if (event->angleDelta().y() > 0 && verticalScrollBar()->value() == verticalScrollBar()->minimum() && m_dataset
        && m_dataset->isOpen() && m_dataset->rowsBefore() > 0) {
        try {
            int row = 0;
            {
                WaitCursor wait;
                row = m_dataset->readBack();
            }
            if (row > 0 && model())
                scrollTo(model()->index(row, std::max(0, currentIndex().column())), QAbstractItemView::PositionAtTop);
        } catch (const fb::Error &) {
            // Left where it was.
        }
        event->accept();
        return;
    }
    QTableView::wheelEvent(event);
}

void ListGrid::keyPressEvent(QKeyEvent *event)
{
    // The end of a list read in blocks is its last record, not the last one read.
    if ((event->key() == Qt::Key_End && (event->modifiers() & Qt::ControlModifier))
        && m_dataset && m_dataset->isOpen() && m_dataset->canFetchMore()) {
        try {
            m_dataset->last();
        } catch (const fb::Error &) {
            // Left where it was; the rows read so far stay.
        }
        event->accept();
        return;
    }
    // Up past a window's first row: the rows before it are read.
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp) && !(event->modifiers() & Qt::ControlModifier)
        && m_dataset && m_dataset->isOpen() && m_dataset->rowsBefore() > 0 && m_dataset->recNo() == 0) {
        try {
            int row = 0;
            {
                WaitCursor wait;
                row = m_dataset->readBack();
            }
            const int page = std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()) - 1);
            if (row > 0)
                goToRow(event->key() == Qt::Key_Up ? row - 1 : std::max(0, row - page));
        } catch (const fb::Error &) {
            // Left where it was.
        }
        event->accept();
        return;
    }
    // A window on a long list goes back to the list's start.
    if ((event->key() == Qt::Key_Home && (event->modifiers() & Qt::ControlModifier))
        && m_dataset && m_dataset->isOpen() && m_dataset->rowsBefore() > 0) {
        try {
            m_dataset->first();
        } catch (const fb::Error &) {
        }
        event->accept();
        return;
    }
    if (m_incrementalSearch) {
        const auto mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        int key = 0;
        if (!mods && event->key() == Qt::Key_Backspace)
            key = 8;
        else if (!mods && !event->text().isEmpty()) {
            const int code = event->text().at(0).unicode();
            if (code >= 32 && code <= 512)
                key = code;
        }
        if (key) {
            QString text = m_searchText;
            GridIncrementalSearch(*this, text, key);
            setSearchText(text);
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void ListGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class finishes its own handling of the release before checkBoxClicked is emitted.
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const GridColumn *c = columnAt(index);
    if (!c || !c->painter)
        return;
    // The cast is null for other painters, so only an enabled check box hit inside its square
    // reports a click.
    const auto *box = dynamic_cast<const CheckBoxPainter *>(c->painter.get());
    if (box && box->isEnabled(index) && box->hitsBox(visualRect(index), pos, this))
        emit checkBoxClicked(index, c->field);
}

// --- sort mark and look ------------------------------------------------------

void ListGrid::setSortMark(const QString &order)
{
    const QString trimmed = order.trimmed();
    // "NAME desc" gives the field NAME and a descending mark. Both are stored so that applyLayout
    // can set the mark again later.
    m_sortField = trimmed.section(QRegularExpression(QStringLiteral("[\\s,]")), 0, 0);
    m_sortDescending = trimmed.contains(QLatin1String(" desc"));
    m_header->setSortMark(logicalIndex(m_sortField), m_sortDescending);
}

QColor ListGrid::cellBackground(const QModelIndex &index) const
{
    if (m_background) {
        const QColor c = m_background(index);
        // An invalid colour from the callback means no opinion, and the palette's base colour is
        // used.
        if (c.isValid())
            return c;
    }
    return palette().color(QPalette::Base);
}

} // namespace hv
