#pragma once

#include <QHeaderView>

namespace hv {

// A horizontal header that marks the sorted column with an up (ascending) or
// down (descending) arrow, right-aligned and vertically centred; the caption
// keeps clear of it.
class SortHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit SortHeader(QWidget *parent = nullptr);

    // logicalIndex -1 removes the mark.
    void setSortMark(int logicalIndex, bool descending);
    int sortMarkSection() const { return m_section; }
    bool sortMarkDescending() const { return m_descending; }

    // Where the arrow of a section of this rectangle is drawn.
    static QRect arrowRect(const QRect &section);
    static constexpr int kArrowWidth = 9;
    static constexpr int kArrowHeight = 5;
    static constexpr int kArrowMargin = 5;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    int m_section = -1;
    bool m_descending = false;
};

} // namespace hv
