#pragma once

// Names of the database objects, the one-letter codes stored in them and the
// keys of the parameter table. Names are plain Latin-1 views: they compare
// with QString directly and convert to QString implicitly.

#include <QAnyStringView>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <array>

namespace hv::schema {

using L1 = QLatin1StringView;

// ---------------------------------------------------------------- tables
namespace table {
inline constexpr L1 KLIENCI{"KLIENCI"};
inline constexpr L1 STAWKIVAT{"STAWKIVAT"};
inline constexpr L1 STANDARDY{"STANDARDY"};
inline constexpr L1 POKOJE{"POKOJE"};
inline constexpr L1 SEZONY{"SEZONY"};
inline constexpr L1 CENNIK{"CENNIK"};
inline constexpr L1 UNIA{"UNIA"};
inline constexpr L1 REZERWACJE{"REZERWACJE"};
inline constexpr L1 WPLATY{"WPLATY"};
inline constexpr L1 FAKTURY{"FAKTURY"};
inline constexpr L1 FAKTURYDETAL{"FAKTURYDETAL"};
inline constexpr L1 POWIADOM{"POWIADOM"};
inline constexpr L1 PARAMETRY{"PARAMETRY"};   // keyed by (GRUPA, NAZWA), no ID

// Every table keyed by an integer ID drawn from GEN_<table>_ID.
inline constexpr std::array<L1, 12> WithId{
    KLIENCI, STAWKIVAT, STANDARDY, POKOJE, SEZONY, CENNIK,
    UNIA, REZERWACJE, WPLATY, FAKTURY, FAKTURYDETAL, POWIADOM};

// The table names a name read from a file or a setting may be checked against.
bool isKnown(QAnyStringView name);
} // namespace table

// ------------------------------------------------------------ generators
namespace gen {
inline constexpr L1 CENNIK{"GEN_CENNIK_ID"};
inline constexpr L1 FAKTURY{"GEN_FAKTURY_ID"};
inline constexpr L1 FAKTURYDETAL{"GEN_FAKTURYDETAL_ID"};
inline constexpr L1 KLIENCI{"GEN_KLIENCI_ID"};
inline constexpr L1 POKOJE{"GEN_POKOJE_ID"};
inline constexpr L1 POWIADOM{"GEN_POWIADOM_ID"};
inline constexpr L1 REZERWACJE{"GEN_REZERWACJE_ID"};
inline constexpr L1 SEZONY{"GEN_SEZONY_ID"};
inline constexpr L1 STANDARDY{"GEN_STANDARDY_ID"};
inline constexpr L1 STAWKIVAT{"GEN_STAWKIVAT_ID"};
inline constexpr L1 UNIA{"GEN_UNIA_ID"};
inline constexpr L1 WPLATY{"GEN_WPLATY_ID"};

// "GEN_" + table + "_ID"; empty for a table without a generator.
QString forTable(QAnyStringView tableName);
} // namespace gen

// --------------------------------------------------------------- columns
// One constant per column name; the same name serves every table that has it.
namespace col {
inline constexpr L1 ID{"ID"};
// KLIENCI
inline constexpr L1 NAZWISKO{"NAZWISKO"};
inline constexpr L1 ADRES{"ADRES"};
inline constexpr L1 KONTAKT{"KONTAKT"};
inline constexpr L1 EMAIL{"EMAIL"};
inline constexpr L1 NIP{"NIP"};
inline constexpr L1 PESEL{"PESEL"};
inline constexpr L1 NRDOWODU{"NRDOWODU"};
inline constexpr L1 RABAT{"RABAT"};          // also REZERWACJE
inline constexpr L1 OPIS{"OPIS"};            // KLIENCI, STANDARDY, POKOJE, UNIA, WPLATY
inline constexpr L1 RODZAJ{"RODZAJ"};
inline constexpr L1 KRAJ{"KRAJ"};
inline constexpr L1 JST{"JST"};
inline constexpr L1 GV{"GV"};
// STAWKIVAT
inline constexpr L1 STAWKA{"STAWKA"};
inline constexpr L1 ZWOL{"ZWOL"};
// STANDARDY
inline constexpr L1 STAWKIVAT_ID{"STAWKIVAT_ID"};
inline constexpr L1 KOLEJ{"KOLEJ"};          // also POKOJE
inline constexpr L1 NAZWA{"NAZWA"};          // STANDARDY, SEZONY, POWIADOM, PARAMETRY
inline constexpr L1 CENAZA{"CENAZA"};
// POKOJE
inline constexpr L1 STANDARD_ID{"STANDARD_ID"};   // also CENNIK
inline constexpr L1 NUMER{"NUMER"};          // also FAKTURY
inline constexpr L1 MIEJSC{"MIEJSC"};
inline constexpr L1 DOSTAWEK{"DOSTAWEK"};
inline constexpr L1 AKTYWNY{"AKTYWNY"};
inline constexpr L1 POSPRZATANY{"POSPRZATANY"};
// SEZONY
inline constexpr L1 DZIEN1{"DZIEN1"};
inline constexpr L1 MIES1{"MIES1"};
inline constexpr L1 DZIEN2{"DZIEN2"};
inline constexpr L1 MIES2{"MIES2"};
inline constexpr L1 KOLOR{"KOLOR"};
// CENNIK
inline constexpr L1 SEZON_ID{"SEZON_ID"};
inline constexpr L1 ZAMIEJSCE{"ZAMIEJSCE"};
inline constexpr L1 ZADOSTAWKE{"ZADOSTAWKE"};
// UNIA
inline constexpr L1 KLIENT_ID{"KLIENT_ID"};  // also REZERWACJE, FAKTURY
inline constexpr L1 DATAZGLOSZ{"DATAZGLOSZ"};
inline constexpr L1 BRUTTO{"BRUTTO"};        // also REZERWACJE, FAKTURYDETAL
inline constexpr L1 PPLATA{"PPLATA"};
inline constexpr L1 WPLAC{"WPLAC"};
inline constexpr L1 STATUS{"STATUS"};
// REZERWACJE
inline constexpr L1 POKOJ_ID{"POKOJ_ID"};
inline constexpr L1 UNIA_ID{"UNIA_ID"};      // also WPLATY
inline constexpr L1 DATA1{"DATA1"};
inline constexpr L1 DATA2{"DATA2"};
inline constexpr L1 OSOB{"OSOB"};
inline constexpr L1 MELDUNEK{"MELDUNEK"};
inline constexpr L1 WYLICZ{"WYLICZ"};
inline constexpr L1 NETTO{"NETTO"};          // also FAKTURYDETAL
inline constexpr L1 SVAT{"SVAT"};            // also FAKTURYDETAL
inline constexpr L1 FAKTURA{"FAKTURA"};
inline constexpr L1 PROFORMA{"PROFORMA"};
// WPLATY
inline constexpr L1 DATA{"DATA"};
inline constexpr L1 KWOTA{"KWOTA"};
// FAKTURY
inline constexpr L1 TYP{"TYP"};
inline constexpr L1 DATAW{"DATAW"};
inline constexpr L1 DATAS{"DATAS"};
inline constexpr L1 TERMIN{"TERMIN"};
inline constexpr L1 SPOSOB{"SPOSOB"};
inline constexpr L1 WALUTA{"WALUTA"};
inline constexpr L1 ZAMKNIETE{"ZAMKNIETE"};
inline constexpr L1 ZAPLACONO{"ZAPLACONO"};
inline constexpr L1 FAKTURAPROF{"FAKTURAPROF"};
inline constexpr L1 DATAZAPL{"DATAZAPL"};
inline constexpr L1 DOPARAGONU{"DOPARAGONU"};
inline constexpr L1 KSEF{"KSEF"};
inline constexpr L1 KSEFPLIK{"KSEFPLIK"};
inline constexpr L1 KSEFSKROT{"KSEFSKROT"};
inline constexpr L1 KSEFCZAS{"KSEFCZAS"};
inline constexpr L1 KSEFSTANOWISKO{"KSEFSTANOWISKO"};
inline constexpr L1 KSEFNUMER{"KSEFNUMER"};
inline constexpr L1 KSEFPOWOD{"KSEFPOWOD"};
inline constexpr L1 KSEFOFFLINE{"KSEFOFFLINE"};
inline constexpr L1 KSEFSESJA{"KSEFSESJA"};
inline constexpr L1 KSEFREF{"KSEFREF"};
inline constexpr L1 KSEFUPO{"KSEFUPO"};
inline constexpr L1 KSEFPRZYJETA{"KSEFPRZYJETA"};
inline constexpr L1 KSEFKOD{"KSEFKOD"};
inline constexpr L1 KSEFZAJETA{"KSEFZAJETA"};
inline constexpr L1 KSEFZAJETACZAS{"KSEFZAJETACZAS"};
inline constexpr L1 KSEFPROBY{"KSEFPROBY"};
inline constexpr L1 KSEFNASTEPNA{"KSEFNASTEPNA"};
inline constexpr L1 KSEFBLAD{"KSEFBLAD"};
inline constexpr L1 KSEFPLIKKOR{"KSEFPLIKKOR"};
inline constexpr L1 KSEFSKROTKOR{"KSEFSKROTKOR"};
inline constexpr L1 KORYGOWANA{"KORYGOWANA"};
inline constexpr L1 PRZYCZYNAKOR{"PRZYCZYNAKOR"};
inline constexpr L1 TYPKOR{"TYPKOR"};
// FAKTURYDETAL
inline constexpr L1 FAKTURA_ID{"FAKTURA_ID"};
inline constexpr L1 TABELA{"TABELA"};
inline constexpr L1 REKORD{"REKORD"};
inline constexpr L1 NAZWA1{"NAZWA1"};
inline constexpr L1 NAZWA2{"NAZWA2"};
inline constexpr L1 PKWIU{"PKWIU"};
inline constexpr L1 BRUTTOGR{"BRUTTOGR"};
inline constexpr L1 STANPRZED{"STANPRZED"};
// POWIADOM
inline constexpr L1 SYMBOL{"SYMBOL"};
inline constexpr L1 AKTYW{"AKTYW"};
inline constexpr L1 TEMAT{"TEMAT"};
inline constexpr L1 TRESC{"TRESC"};
// PARAMETRY
inline constexpr L1 GRUPA{"GRUPA"};
inline constexpr L1 WARTOSC{"WARTOSC"};
} // namespace col

// ----------------------------------------------------------------- codes
namespace code {
// Yes/no flags: AKTYWNY, POSPRZATANY, ZWOL, AKTYW, ZAMKNIETE, ZAPLACONO.
inline constexpr L1 Tak{"T"};
inline constexpr L1 Nie{"N"};

// UNIA.STATUS
inline constexpr L1 StatusRezerwacja{"R"};   // payments below the prepayment
inline constexpr L1 StatusPrzedplata{"P"};   // prepayment reached
inline constexpr L1 StatusZaplacone{"Z"};    // paid in full

// REZERWACJE.MELDUNEK
inline constexpr L1 Niezameldowany{"N"};
inline constexpr L1 Zameldowany{"Z"};
inline constexpr L1 Wymeldowany{"W"};

// STANDARDY.CENAZA
inline constexpr L1 CenaZaOsobe{"O"};
inline constexpr L1 CenaZaPokoj{"P"};

// FAKTURY.TYP
inline constexpr L1 TypFaktura{"F"};
inline constexpr L1 TypProforma{"P"};
inline constexpr L1 TypKorekta{"K"};

// SVAT of an exempt rate; other rates are "<rate> %".
inline constexpr L1 VatZwolniony{"zw"};

// FAKTURYDETAL.TABELA of a line made from a stay.
inline constexpr L1 TabelaRezerwacje{"REZERWACJE"};
// ... of a line copied from an issued invoice (a correction's, or the new
// invoice replacing one with a wrong buyer NIP): REKORD is that line's ID.
inline constexpr L1 TabelaFakturyDetal{"FAKTURYDETAL"};

// SEZONY.ID of the base season, which covers every day no other season does.
inline constexpr int BaseSeasonId = 1;
// 0 in FAKTURA, PROFORMA and FAKTURAPROF means "none".
inline constexpr int NoInvoice = 0;
} // namespace code

// ------------------------------------------------- notification symbols
namespace notify {
inline constexpr L1 DREZ{"DREZ"};   // a new booking is saved
inline constexpr L1 ZREZ{"ZREZ"};   // an existing booking is saved
inline constexpr L1 UREZ{"UREZ"};   // a booking is deleted
inline constexpr L1 WPLA{"WPLA"};   // a payment is added, changed or deleted
inline constexpr std::array<L1, 4> All{DREZ, ZREZ, UREZ, WPLA};
} // namespace notify

// ------------------------------------------------------ parameter keys
struct TextParam
{
    L1 group;
    L1 name;
    QStringView defaultValue;   // may hold Polish letters
    QString defaultText() const { return defaultValue.toString(); }
};

struct IntParam
{
    L1 group;
    L1 name;
    int defaultValue;
};

namespace param {
namespace group {
inline constexpr L1 DaneObiektu{"DaneObiektu"};
inline constexpr L1 Pokoje{"Pokoje"};
inline constexpr L1 Klienci{"Klienci"};
inline constexpr L1 Rezerwacja{"Rezerwacja"};
inline constexpr L1 Faktura{"Faktura"};
inline constexpr L1 KSeF{"KSeF"};
} // namespace group

// Property data; name and address keep their lines separated by "¦".
namespace DaneObiektu {
inline constexpr TextParam ObjNazwa{group::DaneObiektu, L1("ObjNazwa"), u""};
inline constexpr TextParam ObjAdres{group::DaneObiektu, L1("ObjAdres"), u""};
inline constexpr TextParam ObjWWW{group::DaneObiektu, L1("ObjWWW"), u""};
inline constexpr TextParam ObjEmail{group::DaneObiektu, L1("ObjEmail"), u""};
inline constexpr TextParam ObjTelef{group::DaneObiektu, L1("ObjTelef"), u""};
inline constexpr TextParam ObjBank{group::DaneObiektu, L1("ObjBank"), u""};
inline constexpr TextParam ObjKonto{group::DaneObiektu, L1("ObjKonto"), u""};
inline constexpr TextParam Miejscowosc{group::DaneObiektu, L1("Miejscowosc"), u""};
inline constexpr TextParam ObjNIP{group::DaneObiektu, L1("ObjNIP"), u""};   // tax number of the property
} // namespace DaneObiektu

// Property name and address: the stored line separator (U+00A6).
inline constexpr QChar LineSeparator{u'\u00A6'};

namespace Pokoje {
// 1 = mark rooms not cleaned at check-out.
inline constexpr IntParam AutoNieposprz{group::Pokoje, L1("AutoNieposprz"), 1};
} // namespace Pokoje

namespace Klienci {
inline constexpr IntParam MaxRabat{group::Klienci, L1("MaxRabat"), 50};
} // namespace Klienci

namespace Rezerwacja {
inline constexpr IntParam MaxRabat{group::Rezerwacja, L1("MaxRabat"), 50};
inline constexpr IntParam PPlataProc{group::Rezerwacja, L1("PPlataProc"), 10};
inline constexpr IntParam PPlataZaokr{group::Rezerwacja, L1("PPlataZaokr"), 2};
inline constexpr TextParam Nazwa1{group::Rezerwacja, L1("Nazwa1"), u"Pobyt w hotelu, pokój <pokoj>"};
// The period in the second line tells a guest's stays apart (23 characters of the 32).
inline constexpr TextParam Nazwa2{group::Rezerwacja, L1("Nazwa2"), u"<okres>"};
inline constexpr TextParam PKWiU{group::Rezerwacja, L1("PKWiU"), u""};
} // namespace Rezerwacja

namespace Faktura {
inline constexpr TextParam FormatNumeru{group::Faktura, L1("FormatNumeru"), u"FV/<rrrr>/<nr>"};
inline constexpr TextParam FormatProforma{group::Faktura, L1("FormatProforma"), u"Pro/<rrrr>/<nr>"};
inline constexpr TextParam FormatKorekty{group::Faktura, L1("FormatKorekty"), u"KOR/<rrrr>/<nr>"};
inline constexpr IntParam TerminDni{group::Faktura, L1("TerminDni"), 14};
inline constexpr TextParam Waluta{group::Faktura, L1("Waluta"), u"PLN"};
// One method per line; the default is read with "¦" turned into line breaks.
inline constexpr TextParam SposobyZaplaty{group::Faktura, L1("SposobyZaplaty"), u"gotówka¦przelew"};
inline constexpr TextParam TekstZaplacono{group::Faktura, L1("TekstZaplacono"), u"ZAPŁACONO"};
inline constexpr TextParam TekstNiezaplac{group::Faktura, L1("TekstNiezaplac"), u""};
inline constexpr TextParam Dopisek{group::Faktura, L1("Dopisek"), u""};
inline constexpr TextParam DrukujJako{group::Faktura, L1("DrukujJako"), u"Faktura"};

// Running invoice counters: "ANumer" + type letter + year, e.g. "ANumerF2025"; default 0.
inline constexpr L1 CounterPrefix{"ANumer"};
inline constexpr int CounterDefault = 0;
QString counterName(QAnyStringView typeLetter, int year);
} // namespace Faktura

// Structured invoices.
namespace KSeF {
// "test", "demo" or "produkcja": where the verification codes (and sending) point.
inline constexpr TextParam Srodowisko{group::KSeF, L1("Srodowisko"), u"produkcja"};
// The legal basis printed and filed for "zw" lines, and what it cites: "ustawa", "dyrektywa" or "inne".
inline constexpr TextParam PodstawaZwolnienia{group::KSeF, L1("PodstawaZwolnienia"), u""};
inline constexpr TextParam ZrodloZwolnienia{group::KSeF, L1("ZrodloZwolnienia"), u"ustawa"};
// "method=code" lines mapping the payment methods onto FormaPlatnosci 1..7.
inline constexpr TextParam FormyPlatnosci{group::KSeF, L1("FormyPlatnosci"), u""};
// The API address used instead of the environment's (empty: the environment's),
// and a further certificate authority (PEM file) trusted for it besides the system's.
inline constexpr TextParam AdresApi{group::KSeF, L1("AdresApi"), u""};
inline constexpr TextParam PlikCA{group::KSeF, L1("PlikCA"), u""};
// A KSeF failure the administrator recorded ("awaria KSeF do ..."): its first
// and last day, RRRR-MM-DD; invoices waiting then may go later.
inline constexpr TextParam AwariaOd{group::KSeF, L1("AwariaOd"), u""};
inline constexpr TextParam AwariaDo{group::KSeF, L1("AwariaDo"), u""};
} // namespace KSeF
} // namespace param

} // namespace hv::schema
