#include "data/fb/Dataset.h"

#include "data/Money.h"
#include "data/fb/FbError.h"
#include "data/fb/Generator.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace hv::fb {

namespace {

// Builds the error without throwing it, so each call site reads "throw usage(...)" and the
// compiler sees that control ends there.
Error usage(const QString &message)
{
    return Error(ErrorKind::Usage, message);
}

// Field names are indexed in upper case, which makes lookups by name case-insensitive.
QString key(const QString &name)
{
    return name.toUpper();
}

// Double quotes inside the name are doubled, so A"B becomes "A""B". A quoted name is
// case-sensitive in SQL, so it has to be passed exactly as the database stores it.
QString quoted(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// An empty name does not match. Setters that accept an empty name as "back to the default"
// therefore test for it first.
bool isPlainIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    return re.match(name).hasMatch();
}

bool isIntegerType(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::BigInt;
}

// Bool and floating-point variants are left out on purpose of the list: the field conversions that
// rely on this test refuse them instead of rounding or guessing.
bool isIntegerVariant(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// Money is a custom type without a fixed QMetaType id, so it is compared by meta type and cannot
// join the switch above.
bool isMoneyVariant(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Money>();
}

// Equality of stored values: both null, or equal of one type.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // An invalid variant stands for SQL null. Two nulls count as equal here, unlike in SQL, so
    // setting null on a null field is no change and a search for null finds the first null row.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    // Money equals Money and nothing else: an integer 5 and a Money of 5 are different values
    // here.
    if (isMoneyVariant(a) || isMoneyVariant(b))
        return isMoneyVariant(a) && isMoneyVariant(b) && a.value<Money>() == b.value<Money>();
    // Integers of different widths compare by value, so an int 5 from a conversion matches a
    // 64-bit 5 from a query.
    if (isIntegerVariant(a) && isIntegerVariant(b))
        return a.toLongLong() == b.toLongLong();
    // The types must agree before the variants are compared, because QVariant's own equality may
    // convert one side, for instance text to a number.
    if (a.metaType() != b.metaType())
        return false;
    return a == b;
}

} // namespace

// --- CalcRow -----------------------------------------------------------------

QVariant Dataset::CalcRow::value(int field) const
{
    m_dataset.field(field);   // range check
    return m_values[size_t(field)];
}

QVariant Dataset::CalcRow::value(const QString &field) const
{
    const int i = m_dataset.fieldIndex(field);
    if (i < 0)
        throw usage(QStringLiteral("Brak pola %1.").arg(field));
    return m_values[size_t(i)];
}

// Handlers may write calculated fields and nothing else. The value goes straight into the row,
// with no modified mark and no signal; whoever started the calculation announces the change.
void Dataset::CalcRow::setValue(int field, const QVariant &value)
{
    if (m_dataset.field(field).kind != FieldKind::Calculated)
        throw usage(QStringLiteral("Pole %1 nie jest polem wyliczanym.").arg(m_dataset.field(field).info.name));
    m_values[size_t(field)] = value;
}

void Dataset::CalcRow::setValue(const QString &field, const QVariant &value)
{
    const int i = m_dataset.fieldIndex(field);
    if (i < 0)
        throw usage(QStringLiteral("Brak pola %1.").arg(field));
    setValue(i, value);
}

// --- Dataset -----------------------------------------------------------------

Dataset::Dataset(Transaction &transaction, QObject *parent)
    : QObject(parent)
    , m_transaction(&transaction)
{
}

Dataset::~Dataset() = default;

// Prepared statements are tied to the transaction they were created on, so the select and the
// cached writes are dropped here and prepared again on the new one when next needed.
void Dataset::setTransaction(Transaction &transaction)
{
    if (isOpen())
        throw usage(QStringLiteral("Transakcję można zmienić tylko przy zamkniętym zbiorze danych."));
    m_transaction = &transaction;
    m_select.reset();
    m_preparedText.clear();
    m_writeStatements.clear();
}

void Dataset::setSql(const QStringList &lines)
{
    // The new text takes effect at the next open; rows already loaded stay as they are.
    m_sqlLines = lines;
}

// The text is kept as separate lines because the sort order is found and replaced line by line.
// Windows line ends are reduced first, so that no carriage return stays at the end of a line.
void Dataset::setSql(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_sqlLines = t.split(QLatin1Char('\n'));
}

// The order text is pasted into the query, so it is limited to a comma-separated list of names,
// optionally qualified, or column numbers, each with an optional direction and null placement.
// "name desc, 2 nulls last" passes; "upper(name)" and an empty text do not.
bool Dataset::isValidOrderBy(const QString &order)
{
    static const QString item = QStringLiteral(
        "(?:[A-Za-z][A-Za-z0-9_$]*(?:\\.[A-Za-z][A-Za-z0-9_$]*)?|[0-9]+)"
        "(?:\\s+(?:asc|ascending|desc|descending))?(?:\\s+nulls\\s+(?:first|last))?");
    // Both %1 places are filled by the one arg call, so the first item and the repeated ones
    // follow the same pattern.
    static const QRegularExpression re(QStringLiteral("^\\s*%1(?:\\s*,\\s*%1)*\\s*$").arg(item),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(order).hasMatch();
}

// Swaps the whole line that holds "order by", so the clause needs a line of its own: anything else
// on that line is lost. Returns how many lines were replaced; 0 means the query has no such line
// and is unchanged. An open dataset has to be reopened to show the new order.
int Dataset::replaceOrderBy(const QString &order)
{
    if (!isValidOrderBy(order))
        throw usage(QStringLiteral("Niedozwolony porządek sortowania: '%1'.").arg(order));
    int count = 0;
    for (QString &line : m_sqlLines) {
        if (line.contains(QLatin1String("order by "), Qt::CaseInsensitive)) {
            line = QStringLiteral("order by ") + order.trimmed();
            ++count;
        }
    }
    return count;
}

QString Dataset::orderBy() const
{
    for (const QString &line : m_sqlLines) {
        const int at = line.indexOf(QLatin1String("order by "), 0, Qt::CaseInsensitive);
        // 9 is the length of "order by " with its trailing space, so what remains is the list
        // itself.
        if (at >= 0)
            return line.mid(at + 9).trimmed();
    }
    return QString();
}

// A name that differs from a stored one in case alone replaces its value and keeps the stored
// spelling. This avoids two entries for one parameter.
void Dataset::setParam(const QString &name, const QVariant &value)
{
    for (auto it = m_params.begin(); it != m_params.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
            it.value() = value;
            return;
        }
    }
    m_params.insert(name, value);
}

// Replaces the whole set: parameters missing from the map are forgotten, and open will then refuse
// a query that still uses them.
void Dataset::setParams(const QVariantMap &params)
{
    m_params = params;
}

QVariant Dataset::param(const QString &name) const
{
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return QVariant();
}

// The name is stored in upper case because it is later quoted in the SQL, where case counts. Which
// columns can be written depends on the table, so the marks are worked out again and the cached
// write statements dropped. An empty name returns to the table of the ID column.
void Dataset::setUpdateTable(const QString &table)
{
    if (!table.isEmpty() && !isPlainIdentifier(table))
        throw usage(QStringLiteral("Niedozwolona nazwa tabeli: '%1'.").arg(table));
    m_updateTable = table.toUpper();
    m_writeStatements.clear();
    markWritable();
}

QString Dataset::updateTable() const
{
    if (!m_updateTable.isEmpty())
        return m_updateTable;
    // Without an explicit table, writes go to the table the ID column comes from. In a join this
    // picks one table, and the columns of the others stay read-only.
    if (m_idField >= 0)
        return m_fields[size_t(m_idField)].relation;
    return QString();
}

void Dataset::setGeneratorName(const QString &generator)
{
    if (!generator.isEmpty() && !isPlainIdentifier(generator))
        throw usage(QStringLiteral("Niedozwolona nazwa generatora: '%1'.").arg(generator));
    m_generatorName = generator.toUpper();
}

QString Dataset::generatorName() const
{
    if (!m_generatorName.isEmpty())
        return m_generatorName;
    const QString table = updateTable();
    // The default follows the table: CLIENTS gives GEN_CLIENTS_ID. With no table there is no
    // generator name either.
    return table.isEmpty() ? QString() : QStringLiteral("GEN_") + table + QStringLiteral("_ID");
}

// Registers a field whose text is found in another dataset through a key field of this one. The
// key field is checked at open, when the query's columns are known, and the list's own fields are
// checked when the lookup is computed, since the list may still be closed now.
void Dataset::addLookupField(const QString &name, const LookupDef &lookup, FieldType type, int size)
{
    if (isOpen())
        throw usage(QStringLiteral("Pola dodatkowe można dodać tylko przy zamkniętym zbiorze danych."));
    if (!lookup.list)
        throw usage(QStringLiteral("Pole %1: brak listy wyboru.").arg(name));
    DatasetField f;
    f.info.name = name;
    f.info.type = type;
    f.info.size = size;
    f.kind = FieldKind::Lookup;
    f.lookup = lookup;
    m_extras.push_back(f);

    // The shown texts follow the list when it is reloaded or edited.
    Dataset *list = lookup.list.data();
    // A dataset that is its own list is not connected: the refresh emits rowsChanged itself and
    // would call itself without end.
    if (list != this) {
        auto refresh = [this] { recomputeLookupsFromList(); };
        m_lookupConnections.push_back(connect(list, &Dataset::resetDone, this, refresh));
        m_lookupConnections.push_back(connect(list, &Dataset::rowsChanged, this, refresh));
        m_lookupConnections.push_back(connect(list, &Dataset::rowsRemoved, this, refresh));
    }
}

void Dataset::addCalculatedField(const QString &name, FieldType type, int size)
{
    if (isOpen())
        throw usage(QStringLiteral("Pola dodatkowe można dodać tylko przy zamkniętym zbiorze danych."));
    DatasetField f;
    f.info.name = name;
    f.info.type = type;
    f.info.size = size;
    f.kind = FieldKind::Calculated;
    m_extras.push_back(f);
}

void Dataset::removeExtraFields()
{
    if (isOpen())
        throw usage(QStringLiteral("Pola dodatkowe można usunąć tylko przy zamkniętym zbiorze danych."));
    // Without this the old lists would go on triggering refreshes here, and fields added again
    // later would be connected twice.
    for (const auto &c : m_lookupConnections)
        disconnect(c);
    m_lookupConnections.clear();
    m_extras.clear();
}

// --- opening -----------------------------------------------------------------

namespace {

// While it lives, closing and opening again moves over the same list.
class SameList
{
public:
    explicit SameList(bool &flag) : m_flag(flag), m_was(flag) { flag = true; }
    ~SameList() { m_flag = m_was; }
    SameList(const SameList &) = delete;
    SameList &operator=(const SameList &) = delete;

private:
    bool &m_flag;
    bool m_was;
};

} // namespace

void Dataset::open()
{
    if (isOpen())
        return;
    if (sqlText().trimmed().isEmpty())
        throw usage(QStringLiteral("Zbiór danych nie ma zapytania."));
    // A window: the list from its start value on, in the list's order.
    const QString text = isWindow() ? QStringLiteral("select T.* from %1 where %2 order by %3")
                                          .arg(derivedSelect(), m_windowWhere, outerOrder())
                                    : sqlText();
    if (!m_select || m_preparedText != text) {
        m_select.reset();
        m_writeStatements.clear();
        m_select = std::make_unique<Statement>(*m_transaction, text);
        m_preparedText = text;
    }
    for (const QString &name : m_select->parameterNames()) {
        if (isWindow() && name.compare(QLatin1String("HV_WIN"), Qt::CaseInsensitive) == 0) {
            m_select->setValue(name, m_windowValue);
            continue;
        }
        auto it = m_params.cbegin();
        for (; it != m_params.cend(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                break;
        if (it == m_params.cend())
            throw usage(QStringLiteral("Brak wartości parametru :%1 zapytania.").arg(name));
        m_select->setValue(name, it.value());
    }
    m_select->execute();

    emit aboutToReset();
    try {
        buildFields();
        const int dataCount = m_dataFieldCount;
        const size_t total = m_fields.size();
        Statement &sel = *m_select;
        m_rows.reset(total);
        m_cursorOpen = true;
        while (m_fetchBlock == 0 || int(m_rows.size()) < m_fetchBlock) {
            if (!sel.next()) {
                m_cursorOpen = false;
                break;
            }
            QVariant *row = m_rows.appendRow();
            for (int i = 0; i < dataCount; ++i)
                row[i] = sel.value(i);
        }
        m_state = State::Browse;   // handlers may read values through the dataset
        m_current = m_rows.empty() ? -1 : 0;
        if (!m_rows.empty())
            computeExtras(0, int(m_rows.size()) - 1);
    } catch (...) {
        m_select->close();
        m_cursorOpen = false;
        m_rows.release();
        m_current = -1;
        m_state = State::Inactive;
        emit resetDone();
        throw;
    }
    emit resetDone();
    emit stateChanged(m_state);
    emit currentRowChanged(m_current, -1);
    if (!isAfterScrollSuspended())
        emit afterScroll();
    emit dataChanged();
}

void Dataset::close()
{
    if (!isOpen())
        return;
    const int previous = m_current;
    emit aboutToReset();
    if (m_select)
        m_select->close();
    m_cursorOpen = false;
    m_windowWhere.clear();
    m_windowValue = QVariant();
    m_rowsBefore = 0;
    if (!m_sameList)
        m_listCount = -1;
    m_rows.release();
    m_current = -1;
    m_savedRow.clear();
    m_modified.clear();
    m_rowBeforeInsert = -1;
    m_state = State::Inactive;
    emit resetDone();
    emit stateChanged(m_state);
    if (previous != -1)
        emit currentRowChanged(-1, previous);
    emit dataChanged();
}

void Dataset::reopen()
{
    close();
    open();
}

// Reloads the rows and returns to the record with the same ID, wherever the new result puts it. If
// that record is gone, or had no ID, the cursor stays where open left it. A closed dataset is
// simply opened.
void Dataset::refresh()
{
    const qint64 id = isOpen() ? currentId() : 0;
    {
        // Reopening and locating would each report a scroll. The block holds both back, and its
        // closing brace ends the suspension before the single afterScroll below.
        AfterScrollBlocker blocker(*this);
        reopen();
        if (id != 0)
            locate(id);
    }
    if (!isAfterScrollSuspended())
        emit afterScroll();
}

void Dataset::buildFields()
{
    m_fields.clear();
    m_fieldIndex.clear();
    m_rows.release();
    m_modified.clear();
    m_savedRow.clear();
    m_idField = -1;
    m_hasLookups = false;

    const int n = m_select->columnCount();
    m_fields.reserve(size_t(n) + m_extras.size());
    for (int i = 0; i < n; ++i) {
        DatasetField f;
        f.info = m_select->columnInfo(i);
        f.relation = m_select->columnRelation(i);
        f.origin = m_select->columnOrigin(i);
        // A window reads through a derived table: its columns write where the list's did.
        if (isWindow() && m_windowSources.size() == size_t(n)) {
            f.relation = m_windowSources[size_t(i)].first;
            f.origin = m_windowSources[size_t(i)].second;
        }
        m_fields.push_back(f);
    }
    m_dataFieldCount = n;
    for (const DatasetField &extra : m_extras) {
        if (m_fieldIndex.isEmpty()) {
            for (int i = 0; i < n; ++i)
                m_fieldIndex.insert(key(m_fields[size_t(i)].info.name), i);
        }
        if (m_fieldIndex.contains(key(extra.info.name)))
            throw usage(QStringLiteral("Pole dodatkowe %1 powtarza nazwę pola zapytania.").arg(extra.info.name));
        m_fields.push_back(extra);
        if (extra.kind == FieldKind::Lookup)
            m_hasLookups = true;
    }
    m_fieldIndex.clear();
    for (int i = 0; i < int(m_fields.size()); ++i) {
        const QString k = key(m_fields[size_t(i)].info.name);
        if (!m_fieldIndex.contains(k))
            m_fieldIndex.insert(k, i);
    }
    m_idField = m_fieldIndex.value(QStringLiteral("ID"), -1);
    if (m_idField >= n)
        m_idField = -1;
    markWritable();

    // Lookup definitions must name real fields.
    for (const DatasetField &f : m_fields) {
        if (f.kind != FieldKind::Lookup)
            continue;
        if (fieldIndex(f.lookup.keyField) < 0)
            throw usage(QStringLiteral("Pole %1: brak pola klucza %2.").arg(f.info.name, f.lookup.keyField));
    }
}

// A column is writable if it comes directly from the update table and was not already selected. An
// expression has no origin, and a joined column belongs to another relation. Of a column selected
// twice, the first copy is writable, so that no statement names a column twice.
void Dataset::markWritable()
{
    const QString table = updateTable();
    QStringList seen;
    // The second limit covers a call made when the field list is shorter than the recorded count.
    for (int i = 0; i < m_dataFieldCount && i < int(m_fields.size()); ++i) {
        DatasetField &f = m_fields[size_t(i)];
        f.writable = !table.isEmpty() && !f.origin.isEmpty()
                     && f.relation.compare(table, Qt::CaseInsensitive) == 0 && !seen.contains(f.origin);
        if (f.writable)
            seen.append(f.origin);
    }
}

// --- extra fields ------------------------------------------------------------

void Dataset::computeExtras(int firstRow, int lastRow)
{
    // Lookups come before calculated fields, so a calculation can use the texts just looked up.
    if (m_hasLookups)
        computeLookups(firstRow, lastRow);
    if (m_calcHandler)
        for (int r = firstRow; r <= lastRow; ++r)
            computeCalc(r);
}

// Fills each lookup field for the given range of rows, both ends included. A missing or closed
// list gives null texts, not an error; an open list that lacks the named fields does throw.
void Dataset::computeLookups(int firstRow, int lastRow)
{
    for (int fi = m_dataFieldCount; fi < int(m_fields.size()); ++fi) {
        const DatasetField &f = m_fields[size_t(fi)];
        if (f.kind != FieldKind::Lookup)
            continue;
        const int keyIndex = fieldIndex(f.lookup.keyField);
        Dataset *list = f.lookup.list.data();
        int listKey = -1;
        int listResult = -1;
        if (list && list->isOpen()) {
            listKey = list->fieldIndex(f.lookup.listKeyField);
            listResult = list->fieldIndex(f.lookup.listResultField);
            if (listKey < 0 || listResult < 0)
                throw usage(QStringLiteral("Pole %1: lista nie ma pól %2 i %3.")
                                .arg(f.info.name, f.lookup.listKeyField, f.lookup.listResultField));
        }
        if (listKey < 0) {
            for (int r = firstRow; r <= lastRow; ++r)
                m_rows[size_t(r)][size_t(fi)] = QVariant();
            continue;
        }
        // Integer keys (the usual case) go through a hash; others are searched.
        const bool hashed = isIntegerType(list->field(listKey).info.type) && lastRow > firstRow;
        QHash<qint64, int> byKey;
        if (hashed) {
            byKey.reserve(list->rowCount());
            // Going backwards lets an earlier row overwrite a later one with the same key. With
            // key 7 in rows 2 and 5, the index ends with row 2, the same row findRow would return.
            for (int lr = list->rowCount() - 1; lr >= 0; --lr) {
                const QVariant k = list->m_rows[size_t(lr)][size_t(listKey)];
                if (k.isValid())
                    byKey.insert(k.toLongLong(), lr);   // first row wins
            }
        }
        for (int r = firstRow; r <= lastRow; ++r) {
            QVariant *row = m_rows[size_t(r)];
            const QVariant &k = row[size_t(keyIndex)];
            int found = -1;
            // A null key gives a null text. Without the test, findRow would match it to a list row
            // whose key is null.
            if (k.isValid()) {
                if (hashed)
                    found = byKey.value(k.toLongLong(), -1);
                else
                    found = list->findRow(listKey, k);
            }
            row[size_t(fi)] = found >= 0 ? list->m_rows[size_t(found)][size_t(listResult)] : QVariant();
        }
    }
}

void Dataset::computeCalc(int row)
{
    // The destructor lowers the flag even when the handler throws; otherwise the dataset would
    // count as calculating from then on.
    struct Guard
    {
        bool &flag;
        explicit Guard(bool &f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(m_inCalc);
    CalcRow calc(*this, row, m_rows[size_t(row)]);
    m_calcHandler(calc);
}

// Runs when a linked list changes. Calculated fields are redone as well, since they may depend on
// the lookup texts.
void Dataset::recomputeLookupsFromList()
{
    if (!isOpen() || m_rows.empty() || !m_hasLookups)
        return;
    const int last = int(m_rows.size()) - 1;
    computeExtras(0, last);
    emit rowsChanged(0, last);
    emit dataChanged();
}

// --- fields --------------------------------------------------------------------

const DatasetField &Dataset::field(int index) const
{
    // The reference returned points into m_fields and is good until the next open rebuilds the
    // list.
    if (index < 0 || index >= int(m_fields.size()))
        throw usage(QStringLiteral("Brak pola nr %1.").arg(index));
    return m_fields[size_t(index)];
}

const DatasetField &Dataset::field(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw usage(QStringLiteral("Brak pola %1.").arg(name));
    return m_fields[size_t(i)];
}

int Dataset::fieldIndex(const QString &name) const
{
    auto it = m_fieldIndex.constFind(name);   // names are usually written upper-case already
    if (it != m_fieldIndex.constEnd())
        return it.value();
    return m_fieldIndex.value(key(name), -1);
}

QStringList Dataset::fieldNames() const
{
    QStringList names;
    names.reserve(int(m_fields.size()));
    for (const DatasetField &f : m_fields)
        names.append(f.info.name);
    return names;
}

// --- rows ----------------------------------------------------------------------

void Dataset::checkOpen() const
{
    if (!isOpen())
        throw usage(QStringLiteral("Zbiór danych jest zamknięty."));
}

void Dataset::checkBrowseMode()
{
    // Leaving a record being edited saves it, as moving off an edited row always did.
    if (isEditing())
        post();
}

// Moves the cursor without a range check and without posting; callers have to see to both. The
// signal goes out even if the number stays the same, because after a deletion the same position
// holds a different record.
void Dataset::moveTo(int row, bool emitScroll)
{
    const int previous = m_current;
    m_current = row;
    emit currentRowChanged(row, previous);
    if (emitScroll && !isAfterScrollSuspended())
        emit afterScroll();
}

void Dataset::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

// Moving to another row first posts an edit in progress. If posting throws, the cursor stays and
// the edit remains open. Asking for the current row succeeds without posting, and a row out of
// range gives false with nothing changed.
bool Dataset::setRecNo(int row)
{
    checkOpen();
    if (row < 0 || row >= int(m_rows.size()))
        return false;
    if (row == m_current)
        return true;
    checkBrowseMode();
    moveTo(row);
    return true;
}

bool Dataset::first()
{
    checkOpen();
    if (isWindow()) {
        checkBrowseMode();
        SameList same(m_sameList);
        reopen();   // the list's start
    }
    return !m_rows.empty() && setRecNo(0);
}

bool Dataset::last()
{
    checkOpen();
    if (m_farJumps && m_fetchBlock > 0 && canFetchMore() && m_state == State::Browse) {
        const int row = lastByWindow();
        if (row >= 0)
            return setRecNo(row);
    }
    fetchAll();
    return !m_rows.empty() && setRecNo(int(m_rows.size()) - 1);
}

int Dataset::moveBy(int distance)
{
    checkOpen();
    if (distance > 0)
        fetchTo(int(std::min<qint64>(qint64(m_current) + distance, std::numeric_limits<int>::max() - 1)));
    if (m_rows.empty())
        return 0;
    const int target = int(std::clamp<qint64>(qint64(m_current) + distance, 0, qint64(m_rows.size()) - 1));
    const int moved = target - m_current;
    if (moved != 0)
        setRecNo(target);
    return moved;
}

bool Dataset::next()
{
    checkOpen();
    if (m_current + 1 >= int(m_rows.size()) && !fetchTo(m_current + 1))
        return false;
    return setRecNo(m_current + 1);
}

bool Dataset::prev()
{
    checkOpen();
    if (m_current <= 0)
        return false;
    return setRecNo(m_current - 1);
}

bool Dataset::locate(qint64 id)
{
    checkOpen();
    if (m_idField < 0)
        throw usage(QStringLiteral("Zbiór danych nie ma pola ID."));
    int r = fetchedRowOf(id);
    if (r < 0 && canFetchMore())
        r = rowOfId(id);
    return r >= 0 && setRecNo(r);
}

bool Dataset::locate(const QString &fieldName, const QVariant &value)
{
    checkOpen();
    const int f = fieldIndex(fieldName);
    if (f < 0)
        throw usage(QStringLiteral("Brak pola %1.").arg(fieldName));
    int r = findRow(f, value);
    while (r < 0 && canFetchMore()) {
        const int from = rowCount();
        if (fetchMore() == 0)
            break;
        for (int k = from; k < rowCount() && r < 0; ++k)
            if (sameValue(m_rows[size_t(k)][size_t(f)], value))
                r = k;
    }
    return r >= 0 && setRecNo(r);
}

int Dataset::fetchedRowOf(qint64 id) const
{
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const QVariant &v = m_rows[r][size_t(m_idField)];
        if (v.isValid() && v.toLongLong() == id)
            return int(r);
    }
    return -1;
}

// --- reading in blocks ---------------------------------------------------------

bool Dataset::canFetchMore() const
{
    return m_cursorOpen && (m_state == State::Browse || m_state == State::Edit);
}

// Long reads go in chunks: the rows are never held twice over.
static constexpr int kReadChunk = 4096;

int Dataset::readRows(int limit)
{
    if (!canFetchMore())
        return 0;
    // Read first, announced after: a view is told of whole rows only.
    std::vector<Row> read;
    read.reserve(size_t(std::min(limit, kReadChunk)));
    Statement &sel = *m_select;
    try {
        while (int(read.size()) < limit) {
            if (!sel.next()) {
                m_cursorOpen = false;
                break;
            }
            Row row(m_fields.size());
            for (int i = 0; i < m_dataFieldCount; ++i)
                row[size_t(i)] = sel.value(i);
            read.push_back(std::move(row));
        }
    } catch (...) {
        // A cursor that failed (a lost connection) reads nothing more.
        m_cursorOpen = false;
        try {
            sel.close();
        } catch (...) {
        }
        throw;
    }
    if (read.empty())
        return 0;
    const int first = int(m_rows.size());
    const int last = first + int(read.size()) - 1;
    emit rowsAboutToBeInserted(first, last);
    for (Row &row : read)
        std::move(row.begin(), row.end(), m_rows.appendRow());
    emit rowsInserted(first, last);
    computeExtras(first, last);
    emit dataChanged();
    return int(read.size());
}

int Dataset::fetchMore()
{
    return readRows(m_fetchBlock > 0 ? m_fetchBlock : kReadChunk);
}

void Dataset::fetchAll()
{
    while (canFetchMore())
        readRows(kReadChunk);
}

bool Dataset::fetchTo(int row)
{
    while (row >= int(m_rows.size()) && canFetchMore())
        readRows(std::max(m_fetchBlock, std::min(kReadChunk, row + 1 - int(m_rows.size()))));
    return row >= 0 && row < int(m_rows.size());
}

QString Dataset::outputColumn(int field) const
{
    return QStringLiteral("T.") + quoted(m_fields[size_t(field)].info.name);
}

bool Dataset::orderKey(OrderKey &key) const
{
    // The first item of the order: a column of the select (possibly
    // table-qualified) or its position, with its direction.
    static const QRegularExpression first(
        QStringLiteral("^\\s*(?:[A-Za-z][A-Za-z0-9_$]*\\.)?([A-Za-z][A-Za-z0-9_$]*|[0-9]+)(?:\\s+(asc|ascending|desc|descending))?"
                       "\\s*(?:,|$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString order = orderBy();
    if (order.isEmpty() || !isValidOrderBy(order))
        return false;
    const QRegularExpressionMatch m = first.match(order);
    if (!m.hasMatch())
        return false;
    const QString name = m.captured(1);
    bool isNumber = false;
    const int position = name.toInt(&isNumber);
    key.field = isNumber ? position - 1 : fieldIndex(name);
    if (key.field < 0 || key.field >= m_dataFieldCount)
        return false;
    key.column = outputColumn(key.field);
    key.descending = m.captured(2).startsWith(QLatin1String("desc"), Qt::CaseInsensitive);
    return true;
}

QString Dataset::derivedSelect() const
{
    QStringList lines;
    for (const QString &line : m_sqlLines)
        if (!line.contains(QLatin1String("order by "), Qt::CaseInsensitive))
            lines << line;
    return QStringLiteral("(\n") + lines.join(QLatin1Char('\n')) + QStringLiteral("\n) T");
}

Statement &Dataset::keyStatement(const QString &sql, const QVariantMap &own)
{
    Statement &st = cachedStatement(sql);
    for (const QString &name : st.parameterNames()) {
        if (own.contains(name))
            st.setValue(name, own.value(name));
        else
            st.setValue(name, param(name));
    }
    return st;
}

// Where a record stands in the list: its order value, the count of rows
// before that value (the list's filter included), then the run of rows
// sharing the value. Rows are read up to the record.
int Dataset::rowOfId(qint64 id)
{
    OrderKey key;
    if (orderKey(key)) {
        try {
            Statement &find = keyStatement(QStringLiteral("select %1 from %2 where T.%3 = :HV_ID")
                                               .arg(key.column, derivedSelect(), quoted(m_fields[size_t(m_idField)].info.name)),
                                           {{QStringLiteral("HV_ID"), QVariant(qlonglong(id))}});
            find.execute();
            if (!find.next())
                return -1;   // not in the list
            const QVariant value = find.value(0);
            find.close();
            const qint64 position = countBefore(key, value);
            // Far from the rows held: a window from the value on, not the rows up to it.
            if (isFar(position))
                openWindow(key, value, position);
            for (int r = int(std::max<qint64>(position - m_rowsBefore, 0)); fetchTo(r); ++r) {
                const QVariant *row = m_rows[size_t(r)];
                const QVariant &rowId = row[size_t(m_idField)];
                if (rowId.isValid() && rowId.toLongLong() == id)
                    return r;
                if (!sameValue(row[size_t(key.field)], value))
                    break;   // past the run: the list changed since it was opened
            }
        } catch (const Error &e) {
            if (e.kind() == ErrorKind::Usage)
                throw;
            // A select the engine cannot take as a derived table: read on.
        }
    }
    // Without a usable order (or when the list moved under the cursor): read on.
    for (int r = 0; fetchTo(r); ++r) {
        const QVariant &rowId = m_rows[size_t(r)][size_t(m_idField)];
        if (rowId.isValid() && rowId.toLongLong() == id)
            return r;
    }
    return -1;
}

QString Dataset::beforeCondition(const OrderKey &key, const QVariant &value) const
{
    // Nulls come first in an ascending order and last in a descending one.
    if (!value.isValid())
        return key.descending ? QStringLiteral("%1 is not null").arg(key.column) : QString();
    if (key.descending)
        return QStringLiteral("%1 > :HV_VALUE").arg(key.column);
    return QStringLiteral("(%1 < :HV_VALUE or %1 is null)").arg(key.column);
}

qint64 Dataset::countBefore(const OrderKey &key, const QVariant &value)
{
    const QString before = beforeCondition(key, value);
    qint64 position = 0;
    if (!before.isEmpty()) {
        Statement &count = keyStatement(QStringLiteral("select count(*) from %1 where %2").arg(derivedSelect(), before),
                                        {{QStringLiteral("HV_VALUE"), value}});
        count.execute();
        if (count.next())
            position = count.toInt(0);
        count.close();
    }
    return position;
}

bool Dataset::isFar(qint64 position) const
{
    if (m_state != State::Browse)
        return false;   // a record being edited is never dropped
    const qint64 row = position - m_rowsBefore;
    if (isWindow() && row < 0)
        return true;
    return m_farJumps && m_fetchBlock > 0 && canFetchMore() && row >= qint64(rowCount()) + m_fetchBlock;
}

QString Dataset::outerOrder(bool reversed) const
{
    static const QRegularExpression item(
        QStringLiteral("^\\s*(?:[A-Za-z][A-Za-z0-9_$]*\\.)?([A-Za-z][A-Za-z0-9_$]*|[0-9]+)(?:\\s+(asc|ascending|desc|descending))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString order = orderBy();
    if (order.isEmpty() || !isValidOrderBy(order))
        return {};
    QStringList items;
    for (const QString &part : order.split(QLatin1Char(','))) {
        const QRegularExpressionMatch m = item.match(part);
        if (!m.hasMatch())
            return {};
        bool isNumber = false;
        const int position = m.captured(1).toInt(&isNumber);
        const int f = isNumber ? position - 1 : fieldIndex(m.captured(1));
        if (f < 0 || f >= m_dataFieldCount)
            return {};
        const bool descending = m.captured(2).startsWith(QLatin1String("desc"), Qt::CaseInsensitive) != reversed;
        items << outputColumn(f) + (descending ? QStringLiteral(" desc") : QString());
    }
    return items.join(QStringLiteral(", "));
}

bool Dataset::openWindow(const OrderKey &key, const QVariant &value, qint64 before)
{
    if (outerOrder().isEmpty())
        return false;
    QString where;
    if (value.isValid())
        where = key.descending ? QStringLiteral("(%1 <= :HV_WIN or %1 is null)").arg(key.column)
                               : QStringLiteral("%1 >= :HV_WIN").arg(key.column);
    else if (key.descending)
        where = QStringLiteral("%1 is null").arg(key.column);
    // (a null first in an ascending order: the list's start)
    std::vector<std::pair<QString, QString>> sources;
    for (int i = 0; i < m_dataFieldCount; ++i)
        sources.emplace_back(m_fields[size_t(i)].relation, m_fields[size_t(i)].origin);
    AfterScrollBlocker blocker(*this);
    SameList same(m_sameList);
    close();
    ++m_jumps;
    // Within the first block the list's start is as near.
    if (!where.isEmpty() && before >= m_fetchBlock) {
        m_windowWhere = where;
        m_windowValue = value;
        m_rowsBefore = before;
        m_windowSources = std::move(sources);
    }
    try {
        open();
    } catch (...) {
        // The list from its start rather than nothing.
        m_windowWhere.clear();
        m_windowValue = QVariant();
        m_rowsBefore = 0;
        try {
            open();
        } catch (...) {
        }
        throw;
    }
    return true;
}

int Dataset::readBack()
{
    checkOpen();
    OrderKey key;
    const QString reversed = outerOrder(true);
    if (!isWindow() || m_state != State::Browse || !orderKey(key) || reversed.isEmpty())
        return 0;
    const QString before = beforeCondition(key, m_windowValue);
    if (before.isEmpty())
        return 0;
    const qint64 firstRow = m_rowsBefore;
    // The value a block before the window's first row; none: the list's start is as near.
    Statement &st = keyStatement(QStringLiteral("select first 1 skip %1 %2 from %3 where %4 order by %5")
                                     .arg(m_fetchBlock - 1)
                                     .arg(key.column, derivedSelect(), before, reversed),
                                 {{QStringLiteral("HV_VALUE"), m_windowValue}});
    st.execute();
    const bool found = st.next();
    const QVariant value = found ? st.value(0) : QVariant();
    st.close();
    {
        AfterScrollBlocker blocker(*this);
        SameList same(m_sameList);
        if (found)
            openWindow(key, value, countBefore(key, value));
        else
            reopen();
    }
    // Windows start where their value does: the former first row stands right there.
    const int row = int(std::max<qint64>(firstRow - m_rowsBefore, 0));
    fetchTo(row);
    if (row < rowCount())
        moveTo(row);
    return row;
}

qint64 Dataset::knownListCount() const
{
    if (!isOpen())
        return -1;
    // The window's start counted and the rest held; or a list that cannot be counted.
    if (!m_cursorOpen || m_listCount == -2)
        return m_rowsBefore + rowCount();
    return m_listCount >= 0 ? std::max(m_listCount, m_rowsBefore + rowCount()) : -1;
}

qint64 Dataset::listCount()
{
    checkOpen();
    const qint64 known = knownListCount();
    if (known >= 0)
        return known;
    if (m_listCount == -1) {
        try {
            Statement &count = keyStatement(QStringLiteral("select count(*) from %1").arg(derivedSelect()), {});
            count.execute();
            m_listCount = count.next() ? count.value(0).toLongLong() : 0;
            count.close();
        } catch (const Error &e) {
            if (e.kind() == ErrorKind::Usage)
                throw;
            m_listCount = -2;   // a select the engine cannot take as a derived table: not asked again
        }
    }
    return knownListCount();
}

int Dataset::goToPosition(qint64 position)
{
    checkOpen();
    if (m_state != State::Browse)
        return -1;
    const qint64 count = listCount();
    if (count <= 0 || m_rows.empty())
        return -1;
    position = std::clamp<qint64>(position, 0, count - 1);
    OrderKey key;
    const bool byOrder = m_farJumps && m_fetchBlock > 0 && orderKey(key) && !outerOrder().isEmpty();
    const qint64 row = position - m_rowsBefore;
    if (row < 0) {
        if (position < m_fetchBlock || !byOrder) {
            first();   // the list's start is as near
        } else if (-row <= m_fetchBlock) {
            // Just before the window: read back over it.
            while (isWindow() && position < m_rowsBefore)
                if (readBack() <= 0)
                    break;
        } else {
            windowAtOffset(key, position, count);
        }
    } else if (row >= qint64(rowCount()) && byOrder && canFetchMore() && row >= qint64(rowCount()) + m_fetchBlock) {
        windowAtOffset(key, position, count);
    }
    const qint64 target = position - m_rowsBefore;
    if (target < 0 || target > std::numeric_limits<int>::max() - 1 || !fetchTo(int(target)))
        return -1;
    setRecNo(int(target));
    return int(target);
}

// A window holding the record `position` rows into the list, found by its
// offset in the list's order; near the end the window holds the last block.
void Dataset::windowAtOffset(const OrderKey &key, qint64 position, qint64 count)
{
    const qint64 start = std::max<qint64>(0, std::min(position, count - m_fetchBlock));
    Statement &st = keyStatement(QStringLiteral("select first 1 skip %1 %2 from %3 order by %4")
                                     .arg(start)
                                     .arg(key.column, derivedSelect(), outerOrder()),
                                 {});
    st.execute();
    const bool found = st.next();
    const QVariant value = found ? st.value(0) : QVariant();
    st.close();
    if (!found) {
        first();   // the list got shorter since it was counted
        return;
    }
    AfterScrollBlocker blocker(*this);
    openWindow(key, value, countBefore(key, value));
}

// The end of a long list: a window on its last block.
int Dataset::lastByWindow()
{
    OrderKey key;
    const QString reversed = outerOrder(true);
    if (!orderKey(key) || reversed.isEmpty())
        return -1;
    try {
        Statement &st = keyStatement(QStringLiteral("select first 1 skip %1 %2 from %3 order by %4")
                                         .arg(m_fetchBlock - 1)
                                         .arg(key.column, derivedSelect(), reversed),
                                     {});
        st.execute();
        const bool found = st.next();
        const QVariant value = found ? st.value(0) : QVariant();
        st.close();
        if (!found)
            return -1;   // shorter than a block
        const qint64 before = countBefore(key, value);
        if (!isFar(before) || !openWindow(key, value, before))
            return -1;
        fetchAll();
        return rowCount() - 1;
    } catch (const Error &e) {
        if (e.kind() == ErrorKind::Usage)
            throw;
        return -1;
    }
}

int Dataset::findStartingWith(const QString &fieldName, const QString &text, int from)
{
    checkOpen();
    const int f = fieldIndex(fieldName);
    if (f < 0 || f >= m_dataFieldCount || text.isEmpty())
        return -1;
    from = std::max(from, 0);
    const FieldType type = m_fields[size_t(f)].info.type;
    const auto matches = [&](int r) {
        const QVariant &v = m_rows[size_t(r)][size_t(f)];
        return v.isValid() && v.toString().startsWith(text, Qt::CaseInsensitive);
    };
    const auto scan = [&](int first) {
        for (int r = std::max(first, from); r < rowCount(); ++r)
            if (matches(r))
                return r;
        return -1;
    };
    OrderKey key;
    const bool byStatement = m_idField >= 0 && orderKey(key) && (type == FieldType::String || isIntegerType(type));
    // From the start of a window: the list before it comes first.
    const bool wholeList = from == 0 && m_rowsBefore > 0;
    if (wholeList && !byStatement)
        first();   // read on from the list's start
    int found = wholeList && byStatement ? -1 : scan(from);
    if (found >= 0 || (!canFetchMore() && !(wholeList && byStatement)))
        return found;

    if (byStatement) {
        const QString column = outputColumn(f);
        const QString shown = type == FieldType::String ? column : QStringLiteral("cast(%1 as varchar(24))").arg(column);
        // The first match whose order value is at or past (strictly: past)
        // that of the last row read; 0 when none, -1 when the order cannot say.
        const auto firstMatch = [&](const QVariant &last, bool strict, bool whole = false) -> qint64 {
            QStringList where{QStringLiteral("upper(%1) starting with upper(:HV_TEXT)").arg(shown)};
            QVariantMap own{{QStringLiteral("HV_TEXT"), text}, {QStringLiteral("HV_LAST"), last}};
            // Nulls come first in an ascending order and last in a descending one.
            if (!m_rows.empty() && !whole) {
                if (!last.isValid() && key.descending) {
                    if (strict)
                        return -1;
                    where << QStringLiteral("%1 is null").arg(key.column);
                } else if (!last.isValid()) {
                    if (strict)
                        where << QStringLiteral("%1 is not null").arg(key.column);
                } else if (key.descending) {
                    where << QStringLiteral("(%1 %2 :HV_LAST or %1 is null)").arg(key.column, strict ? "<" : "<=");
                } else {
                    where << QStringLiteral("%1 %2 :HV_LAST").arg(key.column, strict ? ">" : ">=");
                }
            }
            // Ordered by this text column ascending: every spelling of the
            // text sorts at or after its capitals (binary collation), which
            // lets an index start there.
            if (key.field == f && !key.descending && type == FieldType::String) {
                where << QStringLiteral("%1 >= :HV_LOW").arg(column);
                own.insert(QStringLiteral("HV_LOW"), text.toUpper());
            }
            Statement &st = keyStatement(QStringLiteral("select first 1 %1 from %2 where %3 order by %4%5")
                                             .arg(outputColumn(m_idField), derivedSelect(),
                                                  where.join(QStringLiteral(" and ")), key.column,
                                                  key.descending ? QStringLiteral(" desc") : QString()),
                                         own);
            st.execute();
            if (!st.next())
                return 0;
            const qint64 id = st.toInt(0);
            st.close();
            return id;
        };
        // Where the record stands; records of equal order value come in any
        // order, so the match is the earliest of its run not read before.
        const auto place = [&](qint64 id, int boundary) {
            const int jumps = m_jumps;
            int row = rowOfId(id);
            if (m_jumps != jumps)
                boundary = 0;   // a window from the match's value on: none of its rows was searched
            if (row < boundary)
                return row;
            const QVariant value = m_rows[size_t(row)][size_t(key.field)];
            for (int r = row - 1; r >= boundary && sameValue(m_rows[size_t(r)][size_t(key.field)], value); --r)
                if (matches(r))
                    row = r;
            return row;
        };
        try {
            if (wholeList) {
                const qint64 id = firstMatch(QVariant(), false, true);
                return id > 0 ? place(id, 0) : -1;
            }
            const QVariant last = m_rows.empty() ? QVariant() : m_rows[m_rows.size() - 1][size_t(key.field)];
            const int boundary = rowCount();
            qint64 id = firstMatch(last, false);
            if (id == 0)
                return -1;
            if (id > 0) {
                const int row = place(id, boundary);
                if (row >= boundary || row < 0)
                    return row;
            }
            // A read row sharing the last value matched (one before `from`):
            // the rest of that run is read, then the rows past its value asked for.
            while (canFetchMore() && sameValue(m_rows[m_rows.size() - 1][size_t(key.field)], last)) {
                const int read = rowCount();
                fetchMore();
                if ((found = scan(read)) >= 0)
                    return found;
            }
            if (!canFetchMore())
                return -1;
            // Every row of the last value is read now; those past it that were read did not match.
            id = firstMatch(last, true);
            if (id == 0)
                return -1;
            if (id > 0)
                return place(id, boundary);
        } catch (const Error &e) {
            if (e.kind() == ErrorKind::Usage)
                throw;
        }
    }
    // Other columns: read on until a row matches.
    for (int r = rowCount(); fetchTo(r); ++r)
        if (matches(r))
            return r;
    return -1;
}

// The sought value is converted as if it were being stored in the field, so the text "12" finds an
// integer 12. Extra fields have no such conversion and are compared with the value as given.
int Dataset::findRow(int fieldIndex, const QVariant &value) const
{
    const DatasetField &f = field(fieldIndex);
    QVariant wanted = value;
    if (f.kind == FieldKind::Data) {
        try {
            wanted = convert(f, value);
        } catch (const Error &) {
            return -1;   // a value of a type the field cannot hold matches nothing
        }
    }
    for (size_t r = 0; r < m_rows.size(); ++r)
        if (sameValue(m_rows[r][size_t(fieldIndex)], wanted))
            return int(r);
    return -1;
}

// Returns 0 when there is no ID column, no current row or a null ID, so callers can take 0 as "no
// record".
qint64 Dataset::currentId() const
{
    if (m_idField < 0 || m_current < 0)
        return 0;
    const QVariant &v = m_rows[size_t(m_current)][size_t(m_idField)];
    return v.isValid() ? v.toLongLong() : 0;
}

// --- values ----------------------------------------------------------------------

QVariant Dataset::value(int fieldIndex) const
{
    // Called for its range check, so a wrong index throws even when there is no current row.
    field(fieldIndex);
    // No current row reads as null, while the overload that takes a row number throws for a row
    // that does not exist.
    if (m_current < 0)
        return QVariant();
    return m_rows[size_t(m_current)][size_t(fieldIndex)];
}

QVariant Dataset::value(const QString &fieldName) const
{
    const int f = fieldIndex(fieldName);
    if (f < 0)
        throw usage(QStringLiteral("Brak pola %1.").arg(fieldName));
    return value(f);
}

QVariant Dataset::value(int row, int fieldIndex) const
{
    field(fieldIndex);
    if (row < 0 || row >= int(m_rows.size()))
        throw usage(QStringLiteral("Brak wiersza nr %1.").arg(row));
    return m_rows[size_t(row)][size_t(fieldIndex)];
}

QVariant *Dataset::currentRowRef()
{
    if (m_current < 0)
        throw usage(QStringLiteral("Brak bieżącego wiersza."));
    return m_rows[size_t(m_current)];
}

namespace {

// The conversions of Dataset::convert, one per family of field types; the
// value is never null here. Each throws badValue for what it cannot take.

Error badValue(const DatasetField &f, const QVariant &value)
{
    return usage(QStringLiteral("Błędna wartość pola %1: '%2'.").arg(f.info.name, value.toString()));
}

QVariant toIntegerField(const DatasetField &f, const QVariant &value)
{
    const int type = value.metaType().id();
    qint64 n = 0;
    if (isIntegerVariant(value)) {
        if (type == QMetaType::ULongLong || type == QMetaType::ULong) {
            // Above the signed 64-bit maximum, toLongLong would wrap to a negative number, so such
            // a value is refused first.
            if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                throw badValue(f, value);
        }
        n = value.toLongLong();
    } else if (isMoneyVariant(value)) {
        const Money m = value.value<Money>();
        // Money with a fraction is refused, not rounded. A remainder of 0 means a whole amount,
        // which the division then gives exactly.
        if (m.units() % Money::kScale != 0)
            throw badValue(f, value);
        n = m.units() / Money::kScale;
    } else if (type == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        // Blank text means no value and becomes null, as an emptied input field would send. " 42 "
        // gives 42, while "4.5" is an error.
        if (t.isEmpty())
            return QVariant();
        bool ok = false;
        n = t.toLongLong(&ok);
        if (!ok)
            throw badValue(f, value);
    } else {
        throw badValue(f, value);
    }
    // The range of the column is checked here, so 40000 for a SmallInt fails at once and not when
    // the row is saved. The checks also make the cast to int below lossless.
    if (f.info.type == FieldType::SmallInt && (n < -32768 || n > 32767))
        throw badValue(f, value);
    if (f.info.type == FieldType::Integer
        && (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max()))
        throw badValue(f, value);
    if (f.info.type == FieldType::BigInt)
        return QVariant(qlonglong(n));
    return QVariant(int(n));
}

// Gives Money or null. Floating-point values are refused, because they cannot hold most decimal
// fractions exactly.
QVariant toExactField(const DatasetField &f, const QVariant &value)
{
    if (isMoneyVariant(value))
        return value;
    if (isIntegerVariant(value))
        return QVariant::fromValue(Money::fromInt(value.toLongLong()));
    if (value.metaType().id() == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        if (t.isEmpty())
            return QVariant();
        Money m;
        if (!Money::fromDecimalText(t, m))
            throw badValue(f, value);
        return QVariant::fromValue(m);
    }
    throw badValue(f, value);
}

QVariant toDateField(const DatasetField &f, const QVariant &value)
{
    const int type = value.metaType().id();
    // An invalid QDate counts as no date and becomes null, so that it does not sit in the row as a
    // value.
    if (type == QMetaType::QDate)
        return value.toDate().isValid() ? value : QVariant();
    // The time of day is dropped.
    if (type == QMetaType::QDateTime)
        return QVariant(value.toDateTime().date());
    if (type == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        if (t.isEmpty())
            return QVariant();
        // The formats are tried in turn. The short ones put the day first, so 03.04 before a year
        // is the third of April.
        for (const char *format : {"yyyy-MM-dd", "dd-MM-yyyy", "dd.MM.yyyy"}) {
            const QDate d = QDate::fromString(t, QString::fromLatin1(format));
            if (d.isValid())
                return QVariant(d);
        }
    }
    throw badValue(f, value);
}

// Empty text is kept as text and not turned into null, unlike in the numeric and date conversions.
QVariant toStringField(const DatasetField &f, const QVariant &value)
{
    const int type = value.metaType().id();
    if (type == QMetaType::QString)
        return value;
    if (type == QMetaType::QByteArray)
        return QVariant(QString::fromUtf8(value.toByteArray()));
    if (isIntegerVariant(value))
        return QVariant(value.toString());
    throw badValue(f, value);
}

// Text blobs hold QString, binary ones QByteArray.
QVariant toBlobField(const DatasetField &f, const QVariant &value)
{
    const int type = value.metaType().id();
    if (f.info.blobSubType == 1) {
        if (type == QMetaType::QString)
            return value;
        if (type == QMetaType::QByteArray)
            return QVariant(QString::fromUtf8(value.toByteArray()));
    } else {
        if (type == QMetaType::QByteArray)
            return value;
        if (type == QMetaType::QString)
            return QVariant(value.toString().toUtf8());
    }
    throw badValue(f, value);
}

} // namespace

// Brings a value to the type that rows hold for this field, so that later comparisons see like
// types. Null passes for every type; a value that does not fit throws.
QVariant Dataset::convert(const DatasetField &f, const QVariant &value) const
{
    if (!value.isValid())
        return QVariant();
    switch (f.info.type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::BigInt:
        return toIntegerField(f, value);
    case FieldType::Money:
    case FieldType::Numeric:
        return toExactField(f, value);
    case FieldType::Date:
        return toDateField(f, value);
    case FieldType::String:
        return toStringField(f, value);
    case FieldType::Blob:
        return toBlobField(f, value);
    case FieldType::Other:
        return value;
    }
    return value;
}

// --- editing -----------------------------------------------------------------

void Dataset::append()
{
    checkOpen();
    checkBrowseMode();
    const int row = int(m_rows.size());
    // Announced before the store grows, so that views can prepare for the new row.
    emit rowsAboutToBeInserted(row, row);
    m_rows.appendRow();
    emit rowsInserted(row, row);
    // The old cursor is kept so that cancel can return to it.
    m_rowBeforeInsert = m_current;
    m_modified.assign(m_fields.size(), false);
    m_savedRow.clear();
    setState(State::Insert);
    // Goes through moveTo directly: setRecNo would post the new record at once, as the state is
    // already Insert.
    moveTo(row);
    try {
        // The handler runs in the insert state, so it can set defaults with setValue. Fields it
        // sets count as modified and will be written.
        if (m_newRecordHandler)
            m_newRecordHandler(*this);
        computeExtras(row, row);
    } catch (...) {
        // If a default or a calculation fails, the half-made row is taken out again and the old
        // position restored before the error goes on.
        cancel();
        throw;
    }
    emit rowsChanged(row, row);
    emit dataChanged();
}

void Dataset::edit()
{
    checkOpen();
    if (isEditing())
        return;
    if (m_rows.empty()) {
        // Editing an empty list starts a new record, as it always has.
        append();
        return;
    }
    currentRowRef();   // throws when there is no current row
    // The copy serves twice: cancel restores the row from it, and the update finds the record by
    // the ID saved in it.
    m_savedRow = m_rows.copyRow(size_t(m_current));
    m_modified.assign(m_fields.size(), false);
    setState(State::Edit);
}

void Dataset::setValue(int fieldIndex, const QVariant &value)
{
    checkOpen();
    const DatasetField &f = field(fieldIndex);
    if (!isEditing())
        throw usage(QStringLiteral("Zbiór danych nie jest w trybie dopisywania ani edycji (pole %1).")
                        .arg(f.info.name));
    switch (f.kind) {
    case FieldKind::Calculated:
        throw usage(QStringLiteral("Pole %1 jest wyliczane.").arg(f.info.name));
    // A lookup field stores nothing of its own: the text is found in the list and the matching key
    // is written to the key field. If "Basic" has key 7 in the list, setting "Basic" writes 7, and
    // the text follows when the extras are recomputed. A null clears the key.
    case FieldKind::Lookup: {
        Dataset *list = f.lookup.list.data();
        if (!value.isValid()) {
            setValue(f.lookup.keyField, QVariant());
            return;
        }
        const int listResult = list && list->isOpen() ? list->fieldIndex(f.lookup.listResultField) : -1;
        const int listKey = list && list->isOpen() ? list->fieldIndex(f.lookup.listKeyField) : -1;
        const int found = listResult >= 0 && listKey >= 0 ? list->findRow(listResult, value) : -1;
        if (found < 0)
            throw usage(QStringLiteral("Pole %1: brak pozycji '%2' na liście.").arg(f.info.name, value.toString()));
        setValue(f.lookup.keyField, list->value(found, listKey));
        return;
    }
    case FieldKind::Data:
        break;
    }
    const QVariant converted = convert(f, value);
    QVariant *row = currentRowRef();
    // An equal value leaves the field unmarked, so the update will not name that column. The
    // comparison is with the present value: going from 5 to 6 and back to 5 leaves the mark set.
    if (sameValue(row[size_t(fieldIndex)], converted))
        return;
    row[size_t(fieldIndex)] = converted;
    m_modified[size_t(fieldIndex)] = true;
    // Any field may be a lookup key or feed a calculation, so the extras of this row are redone
    // before views are told.
    computeExtras(m_current, m_current);
    emit rowsChanged(m_current, m_current);
    emit dataChanged();
}

void Dataset::setValue(const QString &fieldName, const QVariant &value)
{
    const int f = fieldIndex(fieldName);
    if (f < 0)
        throw usage(QStringLiteral("Brak pola %1.").arg(fieldName));
    setValue(f, value);
}

bool Dataset::isModified() const
{
    if (!isEditing())
        return false;
    for (bool m : m_modified)
        if (m)
            return true;
    return false;
}

bool Dataset::isFieldModified(int fieldIndex) const
{
    field(fieldIndex);
    // The state is tested first because the flags are empty after a cancel or close, and indexing
    // them then would be out of bounds.
    return isEditing() && m_modified[size_t(fieldIndex)];
}

QString Dataset::checkedUpdateTable() const
{
    const QString table = updateTable();
    if (table.isEmpty())
        throw usage(QStringLiteral("Zbiór danych nie ma tabeli do zapisu."));
    return table;
}

// Keyed by SQL text, so edits that touch the same columns share one prepared statement. The
// reference stays good until the cache is cleared by a new transaction, a new update table or a
// changed query.
Statement &Dataset::cachedStatement(const QString &sql)
{
    auto it = m_writeStatements.find(sql);
    if (it != m_writeStatements.end())
        return *it.value();
    auto st = std::make_shared<Statement>(*m_transaction, sql);
    m_writeStatements.insert(sql, st);
    return *st;
}

std::vector<int> Dataset::writableFields() const
{
    std::vector<int> writable;
    for (int i = 0; i < m_dataFieldCount; ++i)
        if (m_fields[size_t(i)].writable)
            writable.push_back(i);
    return writable;
}

// Fills a null ID of the update table from the generator and leaves an ID set by the caller alone.
// If the insert then fails, the number stays in the row, and the next attempt uses it again.
void Dataset::drawMissingId(QVariant *row)
{
    if (m_idField < 0 || !m_fields[size_t(m_idField)].writable || row[size_t(m_idField)].isValid())
        return;
    const qint64 id = nextGeneratorValue(*m_transaction, generatorName());
    row[size_t(m_idField)] = convert(m_fields[size_t(m_idField)], QVariant(qlonglong(id)));
    m_modified[size_t(m_idField)] = true;
}

QString Dataset::insertSql(const QString &table, const QVariant *row, const std::vector<int> &writable,
                           std::vector<int> &written) const
{
    // Columns never given a value are left to their database defaults.
    QStringList columns, params;
    for (int i : writable) {
        // A null is written only if the field was modified, for example given a value and then
        // cleared. That keeps an explicit null apart from a field nobody touched.
        if (row[size_t(i)].isValid() || m_modified[size_t(i)]) {
            columns.append(quoted(m_fields[size_t(i)].origin));
            // The parameter number is the position in written, which is how writeRow finds the
            // value. If fields 0 and 3 are written, they become :P0 and :P1 and written holds 0,
            // 3.
            params.append(QStringLiteral(":P%1").arg(written.size()));
            written.push_back(i);
        }
    }
    // With nothing to name, an empty column list would be invalid SQL, so the database is asked
    // for a row of defaults.
    if (written.empty())
        return QStringLiteral("insert into %1 default values").arg(quoted(table));
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(quoted(table), columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
}

// Names just the modified columns, so others changed elsewhere in the meantime are not
// overwritten. An empty result means there is nothing to save.
QString Dataset::updateSql(const QString &table, const std::vector<int> &writable, std::vector<int> &written) const
{
    if (m_idField < 0 || !m_fields[size_t(m_idField)].writable)
        throw usage(QStringLiteral("Zbiór danych nie ma pola ID tabeli %1.").arg(table));
    if (!m_savedRow[size_t(m_idField)].isValid())
        throw usage(QStringLiteral("Edytowany wiersz nie ma wartości ID."));
    QStringList sets;
    for (int i : writable) {
        if (m_modified[size_t(i)]) {
            sets.append(QStringLiteral("%1 = :P%2").arg(quoted(m_fields[size_t(i)].origin)).arg(written.size()));
            written.push_back(i);
        }
    }
    if (written.empty())
        return QString();
    // The row is found by its ID from before the edit. Changing ID 5 to 8 gives :P0 = 8 and
    // :OLD_ID = 5.
    return QStringLiteral("update %1 set %2 where %3 = :OLD_ID")
        .arg(quoted(table), sets.join(QStringLiteral(", ")), quoted(m_fields[size_t(m_idField)].origin));
}

void Dataset::writeRow(const QString &sql, const QString &table, QVariant *row, const std::vector<int> &writable,
                       const std::vector<int> &written)
{
    Statement &st = cachedStatement(sql);
    for (size_t k = 0; k < written.size(); ++k)
        st.setValue(QStringLiteral("P%1").arg(k), row[size_t(written[k])]);
    if (m_state == State::Edit)
        st.setValue(QStringLiteral("OLD_ID"), m_savedRow[size_t(m_idField)]);
    st.execute();
    // An update that hits no row raises no error in the database, so it is reported here. The
    // state is still Edit at this point, and the user's values remain in the row.
    if (m_state == State::Edit && st.rowsAffected() == 0)
        throw Error(ErrorKind::Other,
                    QStringLiteral("Nie znaleziono wiersza ID %1 w tabeli %2 (mógł zostać usunięty).")
                        .arg(m_savedRow[size_t(m_idField)].toString(), table));
    // What the database stored (defaults, triggers, rounding) becomes the row.
    for (size_t k = 0; k < writable.size(); ++k)
        row[size_t(writable[k])] = st.value(int(k));
    // The returned values have to be read before the statement is closed.
    st.close();
}

void Dataset::post()
{
    checkOpen();
    if (!isEditing())
        return;
    const QString table = checkedUpdateTable();
    if (m_beforePostHandler)
        m_beforePostHandler(*this);

    QVariant *row = currentRowRef();
    const std::vector<int> writable = writableFields();
    std::vector<int> written;
    QString sql;
    const bool inserting = m_state == State::Insert;
    if (inserting) {
        drawMissingId(row);
        sql = insertSql(table, row, writable, written);
    } else {
        sql = updateSql(table, writable, written);
        if (sql.isEmpty()) {
            // Nothing changed: nothing to write.
            m_savedRow.clear();
            m_modified.assign(m_fields.size(), false);
            setState(State::Browse);
            return;
        }
    }
    if (!writable.empty()) {
        QStringList returning;
        for (int i : writable)
            returning.append(quoted(m_fields[size_t(i)].origin));
        sql += QStringLiteral(" returning ") + returning.join(QStringLiteral(", "));
    }
    writeRow(sql, table, row, writable, written);
    if (inserting && m_listCount >= 0)
        ++m_listCount;

    m_savedRow.clear();
    m_modified.assign(m_fields.size(), false);
    m_rowBeforeInsert = -1;
    setState(State::Browse);
    computeExtras(m_current, m_current);
    emit rowsChanged(m_current, m_current);
    emit dataChanged();
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    if (m_state == State::Insert) {
        const int row = m_current;
        const int back = m_rowBeforeInsert;
        // Out of the insert state before the row is announced as going: a
        // view that moves off it then must not post it (leaving a new record
        // saves it). The state change is told once the row is gone.
        m_modified.clear();
        m_rowBeforeInsert = -1;
        m_state = State::Browse;
        emit rowsAboutToBeRemoved(row, row);
        m_rows.eraseRow(size_t(row));
        emit rowsRemoved(row, row);
        emit stateChanged(m_state);
        // The old position is clamped to the rows that remain. With no rows left there is no
        // current row; a saved position of -1 with rows present becomes row 0.
        const int target = m_rows.empty() ? -1 : std::clamp(back, 0, int(m_rows.size()) - 1);
        moveTo(target);
    } else {
        // The saved copy holds the extra fields too, so nothing needs to be recomputed.
        m_rows.assignRow(size_t(m_current), m_savedRow);
        m_savedRow.clear();
        m_modified.clear();
        setState(State::Browse);
        emit rowsChanged(m_current, m_current);
    }
    emit dataChanged();
}

void Dataset::deleteCurrent()
{
    checkOpen();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    if (m_current < 0)
        throw usage(QStringLiteral("Brak bieżącego wiersza do usunięcia."));
    const QString table = checkedUpdateTable();
    if (m_idField < 0 || !m_fields[size_t(m_idField)].writable)
        throw usage(QStringLiteral("Zbiór danych nie ma pola ID tabeli %1.").arg(table));
    const QVariant id = m_rows[size_t(m_current)][size_t(m_idField)];
    if (!id.isValid())
        throw usage(QStringLiteral("Usuwany wiersz nie ma wartości ID."));

    Statement &st = cachedStatement(QStringLiteral("delete from %1 where %2 = :ID")
                                        .arg(quoted(table), quoted(m_fields[size_t(m_idField)].origin)));
    st.setValue(QStringLiteral("ID"), id);
    st.execute();
    if (m_listCount > 0)
        --m_listCount;

    const int row = m_current;
    emit rowsAboutToBeRemoved(row, row);
    m_rows.eraseRow(size_t(row));
    emit rowsRemoved(row, row);
    moveTo(m_rows.empty() ? -1 : std::min(row, int(m_rows.size()) - 1));
    emit dataChanged();
}

} // namespace hv::fb
