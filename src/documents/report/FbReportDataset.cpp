/*
 * Forwards the report engine's field and row calls to an open dataset through a QPointer, which
 * turns null once that dataset is destroyed.
 */
#include "documents/report/FbReportDataset.h"

#include "data/fb/Dataset.h"

namespace hv::report {

FbReportDataset::FbReportDataset(fb::Dataset &dataset) : m_dataset(&dataset) {}

bool FbReportDataset::hasField(const QString &field) const
{
    return m_dataset && m_dataset->hasField(field);
}

QVariant FbReportDataset::value(const QString &field) const
{
    if (!m_dataset || !m_dataset->hasField(field) || m_dataset->recNo() < 0)
        return QVariant();
    return m_dataset->value(field);
}

bool FbReportDataset::first()
{
    return m_dataset && m_dataset->first();
}

bool FbReportDataset::next()
{
    return m_dataset && m_dataset->next();
}

int FbReportDataset::position() const
{
    return m_dataset ? m_dataset->recNo() : -1;
}

void FbReportDataset::setPosition(int row)
{
    // A negative row is ignored, so a RowRestorer that saved one leaves the dataset on the row the
    // walk reached.
    if (m_dataset && row >= 0)
        m_dataset->setRecNo(row);
}

} // namespace hv::report
