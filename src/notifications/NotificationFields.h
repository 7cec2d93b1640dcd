#pragma once

#include "data/Money.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

namespace hv {

struct PropertyData;

// What a notification says of one booking and its client.
struct NotificationData
{
    qint64 bookingId = 0;
    QDate bookingDate;       // DATAZGLOSZ
    Money gross;             // BRUTTO
    Money prepayment;        // PPLATA
    Money paid;              // WPLAC
    QString status;          // "R", "P", "Z"
    QString clientName;      // NAZWISKO
    QString clientAddress;   // ADRES
    QString contact;         // KONTAKT
    QString email;           // EMAIL
    QString nip;
    QString pesel;
    QString idCard;          // NRDOWODU
    QDate arrival;           // earliest DATA1
    QDate departure;         // latest DATA2
    qint64 persons = 0;
    qint64 rooms = 0;
};

// Field codes and their texts, in the order they are replaced. A text may
// hold line breaks ("\n"): the property's name and address keep theirs.
using NotificationFields = QList<QPair<QString, QString>>;

NotificationFields notificationFields(const NotificationData &data, const PropertyData &property,
                                      const QDate &today);

// Every "«CODE»" of the fields replaced, case-sensitively, every occurrence.
// Plain text keeps the values as they are, except that a subject line gets
// ", " for line breaks; HTML gets them escaped with "<br />" for line breaks,
// and the HTML writer's "&laquo;"/"&raquo;" count as the angle quotes.
enum class FillAs { Subject, Html };
QString fillTemplate(QString text, const NotificationFields &fields, FillAs as);

} // namespace hv
