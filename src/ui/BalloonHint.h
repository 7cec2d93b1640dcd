#pragma once

#include <QRect>
#include <QTimer>
#include <QWidget>

namespace hv {

// The program's one balloon message: a tooltip-like frameless bubble whose
// tail points at a screen rectangle, closed by a 3000 ms one-shot timer.
class BalloonHint : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDurationMs = 3000;
    static constexpr int kGrow = 4;          // the pointed-at rectangle grows by this on each side

    static BalloonHint &instance();

    // Sounds the warning beep when beep is set and the balloon is not already
    // showing this text; shows text pointing at screenRect and (re)starts the timer.
    void showMessage(const QString &text, const QRect &screenRect, bool beep);
    QString text() const { return m_text; }
    bool isShowing() const { return isVisible(); }
    QPoint tipPoint() const { return m_tip; }        // screen point the tail touches
    const QTimer &timer() const { return m_timer; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    explicit BalloonHint(QWidget *parent = nullptr);
    void place(const QRect &target);

    QString m_text;
    QTimer m_timer;
    QPoint m_tip;
    bool m_tailUp = true;     // the bubble sits below the target
    int m_tailX = 0;          // tail position inside the widget
    QRect m_textRect;
};

// ShowBalloon of the list windows: BalloonHint::instance().showMessage(...).
void ShowBalloon(const QString &text, const QRect &screenRect, bool beep);

} // namespace hv
