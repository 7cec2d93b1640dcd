#pragma once

#include "ui/grid/CellPainter.h"

#include <QIcon>
#include <functional>

namespace hv {

// A picture (chosen per cell, e.g. from the value) centred in the cell.
class IconPainter : public CellPainter
{
public:
    using IconFunction = std::function<QIcon(const QModelIndex &index, const QVariant &value)>;

    explicit IconPainter(IconFunction icon, QSize size = QSize(16, 16));
    void paint(const CellContext &cell) const override;

    QRect iconRect(const QRect &cell) const;

private:
    IconFunction m_icon;
    QSize m_size;
};

} // namespace hv
