#include "invoicing/ksef/KsefQueue.h"

#include "data/UnitOfWork.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QCryptographicHash>

namespace hv::invoicing::ksef {

namespace {

// Columns are sized in the schema; a longer text is cut rather than refused.
QString fit(const QString &text, int size)
{
    return text.size() <= size ? text : text.left(size - 1) + QChar(u'…');
}

QByteArray hashOf(const QString &base64, const QByteArray &bytes)
{
    QByteArray h = QByteArray::fromBase64(base64.trimmed().toLatin1());
    if (h.size() != 32 && !bytes.isEmpty())
        h = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return h;
}

// Due and free for me: unclaimed, mine, or held by a workstation silent for longer than the time-out.
const QString kFree = QStringLiteral(
    "KSEF = 'W' and KSEFPLIK is not null\n"
    "and (KSEFZAJETA is null or KSEFZAJETA = :ME\n"
    "     or KSEFZAJETACZAS is null or KSEFZAJETACZAS < dateadd(second, -1 * cast(:T as integer), current_timestamp))\n"
    // A correction goes only once the invoice it corrects has its KSeF number.
    "and not exists (select 1 from FAKTURY O where O.ID = FAKTURY.KORYGOWANA and O.KSEF in ('W', 'O'))");

} // namespace

KsefQueue::KsefQueue(fb::Transaction &transaction, QString workstation, KsefQueueOptions options)
    : m_transaction(transaction), m_workstation(std::move(workstation)), m_options(options)
{
}

int KsefQueue::retryPauseSeconds(int attempts)
{
    int pause = 60;
    for (int i = 1; i < attempts && pause < 3600; ++i)
        pause *= 2;
    return qMin(pause, 3600);
}

bool KsefQueue::write(const QString &sql, qint64 id, const std::function<void(fb::Statement &)> &bind)
{
    UnitOfWork unit(m_transaction);
    fb::Statement st(m_transaction, sql);
    st.setInt(QStringLiteral("ID"), id);
    if (st.hasParameter(QStringLiteral("ME")))
        st.setString(QStringLiteral("ME"), m_workstation);
    if (st.hasParameter(QStringLiteral("T")))
        st.setInt(QStringLiteral("T"), m_options.claimTimeoutSeconds);
    if (bind)
        bind(st);
    try {
        st.execute();
    } catch (const fb::Error &e) {
        // Another workstation is writing the row right now: it is theirs.
        if (e.isLockConflict())
            return false;
        throw;
    }
    const bool changed = st.rowsAffected() == 1;
    st.close();
    unit.commit();
    return changed;
}

bool KsefQueue::read(qint64 id, KsefClaim &out)
{
    UnitOfWork unit(m_transaction);
    fb::Statement st(m_transaction, QStringLiteral(
        "select NUMER, KSEFPLIK, KSEFSKROT, KSEFPLIKKOR, KSEFSKROTKOR, KSEFOFFLINE, KSEFPROBY, KSEFSESJA, KSEFREF\n"
        "from FAKTURY where ID = :ID and KSEF = 'W' and KSEFZAJETA = :ME"));
    st.setInt(QStringLiteral("ID"), id);
    st.setString(QStringLiteral("ME"), m_workstation);
    st.execute();
    if (!st.next())
        return false;
    out.id = id;
    out.number = st.toString(0).trimmed();
    out.xml = st.toBlob(1);
    out.sha256 = hashOf(st.toString(2), out.xml);
    out.correctedXml = st.isNull(3) ? QByteArray() : st.toBlob(3);
    out.correctedSha256 = out.correctedXml.isEmpty() ? QByteArray() : hashOf(st.toString(4), out.correctedXml);
    out.offline = st.toString(5).trimmed() == QLatin1String("T");
    out.attempts = st.isNull(6) ? 0 : int(st.toInt(6));
    out.sessionReference = st.toString(7).trimmed();
    out.invoiceReference = st.toString(8).trimmed();
    st.close();
    unit.commit();
    return true;
}

QList<KsefClaim> KsefQueue::claim(int limit)
{
    QList<qint64> candidates;
    {
        UnitOfWork unit(m_transaction);
        fb::Statement st(m_transaction, QStringLiteral(
            "select first %1 ID from FAKTURY where %2\n"
            "and (KSEFNASTEPNA is null or KSEFNASTEPNA <= current_timestamp)\n"
            "order by KSEFCZAS, ID").arg(qMax(1, limit)).arg(kFree));
        st.setString(QStringLiteral("ME"), m_workstation);
        st.setInt(QStringLiteral("T"), m_options.claimTimeoutSeconds);
        st.execute();
        while (st.next())
            candidates << st.toInt(0);
        st.close();
        unit.commit();
    }
    QList<KsefClaim> out;
    for (qint64 id : candidates) {
        KsefClaim c;
        if (claimOne(id, &c))
            out << c;
    }
    return out;
}

bool KsefQueue::claimOne(qint64 invoiceId, KsefClaim *claimed)
{
    QString holder;
    {
        UnitOfWork unit(m_transaction);
        fb::Statement st(m_transaction, QStringLiteral("select KSEFZAJETA from FAKTURY where ID = :ID"));
        st.setInt(QStringLiteral("ID"), invoiceId);
        st.execute();
        if (st.next())
            holder = st.toString(0).trimmed();
        st.close();
        unit.commit();
    }
    // The holder read must still hold when the row is taken, or another
    // workstation took it between the two statements.
    const bool taken = write(QStringLiteral(
        "update FAKTURY set KSEFZAJETA = :ME, KSEFZAJETACZAS = current_timestamp\n"
        "where ID = :ID and %1 and coalesce(KSEFZAJETA, '') = :HOLDER").arg(kFree), invoiceId,
        [&](fb::Statement &st) { st.setString(QStringLiteral("HOLDER"), holder); });
    if (!taken)
        return false;
    KsefClaim c;
    if (!read(invoiceId, c))
        return false;
    if (holder != m_workstation)
        c.previousHolder = holder;
    if (claimed)
        *claimed = c;
    return true;
}

bool KsefQueue::markSent(qint64 id, const QString &sessionReference, const QString &invoiceReference)
{
    return write(QStringLiteral(
        "update FAKTURY set KSEFSESJA = :S, KSEFREF = :R, KSEFZAJETACZAS = current_timestamp\n"
        "where ID = :ID and KSEF = 'W' and KSEFZAJETA = :ME"), id, [&](fb::Statement &st) {
        st.setString(QStringLiteral("S"), fit(sessionReference, 64));
        st.setString(QStringLiteral("R"), fit(invoiceReference, 64));
    });
}

bool KsefQueue::markAccepted(qint64 id, const QString &ksefNumber, const QByteArray &upo)
{
    return write(QStringLiteral(
        "update FAKTURY set KSEF = 'K', KSEFNUMER = :N, KSEFUPO = :U, KSEFPRZYJETA = current_timestamp,\n"
        "  KSEFPOWOD = null, KSEFKOD = null, KSEFBLAD = null, KSEFNASTEPNA = null,\n"
        "  KSEFZAJETA = null, KSEFZAJETACZAS = null\n"
        "where ID = :ID and KSEF = 'W' and KSEFZAJETA = :ME"), id, [&](fb::Statement &st) {
        st.setString(QStringLiteral("N"), ksefNumber.left(36));
        if (upo.isEmpty())
            st.setNull(QStringLiteral("U"));
        else
            st.setBlob(QStringLiteral("U"), upo);
    });
}

bool KsefQueue::markRejected(qint64 id, int code, const QString &rejection)
{
    return write(QStringLiteral(
        "update FAKTURY set KSEF = 'O', KSEFKOD = :C, KSEFPOWOD = :P, KSEFBLAD = null, KSEFNASTEPNA = null,\n"
        "  KSEFZAJETA = null, KSEFZAJETACZAS = null\n"
        "where ID = :ID and KSEF = 'W' and KSEFZAJETA = :ME"), id, [&](fb::Statement &st) {
        st.setInt(QStringLiteral("C"), code);
        st.setString(QStringLiteral("P"), fit(rejection, 512));
    });
}

bool KsefQueue::markRetry(qint64 id, const QString &why, int pauseSeconds, bool forgetSend)
{
    return write(QStringLiteral(
        "update FAKTURY set KSEFPROBY = coalesce(KSEFPROBY, 0) + 1, KSEFBLAD = :B,\n"
        "  KSEFNASTEPNA = dateadd(second, cast(:D as integer), current_timestamp),\n"
        "  KSEFSESJA = iif(cast(:F as integer) = 1, null, KSEFSESJA), KSEFREF = iif(cast(:F as integer) = 1, null, KSEFREF),\n"
        "  KSEFZAJETA = null, KSEFZAJETACZAS = null\n"
        "where ID = :ID and KSEF = 'W' and KSEFZAJETA = :ME"), id, [&](fb::Statement &st) {
        st.setString(QStringLiteral("B"), fit(why, 512));
        st.setInt(QStringLiteral("D"), qMax(0, pauseSeconds));
        st.setInt(QStringLiteral("F"), forgetSend ? 1 : 0);
    });
}

bool KsefQueue::release(qint64 id, int pauseSeconds)
{
    return write(QStringLiteral(
        "update FAKTURY set KSEFNASTEPNA = dateadd(second, cast(:D as integer), current_timestamp),\n"
        "  KSEFZAJETA = null, KSEFZAJETACZAS = null\n"
        "where ID = :ID and KSEF = 'W' and KSEFZAJETA = :ME"), id,
        [&](fb::Statement &st) { st.setInt(QStringLiteral("D"), qMax(0, pauseSeconds)); });
}

void KsefQueue::renew(const QList<qint64> &ids)
{
    for (qint64 id : ids)
        write(QStringLiteral("update FAKTURY set KSEFZAJETACZAS = current_timestamp\n"
                             "where ID = :ID and KSEF = 'W' and KSEFZAJETA = :ME"), id, {});
}

bool markIssuedOffline(fb::Transaction &transaction, qint64 invoiceId)
{
    UnitOfWork unit(transaction);
    fb::Statement st(transaction, QStringLiteral(
        "update FAKTURY set KSEFOFFLINE = 'T'\n"
        "where ID = :ID and KSEF = 'W' and KSEFREF is null and KSEFOFFLINE is null"));
    st.setInt(QStringLiteral("ID"), invoiceId);
    st.execute();
    const bool changed = st.rowsAffected() == 1;
    st.close();
    unit.commit();
    return changed;
}

} // namespace hv::invoicing::ksef
