#pragma once

#include "data/Money.h"
#include "invoicing/InvoiceFigures.h"
#include "invoicing/InvoiceTypes.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace hv {
class TDM;
namespace fb { class Dataset; class Transaction; }
}

namespace hv::invoicing {

// The FAKTURY row as the editor shows and changes it.
struct InvoiceHeader
{
    qint64 id = 0;
    char type = kVatInvoice;
    QString number;          // NUMER
    qint64 clientId = 0;     // KLIENT_ID
    QString clientName;      // the buyer's NAZWISKO
    QDate issued;            // DATAW
    QDate sold;              // DATAS
    QDate due;               // TERMIN
    QString currency;        // WALUTA
    QString payment;         // SPOSOB
    bool closed = false;     // ZAMKNIETE = "T"
    bool paid = false;       // ZAPLACONO = "T"
    QDate paidOn;            // DATAZAPL: the day the paid flag was set
    bool receipt = false;    // DOPARAGONU = "T": the sale is on a fiscal receipt already
    char ksef = 0;           // KSEF: 0 a draft or pro-forma; 'P' "poza KSeF", 'W', 'K', 'O' issued
    QString ksefNumber;      // KSEFNUMER once accepted
    QString ksefRejection;   // KSEFPOWOD once rejected
    QDateTime issuedAt;      // KSEFCZAS
    QString workstation;     // KSEFSTANOWISKO
    // A correction (type kCorrection): the invoice it corrects, as shown, and
    // PrzyczynaKorekty and TypKorekty (1..3).
    qint64 correctedId = 0;          // KORYGOWANA
    QString correctedNumber;
    QDate correctedIssued;
    QString correctionReason;        // PRZYCZYNAKOR
    int correctionEffect = 0;        // TYPKOR

    // A VAT invoice or correction issued (structured or before them): never changed again.
    bool isIssued() const { return isKsefDocument(type) && ksef != 0; }
    // A VAT invoice or correction not issued yet: it has no number.
    bool isDraft() const { return isKsefDocument(type) && ksef == 0; }
    bool isCorrection() const { return type == kCorrection; }

    bool operator==(const InvoiceHeader &) const = default;
};

// What the editor and the list show in place of a draft's number.
inline QString draftNumberText() { return QStringLiteral("(szkic)"); }
// The number as shown: "(szkic)" for a draft without one.
inline QString shownNumber(const QString &number) { return number.trimmed().isEmpty() ? draftNumberText() : number; }
// The issue state for the editor: "szkic", "poza KSeF", issued when and where.
QString issueStateText(const InvoiceHeader &header);

// The question asked before a draft VAT invoice is issued.
inline QString issueQuestion()
{
    return QStringLiteral("Wystawić fakturę? Wystawionej faktury nie można zmienić ani usunąć; "
                          "zmiany wprowadza się korektą.");
}

// One FAKTURYDETAL row.
struct InvoiceLine
{
    qint64 id = 0;
    QString table;           // TABELA: where the line came from
    qint64 record = 0;       // REKORD
    QString name1;           // NAZWA1
    QString name2;           // NAZWA2
    QString pkwiu;           // PKWIU
    Money net;               // NETTO
    QString vatRate;         // SVAT
    Money gross;             // BRUTTO
    bool before = false;     // STANPRZED = "T": a correction's line as it was
    Money vat() const { return gross - net; }
};

// The edit of one invoice or pro-forma without any window. It works on the
// session's shared transaction: each change that is stored goes in one unit
// of work of its own and is committed at once; header changes are kept here
// until save() (or closeInvoice()) writes them. Failures of the edit never
// leave as exceptions: an Outcome says what happened and carries the text for
// the user.
//
// Every "may this be done" rule of a document is answered here, so that the
// window and the list ask one place.
class InvoiceEdit
{
public:
    enum class Result {
        Done,       // stored (or nothing to store)
        Declined,   // the user said no; nothing changed
        Refused,    // the rules do not allow it; nothing changed
        Failed,     // the database refused; nothing of the attempt was kept
    };
    struct Outcome
    {
        Result result = Result::Done;
        QString message;     // what to tell the user (empty when done or declined)
        bool ok() const { return result == Result::Done; }
    };
    // Deletes the dataset's current row after asking (TDM::DeleteRecord without
    // its own commit); false when declined or refused.
    using RemoveRow = std::function<bool(fb::Dataset &rows)>;

    static constexpr int kCurrencyLength = 3;    // WALUTA
    static constexpr int kPaymentLength = 16;    // SPOSOB

    explicit InvoiceEdit(fb::Transaction &transaction);
    ~InvoiceEdit();
    InvoiceEdit(const InvoiceEdit &) = delete;
    InvoiceEdit &operator=(const InvoiceEdit &) = delete;

    // --- opening ---------------------------------------------------------------
    // Reads the header, the lines and the totals. Failed when the invoice is
    // gone or cannot be read (the lines may then stay closed).
    Outcome open(qint64 invoiceId);
    // Drops the lines and whatever header change was not saved.
    void close();
    bool isOpen() const { return m_header.id != 0; }

    // --- rules -------------------------------------------------------------------
    // Header and lines may change while the document is open and not issued.
    static bool mayEdit(const InvoiceHeader &header) { return !header.closed && !header.isIssued(); }
    // Pro-formas and drafts may be deleted, closed pro-formas too (one that
    // still has lines is refused by the delete's own reference check); the
    // pro-forma it was made from is released with it. An issued VAT invoice
    // never.
    static bool mayDelete(const InvoiceHeader &header);
    bool isEditable() const { return isOpen() && mayEdit(m_header); }
    bool hasLines() const { return lineCount() > 0; }
    // Closing, reopening and the paid flag need a line; so does printing,
    // which also needs the document closed.
    bool mayClose() const { return isEditable() && hasLines(); }
    // Only a pro-forma reopens; an issued VAT invoice is changed by a correction.
    bool mayReopen() const { return isOpen() && m_header.closed && hasLines() && m_header.type == kProforma; }
    bool mayMarkPaid() const { return isOpen() && hasLines(); }
    bool mayPrint() const { return isOpen() && m_header.closed && hasLines(); }
    // A correction's lines come from the invoice it corrects: they are
    // changed (after the change only), never added or deleted.
    bool mayAddLines() const { return isEditable() && !m_header.isCorrection(); }
    bool mayDeleteLine() const { return isEditable() && hasLines() && !m_header.isCorrection(); }
    bool mayCorrectLine() const
    {
        return isEditable() && m_header.isCorrection() && currentLine() >= 0 && !line(currentLine()).before;
    }

    // --- header --------------------------------------------------------------------
    const InvoiceHeader &header() const { return m_header; }
    // As stored in the database (read by open(), written by save()).
    const InvoiceHeader &storedHeader() const { return m_stored; }
    bool isModified() const { return m_header != m_stored; }
    // The dates as the editor shows them: an empty issue date is today, an
    // empty sale or due date the issue date.
    QDate shownIssued() const;
    QDate shownSold() const;
    QDate shownDue() const;
    // Whole days from the issue date to the due date (negative when before).
    int termDays() const { return int(shownIssued().daysTo(shownDue())); }

    // Each is ignored on a document that may not be edited.
    void setIssued(const QDate &date);       // the due date stays
    void setSold(const QDate &date);
    void setDue(const QDate &date);
    void setTermDays(int days);              // due = issue date + days
    void setCurrency(const QString &currency);   // cut to kCurrencyLength; a VAT invoice is in PLN
    void setReceipt(bool receipt);               // "Do paragonu" (VAT invoices)
    void setPayment(const QString &payment);     // cut to kPaymentLength
    // A draft correction's reason (cut to 256) and when it takes effect (1..3).
    void setCorrectionReason(const QString &reason);
    void setCorrectionEffect(int effect);

    // The methods the payment box offers: "Faktura"/"SposobyZaplaty", one a
    // line ("gotówka¦przelew" by default), without empty lines at the end.
    static QStringList paymentMethods(TDM &dm);
    static QStringList paymentMethods(const QString &parameterText);

    // --- saving, closing, the paid flag ------------------------------------------------
    // Writes the changed header fields and a line renamed in the grid, then
    // commits. On a failure the header stays as typed, to be saved again.
    Outcome save();
    // Closes an open document with lines: ZAMKNIETE = "T" saved with the rest
    // of the header. On a failure it stays open. A draft VAT invoice is issued
    // instead (invoicing::issueInvoice), after the question through Prompts
    // that names a currency other than PLN and payments taken before the sale
    // date; declined or refused, it stays a draft as it was saved.
    Outcome closeInvoice();
    // The issuing without the question (closeInvoice asks first).
    Outcome issue();
    // Reopens a closed document; stored by the next save().
    Outcome reopen();
    // On an open document kept for save(); on a closed one stored at once
    // (on a failure the flag stays as it was). Setting it notes the day
    // (DATAZAPL), clearing it clears the day; an issued file is never touched.
    Outcome setPaid(bool paid);

    // --- lines -----------------------------------------------------------------------
    // The lines in ID order, for the grid: the text columns are edited there
    // in place and stored by storeLineEdit().
    fb::Dataset *linesView() const { return m_lines.get(); }
    int lineCount() const;
    InvoiceLine line(int row) const;
    int currentLine() const;                 // -1 when none
    // Stores a line edited in the grid and commits; on a document that may not
    // be edited the edit is dropped and refused.
    Outcome storeLineEdit();
    // True while an operation of the edit itself moves or rewrites the lines
    // (a view must not store line edits then).
    bool isBusy() const { return m_busy; }

    // A draft correction's current line after the change: name, rate and gross
    // (invoicing::setCorrectedLine); lines and totals read again.
    Outcome correctLine(const QString &name1, const QString &name2, const QString &vatRate, Money gross);

    // Appends the lines and marks their sources in one unit (invoicing::addLines);
    // the cursor stays on the line it was on.
    Outcome addLines(const QList<TZobow> &lines);
    // A VAT invoice made from a pro-forma gets the pro-forma's lines, but only
    // while it has none. A failed read is told through readError (the copy
    // goes on with nothing); the outcome is the write's.
    Outcome copyProforma(qint64 proformaId, QString *readError = nullptr);
    // Deletes the current line through remove and frees its source in one unit.
    Outcome deleteLine(const RemoveRow &remove);

    // --- totals ----------------------------------------------------------------------
    // The figures the printout shows, by the same method.
    const InvoiceFigures &totals() const { return m_totals; }
    // Reads them again; on a failure they are zeros and the message is returned.
    Outcome refreshTotals();

    // --- the list ------------------------------------------------------------------------
    // Deletes a document: the rule, then remove on the list's current row (it
    // asks), the pro-forma it was made from released, all in one unit over
    // the list's transaction. Unlike the edit's own work, database failures
    // leave as exceptions (the list words them); releaseFailed tells a
    // failure of the release from one of the delete.
    static Outcome deleteInvoice(fb::Dataset &invoices, const RemoveRow &remove, bool *releaseFailed = nullptr);

    // The text for a failure: the refusal's own Polish text, a plain word when
    // another workstation holds the rows, the database's text otherwise.
    static QString failureMessage(const std::exception &e);

private:
    // An invoice just issued goes to KSeF at once (the background sender).
    void sendIssued(qint64 id);
    void openLines();
    void reloadLines();
    void writeHeader();
    Outcome refusal() const;
    template <typename F>
    Outcome guarded(F work);

    fb::Transaction &m_transaction;
    InvoiceHeader m_header;
    InvoiceHeader m_stored;
    std::unique_ptr<fb::Dataset> m_lines;
    InvoiceFigures m_totals;
    bool m_busy = false;
};

} // namespace hv::invoicing
