#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace hv {
class TDM;
namespace fb { class Transaction; }
}

// Document numbers: a pattern per type and a counter per type and year kept in
// PARAMETRY (group "Faktura").
namespace hv::invoicing {

// "FV/<rrrr>/<nr>" for 'F', "Pro/<rrrr>/<nr>" for 'P', "KOR/<rrrr>/<nr>" for 'K'.
QString defaultPattern(char type);
// "FormatNumeru" for 'F', "FormatProforma" for 'P', "FormatKorekty" for 'K'.
QString patternKey(char type);
// The stored pattern of the type, or its default.
QString patternOf(TDM &dm, char type);
// "ANumer" + type + year ("ANumerF2025").
QString counterKey(char type, int year);
// The pattern with <rrrr>, <rr>, <mc> from the issue date and <nr>, <nr2>..<nr9>
// from the running number replaced (case-sensitive, every occurrence).
QString expandPattern(const QString &pattern, const QDate &issued, qint64 number);

// Raises the type's counter of the issue date's year and returns the new value.
// The counter is raised by the update itself before it is read, so a second
// workstation drawing a number of the same type and year waits for this unit
// or is refused; it never draws the same value. A missing counter starts at 1;
// text that is not a number counts as 0. Runs in the caller's unit (nothing is
// committed here). Throws fb::Error.
qint64 raiseCounter(fb::Transaction &transaction, char type, int year);

// Draws the number of a new document inside the caller's unit: raises the
// counter and expands the type's pattern (read in the same transaction).
// Throws InvoiceError when the number is longer than NUMER's 32 characters,
// fb::Error when the database refuses.
QString assignNumber(fb::Transaction &transaction, char type, const QDate &issued);

// Why a number pattern cannot be kept, empty when it can: it must hold a
// running number (<nr>, <nr2> .. <nr9>), or every document of a year would get
// the same number, and its numbers must fit NUMER's 32 characters with a
// running number of up to six digits.
QString patternProblem(const QString &pattern);

// The running number of a document number made by pattern in year, or -1 when
// the number does not follow the pattern.
qint64 runningNumberOf(const QString &pattern, int year, const QString &number);

// The highest running number of the VAT invoices of year that have a number
// (issued, or open from before numbers were drawn at issuing), read by the
// stored pattern or the default one; 0 when none. Throws fb::Error.
// A type of kCorrection: the same of the corrections.
qint64 highestIssuedNumber(fb::Transaction &transaction, int year, char type = 'F');

// The years that have a counter of either type, with the current year, each
// once, sorted as text (the year part of every "ANumer..." name). Throws fb::Error.
QStringList counterYears(fb::Transaction &transaction, int currentYear);

// "DrukujJako", default "Faktura" (also when stored empty).
QString printAsTitle(TDM &dm);
// The title printed on the document: 'P' "PROFORMA"; 'F' the print-as title in
// capitals, "FAKTURA" becoming "FAKTURA VAT".
QString documentTitle(char type, const QString &printAs);
// The list's "Typ" text: 'P' "Proforma", 'K' "Korekta"; 'F' "Faktura" for a
// structured invoice (a draft or issued in KSeF), the print-as title for one
// issued before structured invoices (outsideKsef).
QString typeCaption(char type, const QString &printAs, bool outsideKsef);

} // namespace hv::invoicing
