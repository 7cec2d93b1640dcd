#pragma once

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace hv {

// The right side of a settings window: the coloured caption bar naming the
// page chosen in the window's tree, over the stacked pages.
class CaptionedPages : public QWidget
{
    Q_OBJECT
public:
    explicit CaptionedPages(QWidget *parent = nullptr);

    QLabel *captionBar() const { return m_captionBar; }
    QStackedWidget *pages() const { return m_pages; }

private:
    QLabel *m_captionBar = nullptr;
    QStackedWidget *m_pages = nullptr;
};

} // namespace hv
