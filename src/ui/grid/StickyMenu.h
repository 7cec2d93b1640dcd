#pragma once

#include <QMenu>

namespace hv {

// A menu that stays open when one of its items is chosen (by mouse, Enter
// or Space), so several check items can be toggled in one go. Items with a
// submenu behave as usual; Esc or a click outside closes it.
class StickyMenu : public QMenu
{
    Q_OBJECT

public:
    explicit StickyMenu(QWidget *parent = nullptr);
    explicit StickyMenu(const QString &title, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    static bool isSticky(const QAction *action);
};

} // namespace hv
