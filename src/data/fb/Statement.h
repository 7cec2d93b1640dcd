#pragma once

#include "data/Money.h"
#include "data/fb/FieldType.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace hv::fb {

class Transaction;

// A prepared statement. Parameters are written ":Name" in the text and set by
// name (case-insensitive); the same name may appear several times.
// Values are always parameters: nothing typed by a user goes into the text.
// Quoted text, quoted names and comments are not scanned for parameters; a
// bare '?' is refused. PSQL bodies (EXECUTE BLOCK) are not supported here.
// Values stay set between executions until changed. Statements whose
// connection was closed and opened again are prepared again on execute.
class Statement
{
public:
    explicit Statement(Transaction &transaction);
    Statement(Transaction &transaction, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void prepare(const QString &sql);
    const QString &sql() const;
    QStringList parameterNames() const;   // in first-seen order, as written
    bool hasParameter(const QString &name) const;

    void setNull(const QString &name);
    void setInt(const QString &name, qint64 value);
    void setMoney(const QString &name, Money value);
    void setDate(const QString &name, const QDate &value);   // invalid date → null
    void setString(const QString &name, const QString &value);
    void setBlob(const QString &name, const QByteArray &value);
    // Null QVariant → null; int/longlong, Money, QDate, QString, QByteArray.
    void setValue(const QString &name, const QVariant &value);

    // Runs the statement. For a select, opens a cursor: call next() to fetch.
    // A statement with a single output row (RETURNING, EXECUTE PROCEDURE) has
    // that row current after execute(); next() then returns true once.
    void execute();
    bool next();              // false at the end (and the cursor is closed)
    void close();             // closes an open cursor
    bool isSelect() const;
    qint64 rowsAffected() const;

    // Output columns (after prepare).
    int columnCount() const;
    QString columnName(int i) const;     // alias, upper case as the engine reports it
    int columnIndex(const QString &name) const;   // -1 when absent (case-insensitive)
    FieldInfo columnInfo(int i) const;
    QString columnRelation(int i) const;  // table the column comes from, empty for expressions
    QString columnOrigin(int i) const;    // the column's own name in that table
    Transaction &transaction() const;

    // Current row values.
    bool isNull(int i) const;
    qint64 toInt(int i) const;            // integer, smallint, bigint; 0 for null
    Money toMoney(int i) const;           // any exact numeric; 0 for null
    QDate toDate(int i) const;            // invalid for null
    QString toString(int i) const;        // text as is; numbers and dates as plain text
    QByteArray toBlob(int i) const;
    QVariant value(int i) const;          // null QVariant for null; typed per FieldType

    // By column name; an unknown name throws (ErrorKind::Usage).
    bool isNull(const QString &name) const { return isNull(requireColumn(name)); }
    qint64 toInt(const QString &name) const { return toInt(requireColumn(name)); }
    Money toMoney(const QString &name) const { return toMoney(requireColumn(name)); }
    QDate toDate(const QString &name) const { return toDate(requireColumn(name)); }
    QString toString(const QString &name) const { return toString(requireColumn(name)); }
    QByteArray toBlob(const QString &name) const { return toBlob(requireColumn(name)); }
    QVariant value(const QString &name) const { return value(requireColumn(name)); }

    int requireColumn(const QString &name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace hv::fb
