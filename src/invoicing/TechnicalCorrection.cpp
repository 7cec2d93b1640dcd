#include "invoicing/TechnicalCorrection.h"

#include "data/DbAccess.h"
#include "data/UnitOfWork.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "invoicing/InvoiceIssue.h"
#include "invoicing/InvoiceTypes.h"
#include "invoicing/IssuedInvoice.h"
#include "invoicing/ksef/Fa3Builder.h"
#include "invoicing/ksef/api/KsefStatusText.h"

#include <QXmlStreamReader>

namespace hv::invoicing {

namespace {

// Written from data a technical correction may put right: the town, the
// exemption basis text, the payment form and the bank.
bool mayChange(const QString &path)
{
    static const QStringList free{
        QStringLiteral("Faktura/Naglowek/"),
        QStringLiteral("Faktura/Podmiot1/DaneIdentyfikacyjne/Nazwa"),
        QStringLiteral("Faktura/Podmiot1/Adres/"),
        QStringLiteral("Faktura/Podmiot2/DaneIdentyfikacyjne/Nazwa"),
        QStringLiteral("Faktura/Podmiot2/Adres/"),
        QStringLiteral("Faktura/Fa/P_1M"),
        QStringLiteral("Faktura/Fa/Adnotacje/Zwolnienie/P_19A"),
        QStringLiteral("Faktura/Fa/Adnotacje/Zwolnienie/P_19B"),
        QStringLiteral("Faktura/Fa/Adnotacje/Zwolnienie/P_19C"),
        QStringLiteral("Faktura/Fa/Platnosc/FormaPlatnosci"),
        QStringLiteral("Faktura/Fa/Platnosc/RachunekBankowy/"),
    };
    for (const QString &f : free)
        if (path.startsWith(f))
            return true;
    return false;
}

QString fieldOf(const QStringList &content, const QString &path)
{
    const QString prefix = path + u'=';
    for (const QString &line : content)
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return {};
}

// A field name the receptionist understands for the message.
QString fieldName(const QString &line)
{
    const QString path = line.section(u'=', 0, 0);
    if (path.contains(QLatin1String("DaneIdentyfikacyjne")))
        return path.contains(QLatin1String("Podmiot1")) ? QStringLiteral("NIP sprzedawcy")
                                                          : QStringLiteral("identyfikator nabywcy");
    if (path.contains(QLatin1String("FaWiersz")))
        return QStringLiteral("pozycje");
    if (path.endsWith(QLatin1String("/P_2")))
        return QStringLiteral("numer");
    if (path.endsWith(QLatin1String("/P_1")) || path.endsWith(QLatin1String("/P_6")))
        return QStringLiteral("daty");
    if (path.contains(QLatin1String("Podmiot2")))
        return QStringLiteral("znaczniki JST i GV nabywcy");
    return QStringLiteral("kwoty i oznaczenia (%1)").arg(path.section(u'/', -1));
}

} // namespace

QStringList fa3Content(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    QStringList path, out;
    QString text;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            path << r.name().toString();
            text.clear();
        } else if (token == QXmlStreamReader::Characters) {
            text += r.text();
        } else if (token == QXmlStreamReader::EndElement) {
            const QString p = path.join(u'/');
            if (!text.trimmed().isEmpty() && !mayChange(p))
                out << p + u'=' + text.trimmed();
            text.clear();
            path.removeLast();
        }
    }
    return out;
}

QString technicalCorrectionRefusal(fb::Transaction &transaction, qint64 invoiceId)
{
    fb::Statement st(transaction, QStringLiteral(
        "select TYP, KSEF, KSEFKOD, KSEFPOWOD, NUMER, KSEFPLIK from FAKTURY where ID = :ID"));
    st.setInt(QStringLiteral("ID"), invoiceId);
    st.execute();
    if (!st.next())
        return QStringLiteral("Faktura nie istnieje (mogła zostać usunięta na innym stanowisku).");
    const char type = documentType(st.toString(0));
    const QString state = st.toString(1).trimmed();
    const int code = int(st.toInt(2));
    const QString reason = st.toString(3).trimmed();
    const QString number = st.toString(4).trimmed();
    const bool file = !st.isNull(5);
    st.close();
    if (!isKsefDocument(type) || !file)
        return QStringLiteral("Korektę techniczną wystawia się tylko do faktury wysłanej do KSeF.");
    if (state != u"O")
        return QStringLiteral("Faktura %1 nie została odrzucona przez KSeF: korekta techniczna jej nie dotyczy.")
            .arg(number);
    const bool relations = reason.contains(QLatin1String("JST")) || reason.contains(QLatin1String("grup VAT"))
                           || reason.contains(QLatin1String("GV"));
    if (relations || ksef::api::rejectionRemedy(code, {reason}) == ksef::api::RejectionRemedy::OtherContent) {
        return QStringLiteral("KSeF odrzucił fakturę %1 z powodu jej treści lub uprawnień (%2). Korekta techniczna "
                              "nie zmienia treści faktury, więc tego nie naprawi: sprawdź NIP-y i uprawnienia w KSeF; "
                              "błędny NIP nabywcy wymaga nowej faktury.")
            .arg(number, reason.isEmpty() ? QStringLiteral("kod %1").arg(code) : reason);
    }
    return {};
}

TechnicalOutcome technicalCorrection(fb::Transaction &transaction, const ksef::KsefSettings &settings,
                                     qint64 invoiceId, const QDateTime &now)
{
    TechnicalOutcome out;
    try {
        UnitOfWork unit(transaction);
        out.message = technicalCorrectionRefusal(transaction, invoiceId);
        if (!out.message.isEmpty())
            return out;
        const std::optional<IssuedInvoice> original = readIssuedInvoice(transaction, invoiceId);
        if (!original) {
            out.message = QStringLiteral("Faktura nie ma zapisanego pliku.");
            return out;
        }
        const QStringList kept = fa3Content(original->xml);
        ksef::Fa3Invoice inv = gatherFa3(transaction, settings, invoiceId, original->number, original->issued, now);
        // A correction names the corrected invoice as it did when issued,
        // though its KSeF number may have come since.
        if (inv.correction)
            inv.correction->originalKsefNumber =
                fieldOf(kept, QStringLiteral("Faktura/Fa/DaneFaKorygowanej/NrKSeFFaKorygowanej"));
        // Paid later or not, the file says what it said when issued.
        inv.paid = fieldOf(kept, QStringLiteral("Faktura/Fa/Platnosc/Zaplacono")) == u"1";
        inv.paidOn = inv.paid ? QDate::fromString(fieldOf(kept, QStringLiteral("Faktura/Fa/Platnosc/DataZaplaty")),
                                                  Qt::ISODate)
                              : QDate();
        const ksef::Fa3Outcome built = ksef::buildFa3(inv);
        if (!built.ok()) {
            out.message = QStringLiteral("Pliku faktury nie da się zbudować ponownie:\n– ")
                          + built.reasons.join(QStringLiteral("\n– "));
            return out;
        }
        const QStringList rebuilt = fa3Content(built.xml);
        if (rebuilt != kept) {
            QStringList changed;
            for (const QString &line : kept)
                if (!rebuilt.contains(line) && !changed.contains(fieldName(line)))
                    changed << fieldName(line);
            for (const QString &line : rebuilt)
                if (!kept.contains(line) && !changed.contains(fieldName(line)))
                    changed << fieldName(line);
            out.message = QStringLiteral("Korekta techniczna nie może zmienić treści faktury %1, a zmieniłaby: %2. "
                                         "Przywróć te dane albo wystaw fakturę korygującą, gdy KSeF przyjmie tę fakturę.")
                              .arg(original->number, changed.join(QStringLiteral(", ")));
            return out;
        }
        if (built.sha256 == original->sha256) {
            out.message = QStringLiteral("Plik zbudowany ponownie nie różni się od odrzuconego: popraw najpierw dane, "
                                         "które KSeF odrzucił (np. adres nabywcy w danych klienta), i spróbuj ponownie.");
            return out;
        }
        fb::Statement up(transaction, QStringLiteral(
            "update FAKTURY set KSEFPLIKKOR = :PLIK, KSEFSKROTKOR = :SKROT, KSEF = 'W',\n"
            "  KSEFPOWOD = null, KSEFKOD = null, KSEFBLAD = null, KSEFPROBY = null, KSEFNASTEPNA = null,\n"
            "  KSEFSESJA = null, KSEFREF = null, KSEFZAJETA = null, KSEFZAJETACZAS = null\n"
            "where ID = :ID and KSEF = 'O'"));
        up.setBlob(QStringLiteral("PLIK"), built.xml);
        up.setString(QStringLiteral("SKROT"), QString::fromLatin1(built.sha256.toBase64()));
        up.setInt(QStringLiteral("ID"), invoiceId);
        up.execute();
        if (up.rowsAffected() != 1) {
            out.message = QStringLiteral("Faktura została właśnie zmieniona na innym stanowisku; nic nie zapisano.");
            return out;
        }
        unit.commit();
        out.ok = true;
        out.xml = built.xml;
        out.sha256 = built.sha256;
    } catch (const std::exception &e) {
        out.ok = false;
        out.message = errorMessage(e);
    }
    return out;
}

} // namespace hv::invoicing
