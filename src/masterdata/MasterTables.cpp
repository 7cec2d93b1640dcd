#include "masterdata/MasterTables.h"

#include "core/schema/Schema.h"
#include "masterdata/BuyerKind.h"

namespace hv::tables {

namespace {
namespace col = schema::col;
namespace table = schema::table;
using C = TableColumn;
} // namespace

const TableDescription &clients()
{
    // ID first (the list keeps it there), then the editor's rows in order.
    static const TableDescription d{
        table::KLIENCI,
        {
            C::stored(col::ID, QString(), 45).rightAligned(),
            C::stored(col::NAZWISKO, QStringLiteral("Nazwisko i imię"), 180).editAs(RowKind::String),
            C::stored(col::ADRES, QStringLiteral("Adres"), 230).editAs(RowKind::Memo),
            // The buyer of an invoice: its country (ISO 3166), kind and identifier.
            C::stored(col::KRAJ, QStringLiteral("Kraj"), 45).editAs(RowKind::Status).withChoices(buyer::countryChoices()),
            C::stored(col::KONTAKT, QStringLiteral("Kontakt"), 110).editAs(RowKind::String).filtered(),
            C::stored(col::EMAIL, QStringLiteral("Email"), 150).editAs(RowKind::String).filtered(),
            C::stored(col::RODZAJ, QStringLiteral("Rodzaj nabywcy"), 120).editAs(RowKind::Status).withChoices(buyer::kindChoices()),
            C::stored(col::NIP, QStringLiteral("NIP"), 95).editAs(RowKind::String).filtered(),
            C::stored(col::PESEL, QStringLiteral("PESEL"), 95).editAs(RowKind::String).filtered(),
            C::stored(col::NRDOWODU, QStringLiteral("Nr dowodu"), 90).editAs(RowKind::String).filtered(),
            // The upper bound is the parameter Klienci/MaxRabat, set by the window.
            C::stored(col::RABAT, QStringLiteral("Rabat"), 65).rightAligned().editAs(RowKind::Float),
            C::stored(col::OPIS, QStringLiteral("Opis"), 200).editAs(RowKind::Memo),
            // The two flags of the structured invoice's buyer: local government unit, VAT group member.
            C::stored(col::JST, QStringLiteral("JST (jednostka samorządu)"), 60).editAs(RowKind::CheckBox).hiddenByDefault(),
            C::stored(col::GV, QStringLiteral("Członek grupy VAT"), 60).editAs(RowKind::CheckBox).hiddenByDefault(),
        },
        col::NAZWISKO,
    };
    return d;
}

const TableDescription &rooms()
{
    static const TableDescription d{
        table::POKOJE,
        {
            C::stored(col::ID, QString(), 40).rightAligned(),
            C::key(col::STANDARD_ID),
            C::key(col::KOLEJ),
            C::stored(col::NUMER, QStringLiteral("Numer"), 80),
            C::derived(derived::StandardName, QStringLiteral("Standard"), 120),
            C::stored(col::MIEJSC, QStringLiteral("Miejsc"), 55).rightAligned().bounded(1, 100),
            C::stored(col::DOSTAWEK, QStringLiteral("Dostawek"), 65).rightAligned().bounded(0, 100),
            C::stored(col::AKTYWNY, QStringLiteral("Aktywny"), 60).editAs(RowKind::CheckBox),
            C::stored(col::POSPRZATANY, QStringLiteral("Posprzątany"), 80).editAs(RowKind::CheckBox),
            C::stored(col::OPIS, QStringLiteral("Opis"), 260).editAs(RowKind::Memo),
        },
        col::KOLEJ,
    };
    return d;
}

const TableDescription &standards()
{
    static const TableDescription d{
        table::STANDARDY,
        {
            C::stored(col::ID, QString(), 40).rightAligned(),
            C::key(col::STAWKIVAT_ID),
            C::key(col::KOLEJ),
            C::stored(col::NAZWA, QStringLiteral("Nazwa"), 150),
            C::derived(derived::VatRateText, QStringLiteral("Stawka VAT"), 75).rightAligned(),
            C::stored(col::CENAZA, QStringLiteral("Cena za"), 70)
                .editAs(RowKind::Status)
                .withChoices({QStringLiteral("O=Osobę"), QStringLiteral("P=Pokój")}),
            C::stored(col::OPIS, QStringLiteral("Opis"), 260),
        },
        col::KOLEJ,
    };
    return d;
}

const TableDescription &vatRates()
{
    // The order is fixed: the list has no header sorting.
    static const TableDescription d{
        table::STAWKIVAT,
        {
            C::stored(col::ID, QString(), 40).rightAligned().unsortable(),
            C::stored(col::STAWKA, QStringLiteral("Stawka"), 90)
                .rightAligned()
                .editAs(RowKind::Float)
                .bounded(0, 100)
                .unsortable(),
            C::stored(col::ZWOL, QStringLiteral("Zwolniona"), 80).editAs(RowKind::CheckBox).unsortable(),
        },
        QLatin1StringView("STAWKA desc, ") + col::ZWOL,
    };
    return d;
}

} // namespace hv::tables
