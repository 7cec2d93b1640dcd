#include "data/DataServices.h"

#include "data/Codes.h"
#include "data/DbAccess.h"
#include "data/PolishFormat.h"
#include "data/Prompts.h"
#include "data/Session.h"
#include "data/UnitOfWork.h"
#include "data/fb/Dataset.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>

namespace hv {

namespace {

// Set by the constructor and cleared by the destructor; it does not own the object.
TDM *g_tdm = nullptr;

// Names read from the system tables or given by the calling code go into
// statement text; anything that is not a plain identifier is refused.
void requireIdentifier(const QString &name)
{
    // SQL cannot bind a table or column name as a parameter, so names are pasted into the text and
    // this pattern decides what may go in. "$" is allowed after the first letter; an empty name or
    // "A B" throws.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (!re.match(name).hasMatch())
        throw fb::Error(fb::ErrorKind::Usage, QStringLiteral("Niedozwolona nazwa: '%1'").arg(name));
}

// A field value as the user reads it in a question.
QString displayText(const QVariant &value)
{
    // Money and dates are picked out by their exact type first, because QVariant's own text would
    // not follow the program's formats.
    if (value.metaType() == QMetaType::fromType<Money>())
        return formatDecimal(value.value<Money>());
    if (value.metaType() == QMetaType::fromType<QDate>())
        return formatDate(value.toDate());
    return value.toString();
}

} // namespace

TDM::TDM(Session &session) : m_session(session)
{
    g_tdm = this;
}

TDM::~TDM()
{
    m_log.close();
    // If a newer TDM has taken over the pointer, destroying the older one must leave it alone.
    if (g_tdm == this)
        g_tdm = nullptr;
}

TDM &TDM::instance()
{
    if (!g_tdm)
        throw std::logic_error("TDM does not exist");
    return *g_tdm;
}

bool TDM::exists()
{
    return g_tdm != nullptr;
}

void TDM::openLog(const QString &path)
{
    if (!m_log.open(path))
        m_log.write(QStringLiteral("DM.OL.1"), QStringLiteral("Nie można otworzyć pliku dziennika: %1").arg(path));
}

void TDM::ReportError(const QString &tag, const QString &message, bool show)
{
    // The log entry is written before the box opens, so it exists while the user is still reading
    // the warning.
    m_log.write(tag, message);
    if (show) {
        Prompts::instance().beep(Prompts::Beep::Standard);
        Prompts::instance().warn(tag, message);
    } else {
        Prompts::instance().beep(Prompts::Beep::Information);
    }
}

fb::Transaction &TDM::tr()
{
    // Asked from the session on each call and not kept, so every statement uses the transaction
    // the session gives at that moment.
    return m_session.transaction();
}

// ---- parameter store ------------------------------------------------------

QString TDM::GetParam(const QString &group, const QString &name, const QString &def, bool decodeDefault)
{
    // Only the default is decoded: with decodeDefault, "a¦b" becomes two lines. A stored value
    // replaces the result afterwards and is returned exactly as read.
    QString result = def;
    if (decodeDefault)
        result.replace(QChar(0x00A6), QLatin1String("\r\n"));
    try {
        // The default survives only when the row is missing or the read fails. A stored empty or
        // NULL value counts as stored and comes back as an empty string.
        if (const std::optional<QString> stored = readParameter(tr(), group, name))
            result = *stored;
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("DM.GPS.194"), errorMessage(e));
    }
    return result;
}

int TDM::GetParamInt(const QString &group, const QString &name, int def)
{
    bool ok = false;
    // The default travels as text, so a missing row converts back to def. " 12 " gives 12; an
    // empty string, "abc" or a number beyond the int range clears ok and gives def.
    const int value = GetParam(group, name, QString::number(def)).trimmed().toInt(&ok);
    return ok ? value : def;
}

void TDM::SetParam(const QString &group, const QString &name, const QString &value, bool commit)
{
    try {
        // The unit is opened before the write so that it covers it. With commit false there is no
        // unit, and the caller must commit the write together with its own work.
        std::optional<UnitOfWork> unit;
        if (commit)
            unit.emplace(tr());
        writeParameter(tr(), group, name, value);
        if (unit)
            unit->commit();
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("MD.SPS.227"), errorMessage(e));
    }
}

void TDM::SetParamInt(const QString &group, const QString &name, int value, bool commit)
{
    SetParam(group, name, QString::number(value), commit);
}

// ---- references, deletion, ordering --------------------------------------

int TDM::CountReferences(const QString &table, const QString &field, qint64 value)
{
    // Only restricting foreign keys: cascading ones take their rows along.
    fb::Statement refs(tr(), QStringLiteral(
        "select trim(A.RDB$RELATION_NAME) as TABELA2, trim(E.RDB$FIELD_NAME) as POLE2\n"
        "from RDB$RELATION_CONSTRAINTS A, RDB$REF_CONSTRAINTS B, RDB$RELATION_CONSTRAINTS C,\n"
        "     RDB$INDEX_SEGMENTS D, RDB$INDEX_SEGMENTS E\n"
        "where A.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'\n"
        "  and A.RDB$CONSTRAINT_NAME = B.RDB$CONSTRAINT_NAME\n"
        "  and B.RDB$CONST_NAME_UQ = C.RDB$CONSTRAINT_NAME\n"
        "  and C.RDB$INDEX_NAME = D.RDB$INDEX_NAME\n"
        "  and A.RDB$INDEX_NAME = E.RDB$INDEX_NAME\n"
        "  and B.RDB$DELETE_RULE = 'RESTRICT'\n"
        "  and C.RDB$RELATION_NAME = :TABELA\n"
        "  and D.RDB$FIELD_NAME = :POLE"));
    // The query goes from each foreign key (A) through its reference (B) to the unique key it
    // points at (C); D gives the referenced column and E the referencing one. The names are
    // compared with the system tables as text, so they must be given in stored case, which is
    // upper case for names created without quotes.
    refs.setString(QStringLiteral("TABELA"), table);
    refs.setString(QStringLiteral("POLE"), field);
    refs.execute();
    // One referencing column per table; a later row replaces an earlier one.
    std::vector<std::pair<QString, QString>> found;
    while (refs.next()) {
        const QString t = refs.toString(0).trimmed();
        const QString f = refs.toString(1).trimmed();
        auto it = std::find_if(found.begin(), found.end(), [&](const auto &p) { return p.first == t; });
        if (it != found.end())
            it->second = f;
        else
            found.emplace_back(t, f);
    }
    // Rows add up over all tables found: 3 in one and 2 in another give 5. Zero means no row
    // stands in the way of a deletion.
    int total = 0;
    for (const auto &[t, f] : found) {
        // A refused name throws out of the whole method instead of being skipped, so a caller
        // never gets a total with a table left out. DeleteRecord then reports the error and
        // deletes nothing.
        requireIdentifier(t);
        requireIdentifier(f);
        fb::Statement count(tr(), QStringLiteral("select Count(*)\nfrom %1\nwhere %2 = :V").arg(t, f));
        count.setInt(QStringLiteral("V"), value);
        count.execute();
        if (count.next())
            total += int(count.toInt(0));
        count.close();
    }
    return total;
}

bool TDM::DeleteRecord(fb::Dataset &dataset, const QString &table, const QString &nameField, bool commit)
{
    try {
        const qint64 id = dataset.value(QStringLiteral("ID")).toLongLong();
        // Checked before the question, so the user is not asked about a row that must stay. The
        // table must be the one the dataset's ID belongs to, or the wrong references are counted.
        if (CountReferences(table, QStringLiteral("ID"), id) != 0) {
            Prompts::instance().warn(appTitle(),
                QStringLiteral("Nie można usunąć wpisu ponieważ posiada powiązania w bazie danych."));
            return false;
        }
        QString question = QStringLiteral("Czy na pewno usunąć wybrany wpis?");
        // With a name field the question gains a second line, such as "[7] '101'?" for ID 7 and
        // the value 101.
        if (!nameField.isEmpty())
            question += QStringLiteral("\n[%1] '%2'?").arg(id).arg(displayText(dataset.value(nameField)));
        // Any answer other than Yes ends here, before a unit is opened or the dataset touched.
        if (Prompts::instance().ask(QStringLiteral("Usunięcie wpisu"), question, Prompts::Buttons::YesNo,
                                    Prompts::Icon::Question, Prompts::Answer::No) != Prompts::Answer::Yes)
            return false;
        // Opened after the answer, so no unit is held while the question is on screen. It uses the
        // dataset's transaction, not tr(), because the row is deleted through the dataset.
        std::optional<UnitOfWork> unit;
        if (commit)
            unit.emplace(dataset.transaction());
        dataset.deleteCurrent();
        if (unit)
            unit->commit();
        // With commit false this only means that the row was deleted in the transaction; the
        // caller still has to commit.
        return true;
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("UDM.UR.218"),
                    QStringLiteral("Błąd usunięcia rekordu tabeli '%1':\n%2").arg(table, errorMessage(e)));
        return false;
    }
}

void TDM::MoveRecord(fb::Dataset &dataset, int step)
{
    // Remembered before anything moves, because the final reopen must land on the moved row and
    // not on the neighbour that setRecNo() selects.
    const qint64 id = dataset.isEmpty() ? 0 : dataset.value(QStringLiteral("ID")).toLongLong();
    {
        // Keeps after-scroll handling quiet while the code visits the neighbour. The block ends
        // before ReopenAndLocate, which sets its own guard.
        fb::Dataset::AfterScrollBlocker guard(dataset);
        try {
            const int recNo = dataset.recNo();
            const int target = recNo + step;
            // The first and last rows have no neighbour on the far side.
            if (!dataset.isEmpty() && target >= 0 && target < dataset.rowCount()) {
                // Both edits share one unit, since saving only the first would leave two rows with
                // the same KOLEJ.
                UnitOfWork unit(dataset.transaction());
                // The rows trade places by adding and subtracting step: with KOLEJ 5 and 6 and
                // step 1, the current row becomes 6 and its neighbour 5. This is a true swap only
                // while the two values differ by exactly step, which holds for consecutive
                // numbering.
                const qint64 k = dataset.value(QStringLiteral("KOLEJ")).toLongLong();
                dataset.edit();
                dataset.setValue(QStringLiteral("KOLEJ"), k + step);
                dataset.post();
                dataset.setRecNo(target);
                const qint64 k2 = dataset.value(QStringLiteral("KOLEJ")).toLongLong();
                dataset.edit();
                dataset.setValue(QStringLiteral("KOLEJ"), k2 - step);
                dataset.post();
                unit.commit();
            }
        } catch (const std::exception &e) {
            // Drops an edit that was left open. A failure of cancel() itself is swallowed so that
            // the first error is the one reported.
            try {
                dataset.cancel();
            } catch (const std::exception &) {
            }
            ReportError(QStringLiteral("UDM.PR.185"), errorMessage(e));
        }
    }
    // Runs after a move, a refused move and an error alike, so the dataset is read again in each
    // case.
    ReopenAndLocate(dataset, id);
}

bool TDM::RenumberOrder(const QString &table)
{
    try {
        requireIdentifier(table);
        // Each row's new number is the count of rows whose KOLEJ is not greater than its own.
        fb::Statement st(tr(), QStringLiteral("update %1 T\nset KOLEJ = (select count(*) from %1 where KOLEJ<=T.KOLEJ)")
                                   .arg(table));
        st.execute();
        // True means only that the statement ran; nothing is committed here.
        return true;
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("UDM.PK.238"),
                    QStringLiteral("Błąd przenumerowania kolejności rekordów tabeli '%1'\n%2").arg(table, errorMessage(e)));
        return false;
    }
}

void TDM::ReopenAndLocate(fb::Dataset &dataset, qint64 id)
{
    try {
        // Zero stands for "stay on the current row". Its ID has to be read before close(), while
        // the row is still there.
        if (id == 0 && !dataset.isEmpty())
            id = dataset.value(QStringLiteral("ID")).toLongLong();
        fb::Dataset::AfterScrollBlocker guard(dataset);
        dataset.close();
        dataset.open();
        dataset.locate(id);
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("UDM.OT.257"), errorMessage(e));
    }
}

QList<QPair<QString, QString>> TDM::FillIdList(const QString &table, const QString &field)
{
    QList<QPair<QString, QString>> list;
    try {
        requireIdentifier(table);
        requireIdentifier(field);
        // The field is used twice, as the second column and as the sort order; both names were
        // checked above because they go into the text.
        fb::Statement st(tr(), QStringLiteral("select ID, %1\nfrom %2\norder by %1").arg(field, table));
        st.execute();
        while (st.next())
            list.append({QString::number(st.toInt(0)), st.toString(1)});
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("UDM.FIL.1"), errorMessage(e));
    }
    // After an error the list holds the pairs read until then, possibly none.
    return list;
}

// ---- lookups ----------------------------------------------------------------

QString TDM::ClientName(qint64 clientId)
{
    // Zero means no client and needs no query. An unknown ID or a failed read also gives an empty
    // name, so the caller cannot tell these cases apart.
    if (clientId == 0)
        return {};
    try {
        fb::Statement st(tr(), QStringLiteral("select NAZWISKO from KLIENCI\nwhere ID = :ID"));
        st.setInt(QStringLiteral("ID"), clientId);
        st.execute();
        QString name;
        if (st.next())
            name = st.toString(0);
        st.close();
        return name;
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("UDM.NK.573"), errorMessage(e));
        return {};
    }
}

QString TDM::BookingRoomsText(qint64 bookingId, bool withIds)
{
    QString text;
    try {
        fb::Statement st(tr(), QStringLiteral(
            "select R.ID, R.DATA1, R.DATA2, P.NUMER\n"
            "from REZERWACJE R,POKOJE P\n"
            "where P.ID = R.POKOJ_ID\n"
            "  and R.UNIA_ID = :UNIA\n"
            "order by R.ID"));
        st.setInt(QStringLiteral("UNIA"), bookingId);
        st.execute();
        while (st.next()) {
            const QString d1 = FormatDate(st.toDate(1));
            const QString d2 = FormatDate(st.toDate(2));
            const QString room = st.toString(3);
            // Each entry begins with a line break, so the text can be appended straight after a
            // heading. The ID is made a string so that one arg() call fills all places in a single
            // pass; a room number containing "%1" would stay untouched.
            if (withIds)
                text += QStringLiteral("\n%1=%2 ÷ %3,  Pokój '%4'").arg(QString::number(st.toInt(0)), d1, d2, room);
            else
                text += QStringLiteral("\n%1 ÷ %2,  Pokój '%3'").arg(d1, d2, room);
        }
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("UDM.LR.588"), errorMessage(e));
    }
    return text;
}

QList<qint64> TDM::BookingRoomIds(qint64 bookingId)
{
    QList<qint64> ids;
    try {
        // One booking can have several REZERWACJE rows for the same room, for instance for
        // different dates; distinct reduces them to one ID.
        fb::Statement st(tr(), QStringLiteral("select distinct POKOJ_ID\nfrom REZERWACJE\nwhere UNIA_ID = :UNIA"));
        st.setInt(QStringLiteral("UNIA"), bookingId);
        st.execute();
        while (st.next())
            ids.append(st.toInt(0));
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("UDM.LR.775"), errorMessage(e));
    }
    return ids;
}

bool TDM::refusePaidBooking(qint64 bookingId)
{
    fb::Statement paid(tr(), QStringLiteral("select count(*) from WPLATY where UNIA_ID = :UNIA"));
    paid.setInt(QStringLiteral("UNIA"), bookingId);
    paid.execute();
    const qint64 payments = paid.next() ? paid.toInt(0) : 0;
    paid.close();
    if (payments == 0)
        return false;
    const QString why = QStringLiteral(
        "Nie można usunąć rezerwacji, ponieważ zarejestrowano do niej wpłaty (%1).\n"
        "Najpierw usuń wpłaty tej rezerwacji w oknie \"Wpłaty\".").arg(payments);
    m_log.write(QStringLiteral("UDM.UR.605"), why);
    Prompts::instance().beep(Prompts::Beep::Warning);
    Prompts::instance().warn(QStringLiteral("Usunięcie rezerwacji"), why);
    return true;
}

bool TDM::AskAndDeleteBooking(qint64 bookingId, const QString &clientName)
{
    // Nobody is asked to confirm what will be refused anyway.
    try {
        if (refusePaidBooking(bookingId))
            return false;
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("UDM.UR.605"), errorMessage(e));
        return false;
    }
    const QString text = QStringLiteral("Na pewno usunąć wybraną rezerwację? \n\n") + clientName
                         + BookingRoomsText(bookingId, false);
    if (Prompts::instance().ask(QStringLiteral("Usunięcie rezerwacji"), text, Prompts::Buttons::YesNo,
                                Prompts::Icon::Question, Prompts::Answer::Yes)
        != Prompts::Answer::Yes)
        return false;
    return DeleteBooking(bookingId);
}

bool TDM::DeleteBooking(qint64 bookingId)
{
    std::function<void()> notify;
    try {
        // Money records are never deleted along with a booking: refuse up front,
        // before the client is told that the booking is gone (checked again
        // here: a payment may have come from another workstation meanwhile).
        if (refusePaidBooking(bookingId))
            return false;
        UnitOfWork unit(tr());
        // Read while the booking exists; the guest is told only of a deletion
        // that was committed.
        const QString symbol = QStringLiteral("UREZ");
        if (notifyHook && notifyOnHook && notifyOnHook(symbol))
            notify = notifyHook(symbol, bookingId);
        fb::Statement del(tr(), QStringLiteral("delete from UNIA where ID = :ID"));
        del.setInt(QStringLiteral("ID"), bookingId);
        del.execute();
        unit.commit();
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("UDM.UR.605"), errorMessage(e));
        auto *fe = dynamic_cast<const fb::Error *>(&e);
        if (fe && fe->isLockConflict())
            Prompts::instance().warn(QStringLiteral("Usunięcie rezerwacji"),
                QStringLiteral("Rezerwacja jest właśnie zmieniana na innym stanowisku.\nSpróbuj ponownie za chwilę."));
        return false;
    }
    if (notify)
        notify();
    return true;
}

// ---- codes and conversions ------------------------------------------------

QString TDM::BookingStatus(Money gross, Money prepayment, Money paid) { return bookingStatus(gross, prepayment, paid); }
QString TDM::BookingNumber(const QString &id, const QString &date) { return bookingNumber(id, date); }
QString TDM::StatusName(const QString &code) { return statusName(code); }
quint32 TDM::StatusColor(const QString &code) { return statusColor(code); }
QString TDM::CheckInName(const QString &code) { return checkInName(code); }
quint32 TDM::CheckInColor(const QString &code) { return checkInColor(code); }
QString TDM::FormatDate(const QDate &date) { return formatDate(date); }
QString TDM::WeekdayName(const QDate &date) { return weekdayName(date); }
QDate TDM::MonthEnd(const QDate &date) { return monthEnd(date); }
Money TDM::ParseMoney(const QString &text) { return parseMoney(text); }
QString TDM::FormatMoney(Money value) { return formatMoney(value); }
QString TDM::VatRateText(Money rate, bool exempt) { return vatRateText(rate, exempt); }
QString TDM::ColorToHtml(quint32 color) { return colorToHtml(color); }

QDate TDM::ParseDate(const QString &text)
{
    // The flag, not the returned date, decides whether the text was wrong.
    bool ok = false;
    const QDate date = parseDateFixed(text, &ok);
    if (!ok)
        ReportError(QStringLiteral("UFP.SNTD.985"), QStringLiteral("Błędna data: '%1'").arg(text), true);
    return date;
}

} // namespace hv
