#pragma once

#include "notifications/MailHandOver.h"
#include "notifications/NotificationFields.h"

#include <QString>
#include <functional>
#include <optional>

namespace hv {

class TDM;

// TFunPowiadom: the e-mail notifications of bookings. The POWIADOM row of an
// event holds the on/off flag, the subject and the body template (HTML, field
// codes between "«" and "»"); a message is filled from the booking's data and
// opened in the user's mail program, for the user to send. Failures are
// reported and never reach the booking or payment that asked for a message.
class TFunPowiadom
{
public:
    // The plain text a reader sees of an HTML body (the rich-text library's).
    using ReadableText = std::function<QString(const QString &html)>;

    static QString noMailProgramMessage();

    explicit TFunPowiadom(ReadableText readable, MailHandOver handOver = MailHandOver());

    // AKTYW of the event's row is "T". No row, or an error (reported
    // "UFP.CPE.42", no box), gives false.
    bool isOn(const QString &symbol);

    // The message of the event for the booking, read in the shared transaction
    // as the data stands now. Nothing when the client has no e-mail address,
    // or on an error (reported "UFP.WP.70", a beep, no box).
    std::optional<MailMessage> prepare(qint64 bookingId, const QString &symbol);
    // Opens the message in the user's mail program. Errors are reported
    // "UFP.WP.70"; the first time in a run that no mail program is found the
    // user is also told so.
    void handOver(const MailMessage &message);
    // prepare() and handOver(). Does not look at the on/off flag.
    void send(qint64 bookingId, const QString &symbol);

    // Lets the data services ask for notifications (their notify hooks).
    void install(TDM &dm);

private:
    NotificationData readBooking(qint64 bookingId);

    ReadableText m_readable;
    MailHandOver m_handOver;
    bool m_toldNoMailProgram = false;
};

} // namespace hv
