#include "notifications/TFunPowiadom.h"

#include "core/PropertyData.h"
#include "core/schema/Schema.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/Prompts.h"
#include "data/Session.h"
#include "data/Codes.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"

namespace hv {

namespace {
const QString kSendTag = QStringLiteral("UFP.WP.70");
} // namespace

QString TFunPowiadom::noMailProgramMessage()
{
    return MailHandOver::noMailProgramText()
           + QStringLiteral("\nGdy będzie ustawiony, powiadomienia będą się w nim otwierać. "
                            "Rezerwacje i wpłaty zapisują się bez zmian.");
}

TFunPowiadom::TFunPowiadom(ReadableText readable, MailHandOver handOver)
    : m_readable(std::move(readable)), m_handOver(std::move(handOver))
{
}

bool TFunPowiadom::isOn(const QString &symbol)
{
    try {
        fb::Statement st(requireSession().transaction(),
                         QStringLiteral("select AKTYW from POWIADOM where SYMBOL = :Symbol"));
        st.setString(QStringLiteral("Symbol"), symbol);
        st.execute();
        // next() is tested first, so the column is read only when the event has a row.
        const bool on = st.next() && st.toString(0).trimmed() == QLatin1String(schema::code::Tak);
        st.close();
        return on;
    } catch (const std::exception &e) {
        TDM::instance().ReportError(QStringLiteral("UFP.CPE.42"), errorMessage(e));
        return false;
    }
}

NotificationData TFunPowiadom::readBooking(qint64 bookingId)
{
    fb::Statement st(requireSession().transaction(), QStringLiteral(
        "select U.ID, U.DATAZGLOSZ, U.BRUTTO, U.PPLATA, U.WPLAC, U.STATUS,\n"
        "  K.NAZWISKO, K.ADRES, K.KONTAKT, K.EMAIL, K.NIP, K.PESEL, K.NRDOWODU,\n"
        "  min(R.DATA1) as DATAOD, max(R.DATA2) as DATADO, sum(R.OSOB) as OSOB, count(R.ID) as POKOI\n"
        "from UNIA U\n"
        "join KLIENCI K on K.ID = U.KLIENT_ID\n"
        "left join REZERWACJE R on R.UNIA_ID = U.ID\n"
        "where U.ID = :UniaID\n"
        "group by U.ID, U.DATAZGLOSZ, U.BRUTTO, U.PPLATA, U.WPLAC, U.STATUS,\n"
        "  K.NAZWISKO, K.ADRES, K.KONTAKT, K.EMAIL, K.NIP, K.PESEL, K.NRDOWODU"));
    st.setInt(QStringLiteral("UniaID"), bookingId);
    st.execute();
    if (!st.next())
        throw fb::Error(fb::ErrorKind::Other, bookingGoneMessage(bookingId));
    NotificationData d;
    d.bookingId = st.toInt(QStringLiteral("ID"));
    d.bookingDate = st.toDate(QStringLiteral("DATAZGLOSZ"));
    d.gross = st.toMoney(QStringLiteral("BRUTTO"));
    d.prepayment = st.toMoney(QStringLiteral("PPLATA"));
    d.paid = st.toMoney(QStringLiteral("WPLAC"));
    d.status = st.toString(QStringLiteral("STATUS")).trimmed();
    d.clientName = st.toString(QStringLiteral("NAZWISKO"));
    d.clientAddress = st.toString(QStringLiteral("ADRES"));
    d.contact = st.toString(QStringLiteral("KONTAKT"));
    d.email = st.toString(QStringLiteral("EMAIL")).trimmed();
    d.nip = st.toString(QStringLiteral("NIP"));
    d.pesel = st.toString(QStringLiteral("PESEL"));
    d.idCard = st.toString(QStringLiteral("NRDOWODU"));
    d.arrival = st.toDate(QStringLiteral("DATAOD"));
    d.departure = st.toDate(QStringLiteral("DATADO"));
    d.persons = st.toInt(QStringLiteral("OSOB"));
    d.rooms = st.toInt(QStringLiteral("POKOI"));
    st.close();
    return d;
}

std::optional<MailMessage> TFunPowiadom::prepare(qint64 bookingId, const QString &symbol)
{
    try {
        const NotificationData data = readBooking(bookingId);
        // Without an address there is nobody to write to; this is a normal case and is not
        // reported.
        if (data.email.isEmpty())
            return std::nullopt;

        QString subject;
        QString body;
        fb::Statement st(requireSession().transaction(),
                         QStringLiteral("select TEMAT, TRESC from POWIADOM where SYMBOL = :Symbol"));
        st.setString(QStringLiteral("Symbol"), symbol);
        st.execute();
        // An event without a row leaves both texts empty, and a message with only the address is
        // still returned.
        if (st.next()) {
            subject = st.toString(0);
            body = QString::fromUtf8(st.toBlob(1));
        }
        st.close();

        const NotificationFields fields =
            notificationFields(data, loadPropertyData(TDM::instance()), QDate::currentDate());
        MailMessage message;
        message.to = data.email;
        message.subject = fillTemplate(subject, fields, FillAs::Subject);
        // The codes are filled while the body is still HTML, with the values escaped, and only
        // then is it turned into plain text. A client called "A & B" goes in as "A &amp; B" and
        // reads "A & B" again afterwards. A blank body skips the conversion and stays empty.
        if (!body.trimmed().isEmpty())
            message.body = m_readable(fillTemplate(body, fields, FillAs::Html));
        return message;
    } catch (const std::exception &e) {
        TDM::instance().ReportError(kSendTag, errorMessage(e));
        return std::nullopt;
    }
}

void TFunPowiadom::handOver(const MailMessage &message)
{
    const MailHandOver::Result result = m_handOver.open(message);
    if (result == MailHandOver::Result::Opened)
        return;
    TDM::instance().ReportError(kSendTag, m_handOver.error());
    // Only a missing mail program is something the user can put right, so other failures go no
    // further than the report. The flag is set before the box opens and is never cleared, so this
    // object warns once.
    if (result == MailHandOver::Result::NoMailProgram && !m_toldNoMailProgram) {
        m_toldNoMailProgram = true;
        Prompts::instance().warn(appTitle(), noMailProgramMessage());
    }
}

void TFunPowiadom::send(qint64 bookingId, const QString &symbol)
{
    if (const auto message = prepare(bookingId, symbol))
        handOver(*message);
}

// Both hooks keep a pointer to this object, so it must live as long as the data services may call
// them.
void TFunPowiadom::install(TDM &dm)
{
    dm.notifyOnHook = [this](const QString &symbol) { return isOn(symbol); };
    dm.notifyHook = [this](const QString &symbol, qint64 bookingId) -> std::function<void()> {
        // Runs at once, so the message holds the data as it stands at this call, whatever changes
        // before it is opened.
        auto message = prepare(bookingId, symbol);
        // The empty function means there is nothing to open; the caller has to test for it, as
        // calling it would throw.
        if (!message)
            return {};
        // The message is copied into the function because the local one is gone by the time it
        // runs.
        return [this, m = *message] { handOver(m); };
    };
}

} // namespace hv
