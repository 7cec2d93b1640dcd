#pragma once

#include "ui/SingleInstance.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <array>

class QPainter;

namespace hv {

// The reservation pictures of the chart: decoded once from
// "<program folder>Images/ReservationNN.png" (NN = 00..23) and kept scaled for
// the current cell size, so painting only copies a ready picture into place.
// One instance for the program (created by main(), owned by the main window).
class TFunGDIPlus : public QObject, public SingleInstance<TFunGDIPlus>
{
    Q_OBJECT
public:
    static constexpr int kPictureCount = 24;
    // Bar parts: arrival half, whole day, departure half.
    enum Part { Arrival = 0, WholeDay = 1, Departure = 2 };
    static constexpr int kFirstPaymentIcon = 18;   // 'R', 'P', 'Z'
    static constexpr int kFirstCheckInIcon = 21;   // 'N', 'Z', 'W'
    static constexpr int kPopupIconSize = 16;
    // Grey of the popup icons' frame.
    static QColor popupFrameColour() { return QColor(90, 90, 90); }

    explicit TFunGDIPlus(QObject *parent = nullptr);
    ~TFunGDIPlus() override;
    // The program's instance (the last one created), nullptr before.
    using SingleInstance::instance;

    // Folder the "Images" subfolder is read from; empty (default) = the program folder.
    void setProgramFolder(const QString &folder);
    QString picturePath(int index) const;

    // Drops the cache and loads every existing picture file again, scaled for
    // cells of cellWidth x rowHeight. Missing files stay empty (not drawn).
    void PreparePictures(int cellWidth, int rowHeight);
    // The 16x16 icons of the reservation info popup: pictures first..last with
    // margin pixels cut from each edge, in a one-pixel grey frame, stored as
    // "img18" ... "img23" (replacing what was there).
    void PreparePopupIcons(int size = kPopupIconSize, int first = 18, int last = 23, int margin = 5);
    const QHash<QString, QImage> &popupIcons() const { return m_popupIcons; }

    bool hasPicture(int index) const;
    QSize cellSize() const { return m_cellSize; }

    // Index of a bar picture: part + 6 for 'P' or 12 for 'Z' + 3 for the selected booking.
    static int barIndex(Part part, QChar paymentStatus, bool selectedBooking);
    // Icon of a payment status ('R','P','Z') or a check-in state ('N','Z','W'); -1 for other codes.
    static int paymentIcon(QChar status);
    static int checkInIcon(QChar state);

    // Draws picture index stretched into target; nothing for a missing or
    // unknown picture. Sizes seen before come from the cache.
    void drawPicture(QPainter &painter, const QRect &target, int index) const;
    // One bar part into a day cell: a whole day widened by 3 pixels each side
    // so neighbours join; an arrival or departure in a cell wider than high as
    // its rounded end in the centred h x h square plus the whole-day picture of
    // its family filling the rest of the cell on the bar's side (3 pixels
    // past the cell edge, for the painter's clip to cut at the grid line).
    void drawBarPart(QPainter &painter, const QRect &cell, Part part, int index) const;

private:
    const QImage *scaled(int index, const QSize &size) const;

    QString m_programFolder;
    std::array<QImage, kPictureCount> m_originals;
    QSize m_cellSize{30, 30};
    // (index, width, height) -> picture of exactly that size.
    mutable QHash<quint64, QImage> m_cache;
    QHash<QString, QImage> m_popupIcons;
};

} // namespace hv
