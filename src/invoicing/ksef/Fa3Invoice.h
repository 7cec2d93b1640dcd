#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace hv::invoicing::ksef {

// What a structured FA(3) invoice is made from: typed values the issuing step
// gathers from the invoice, its lines, the client and the property data.

// The seller: the property data.
struct Fa3Seller
{
    QString nip;          // any spelling isValidNip accepts
    QString name;         // lines separated by "¦"
    QString address;      // lines separated by "¦": the first is AdresL1, the rest AdresL2
    QString bankAccount;  // spaces allowed
    QString bankName;
};

enum class BuyerKind {
    PolishCompany,   // NIP
    EuCompany,       // VAT-EU number and EU country
    ForeignBuyer,    // another tax identifier and country
    PrivatePerson,   // no identifier (BrakID)
};

struct Fa3Buyer
{
    BuyerKind kind = BuyerKind::PrivatePerson;
    QString name;
    QString taxId;                       // NIP, VAT-EU number (prefix allowed) or foreign identifier
    QString country = QStringLiteral("PL");  // ISO 3166 alpha-2 (EU buyers: "EL" for Greece is accepted too)
    QString address;                     // KLIENCI.ADRES: lines separated by CR LF
    int jst = 2;                         // 1: a subordinate unit of local government
    int gv = 2;                          // 1: a member of a VAT group
};

// Which source the exemption basis of "zw" lines cites (P_19A / P_19B / P_19C).
enum class ExemptionSource { Act, Directive, Other };

struct Fa3Line
{
    QString name;             // NAZWA1 and NAZWA2: P_7 holds both, joined with a space
    QString name2;
    QString pkwiu;
    QString vatRate;          // SVAT as stored
    qint64 grossGrosze = 0;   // the line's stored gross (grossGrosze of its BRUTTO)
    bool before = false;      // StanPrzed: a correction's line as it was before the change
};

// What a correction invoice (RodzajFaktury KOR) says of the invoice it corrects.
struct Fa3Correction
{
    QString reason;           // PrzyczynaKorekty; empty: none written
    int type = 0;             // TypKorekty 1..3; 0: none written
    QString originalNumber;   // NrFaKorygowanej
    QDate originalIssued;     // DataWystFaKorygowanej
    QString originalKsefNumber;   // NrKSeFFaKorygowanej; empty: NrKSeFN (issued outside KSeF or not in it)
};

struct Fa3Invoice
{
    Fa3Seller seller;
    Fa3Buyer buyer;
    QString number;           // P_2
    QString town;             // P_1M
    QDate issued;             // P_1
    QDate sold;               // P_6
    QDateTime created;        // DataWytworzeniaFa
    QString systemInfo;       // SystemInfo; empty: this program and its version
    QList<Fa3Line> lines;     // a correction: the lines before (before = true) and after the change
    std::optional<Fa3Correction> correction;   // set: a correction invoice

    bool receipt = false;     // FP: the sale is already on a fiscal receipt
    QString exemptionBasis;   // P_19A/B/C text, needed when a line is "zw"
    ExemptionSource exemptionSource = ExemptionSource::Act;

    QDate due;                // TerminPlatnosci; invalid: none
    int paymentForm = 0;      // FormaPlatnosci 1..7; 0: none
    bool paid = false;
    QDate paidOn;             // DataZaplaty, required when paid
};

// The built file, or why the invoice cannot be issued.
struct Fa3Outcome
{
    QByteArray xml;           // the exact bytes: UTF-8, no byte-order mark
    QByteArray sha256;        // 32 bytes of SHA-256 over xml
    QStringList reasons;      // Polish, one per fault; empty when xml is set

    bool ok() const { return reasons.isEmpty() && !xml.isEmpty(); }
};

} // namespace hv::invoicing::ksef
