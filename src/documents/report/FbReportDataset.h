#pragma once

#include "documents/report/ReportData.h"

#include <QPointer>

namespace hv::fb {
class Dataset;
}

namespace hv::report {

// A window's open dataset as a report dataset: its rows in their current
// order, moving its current row (so the caller's value function sees the
// printed row). A dataset closed meanwhile reads as empty.
class FbReportDataset : public ReportDataset
{
public:
    explicit FbReportDataset(fb::Dataset &dataset);
    bool hasField(const QString &field) const override;
    QVariant value(const QString &field) const override;
    bool first() override;
    bool next() override;
    int position() const override;
    void setPosition(int row) override;

private:
    QPointer<fb::Dataset> m_dataset;
};

} // namespace hv::report
