#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace hv {
class TDM;
namespace fb { class Transaction; }
}

// The shared settings edited in the parameters window, read from PARAMETRY and
// written back in the caller's unit of work.
namespace hv::parameters {

// The running counters of one year ("ANumerF<year>", "ANumerP<year>",
// "ANumerK<year>"), 0 when missing.
struct YearCounters
{
    int year = 0;
    int invoice = 0;
    int proforma = 0;
    int correction = 0;

    bool operator==(const YearCounters &) const = default;
};

// Everything the window edits, in the form it shows: multi-line texts with
// "\n" between their lines.
struct ParameterValues
{
    // DaneObiektu
    QString name;
    QString address;
    QString nip;
    QString www;
    QString email;
    QString phone;
    QString bank;
    QString account;
    QString town;
    // Rezerwacja
    QString nazwa1;
    QString nazwa2;
    QString pkwiu;
    int maxRabat = 50;
    int pplataProc = 10;
    int pplataZaokr = 2;
    // Faktura
    QString formatNumeru;
    QString formatProforma;
    QString formatKorekty;
    YearCounters counters;
    int terminDni = 14;
    QString waluta;
    QString sposobyZaplaty;
    QString tekstZaplacono;
    QString tekstNiezaplac;
    QString dopisek;
    QString drukujJako;
    // KSeF: "test", "demo" or "produkcja"; the exemption basis and what it
    // cites ("ustawa", "dyrektywa", "inne"); "method=code" lines.
    QString ksefEnvironment;
    QString exemptionBasis;
    QString exemptionSource;
    QString paymentForms;
    // Only for a test server: the API address replacing the environment's
    // (https) and a further certificate authority's PEM file; empty: none.
    QString ksefApiAddress;
    QString ksefCaFile;
    // Klienci, Pokoje
    int clientMaxRabat = 50;
    bool autoNotCleaned = true;

    bool operator==(const ParameterValues &) const = default;
};

// A counter the database no longer holds as it was shown: another
// workstation issued a document or saved the counter meanwhile.
class CounterChanged : public std::runtime_error
{
public:
    CounterChanged(const QString &key, int shown, int stored);
    const QString &key() const { return m_key; }
    // Polish, for the user: which counter changed and that nothing was saved.
    const QString &text() const { return m_text; }

private:
    QString m_key;
    QString m_text;
};

// A value the rules of numbering refuse: a pattern without a running number
// or too long, a VAT invoice counter below the highest number issued.
class ParameterRefused : public std::runtime_error
{
public:
    explicit ParameterRefused(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    // Polish, for the user; nothing was saved.
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// Name and address: stored with "¦" in place of each line break.
QString linesFromStored(const QString &stored);
// Trimmed, every line break ("\r\n", "\n", "\r") turned into "¦".
QString linesToStored(const QString &lines);
// Memos keep real line breaks; they are stored as "\r\n" and shown as "\n".
QString memoFromStored(const QString &stored);
QString memoToStored(const QString &text);

// Reads every value through the parameter services (their defaults when
// missing); the counters of year.
ParameterValues readParameterValues(TDM &dm, int year);

// The years that have counters (from the names "ANumer" + type + year) and
// currentYear, each once, sorted as text. Throws fb::Error.
QStringList counterYears(fb::Transaction &transaction, int currentYear);
// Both counters of year as stored (0 when missing or not a number). Throws fb::Error.
YearCounters readYearCounters(fb::Transaction &transaction, int year);

// Writes, in the caller's unit (nothing is committed here), each value of
// edited that differs from shown, in its stored form. A changed number
// pattern is checked (invoicing::patternProblem), a changed KSeF API address
// and authority file too (apiAddressProblem, readCaFile), and a VAT invoice counter is
// never set below the highest number issued in its year: ParameterRefused. A
// counter is written only while the database still holds the value shown;
// otherwise CounterChanged is thrown and the caller's unit must roll back whatever was
// written before. Throws fb::Error when the database refuses. Returns the keys
// written ("Grupa/Nazwa"), in the order written.
QStringList saveParameterValues(fb::Transaction &transaction, const ParameterValues &shown,
                                const ParameterValues &edited);

} // namespace hv::parameters
