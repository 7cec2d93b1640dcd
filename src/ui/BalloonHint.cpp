/*
 * Shows a short message in a bubble whose tail points at a screen rectangle, and hides it after a
 * set time or on a mouse press. ShowBalloon hands over to the shared widget's showMessage, which
 * stores the text, has place work out the geometry, then shows the widget and restarts the timer.
 * paintEvent draws purely from what place left in the members, so text and placement have to be
 * set before the repaint. Hiding doesn't destroy the widget, so the next message reuses it.
 */
#include "ui/BalloonHint.h"

#include "data/Prompts.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>

namespace hv {

namespace {
constexpr int kTailWidth = 12;
constexpr int kTailHeight = 9;
constexpr int kPadding = 8;
constexpr int kMaxTextWidth = 320;
constexpr int kTailOffset = 18;   // from the bubble's left edge to the tail's middle
} // namespace

BalloonHint &BalloonHint::instance()
{
    static QPointer<BalloonHint> balloon;
    // The QPointer turns null if the widget is ever destroyed, so the next call builds a new one
    // instead of using a dangling pointer.
    if (!balloon)
        balloon = new BalloonHint;
    return *balloon;
}

BalloonHint::BalloonHint(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDurationMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_timer.stop();
        hide();
    });
}

void BalloonHint::showMessage(const QString &text, const QRect &screenRect, bool beep)
{
    // This has to be tested before m_text is overwritten, or a repeated message could not be told
    // from a new one.
    if (beep && !(isVisible() && m_text == text))
        Prompts::instance().beep(Prompts::Beep::Warning);
    m_text = text;
    place(screenRect.adjusted(-kGrow, -kGrow, kGrow, kGrow));
    show();
    raise();
    update();
    // Starting a running timer restarts it, so a repeated message gets its full time again.
    m_timer.start();
}

void BalloonHint::place(const QRect &target)
{
    const QFontMetrics fm(font());
    const QRect textBounds = fm.boundingRect(QRect(0, 0, kMaxTextWidth, 2000), Qt::TextWordWrap, m_text);
    // The lower limit of 18 + 12 = 30 pixels leaves room for the tail under a very short text.
    const int bodyW = qMax(textBounds.width() + 2 * kPadding, kTailOffset + kTailWidth);
    const int bodyH = textBounds.height() + 2 * kPadding;
    const int w = bodyW + 1;
    const int h = bodyH + kTailHeight + 1;

    QScreen *screen = QGuiApplication::screenAt(target.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);

    // Below the target when it fits, else above; the tail near the target's left end.
    const int tipX = target.left() + qMin(kTailOffset, qMax(0, target.width() / 2));
    // Text of 100 x 16 gives h = 16 + 16 + 9 + 1 = 42. With the target's bottom at 1050 and the
    // screen's at 1079, 1092 does not fit, so the bubble goes above, unless there is no room there
    // either; then it stays below.
    m_tailUp = target.bottom() + h <= avail.bottom() || target.top() - h < avail.top();
    m_tip = QPoint(tipX, m_tailUp ? target.bottom() : target.top());
    int left = qBound(avail.left(), tipX - kTailOffset, qMax(avail.left(), avail.right() - w));
    // When the screen edge pushes the bubble sideways, the tail moves within it to keep pointing
    // at the tip: tipX 1900 and left 1802 give 98. The bounds keep it clear of the corners.
    m_tailX = qBound(kTailWidth / 2 + 2, tipX - left, bodyW - kTailWidth / 2 - 2);
    const int top = m_tailUp ? m_tip.y() : m_tip.y() - h;
    const int bodyTop = m_tailUp ? kTailHeight : 0;
    m_textRect = QRect(kPadding, bodyTop + kPadding, bodyW - 2 * kPadding, bodyH - 2 * kPadding);
    setGeometry(left, top, w, h);
}

void BalloonHint::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const int bodyW = width() - 1;
    const int bodyH = height() - 1 - kTailHeight;
    const int bodyTop = m_tailUp ? kTailHeight : 0;
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(0.5, bodyTop + 0.5, bodyW, bodyH), 6, 6);
    QPainterPath tail;
    // The tail's base reaches one pixel into the body, so that united() merges both into one
    // outline with no line between them.
    if (m_tailUp) {
        tail.moveTo(m_tailX - kTailWidth / 2.0, bodyTop + 1.5);
        tail.lineTo(m_tailX, 0.5);
        tail.lineTo(m_tailX + kTailWidth / 2.0, bodyTop + 1.5);
    } else {
        tail.moveTo(m_tailX - kTailWidth / 2.0, bodyH - 0.5);
        tail.lineTo(m_tailX, height() - 0.5);
        tail.lineTo(m_tailX + kTailWidth / 2.0, bodyH - 0.5);
    }
    tail.closeSubpath();
    const QPainterPath shape = bubble.united(tail);
    p.setPen(QPen(QColor(118, 118, 118), 1));
    p.setBrush(QColor(255, 255, 225));
    p.drawPath(shape);
    p.setPen(Qt::black);
    p.drawText(m_textRect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

void BalloonHint::mousePressEvent(QMouseEvent *)
{
    m_timer.stop();
    hide();
}

void ShowBalloon(const QString &text, const QRect &screenRect, bool beep)
{
    BalloonHint::instance().showMessage(text, screenRect, beep);
}

} // namespace hv
