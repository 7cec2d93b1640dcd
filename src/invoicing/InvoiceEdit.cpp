#include "invoicing/InvoiceEdit.h"
#include "invoicing/InvoiceCorrection.h"
#include "invoicing/ksef/KsefCredentials.h"
#include "invoicing/ksef/KsefQueue.h"
#include "invoicing/ksef/KsefSender.h"

#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/UnitOfWork.h"
#include "data/fb/Dataset.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/PolishFormat.h"
#include "data/Prompts.h"
#include "invoicing/InvoiceDocuments.h"
#include "invoicing/InvoiceIssue.h"
#include "invoicing/InvoiceLinesSql.h"
#include "invoicing/StayLines.h"

#include <QRegularExpression>

namespace hv::invoicing {

namespace {

const QString kId = QStringLiteral("ID");
const QString kClosed = QStringLiteral("ZAMKNIETE");
const QString kPaid = QStringLiteral("ZAPLACONO");
const QString kLinesTable = QStringLiteral("FAKTURYDETAL");

QString flag(bool on)
{
    return on ? QStringLiteral("T") : QStringLiteral("N");
}

// Cut to a column's length, never half a character.
QString cut(const QString &text, int length)
{
    QString t = text.left(length);
    if (t.size() == length && t.back().isHighSurrogate())
        t.chop(1);
    return t;
}

InvoiceEdit::Outcome failed(const QString &message)
{
    return {InvoiceEdit::Result::Failed, message};
}

// The FAKTURY row with the buyer's name; id 0 when the document is gone.
InvoiceHeader readHeader(fb::Transaction &transaction, qint64 invoiceId)
{
    fb::Statement st(transaction,
                     QStringLiteral("select f.TYP, f.NUMER, f.KLIENT_ID, k.NAZWISKO, f.DATAW, f.DATAS, f.TERMIN,\n"
                                    "  f.WALUTA, f.SPOSOB, f.ZAMKNIETE, f.ZAPLACONO, f.DATAZAPL, f.DOPARAGONU,\n"
                                    "  f.KSEF, f.KSEFNUMER, f.KSEFPOWOD, f.KSEFCZAS, f.KSEFSTANOWISKO,\n"
                                    "  f.KORYGOWANA, o.NUMER, o.DATAW, f.PRZYCZYNAKOR, f.TYPKOR\n"
                                    "from FAKTURY f left join KLIENCI k on k.ID = f.KLIENT_ID\n"
                                    "left join FAKTURY o on o.ID = f.KORYGOWANA\n"
                                    "where f.ID = :ID"));
    st.setInt(kId, invoiceId);
    st.execute();
    InvoiceHeader h;
    if (!st.next())
        return h;
    h.id = invoiceId;
    h.type = documentType(st.toString(0));
    h.number = st.toString(1);
    h.clientId = st.toInt(2);
    h.clientName = st.toString(3);
    h.issued = st.toDate(4);
    h.sold = st.toDate(5);
    h.due = st.toDate(6);
    h.currency = st.toString(7);
    h.payment = st.toString(8);
    h.closed = st.toString(9).trimmed() == u"T";
    h.paid = st.toString(10).trimmed() == u"T";
    h.paidOn = st.toDate(11);
    h.receipt = st.toString(12).trimmed() == u"T";
    const QString ksef = st.toString(13).trimmed();
    h.ksef = ksef.isEmpty() ? 0 : ksef.at(0).toLatin1();
    h.ksefNumber = st.toString(14).trimmed();
    h.ksefRejection = st.toString(15).trimmed();
    h.issuedAt = st.value(16).toDateTime();
    h.workstation = st.toString(17).trimmed();
    h.correctedId = st.toInt(18);
    h.correctedNumber = st.toString(19).trimmed();
    h.correctedIssued = st.toDate(20);
    h.correctionReason = st.toString(21).trimmed();
    h.correctionEffect = int(st.toInt(22));
    st.close();
    return h;
}

} // namespace

InvoiceEdit::InvoiceEdit(fb::Transaction &transaction)
    : m_transaction(transaction)
{
}

InvoiceEdit::~InvoiceEdit()
{
    close();
}

template <typename F>
InvoiceEdit::Outcome InvoiceEdit::guarded(F work)
{
    try {
        work();
        return {};
    } catch (const std::exception &e) {
        return failed(failureMessage(e));
    }
}

// Why the document may not be changed: said for an issued invoice, where the
// user might expect otherwise.
InvoiceEdit::Outcome InvoiceEdit::refusal() const
{
    if (m_header.isIssued())
        return {Result::Refused, QStringLiteral("Wystawionej faktury nie można zmienić ani usunąć; "
                                                "zmiany wprowadza się korektą.")};
    return {Result::Refused, QString()};
}

QString InvoiceEdit::failureMessage(const std::exception &e)
{
    const auto *fe = dynamic_cast<const fb::Error *>(&e);
    if (fe && fe->isLockConflict())
        return QStringLiteral("Faktura lub pobyt jest właśnie zmieniany na innym stanowisku.\n"
                              "Nic nie zostało zapisane. Spróbuj ponownie za chwilę.\n\n")
               + errorMessage(e);
    return errorMessage(e);
}

// --- opening ---------------------------------------------------------------------

InvoiceEdit::Outcome InvoiceEdit::open(qint64 invoiceId)
{
    close();
    try {
        const InvoiceHeader h = readHeader(m_transaction, invoiceId);
        if (h.id == 0)
            return {Result::Failed, QStringLiteral("Dokument nie istnieje (mógł zostać usunięty na innym stanowisku).")};
        m_header = h;
        m_stored = h;
    } catch (const std::exception &e) {
        close();
        return failed(failureMessage(e));
    }
    return guarded([this] { openLines(); });
}

void InvoiceEdit::close()
{
    if (m_lines) {
        try {
            if (m_lines->isEditing())
                m_lines->cancel();
            m_lines->close();
        } catch (const std::exception &) {
            // nothing of it was stored
        }
        m_lines.reset();
    }
    m_header = {};
    m_stored = {};
    m_totals = {};
    m_busy = false;
}

void InvoiceEdit::openLines()
{
    m_lines = std::make_unique<fb::Dataset>(m_transaction);
    m_lines->setObjectName(QStringLiteral("sqlFakturyDetal"));
    m_lines->setSql(linesSql());
    m_lines->setUpdateTable(kLinesTable);
    m_lines->setParam(QStringLiteral("FakturaID"), m_header.id);
    m_lines->open();
}

// The lines read again, the cursor on the line it was on (the first one when
// that one is gone).
void InvoiceEdit::reloadLines()
{
    if (!m_lines)
        return;
    const qint64 id = m_lines->isOpen() && !m_lines->isEmpty() ? m_lines->currentId() : 0;
    const fb::Dataset::AfterScrollBlocker quiet(*m_lines);
    m_lines->close();
    m_lines->open();
    if (id != 0)
        m_lines->locate(id);
}

// --- rules -----------------------------------------------------------------------

bool InvoiceEdit::mayDelete(const InvoiceHeader &header)
{
    return !header.isIssued();
}

QString issueStateText(const InvoiceHeader &h)
{
    if (!isKsefDocument(h.type))
        return {};
    const QString when = h.issuedAt.isValid()
                             ? QStringLiteral("wystawiona %1").arg(h.issuedAt.toString(QStringLiteral("dd-MM-yyyy HH:mm")))
                             : QStringLiteral("wystawiona");
    const QString where = h.workstation.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(h.workstation);
    switch (h.ksef) {
    case 0: return QStringLiteral("Szkic: numer zostanie nadany przy wystawieniu");
    case 'P': return QStringLiteral("Poza KSeF (wystawiona przed fakturami ustrukturyzowanymi)");
    case 'W': return when + where + QStringLiteral(", do wysłania do KSeF");
    case 'K': return when + where + QStringLiteral(", w KSeF: ") + h.ksefNumber;
    case 'O': return when + where + QStringLiteral(", odrzucona przez KSeF: ") + h.ksefRejection;
    default: return when + where;
    }
}

// --- header -----------------------------------------------------------------------

QDate InvoiceEdit::shownIssued() const
{
    return m_header.issued.isValid() ? m_header.issued : QDate::currentDate();
}

QDate InvoiceEdit::shownSold() const
{
    return m_header.sold.isValid() ? m_header.sold : shownIssued();
}

QDate InvoiceEdit::shownDue() const
{
    return m_header.due.isValid() ? m_header.due : shownIssued();
}

void InvoiceEdit::setIssued(const QDate &date)
{
    if (isEditable())
        m_header.issued = date;
}

void InvoiceEdit::setSold(const QDate &date)
{
    if (isEditable())
        m_header.sold = date;
}

void InvoiceEdit::setDue(const QDate &date)
{
    if (isEditable())
        m_header.due = date;
}

void InvoiceEdit::setTermDays(int days)
{
    if (isEditable())
        m_header.due = shownIssued().addDays(days);
}

void InvoiceEdit::setCurrency(const QString &currency)
{
    if (isEditable() && !isKsefDocument(m_header.type))
        m_header.currency = cut(currency, kCurrencyLength);
}

void InvoiceEdit::setReceipt(bool receipt)
{
    if (isEditable() && m_header.type == kVatInvoice)
        m_header.receipt = receipt;
}

void InvoiceEdit::setPayment(const QString &payment)
{
    if (isEditable())
        m_header.payment = cut(payment, kPaymentLength);
}

void InvoiceEdit::setCorrectionReason(const QString &reason)
{
    if (isEditable() && m_header.isCorrection())
        m_header.correctionReason = cut(reason, 256);
}

void InvoiceEdit::setCorrectionEffect(int effect)
{
    if (isEditable() && m_header.isCorrection() && effect >= 1 && effect <= 3)
        m_header.correctionEffect = effect;
}

QStringList InvoiceEdit::paymentMethods(TDM &dm)
{
    return paymentMethods(dm.GetParam(QStringLiteral("Faktura"), QStringLiteral("SposobyZaplaty"),
                                      QStringLiteral("gotówka¦przelew"), true));
}

QStringList InvoiceEdit::paymentMethods(const QString &parameterText)
{
    QStringList methods = parameterText.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    while (!methods.isEmpty() && methods.constLast().trimmed().isEmpty())
        methods.removeLast();
    return methods;
}

// --- saving ------------------------------------------------------------------------

// Only the fields that changed, so that what another workstation changed in
// the others meanwhile stays.
void InvoiceEdit::writeHeader()
{
    QStringList set;
    if (m_header.issued != m_stored.issued)
        set << QStringLiteral("DATAW = :DATAW");
    if (m_header.sold != m_stored.sold)
        set << QStringLiteral("DATAS = :DATAS");
    if (m_header.due != m_stored.due)
        set << QStringLiteral("TERMIN = :TERMIN");
    if (m_header.currency != m_stored.currency)
        set << QStringLiteral("WALUTA = :WALUTA");
    if (m_header.payment != m_stored.payment)
        set << QStringLiteral("SPOSOB = :SPOSOB");
    if (m_header.closed != m_stored.closed)
        set << QStringLiteral("ZAMKNIETE = :ZAMKNIETE");
    if (m_header.paid != m_stored.paid)
        set << QStringLiteral("ZAPLACONO = :ZAPLACONO");
    if (m_header.paidOn != m_stored.paidOn)
        set << QStringLiteral("DATAZAPL = :DATAZAPL");
    if (m_header.receipt != m_stored.receipt)
        set << QStringLiteral("DOPARAGONU = :DOPARAGONU");
    if (m_header.correctionReason != m_stored.correctionReason)
        set << QStringLiteral("PRZYCZYNAKOR = :PRZYCZYNAKOR");
    if (m_header.correctionEffect != m_stored.correctionEffect)
        set << QStringLiteral("TYPKOR = :TYPKOR");
    if (set.isEmpty())
        return;
    fb::Statement st(m_transaction,
                     QStringLiteral("update FAKTURY set ") + set.join(QStringLiteral(", ")) + QStringLiteral(" where ID = :ID"));
    const auto bind = [&st, &set](const char *field, const auto &setValue) {
        if (set.contains(QString::fromLatin1(field) + QStringLiteral(" = :") + QString::fromLatin1(field)))
            setValue(QString::fromLatin1(field));
    };
    bind("DATAW", [&](const QString &f) { st.setDate(f, m_header.issued); });
    bind("DATAS", [&](const QString &f) { st.setDate(f, m_header.sold); });
    bind("TERMIN", [&](const QString &f) { st.setDate(f, m_header.due); });
    bind("WALUTA", [&](const QString &f) { st.setString(f, m_header.currency); });
    bind("SPOSOB", [&](const QString &f) { st.setString(f, m_header.payment); });
    bind("ZAMKNIETE", [&](const QString &f) { st.setString(f, flag(m_header.closed)); });
    bind("ZAPLACONO", [&](const QString &f) { st.setString(f, flag(m_header.paid)); });
    bind("DATAZAPL", [&](const QString &f) { st.setDate(f, m_header.paidOn); });
    bind("DOPARAGONU", [&](const QString &f) { st.setString(f, flag(m_header.receipt)); });
    bind("PRZYCZYNAKOR", [&](const QString &f) { st.setString(f, m_header.correctionReason); });
    bind("TYPKOR", [&](const QString &f) { st.setInt(f, m_header.correctionEffect); });
    st.setInt(kId, m_header.id);
    st.execute();
}

InvoiceEdit::Outcome InvoiceEdit::save()
{
    if (!isOpen())
        return {Result::Refused, QString()};
    if (m_header.isIssued()) {
        // Nothing of an issued invoice is written here (the paid flag is stored at once).
        m_header = m_stored;
        if (m_lines && m_lines->isOpen() && m_lines->isEditing())
            m_lines->cancel();
        return {};
    }
    m_busy = true;
    const Outcome outcome = guarded([this] {
        UnitOfWork unit(m_transaction);
        if (m_lines && m_lines->isOpen() && m_lines->isEditing())
            m_lines->post();
        writeHeader();
        unit.commit();
        m_stored = m_header;
    });
    m_busy = false;
    return outcome;
}

InvoiceEdit::Outcome InvoiceEdit::closeInvoice()
{
    if (!mayClose())
        return {Result::Refused, QString()};
    if (m_header.isDraft()) {
        // What the receptionist should know before the invoice is fixed for good.
        IssueConcerns concerns;
        try {
            concerns = issueConcerns(m_transaction, m_header.id);
        } catch (const std::exception &e) {
            return failed(failureMessage(e));
        }
        QStringList text;
        if (!concerns.currency.isEmpty()) {
            text << QStringLiteral("Faktura ma walutę „%1”. Faktury wystawia się tylko w złotych: zostanie "
                                   "wystawiona w PLN, z kwotami pozycji bez zmian.").arg(concerns.currency);
        }
        if (concerns.prepayments) {
            text << QStringLiteral("Do rezerwacji tej faktury wpłacono zaliczki przed datą sprzedaży. Program nie "
                                   "wystawia jeszcze faktur zaliczkowych; zaliczki trzeba udokumentować osobno.");
        }
        text << (m_header.isCorrection() ? QStringLiteral("Wystawić korektę faktury %1? Wystawionej korekty nie można "
                                                          "zmienić ani usunąć.").arg(m_header.correctedNumber)
                                         : issueQuestion());
        if (Prompts::instance().ask(appTitle(), text.join(QStringLiteral("\n\n")), Prompts::Buttons::YesNo,
                                    Prompts::Icon::Question, Prompts::Answer::No)
            != Prompts::Answer::Yes)
            return {Result::Declined, QString()};
        return issue();
    }
    m_header.closed = true;
    const Outcome outcome = save();
    if (!outcome.ok())
        m_header.closed = false;
    return outcome;
}

void InvoiceEdit::sendIssued(qint64 id)
{
    // At once, in the background; a workstation that cannot reach KSeF
    // leaves it to another one, and the invoice goes offline when this one
    // can sign its KOD II.
    if (ksef::KsefSender *sender = ksef::KsefSender::instance()) {
        sender->sendNow(id);
        return;
    }
    try {
        if (ksef::KsefCredentials::read(ksef::credentialUse::Offline).status == ksef::KsefCredentials::Status::Ok)
            ksef::markIssuedOffline(m_transaction, id);
    } catch (const std::exception &) {
        // The invoice stays waiting as issued; the sender decides later.
    }
}

InvoiceEdit::Outcome InvoiceEdit::issue()
{
    if (!mayClose() || !m_header.isDraft())
        return {Result::Refused, QString()};
    // The draft as typed first, so that the file is made from what is shown.
    const Outcome saved = save();
    if (!saved.ok())
        return saved;
    ksef::KsefSettings settings;
    try {
        settings = readKsefSettings(m_transaction);
    } catch (const std::exception &e) {
        return failed(failureMessage(e));
    }
    const IssueOutcome issued = issueInvoice(m_transaction, settings, m_header.id, workstationName());
    if (!issued.ok()) {
        return {issued.result == IssueOutcome::Result::Refused ? Result::Refused : Result::Failed,
                issued.message()};
    }
    sendIssued(m_header.id);
    // Everything as stored now: number, dates, state, the lines' grosze.
    try {
        m_header = m_stored = readHeader(m_transaction, m_header.id);
    } catch (const std::exception &e) {
        return failed(failureMessage(e));
    }
    const Outcome reread = guarded([this] { reloadLines(); });
    if (!reread.ok())
        return reread;
    return refreshTotals();
}

InvoiceEdit::Outcome InvoiceEdit::reopen()
{
    if (!mayReopen())
        return refusal();
    m_header.closed = false;
    return {};
}

InvoiceEdit::Outcome InvoiceEdit::setPaid(bool paid)
{
    if (!mayMarkPaid())
        return {Result::Refused, QString()};
    const QDate paidOn = paid ? (m_header.paid && m_header.paidOn.isValid() ? m_header.paidOn : QDate::currentDate())
                              : QDate();
    if (isEditable()) {
        m_header.paid = paid;
        m_header.paidOn = paidOn;
        return {};
    }
    // A closed document: only the flag and its day, at once; never the stored file.
    Outcome outcome = guarded([&] {
        UnitOfWork unit(m_transaction);
        fb::Statement st(m_transaction, QStringLiteral(
            "update FAKTURY set ZAPLACONO = :ZAPLACONO, DATAZAPL = :DATAZAPL where ID = :ID"));
        st.setString(kPaid, flag(paid));
        st.setDate(QStringLiteral("DATAZAPL"), paidOn);
        st.setInt(kId, m_header.id);
        st.execute();
        unit.commit();
    });
    if (outcome.ok()) {
        m_header.paid = m_stored.paid = paid;
        m_header.paidOn = m_stored.paidOn = paidOn;
    }
    return outcome;
}

// --- lines ---------------------------------------------------------------------------

int InvoiceEdit::lineCount() const
{
    return m_lines && m_lines->isOpen() ? m_lines->rowCount() : 0;
}

int InvoiceEdit::currentLine() const
{
    return m_lines && m_lines->isOpen() && m_lines->currentId() != 0 ? m_lines->recNo() : -1;
}

InvoiceLine InvoiceEdit::line(int row) const
{
    InvoiceLine l;
    if (row < 0 || row >= lineCount())
        return l;
    const fb::Dataset &d = *m_lines;
    const auto v = [&](const char *field) { return d.value(row, d.fieldIndex(QString::fromLatin1(field))); };
    const auto money = [&](const char *field) { return v(field).value<Money>(); };
    l.id = v("ID").toLongLong();
    l.table = v("TABELA").toString().trimmed();
    l.record = v("REKORD").toLongLong();
    l.name1 = v("NAZWA1").toString();
    l.name2 = v("NAZWA2").toString();
    l.pkwiu = v("PKWIU").toString();
    l.net = money("NETTO");
    l.vatRate = v("SVAT").toString();
    l.gross = money("BRUTTO");
    l.before = v("STANPRZED").toString().trimmed() == u"T";
    return l;
}

InvoiceEdit::Outcome InvoiceEdit::correctLine(const QString &name1, const QString &name2, const QString &vatRate,
                                              Money gross)
{
    if (!mayCorrectLine())
        return {Result::Refused, m_header.isCorrection() && isEditable()
                                     ? QStringLiteral("Zmienia się tylko pozycje „po korekcie”; pozycje „przed korektą” "
                                                      "pokazują fakturę korygowaną.")
                                     : QString()};
    m_busy = true;
    const qint64 id = line(currentLine()).id;
    Outcome outcome = guarded([&] {
        if (m_lines->isEditing())
            m_lines->cancel();
        invoicing::setCorrectedLine(m_transaction, id, name1, name2, vatRate, gross);
    });
    const Outcome reread = guarded([this] { reloadLines(); });
    m_busy = false;
    if (!outcome.ok())
        return outcome;
    if (!reread.ok())
        return reread;
    return refreshTotals();
}

InvoiceEdit::Outcome InvoiceEdit::storeLineEdit()
{
    if (!m_lines || !m_lines->isOpen() || m_busy)
        return {};
    if (!isEditable()) {
        if (!m_lines->isEditing())
            return {};
        m_lines->cancel();
        return {Result::Refused, m_header.isIssued()
                                     ? QStringLiteral("Pozycji wystawionej faktury nie można zmienić.")
                                     : QString()};
    }
    m_busy = true;
    const Outcome outcome = guarded([this] {
        UnitOfWork unit(m_transaction);
        if (m_lines->isEditing())
            m_lines->post();
        unit.commit();
    });
    m_busy = false;
    return outcome;
}

InvoiceEdit::Outcome InvoiceEdit::addLines(const QList<TZobow> &lines)
{
    if (!mayAddLines())
        return refusal();
    if (lines.isEmpty())
        return {};
    m_busy = true;
    Outcome outcome = guarded([&] {
        UnitOfWork unit(m_transaction);
        if (m_lines && m_lines->isEditing())
            m_lines->post();
        invoicing::addLines(unit.transaction(), m_header.id, m_header.type, lines);
        unit.commit();
    });
    // What is stored now, also after a failure.
    const Outcome reread = guarded([this] { reloadLines(); });
    m_busy = false;
    return outcome.ok() ? reread : outcome;
}

InvoiceEdit::Outcome InvoiceEdit::copyProforma(qint64 proformaId, QString *readError)
{
    if (proformaId == 0 || !mayAddLines() || !m_lines || !m_lines->isOpen() || hasLines())
        return {};
    QList<TZobow> lines;
    try {
        lines = documentLines(m_transaction, proformaId);
    } catch (const std::exception &e) {
        if (readError)
            *readError = errorMessage(e);
    }
    return addLines(lines);
}

InvoiceEdit::Outcome InvoiceEdit::deleteLine(const RemoveRow &remove)
{
    if (!mayDeleteLine() || currentLine() < 0)
        return refusal();
    m_busy = true;
    bool removed = false;
    Outcome outcome = guarded([&] {
        if (m_lines->isEditing())
            m_lines->cancel();
        const InvoiceLine gone = line(m_lines->recNo());
        UnitOfWork unit(m_transaction);
        if (remove(*m_lines)) {
            removed = true;
            freeSource(unit.transaction(), gone.table, gone.record, m_header.type);
            unit.commit();
        }
    });
    if (outcome.ok() && !removed)
        outcome = {Result::Declined, QString()};
    // The line the cursor is on now, or after a failure the line itself read back.
    const Outcome reread = guarded([this] { reloadLines(); });
    m_busy = false;
    if (outcome.result != Result::Failed && !reread.ok())
        return reread;
    return outcome;
}

// --- totals ----------------------------------------------------------------------------

InvoiceEdit::Outcome InvoiceEdit::refreshTotals()
{
    try {
        // As the printout: an invoice issued outside KSeF by its lines' own sums.
        m_totals = invoiceFigures(readPrintedLines(m_transaction, m_header.id), m_header.ksef != 'P');
        return {};
    } catch (const std::exception &e) {
        m_totals = {};
        return failed(errorMessage(e));
    }
}

// --- the list ------------------------------------------------------------------------------

InvoiceEdit::Outcome InvoiceEdit::deleteInvoice(fb::Dataset &invoices, const RemoveRow &remove, bool *releaseFailed)
{
    if (releaseFailed)
        *releaseFailed = false;
    const qint64 id = invoices.isOpen() ? invoices.currentId() : 0;
    if (id == 0)
        return {Result::Refused, QString()};
    InvoiceHeader header;
    header.id = id;
    header.type = documentType(invoices.value(QStringLiteral("TYP")).toString());
    header.closed = invoices.value(kClosed).toString().trimmed() == u"T";
    header.paid = invoices.value(kPaid).toString().trimmed() == u"T";
    UnitOfWork unit(invoices.transaction());
    {
        // The state as stored, the row held until the delete: one issued on
        // another workstation meanwhile is not deleted here.
        fb::Statement st(unit.transaction(), QStringLiteral("select TYP, KSEF from FAKTURY where ID = :ID with lock"));
        st.setInt(kId, id);
        st.execute();
        if (st.next()) {
            header.type = documentType(st.toString(0));
            const QString ksef = st.toString(1).trimmed();
            header.ksef = ksef.isEmpty() ? 0 : ksef.at(0).toLatin1();
        }
        st.close();
    }
    if (!mayDelete(header)) {
        return {Result::Refused, QStringLiteral("Wystawionej faktury nie można usunąć; zmiany wprowadza się korektą.")};
    }
    if (header.type == kCorrection) {
        // A draft correction's lines are copies of the corrected invoice's
        // (no line of it may be deleted alone): they go with it.
        fb::Statement lines(unit.transaction(), QStringLiteral("delete from FAKTURYDETAL where FAKTURA_ID = :ID"));
        lines.setInt(kId, id);
        lines.execute();
    }
    if (!remove(invoices))
        return {Result::Declined, QString()};
    try {
        releaseProforma(unit.transaction(), id);
    } catch (...) {
        if (releaseFailed)
            *releaseFailed = true;
        throw;
    }
    unit.commit();
    return {};
}

} // namespace hv::invoicing
