#pragma once

#include <QHash>
#include <QImage>
#include <QTextBrowser>

namespace hv {

// The reservation info popup: a small frameless panel showing the rich text
// of reservationInfoText with its inline icons. A click on a link hides it and
// reports the link; leaving it with the pointer hides it.
class ReservationPopup : public QTextBrowser
{
    Q_OBJECT
public:
    explicit ReservationPopup(QWidget *parent = nullptr);

    // Icons named "img18".."img23" (TFunGDIPlus::popupIcons).
    void setIcons(const QHash<QString, QImage> &icons);
    // Shows infoText (the popup's own markup) with its top-left corner at
    // globalPos minus 2 pixels in both directions.
    void showInfo(const QString &infoText, const QPoint &globalPos);
    QString infoText() const { return m_infoText; }

signals:
    void linkActivated(const QString &link);

protected:
    void leaveEvent(QEvent *event) override;
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QHash<QString, QImage> m_icons;
    QString m_infoText;
};

} // namespace hv
