#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace hv::report {

// A named dataset as the report engine reads it: its rows in the caller's
// order and filter, one current row. The engine walks a data band's dataset
// from first to last and puts the caller's row back afterwards.
class ReportDataset
{
public:
    virtual ~ReportDataset() = default;
    virtual bool hasField(const QString &field) const = 0;    // case-insensitive
    virtual QVariant value(const QString &field) const = 0;   // current row; invalid when none
    virtual bool first() = 0;                                 // false when empty
    virtual bool next() = 0;                                  // false after the last row
    virtual int position() const = 0;                         // -1 when no row
    virtual void setPosition(int row) = 0;
};

// Puts the dataset's current row back when it goes.
class RowRestorer
{
public:
    explicit RowRestorer(ReportDataset &dataset) : m_dataset(dataset), m_row(dataset.position()) {}
    ~RowRestorer() { m_dataset.setPosition(m_row); }
    RowRestorer(const RowRestorer &) = delete;
    RowRestorer &operator=(const RowRestorer &) = delete;

private:
    ReportDataset &m_dataset;
    int m_row;
};

// Rows held in memory: lists made by a caller and tests.
class MemoryDataset : public ReportDataset
{
public:
    MemoryDataset(QStringList fields, QVector<QVariantList> rows);
    bool hasField(const QString &field) const override { return column(field) >= 0; }
    QVariant value(const QString &field) const override;
    bool first() override;
    bool next() override;
    int position() const override { return m_current; }
    void setPosition(int row) override;

private:
    int column(const QString &field) const;
    QStringList m_fields;
    QVector<QVariantList> m_rows;
    int m_current = -1;
};

} // namespace hv::report
