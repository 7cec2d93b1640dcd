/*
 * Keeps a report's rows in memory with an index as the current row, -1 when there are no rows.
 */
#include "documents/report/ReportData.h"

namespace hv::report {

MemoryDataset::MemoryDataset(QStringList fields, QVector<QVariantList> rows)
    : m_fields(std::move(fields)), m_rows(std::move(rows)), m_current(m_rows.isEmpty() ? -1 : 0)
{
}

int MemoryDataset::column(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant MemoryDataset::value(const QString &field) const
{
    const int c = column(field);
    // A row may be shorter than the field list; its missing cells read as invalid.
    if (c < 0 || m_current < 0 || m_current >= m_rows.size() || c >= m_rows[m_current].size())
        return QVariant();
    return m_rows[m_current][c];
}

bool MemoryDataset::first()
{
    m_current = m_rows.isEmpty() ? -1 : 0;
    return m_current == 0;
}

bool MemoryDataset::next()
{
    // After the last row the position stays there.
    if (m_current + 1 >= m_rows.size())
        return false;
    ++m_current;
    return true;
}

void MemoryDataset::setPosition(int row)
{
    // A row out of range falls back to the first one.
    m_current = row >= 0 && row < m_rows.size() ? row : (m_rows.isEmpty() ? -1 : 0);
}

} // namespace hv::report
