#pragma once

#include "ui/grid/CellPainter.h"

#include <functional>

class QWidget;

namespace hv {

// A "T"/"N" field drawn as a check box (checked for "T"): centred, or left-
// or right-aligned with the same margin as above and below. Only a click
// inside the box's square counts (ListGrid::checkBoxClicked).
class CheckBoxPainter : public CellPainter
{
public:
    using EnabledFunction = std::function<bool(const QModelIndex &index)>;

    explicit CheckBoxPainter(Qt::Alignment alignment = Qt::AlignHCenter, EnabledFunction enabled = nullptr);
    void paint(const CellContext &cell) const override;

    bool isEnabled(const QModelIndex &index) const { return !m_enabled || m_enabled(index); }
    Qt::Alignment alignment() const { return m_alignment; }
    // The box's square in a cell; side is the style's check-box size.
    QRect boxRect(const QRect &cell, const QWidget *widget) const;
    static QRect boxRect(const QRect &cell, int side, Qt::Alignment alignment);
    bool hitsBox(const QRect &cell, const QPoint &pos, const QWidget *widget) const;
    static bool isChecked(const QVariant &value);
    static int boxSide(const QWidget *widget);

private:
    Qt::Alignment m_alignment;
    EnabledFunction m_enabled;
};

} // namespace hv
