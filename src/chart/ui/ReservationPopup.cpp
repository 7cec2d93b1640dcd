/*
 * Turns reservation markup into HTML, sizes a tooltip-like text browser to fit it and keeps it on
 * the screen. setIcons supplies the images that loadResource hands to the document, so they must
 * be in place before showInfo lays the text out.
 */
#include "chart/ui/ReservationPopup.h"

#include "chart/ui/ReservationInfo.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextDocument>
#include <QUrl>

namespace hv {

ReservationPopup::ReservationPopup(QWidget *parent)
    : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("QInfoRezerwacji"));
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xE1));
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));
    setPalette(pal);
    document()->setDocumentMargin(6);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        // Hidden before the signal goes out, so the panel is not left on top of a window the
        // receiver opens.
        hide();
        emit linkActivated(url.toString());
    });
}

void ReservationPopup::setIcons(const QHash<QString, QImage> &icons)
{
    m_icons = icons;
}

QVariant ReservationPopup::loadResource(int type, const QUrl &name)
{
    if (type == QTextDocument::ImageResource) {
        auto it = m_icons.constFind(name.toString());
        if (it != m_icons.constEnd())
            return it.value();
    }
    return QTextBrowser::loadResource(type, name);
}

void ReservationPopup::showInfo(const QString &infoText, const QPoint &globalPos)
{
    m_infoText = infoText;
    // Icons may have been prepared again since the last showing.
    document()->clear();
    setHtml(reservationInfoHtml(infoText));
    // A text width of -1 turns wrapping off, so size() below gives the natural width of the
    // longest line.
    document()->setTextWidth(-1);
    const QSizeF docSize = document()->size();
    const int frame = 2 * frameWidth();
    QSize size(int(docSize.width()) + frame + 2, int(docSize.height()) + frame + 2);
    QPoint pos = globalPos - QPoint(2, 2);
    if (const QScreen *screen = QGuiApplication::screenAt(globalPos)) {
        const QRect avail = screen->availableGeometry();
        // The outer qMax lets the left edge win when the panel is wider than the screen. With a
        // screen of 0 to 1919, a width of 300 and x at 1800, x becomes 1619.
        pos.setX(qMax(avail.left(), qMin(pos.x(), avail.right() - size.width())));
        pos.setY(qMax(avail.top(), qMin(pos.y(), avail.bottom() - size.height())));
    }
    setGeometry(QRect(pos, size));
    show();
    raise();
}

void ReservationPopup::leaveEvent(QEvent *event)
{
    QTextBrowser::leaveEvent(event);
    hide();
}

} // namespace hv
