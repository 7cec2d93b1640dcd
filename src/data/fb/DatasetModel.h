#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

namespace hv::fb {

class Dataset;

// A table model over a Dataset for the list grids: one column per field (in
// the dataset's field order), one row per dataset row. Display and edit roles
// carry the raw typed values (formatting is the view's business); headers
// show the caption set per field, or the field name.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        FieldNameRole = Qt::UserRole + 1,   // data() and headerData(): the field's name
        FieldTypeRole,                      // headerData(): int(FieldType)
        IsCurrentRowRole,                   // data(): true on the dataset's current row
    };

    explicit DatasetModel(Dataset *dataset, QObject *parent = nullptr);
    ~DatasetModel() override;

    Dataset *dataset() const { return m_dataset; }

    // Captions by field name (case-insensitive); they survive reopening.
    void setHeader(const QString &field, const QString &caption);
    QString header(const QString &field) const;   // caption, else the field name

    // When on, cells of writable fields are editable: setData moves to the
    // row, puts it into edit state and sets the value (no post); a failure
    // returns false and is reported by editFailed.
    void setEditable(bool editable) { m_editable = editable; }
    bool isEditable() const { return m_editable; }

    int fieldColumn(const QString &field) const;   // -1 when absent
    QString fieldName(int column) const;

    // The dataset's current row, and moving it (e.g. from the view's selection).
    int currentRow() const;
    bool setCurrentRow(int row);

    // Reads the list again from the database and returns to the record that
    // was current (after a reconnection, whose new attachment the dataset's
    // cursor did not survive). Failures are reported by fetchFailed.
    bool reopen();

    // A dataset reading in blocks gives the view its next block as it scrolls there.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void currentRowChanged(int row, int previous);
    // setData could not store a value (or could not post the row it left).
    void editFailed(const QString &message);
    // The next block (or the reopen) could not be read; no more rows are read until the list is opened again.
    void fetchFailed(const QString &message);

private:
    void onAboutToReset();
    void onResetDone();

    QPointer<Dataset> m_dataset;
    QHash<QString, QString> m_headers;   // upper-case field name -> caption
    bool m_editable = false;
    bool m_resetting = false;
    int m_columns = 0;                   // column count the view was told about
};

} // namespace hv::fb
