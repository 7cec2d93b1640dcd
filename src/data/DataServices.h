#pragma once

#include "data/ErrorLog.h"
#include "data/Money.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace hv {

namespace fb { class Dataset; class Transaction; }
class Session;

// TDM: the shared data services every window uses. One instance, created right
// after the main window and alive until the program ends.
class TDM
{
public:
    explicit TDM(Session &session);
    ~TDM();

    static TDM &instance();            // throws std::logic_error when none exists
    static bool exists();

    // Opens the log file (data folder + "Halvora2.log"). A failure only sends reports to stderr.
    void openLog(const QString &path);
    ErrorLog &log() { return m_log; }

    // Log under tag; beep; show a warning box (caption = tag) when show is set.
    void ReportError(const QString &tag, const QString &message, bool show = false);

    // Parameter store on PARAMETRY.
    QString GetParam(const QString &group, const QString &name, const QString &def, bool decodeDefault = false);
    int GetParamInt(const QString &group, const QString &name, int def);
    void SetParam(const QString &group, const QString &name, const QString &value, bool commit = true);
    void SetParamInt(const QString &group, const QString &name, int value, bool commit = true);

    // Reference-checked deletion of the dataset's current record.
    int CountReferences(const QString &table, const QString &field, qint64 value);
    bool DeleteRecord(fb::Dataset &dataset, const QString &table, const QString &nameField, bool commit = true);
    void MoveRecord(fb::Dataset &dataset, int step);
    bool RenumberOrder(const QString &table);
    void ReopenAndLocate(fb::Dataset &dataset, qint64 id = 0);
    // ID text → field text pairs ordered by the text.
    QList<QPair<QString, QString>> FillIdList(const QString &table, const QString &field);

    QString ClientName(qint64 clientId);
    QString BookingRoomsText(qint64 bookingId, bool withIds);
    // The rooms (POKOJE.ID) a booking holds, each once.
    QList<qint64> BookingRoomIds(qint64 bookingId);
    // Deletes the booking; when the "UREZ" notification is on, its message is
    // read before the row goes and handed over once the deletion is committed.
    // Returns whether the booking is gone.
    bool DeleteBooking(qint64 bookingId);
    // The receptionist's delete: a booking that cannot be deleted says so first;
    // otherwise "Na pewno usunąć wybraną rezerwację?" with the client's name and
    // the rooms, and on Tak DeleteBooking. Returns whether the booking is gone.
    bool AskAndDeleteBooking(qint64 bookingId, const QString &clientName);
    // Notification hooks, set by the notification services once they exist.
    // notifyHook reads the message of symbol for a booking as the data stands
    // now and returns what hands it over (empty: nothing to send);
    // notifyOnHook tells whether the notification of symbol is on.
    std::function<std::function<void()>(const QString &symbol, qint64 bookingId)> notifyHook;
    std::function<bool(const QString &symbol)> notifyOnHook;

    // Codes and conversions (forwarders to the shared helpers).
    static QString BookingStatus(Money gross, Money prepayment, Money paid);
    static QString BookingNumber(const QString &id, const QString &date);
    static QString StatusName(const QString &code);
    // Colours as 0x00BBGGRR.
    static quint32 StatusColor(const QString &code);
    static QString CheckInName(const QString &code);
    static quint32 CheckInColor(const QString &code);
    QDate ParseDate(const QString &text);     // reports a wrong date (shown) and gives the null date
    static QString FormatDate(const QDate &date);
    static QString WeekdayName(const QDate &date);
    static QDate MonthEnd(const QDate &date);
    static Money ParseMoney(const QString &text);
    static QString FormatMoney(Money value);
    static QString VatRateText(Money rate, bool exempt);
    static QString ColorToHtml(quint32 color);

    Session &session() { return m_session; }

private:
    fb::Transaction &tr();
    // Tells (logged and shown) that a booking with payments cannot be deleted;
    // true when it has some. Throws fb::Error.
    bool refusePaidBooking(qint64 bookingId);

    Session &m_session;
    ErrorLog m_log;
};

} // namespace hv
