#include "data/fb/DatasetModel.h"

#include "data/fb/Dataset.h"
#include "data/fb/FbError.h"

namespace hv::fb {

DatasetModel::DatasetModel(Dataset *dataset, QObject *parent)
    : QAbstractTableModel(parent)
    , m_dataset(dataset)
{
    if (!dataset)
        return;
    m_columns = dataset->fieldCount();
    connect(dataset, &Dataset::aboutToReset, this, &DatasetModel::onAboutToReset);
    connect(dataset, &Dataset::resetDone, this, &DatasetModel::onResetDone);
    // Qt needs the begin call before the row count changes and the end call after it, so each pair
    // of dataset signals must arrive complete and in order.
    connect(dataset, &Dataset::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(dataset, &Dataset::rowsInserted, this, [this](int, int) { endInsertRows(); });
    connect(dataset, &Dataset::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
    connect(dataset, &Dataset::rowsRemoved, this, [this](int, int) { endRemoveRows(); });
    connect(dataset, &Dataset::rowsChanged, this, [this](int first, int last) {
        if (m_columns > 0)
            emit dataChanged(index(first, 0), index(last, m_columns - 1));
    });
    connect(dataset, &Dataset::currentRowChanged, this, [this](int row, int previous) {
        // The current-row marker moves with it.
        for (int r : {previous, row})
            if (r >= 0 && r < rowCount() && m_columns > 0)
                emit dataChanged(index(r, 0), index(r, m_columns - 1), {IsCurrentRowRole});
        emit currentRowChanged(row, previous);
    });
    // QPointer is already null when destroyed is emitted, so this reset leaves the view with no
    // rows and no columns.
    connect(dataset, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_columns = 0;
        endResetModel();
    });
}

DatasetModel::~DatasetModel() = default;

void DatasetModel::onAboutToReset()
{
    // A second aboutToReset before resetDone must not open a nested reset, as one endResetModel
    // closes it.
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void DatasetModel::onResetDone()
{
    m_columns = m_dataset ? m_dataset->fieldCount() : 0;
    if (!m_resetting)
        return;
    m_resetting = false;
    endResetModel();
}

void DatasetModel::setHeader(const QString &field, const QString &caption)
{
    // Stored even when the field is absent, so captions can be set before the dataset is opened.
    m_headers.insert(field.toUpper(), caption);
    const int column = fieldColumn(field);
    if (column >= 0)
        emit headerDataChanged(Qt::Horizontal, column, column);
}

QString DatasetModel::header(const QString &field) const
{
    const QString caption = m_headers.value(field.toUpper());
    // An empty caption counts as unset, so setting one brings the field name back.
    return caption.isEmpty() ? field : caption;
}

int DatasetModel::fieldColumn(const QString &field) const
{
    if (!m_dataset)
        return -1;
    const int i = m_dataset->fieldIndex(field);
    // An absent field's -1 passes through; an index the view has not been told about also becomes
    // -1 (index 4 with 4 columns).
    return i < m_columns ? i : -1;
}

QString DatasetModel::fieldName(int column) const
{
    if (!m_dataset || column < 0 || column >= m_columns)
        return QString();
    return m_dataset->field(column).info.name;
}

int DatasetModel::currentRow() const
{
    return m_dataset ? m_dataset->recNo() : -1;
}

bool DatasetModel::setCurrentRow(int row)
{
    return m_dataset && m_dataset->isOpen() && m_dataset->setRecNo(row);
}

bool DatasetModel::reopen()
{
    if (!m_dataset)
        return false;
    try {
        m_dataset->refresh();
        return true;
    } catch (const Error &e) {
        emit fetchFailed(e.message());
        return false;
    }
}

bool DatasetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_dataset && !m_resetting && m_dataset->canFetchMore();
}

void DatasetModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // Called from the view's event handling: errors are handed over.
    try {
        m_dataset->fetchMore();
    } catch (const Error &e) {
        emit fetchFailed(e.message());
    }
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_dataset || m_resetting)
        return 0;
    return m_dataset->rowCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_columns;
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!m_dataset || !index.isValid() || index.row() >= m_dataset->rowCount() || index.column() >= m_columns)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_dataset->value(index.row(), index.column());
    case FieldNameRole:
        return m_dataset->field(index.column()).info.name;
    case IsCurrentRowRole:
        return index.row() == m_dataset->recNo();
    default:
        return QVariant();
    }
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The flags check also covers an invalid index, a destroyed dataset and a read-only column.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // Errors must not cross the view's event handling: they are handed over.
    try {
        // Must come first, because edit() and setValue() act on the current row.
        if (!m_dataset->setRecNo(index.row()))
            return false;
        m_dataset->edit();
        m_dataset->setValue(index.column(), value);
    } catch (const Error &e) {
        emit editFailed(e.message());
        return false;
    }
    return true;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers fall to the base class, which numbers them from 1.
    if (orientation != Qt::Horizontal || !m_dataset || section < 0 || section >= m_columns)
        return QAbstractTableModel::headerData(section, orientation, role);
    const auto &f = m_dataset->field(section);
    switch (role) {
    case Qt::DisplayRole:
        return header(f.info.name);
    case FieldNameRole:
        return f.info.name;
    case FieldTypeRole:
        return int(f.info.type);
    default:
        return QVariant();
    }
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !m_dataset || index.column() >= m_columns)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (m_editable && m_dataset->field(index.column()).writable)
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace hv::fb
