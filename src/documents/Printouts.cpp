#include "documents/Printouts.h"

#include <stdexcept>

namespace hv {

namespace {

QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *name : list)
        out << QString::fromLatin1(name);
    return out;
}

// The invoice and the bill differ only in their layout's file.
PrintoutInfo invoiceLike(PrintoutId id, const char *file)
{
    // frxKsef: one row when the document carries KOD I; frxKsefUwaga: one row
    // when it may not be handed over yet (the bands over them print only then).
    return {id, QString::fromLatin1(file),
            names({"frxFaktury", "frxFakturyDetal", "frxFakturaVat", "frxKsef", "frxKsefUwaga"}),
            names({"DOKUMENT.TYP", "SUMA.NETTO", "SUMA.KWOTA", "SUMA.BRUTTO", "WTYM", "WALUTA", "SLOWNIE",
                   "ZAPLACONO", "DOPISEK", "NABYWCA.NIP", "ZWOLNIENIE", "KSEF.STAN", "KOD1.OPIS", "KOD2.OPIS",
                   "KSEF.UWAGA", "DOZAPLATY.OPIS", "DOZAPLATY.KWOTA"}),
            names({"KodI", "KodII"})};
}

} // namespace

const QVector<PrintoutInfo> &allPrintouts()
{
    static const QVector<PrintoutInfo> list{
        invoiceLike(PrintoutId::Invoice, "Faktura.hvr"),
        invoiceLike(PrintoutId::Bill, "Rachunek.hvr"),
        {PrintoutId::Clients, QStringLiteral("Klienci.hvr"), names({"frxKlienci"}), names({"FILTR"}), {}},
        {PrintoutId::Rooms, QStringLiteral("Pokoje.hvr"), names({"frxPokoje"}), names({"AKTYWNY", "FILTR"}), {}},
        {PrintoutId::RoomsToClean, QStringLiteral("PokojeNP.hvr"), names({"frxPokojeNP"}), names({"FILTR"}), {}},
        {PrintoutId::Statistics, QStringLiteral("Statystyka.hvr"), names({"frxStatystyka"}),
         names({"OKRES", "PODZIAL", "WPLATY", "POZOSTALO", "POZOSTALO.ILE", "RAZEM.*"}),
         names({"WykresDni", "WykresMiesiace", "WykresStandardy"})},
    };
    return list;
}

const PrintoutInfo &printoutInfo(PrintoutId id)
{
    for (const PrintoutInfo &info : allPrintouts()) {
        if (info.id == id)
            return info;
    }
    throw std::logic_error("a printout missing from the list of printouts");
}

} // namespace hv
