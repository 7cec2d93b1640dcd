#include "parameters/ParameterValues.h"

#include "core/schema/Schema.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/fb/Statement.h"
#include "invoicing/InvoiceNumbering.h"
#include "invoicing/InvoiceTypes.h"
#include "invoicing/ksef/KsefEndpoint.h"
#include "invoicing/ksef/KsefSettings.h"

#include <QRegularExpression>

#include <functional>

namespace hv::parameters {

namespace p = schema::param;

namespace {

const QRegularExpression &lineBreaks()
{
    // "\r\n" stands first so that a Windows line break matches as one break; with "\r" ahead of
    // it, "a\r\nb" would become three lines.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return breaks;
}

QString read(TDM &dm, const schema::TextParam &param, bool decodeDefault = false)
{
    return dm.GetParam(param.group, param.name, param.defaultText(), decodeDefault);
}

int readInt(TDM &dm, const schema::IntParam &param)
{
    return dm.GetParamInt(param.group, param.name, param.defaultValue);
}

// Text that is not a number counts as 0, as when a number is drawn.
int counterValue(const QString &stored)
{
    bool ok = false;
    const int value = stored.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// The counter as the database holds it now, its row locked until the unit
// ends, so no other workstation raises it between the check and the write.
int lockedCounter(fb::Transaction &transaction, const QString &key)
{
    // The last argument asks for the row lock. A key without a row yields no value and takes
    // CounterDefault, whereas a row with unreadable text counts as 0.
    const std::optional<QString> stored = readParameter(transaction, p::group::Faktura, key, true);
    return stored ? counterValue(*stored) : p::Faktura::CounterDefault;
}

class Writer
{
public:
    Writer(fb::Transaction &transaction) : m_transaction(transaction) {}

    void text(const schema::TextParam &param, const QString &shown, const QString &edited,
              const QString &stored)
    {
        if (shown != edited)
            write(param.group, param.name, stored);
    }
    void text(const schema::TextParam &param, const QString &shown, const QString &edited)
    {
        text(param, shown, edited, edited);
    }
    void pattern(const schema::TextParam &param, const QString &shown, const QString &edited)
    {
        if (shown == edited)
            return;
        const QString problem = invoicing::patternProblem(edited);
        if (!problem.isEmpty())
            throw ParameterRefused(problem + QStringLiteral("\nNie zapisano żadnych zmian parametrów."));
        text(param, shown, edited);
    }
    // A changed value problem() refuses (its Polish reason) is not written, nor anything else.
    void checked(const schema::TextParam &param, const QString &shown, const QString &edited,
                 const std::function<QString(const QString &)> &problem)
    {
        if (shown == edited)
            return;
        const QString why = problem(edited);
        if (!why.isEmpty())
            throw ParameterRefused(why + QStringLiteral("\nNie zapisano żadnych zmian parametrów."));
        text(param, shown, edited);
    }
    void number(const schema::IntParam &param, int shown, int edited)
    {
        if (shown != edited)
            write(param.group, param.name, QString::number(edited));
    }
    void counter(char type, int year, int shown, int edited)
    {
        if (shown == edited)
            return;
        const QString key = invoicing::counterKey(type, year);
        const int stored = lockedCounter(m_transaction, key);
        if (stored != shown)
            throw CounterChanged(key, shown, stored);
        // KSeF keeps the seller's NIP, the kind and the number as a duplicate
        // for years: no number may be drawn twice.
        if (invoicing::isKsefDocument(type)) {
            const qint64 highest = invoicing::highestIssuedNumber(m_transaction, year, type);
            if (edited < highest) {
                const bool correction = type == invoicing::kCorrection;
                throw ParameterRefused(QStringLiteral(
                    "Licznika %1 roku %2 nie można ustawić poniżej najwyższego wystawionego numeru (%3): "
                    "kolejne %4 otrzymałyby numery już nadane.\nNie zapisano żadnych zmian parametrów.")
                                           .arg(correction ? QStringLiteral("korekt") : QStringLiteral("faktur"))
                                           .arg(year).arg(highest)
                                           .arg(correction ? QStringLiteral("korekty") : QStringLiteral("faktury")));
            }
        }
        write(p::group::Faktura, key, QString::number(edited));
    }

    QStringList written;

private:
    void write(const QString &group, const QString &name, const QString &value)
    {
        writeParameter(m_transaction, group, name, value);
        written << group + QLatin1Char('/') + name;
    }

    // Borrowed: the transaction must outlive the writer, and committing it is the caller's
    // business.
    fb::Transaction &m_transaction;
};

QString counterText(const QString &key, int shown, int stored)
{
    const QString type = key.mid(p::Faktura::CounterPrefix.size(), 1);
    return QStringLiteral("Licznik %1 roku %2 został w międzyczasie zmieniony na innym stanowisku "
                          "(było %3, jest %4).\nNie zapisano żadnych zmian parametrów.")
        .arg(type == QLatin1String("P")   ? QStringLiteral("proform")
             : type == QLatin1String("K") ? QStringLiteral("korekt")
                                          : QStringLiteral("faktur"),
             key.mid(p::Faktura::CounterPrefix.size() + 1))
        .arg(shown)
        .arg(stored);
}

} // namespace

// The message is built twice from the same values: once as the std::string that what() returns, so
// general handlers can report it, and once as a QString for text(), which spares the window a
// conversion of the Polish letters.
CounterChanged::CounterChanged(const QString &key, int shown, int stored)
    : std::runtime_error(counterText(key, shown, stored).toStdString()),
      m_key(key),
      m_text(counterText(key, shown, stored))
{
}

QString linesFromStored(const QString &stored)
{
    QString text = stored;
    text.replace(p::LineSeparator, QLatin1Char('\n'));
    return memoFromStored(text);
}

QString linesToStored(const QString &lines)
{
    // Trimming first keeps blank lines at either end from becoming separators: "A\nB\n" is stored
    // as A and B with a single separator between them.
    QString text = lines.trimmed();
    text.replace(lineBreaks(), QString(p::LineSeparator));
    return text;
}

QString memoFromStored(const QString &stored)
{
    QString text = stored;
    text.replace(lineBreaks(), QStringLiteral("\n"));
    return text;
}

QString memoToStored(const QString &text)
{
    QString stored = text;
    // A "\r\n" already present is matched whole and put back unchanged, so converting twice gives
    // the same text.
    stored.replace(lineBreaks(), QStringLiteral("\r\n"));
    return stored;
}

ParameterValues readParameterValues(TDM &dm, int year)
{
    ParameterValues v;
    v.name = linesFromStored(read(dm, p::DaneObiektu::ObjNazwa));
    v.address = linesFromStored(read(dm, p::DaneObiektu::ObjAdres));
    v.nip = read(dm, p::DaneObiektu::ObjNIP);
    v.www = read(dm, p::DaneObiektu::ObjWWW);
    v.email = read(dm, p::DaneObiektu::ObjEmail);
    v.phone = read(dm, p::DaneObiektu::ObjTelef);
    v.bank = read(dm, p::DaneObiektu::ObjBank);
    v.account = read(dm, p::DaneObiektu::ObjKonto);
    v.town = read(dm, p::DaneObiektu::Miejscowosc);

    v.nazwa1 = read(dm, p::Rezerwacja::Nazwa1);
    v.nazwa2 = read(dm, p::Rezerwacja::Nazwa2);
    v.pkwiu = read(dm, p::Rezerwacja::PKWiU);
    v.maxRabat = readInt(dm, p::Rezerwacja::MaxRabat);
    v.pplataProc = readInt(dm, p::Rezerwacja::PPlataProc);
    v.pplataZaokr = readInt(dm, p::Rezerwacja::PPlataZaokr);

    v.formatNumeru = invoicing::patternOf(dm, 'F');
    v.formatProforma = invoicing::patternOf(dm, 'P');
    v.formatKorekty = invoicing::patternOf(dm, 'K');
    v.counters.year = year;
    v.counters.invoice = counterValue(dm.GetParam(p::group::Faktura, invoicing::counterKey('F', year),
                                                  QStringLiteral("0")));
    v.counters.proforma = counterValue(dm.GetParam(p::group::Faktura, invoicing::counterKey('P', year),
                                                   QStringLiteral("0")));
    v.counters.correction = counterValue(dm.GetParam(p::group::Faktura, invoicing::counterKey('K', year),
                                                     QStringLiteral("0")));
    v.terminDni = readInt(dm, p::Faktura::TerminDni);
    v.waluta = read(dm, p::Faktura::Waluta);
    v.sposobyZaplaty = memoFromStored(read(dm, p::Faktura::SposobyZaplaty, true));
    v.tekstZaplacono = read(dm, p::Faktura::TekstZaplacono);
    v.tekstNiezaplac = read(dm, p::Faktura::TekstNiezaplac);
    v.dopisek = memoFromStored(read(dm, p::Faktura::Dopisek));
    v.drukujJako = read(dm, p::Faktura::DrukujJako);

    const invoicing::ksef::KsefSettings ksef = invoicing::ksef::readKsefSettings(dm);
    v.ksefEnvironment = invoicing::ksef::environmentText(ksef.environment);
    v.exemptionBasis = memoFromStored(ksef.exemptionBasis);
    v.exemptionSource = invoicing::ksef::exemptionSourceText(ksef.exemptionSource);
    v.paymentForms = memoFromStored(ksef.paymentFormMapping);
    v.ksefApiAddress = ksef.apiAddressOverride;
    v.ksefCaFile = ksef.extraCaFile;

    v.clientMaxRabat = readInt(dm, p::Klienci::MaxRabat);
    v.autoNotCleaned = readInt(dm, p::Pokoje::AutoNieposprz) != 0;
    return v;
}

QStringList counterYears(fb::Transaction &transaction, int currentYear)
{
    fb::Statement st(transaction, QStringLiteral(
        "select NAZWA from PARAMETRY\n"
        "where GRUPA = :GRUPA and NAZWA starting with :PREFIKS"));
    st.setString(QStringLiteral("GRUPA"), p::group::Faktura);
    st.setString(QStringLiteral("PREFIKS"), p::Faktura::CounterPrefix);
    st.execute();
    QStringList years{QString::number(currentYear)};
    // "ANumer" and the type letter, then the year.
    const qsizetype yearAt = p::Faktura::CounterPrefix.size() + 1;
    while (st.next()) {
        // Cuts four characters after the prefix and type letter: "ANumerF2023" gives 2023. A
        // shorter or non-numeric rest is skipped, and the contains test merges the F and P rows of
        // one year.
        const QString year = st.toString(0).trimmed().mid(yearAt, 4);
        bool ok = false;
        year.toInt(&ok);
        if (ok && year.size() == 4 && !years.contains(year))
            years << year;
    }
    years.sort();
    return years;
}

YearCounters readYearCounters(fb::Transaction &transaction, int year)
{
    fb::Statement st(transaction, QStringLiteral(
        "select NAZWA, WARTOSC from PARAMETRY\n"
        "where GRUPA = :GRUPA and NAZWA in (:F, :P, :K)"));
    const QString f = invoicing::counterKey('F', year);
    const QString k = invoicing::counterKey('K', year);
    st.setString(QStringLiteral("GRUPA"), p::group::Faktura);
    st.setString(QStringLiteral("F"), f);
    st.setString(QStringLiteral("P"), invoicing::counterKey('P', year));
    st.setString(QStringLiteral("K"), k);
    st.execute();
    YearCounters c;
    c.year = year;
    while (st.next()) {
        const int value = st.isNull(1) ? 0 : counterValue(st.toString(1));
        const QString name = st.toString(0).trimmed();
        (name == f ? c.invoice : name == k ? c.correction : c.proforma) = value;
    }
    return c;
}

QStringList saveParameterValues(fb::Transaction &transaction, const ParameterValues &shown,
                                const ParameterValues &edited)
{
    Writer w(transaction);
    // Property data.
    w.text(p::DaneObiektu::ObjNazwa, shown.name, edited.name, linesToStored(edited.name));
    w.text(p::DaneObiektu::ObjAdres, shown.address, edited.address, linesToStored(edited.address));
    w.text(p::DaneObiektu::ObjNIP, shown.nip, edited.nip);
    w.text(p::DaneObiektu::ObjWWW, shown.www, edited.www);
    w.text(p::DaneObiektu::ObjEmail, shown.email, edited.email);
    w.text(p::DaneObiektu::ObjTelef, shown.phone, edited.phone);
    w.text(p::DaneObiektu::ObjBank, shown.bank, edited.bank);
    w.text(p::DaneObiektu::ObjKonto, shown.account, edited.account);
    w.text(p::DaneObiektu::Miejscowosc, shown.town, edited.town);
    // Booking values.
    w.number(p::Rezerwacja::MaxRabat, shown.maxRabat, edited.maxRabat);
    w.number(p::Rezerwacja::PPlataProc, shown.pplataProc, edited.pplataProc);
    w.number(p::Rezerwacja::PPlataZaokr, shown.pplataZaokr, edited.pplataZaokr);
    // Invoice lines and invoices.
    w.text(p::Rezerwacja::Nazwa1, shown.nazwa1, edited.nazwa1);
    w.text(p::Rezerwacja::Nazwa2, shown.nazwa2, edited.nazwa2);
    w.text(p::Rezerwacja::PKWiU, shown.pkwiu, edited.pkwiu);
    w.pattern(p::Faktura::FormatNumeru, shown.formatNumeru, edited.formatNumeru);
    w.pattern(p::Faktura::FormatProforma, shown.formatProforma, edited.formatProforma);
    w.pattern(p::Faktura::FormatKorekty, shown.formatKorekty, edited.formatKorekty);
    // Counters typed for another year than the one shown would be compared with the wrong values.
    if (shown.counters.year == edited.counters.year) {
        w.counter('F', edited.counters.year, shown.counters.invoice, edited.counters.invoice);
        w.counter('P', edited.counters.year, shown.counters.proforma, edited.counters.proforma);
        w.counter('K', edited.counters.year, shown.counters.correction, edited.counters.correction);
    }
    w.number(p::Faktura::TerminDni, shown.terminDni, edited.terminDni);
    w.text(p::Faktura::Waluta, shown.waluta, edited.waluta);
    w.text(p::Faktura::SposobyZaplaty, shown.sposobyZaplaty, edited.sposobyZaplaty,
           memoToStored(edited.sposobyZaplaty.trimmed()));
    w.text(p::Faktura::TekstZaplacono, shown.tekstZaplacono, edited.tekstZaplacono);
    w.text(p::Faktura::TekstNiezaplac, shown.tekstNiezaplac, edited.tekstNiezaplac);
    w.text(p::Faktura::Dopisek, shown.dopisek, edited.dopisek, memoToStored(edited.dopisek));
    w.text(p::Faktura::DrukujJako, shown.drukujJako, edited.drukujJako);
    // KSeF.
    w.text(p::KSeF::Srodowisko, shown.ksefEnvironment, edited.ksefEnvironment);
    w.text(p::KSeF::PodstawaZwolnienia, shown.exemptionBasis, edited.exemptionBasis,
           memoToStored(edited.exemptionBasis.trimmed()));
    w.text(p::KSeF::ZrodloZwolnienia, shown.exemptionSource, edited.exemptionSource);
    w.text(p::KSeF::FormyPlatnosci, shown.paymentForms, edited.paymentForms, memoToStored(edited.paymentForms.trimmed()));
    w.checked(p::KSeF::AdresApi, shown.ksefApiAddress, edited.ksefApiAddress.trimmed(),
              invoicing::ksef::apiAddressProblem);
    w.checked(p::KSeF::PlikCA, shown.ksefCaFile, edited.ksefCaFile.trimmed(), [](const QString &path) {
        QString error;
        if (!path.isEmpty())
            invoicing::ksef::readCaFile(path, &error);
        return error;
    });
    // Clients and rooms.
    w.number(p::Klienci::MaxRabat, shown.clientMaxRabat, edited.clientMaxRabat);
    w.number(p::Pokoje::AutoNieposprz, shown.autoNotCleaned ? 1 : 0, edited.autoNotCleaned ? 1 : 0);
    return w.written;
}

} // namespace hv::parameters
