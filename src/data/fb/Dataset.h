#pragma once

#include "data/fb/FieldType.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace hv::fb {

class Statement;
class Transaction;
class Dataset;

enum class FieldKind { Data, Lookup, Calculated };

// A lookup field shows, for this row's key, the result field of the list
// row whose key field equals it (e.g. STANDARD_ID -> STANDARDY.NAZWA).
struct LookupDef
{
    QString keyField;          // field of this dataset holding the key
    QPointer<Dataset> list;    // the dataset looked into (kept open by its owner)
    QString listKeyField = QStringLiteral("ID");
    QString listResultField;   // the field shown
};

struct DatasetField
{
    FieldInfo info;            // name, type, size, scale, required
    FieldKind kind = FieldKind::Data;
    QString relation;          // data fields: table the column comes from ("" for expressions)
    QString origin;            // data fields: the column's own name in that table
    bool writable = false;     // a column of the update table: post() writes it
    LookupDef lookup;          // lookup fields only
};

// The rows of a select, held in memory, with a current row and the editing
// states of a record (browse, insert, edit). Posting writes the update
// table's own columns by ID; everything else (joined columns, lookups,
// calculated fields) is for display only.
//
// Values are typed per field: int (SmallInt, Integer), qlonglong (BigInt),
// hv::Money (Money, Numeric), QDate, QString (String, text blobs),
// QByteArray (binary blobs); null is an invalid QVariant.
//
// Errors are thrown as hv::fb::Error; a failed post leaves the record in its
// insert or edit state with the values the caller set.
//
// By default open() reads every row. With a fetch block the dataset reads
// that many rows and keeps its cursor open, reading the next block when a
// view scrolls to the end of what it has (fetchMore). Locating a record
// then asks the database for its place in the list's order and reads up to
// it, not every row. The cursor survives commit and rollback retaining but
// not a reconnection: the owner reopens (refresh) after one.
class Dataset : public QObject
{
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Insert, Edit };
    Q_ENUM(State)

    // Gives a calculation handler the row being computed.
    class CalcRow
    {
    public:
        int row() const { return m_row; }
        const Dataset &dataset() const { return m_dataset; }
        QVariant value(int field) const;
        QVariant value(const QString &field) const;
        // Only calculated fields may be set here.
        void setValue(int field, const QVariant &value);
        void setValue(const QString &field, const QVariant &value);

    private:
        friend class Dataset;
        CalcRow(const Dataset &dataset, int row, QVariant *values)
            : m_dataset(dataset), m_row(row), m_values(values) {}
        const Dataset &m_dataset;
        int m_row;
        QVariant *m_values;              // the row's fields (Dataset::fieldCount())
    };

    using CalcHandler = std::function<void(CalcRow &row)>;
    using RecordHandler = std::function<void(Dataset &dataset)>;

    // Suspends the afterScroll signal while it lives (nests).
    class AfterScrollBlocker
    {
    public:
        explicit AfterScrollBlocker(Dataset &dataset) : m_dataset(&dataset) { dataset.suspendAfterScroll(); }
        ~AfterScrollBlocker() { if (m_dataset) m_dataset->resumeAfterScroll(); }
        AfterScrollBlocker(const AfterScrollBlocker &) = delete;
        AfterScrollBlocker &operator=(const AfterScrollBlocker &) = delete;

    private:
        QPointer<Dataset> m_dataset;
    };

    explicit Dataset(Transaction &transaction, QObject *parent = nullptr);
    ~Dataset() override;

    // --- transaction -------------------------------------------------------
    Transaction &transaction() const { return *m_transaction; }
    void setTransaction(Transaction &transaction);   // only while closed

    // --- select text and parameters -----------------------------------------
    // Takes effect at the next open (an open dataset keeps its rows).
    void setSql(const QStringList &lines);
    void setSql(const QString &text);                 // split at line breaks
    const QStringList &sqlLines() const { return m_sqlLines; }
    QString sqlText() const { return m_sqlLines.join(QLatin1Char('\n')); }
    // Replaces every line containing "order by " with "order by " + order.
    // The order must be column names (optionally table-qualified) each with
    // an optional asc/desc; anything else is refused (ErrorKind::Usage).
    // Returns the number of lines replaced.
    int replaceOrderBy(const QString &order);
    // The order text of the first "order by " line, empty when none.
    QString orderBy() const;
    static bool isValidOrderBy(const QString &order);

    // Every ":Name" of the select must have a value here (case-insensitive);
    // entries the select does not use are ignored. Null QVariant = null.
    void setParam(const QString &name, const QVariant &value);
    void setParams(const QVariantMap &params);
    QVariant param(const QString &name) const;
    const QVariantMap &params() const { return m_params; }

    // --- writing ------------------------------------------------------------
    // Default: the table the ID column comes from.
    void setUpdateTable(const QString &table);
    QString updateTable() const;
    // Default: "GEN_" + update table + "_ID".
    void setGeneratorName(const QString &generator);
    QString generatorName() const;

    // --- extra fields (declare before open; they follow the select's columns)
    void addLookupField(const QString &name, const LookupDef &lookup,
                        FieldType type = FieldType::String, int size = 0);
    void addCalculatedField(const QString &name, FieldType type = FieldType::String, int size = 0);
    void removeExtraFields();
    // Called for each row after it was read or changed; sets calculated fields.
    void setCalcHandler(CalcHandler handler) { m_calcHandler = std::move(handler); }
    // Called by append() to give the new record its defaults (setValue works there).
    void setNewRecordHandler(RecordHandler handler) { m_newRecordHandler = std::move(handler); }
    // Called by post() before writing; throw to refuse the post.
    void setBeforePostHandler(RecordHandler handler) { m_beforePostHandler = std::move(handler); }

    // --- opening ------------------------------------------------------------
    void open();               // fetches every row; no-op when open
    void close();              // discards a pending insert or edit
    void reopen();             // close + open, current row = first
    // Reopens and returns to the row with the same ID (first row when gone);
    // afterScroll is emitted once at the end, not for the intermediate moves.
    void refresh();
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Insert || m_state == State::Edit; }

    // --- reading in blocks ----------------------------------------------------
    // The block of the long list grids: a few screens of rows.
    static constexpr int kGridBlock = 200;
    // 0: open() reads every row (the default); n > 0: blocks of n rows.
    void setFetchBlock(int rows) { m_fetchBlock = std::max(0, rows); }
    int fetchBlock() const { return m_fetchBlock; }
    // Open, rows left to read, and no new record pending at the end.
    bool canFetchMore() const;
    // Reads the next block; returns how many rows it read.
    int fetchMore();
    void fetchAll();
    // Reads until row exists; false when the list is shorter.
    bool fetchTo(int row);
    bool isFullyFetched() const { return !m_cursorOpen; }
    // The row of the first record from row `from` on, in the list's order,
    // whose field (a text or integer column of the select) begins with text,
    // letter case ignored; rows are read up to it. Past the rows read it is
    // found by a statement over the list's select, so the rows before it are
    // counted, not read. -1 when no record matches.
    int findStartingWith(const QString &field, const QString &text, int from = 0);

    // --- far jumps (block reading only) -------------------------------------
    // When on, a record located or searched for, or the end gone to, that
    // lies more than a block past the rows read is not read up to: the
    // dataset reopens as a window on the list from the first record of the
    // target's order value on, reading forward in blocks from there. Its
    // rows are then that part of the list; rowsBefore() counts the list's
    // rows before it, and first() (or a new query) goes back to the start.
    void setFarJumps(bool on) { m_farJumps = on; }
    bool farJumps() const { return m_farJumps; }
    qint64 rowsBefore() const { return m_rowsBefore; }
    bool isWindow() const { return !m_windowWhere.isEmpty(); }
    // Scrolling up past a window's first row: the window reopens about a
    // block earlier (at the list's start when that is near), its former
    // first row kept where it stands in the list. Returns that row's new
    // place; 0 when nothing lies before the window.
    int readBack();
    // The rows of the whole list (its filter included): known without a
    // statement when every row is held, else counted once per opening of the
    // list (windows on it and records written keep the count).
    qint64 listCount();
    // -1 while listCount() has not counted them.
    qint64 knownListCount() const;
    // Makes current the record `position` rows into the list (0: its first),
    // reading it as a scroll bar dragged there would: within a block of the
    // rows held by reading on or back, farther by a window from that place
    // in the list's order (the record found by its offset). Returns its row,
    // -1 when the list is empty or the record cannot be reached.
    int goToPosition(qint64 position);

    // --- fields -------------------------------------------------------------
    int fieldCount() const { return int(m_fields.size()); }
    const DatasetField &field(int index) const;
    const DatasetField &field(const QString &name) const;   // throws when absent
    int fieldIndex(const QString &name) const;              // -1 when absent; case-insensitive
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    QStringList fieldNames() const;
    int idField() const { return m_idField; }               // index of ID, -1 when none

    // --- rows and the current row ------------------------------------------
    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    int recNo() const { return m_current; }                 // -1 when empty or closed
    bool setRecNo(int row);                                 // false when out of range
    bool first();
    bool last();
    bool next();                                            // false at the last row
    bool prev();                                            // false at the first row
    // Moves up to distance rows (negative: backwards), stopping at either
    // end; returns how many rows it really moved.
    int moveBy(int distance);
    // By ID, exact; false: no move. Reads up to the record (see above).
    bool locate(qint64 id);
    bool locate(const QString &field, const QVariant &value);
    int findRow(int field, const QVariant &value) const;    // -1 when none
    qint64 currentId() const;                               // 0 when no row or null

    // --- values -------------------------------------------------------------
    QVariant value(int field) const;                        // current row
    QVariant value(const QString &field) const;
    QVariant value(int row, int field) const;               // any row
    bool isNull(const QString &field) const { return !value(field).isValid(); }

    // --- editing ------------------------------------------------------------
    void append();            // a new row at the end becomes current (Insert)
    void edit();              // the current row (Edit); on an empty dataset: append()
    // Converts to the field's type: text is read as a number (empty = null),
    // a date (yyyy-MM-dd, dd-MM-yyyy or dd.MM.yyyy) or a Money amount; a value
    // that cannot be converted throws. A lookup field sets its key field to
    // the key of the list row showing that value.
    void setValue(int field, const QVariant &value);
    void setValue(const QString &field, const QVariant &value);
    bool isModified() const;
    bool isFieldModified(int field) const;
    // Writes the record into the update table (in the dataset's transaction;
    // the caller commits). A new record without ID gets one from the generator.
    void post();
    void cancel();
    // Deletes the current row from the update table and from the rows.
    void deleteCurrent();

    // --- after-scroll handling ----------------------------------------------
    void suspendAfterScroll() { ++m_afterScrollSuspended; }
    void resumeAfterScroll() { if (m_afterScrollSuspended > 0) --m_afterScrollSuspended; }
    bool isAfterScrollSuspended() const { return m_afterScrollSuspended > 0; }

signals:
    void aboutToReset();                            // open, close, reopen
    void resetDone();
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void rowsChanged(int first, int last);          // values of existing rows
    void currentRowChanged(int row, int previous);  // always (views follow it)
    void afterScroll();                             // the current row moved; not while suspended
    void stateChanged(hv::fb::Dataset::State state);
    void dataChanged();                             // after any change of rows or values

private:
    using Row = std::vector<QVariant>;

    // The rows, field after field, in blocks of whole rows: a list of
    // 100 000 rows is a few hundred allocations to make and to free instead
    // of 100 000 (freeing them was most of what closing a long list cost),
    // and growing never moves rows already read. Blocks stay below the size
    // the allocator maps separately, so a list read again reuses the memory.
    // Row pointers stay valid until rows are removed.
    class RowStore
    {
    public:
        void reset(size_t width)
        {
            release();
            m_width = width;
            m_rowsPerBlock = width ? std::max<size_t>(1, kBlockBytes / (width * sizeof(QVariant))) : 1;
        }
        size_t size() const { return m_count; }
        bool empty() const { return m_count == 0; }
        QVariant *operator[](size_t row) { return m_blocks[row / m_rowsPerBlock].get() + (row % m_rowsPerBlock) * m_width; }
        const QVariant *operator[](size_t row) const
        {
            return m_blocks[row / m_rowsPerBlock].get() + (row % m_rowsPerBlock) * m_width;
        }
        // A new last row, every field null.
        QVariant *appendRow()
        {
            if (m_count == m_blocks.size() * m_rowsPerBlock)
                m_blocks.emplace_back(new QVariant[m_rowsPerBlock * std::max<size_t>(m_width, 1)]);
            return (*this)[m_count++];
        }
        void eraseRow(size_t row)
        {
            for (size_t r = row; r + 1 < m_count; ++r)
                std::move((*this)[r + 1], (*this)[r + 1] + m_width, (*this)[r]);
            std::fill((*this)[m_count - 1], (*this)[m_count - 1] + m_width, QVariant());
            --m_count;
        }
        void assignRow(size_t row, const Row &values) { std::copy(values.begin(), values.end(), (*this)[row]); }
        Row copyRow(size_t row) const { return Row((*this)[row], (*this)[row] + m_width); }
        // Drops the rows and gives their memory back.
        void release()
        {
            m_blocks.clear();
            m_count = 0;
        }

    private:
        static constexpr size_t kBlockBytes = 64 * 1024;
        std::vector<std::unique_ptr<QVariant[]>> m_blocks;
        size_t m_count = 0;
        size_t m_width = 0;
        size_t m_rowsPerBlock = 1;
    };

    void checkOpen() const;
    void checkBrowseMode();
    // The steps of reading in blocks and of locating by statement.
    int readRows(int limit);
    int fetchedRowOf(qint64 id) const;
    int rowOfId(qint64 id);
    struct OrderKey
    {
        QString column;      // the select's output column, quoted
        int field = -1;
        bool descending = false;
    };
    bool orderKey(OrderKey &key) const;
    QString derivedSelect() const;      // the select without its order, as a derived table
    // The list's whole order on the derived table's columns (reversed: every
    // direction turned); empty when an item is not a column of the select.
    QString outerOrder(bool reversed = false) const;
    QString beforeCondition(const OrderKey &key, const QVariant &value) const;   // binds :HV_VALUE
    qint64 countBefore(const OrderKey &key, const QVariant &value);
    // True when the record `position` rows into the list is far from the rows held.
    bool isFar(qint64 position) const;
    // Reopens as the window from the first record of the value on.
    bool openWindow(const OrderKey &key, const QVariant &value, qint64 before);
    int lastByWindow();
    void windowAtOffset(const OrderKey &key, qint64 position, qint64 count);
    Statement &keyStatement(const QString &sql, const QVariantMap &own);
    QString outputColumn(int field) const;
    void moveTo(int row, bool emitScroll = true);
    void setState(State state);
    void buildFields();
    void computeExtras(int firstRow, int lastRow);
    void computeLookups(int firstRow, int lastRow);
    void computeCalc(int row);
    void recomputeLookupsFromList();
    void markWritable();
    QVariant convert(const DatasetField &field, const QVariant &value) const;
    // The steps of post().
    std::vector<int> writableFields() const;
    void drawMissingId(QVariant *row);
    // Append the fields they bind (:P0, :P1...) to written; an empty update: nothing changed.
    QString insertSql(const QString &table, const QVariant *row, const std::vector<int> &writable,
                      std::vector<int> &written) const;
    QString updateSql(const QString &table, const std::vector<int> &writable, std::vector<int> &written) const;
    void writeRow(const QString &sql, const QString &table, QVariant *row, const std::vector<int> &writable,
                  const std::vector<int> &written);
    Statement &cachedStatement(const QString &sql);
    QString checkedUpdateTable() const;
    QVariant *currentRowRef();

    Transaction *m_transaction;
    QStringList m_sqlLines;
    QVariantMap m_params;
    QString m_updateTable;
    QString m_generatorName;
    std::unique_ptr<Statement> m_select;
    int m_fetchBlock = 0;
    bool m_farJumps = false;
    QString m_windowWhere;              // the window's start condition; empty: the whole list
    QVariant m_windowValue;
    qint64 m_rowsBefore = 0;
    int m_jumps = 0;                    // windows opened (a search sees that its rows changed)
    qint64 m_listCount = -1;            // rows of the whole list; -1: not counted
    bool m_sameList = false;            // closing to move a window: the list's count stays
    std::vector<std::pair<QString, QString>> m_windowSources;   // data fields' relation and origin
    bool m_cursorOpen = false;          // rows left to read from m_select
    QString m_preparedText;
    QHash<QString, std::shared_ptr<Statement>> m_writeStatements;

    std::vector<DatasetField> m_extras;
    std::vector<DatasetField> m_fields;
    QHash<QString, int> m_fieldIndex;      // upper-case name -> index
    int m_dataFieldCount = 0;
    int m_idField = -1;
    bool m_hasLookups = false;

    RowStore m_rows;
    int m_current = -1;
    State m_state = State::Inactive;

    Row m_savedRow;                  // the row before edit() (for cancel)
    int m_rowBeforeInsert = -1;
    std::vector<bool> m_modified;

    CalcHandler m_calcHandler;
    RecordHandler m_newRecordHandler;
    RecordHandler m_beforePostHandler;
    int m_afterScrollSuspended = 0;
    bool m_inCalc = false;
    std::vector<QMetaObject::Connection> m_lookupConnections;
};

} // namespace hv::fb
