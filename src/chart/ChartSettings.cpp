/*
 * Moves the chart's display settings between memory and the settings file and forces the numbers
 * into their limits. load() reads the raw values and normalizes them as its last step, while
 * save() writes the fields as they stand, without checking them. Code that changes fields directly
 * therefore has to call normalize() before they are used or saved. The keys share one section with
 * those of ChartRange, so a new key must not reuse a name from there.
 */
#include "chart/ChartSettings.h"

#include "data/base/IniFile.h"

#include <algorithm>

namespace hv {

namespace {
// Existing settings files hold their values under these texts. load() and save() share the
// constants, so a renamed key still round-trips, but a value stored under the old name is no
// longer found and the default applies.
const QString kPokazIloscMiejsc = QStringLiteral("PokazIloscMiejsc");
const QString kPokazPokojeNAktyw = QStringLiteral("PokazPokojeNAktyw");
const QString kPokazIkonyRezerw = QStringLiteral("PokazIkonyRezerw");
const QString kPokazIkonyWgOM = QStringLiteral("PokazIkonyWgOM");
const QString kPokazOpisyRezerw = QStringLiteral("PokazOpisyRezerw");
const QString kKolorOpisowWgOM = QStringLiteral("KolorOpisowWgOM");
const QString kQInfoRezerwacji = QStringLiteral("QInfoRezerwacji");
const QString kPokazStatSprzata = QStringLiteral("PokazStatSprzata");
const QString kActivePageIndex = QStringLiteral("ActivePageIndex");
const QString kWysokoscWierszy = QStringLiteral("WysokoscWierszy");
const QString kKolumnaStandard = QStringLiteral("KolumnaStandard");
const QString kKolumnaNumer = QStringLiteral("KolumnaNumer");
const QString kSzerokoscKolumn = QStringLiteral("SzerokoscKolumn");
const QString kSkalujWiersze = QStringLiteral("SkalujWiersze");
const QString kSkalujKolumny = QStringLiteral("SkalujKolumny");
const QString kSortujWg = QStringLiteral("SortujWg");

// A choice outside first..last falls back to its default.
int choice(int value, int last, int def)
{
    // Falls back instead of clamping, because the nearest number in a list is a different choice,
    // not a close one: choice(7, 3, 0) gives 0, not 3.
    return value >= 0 && value <= last ? value : def;
}
} // namespace

int ChartSettings::clampDayWidth(int width)
{
    // std::clamp needs a lower bound that is not above the upper one, so keep that order when
    // changing the limits. A width of 10 becomes 16 and 100 becomes 64.
    return std::clamp(width, kMinDayWidth, kMaxDayWidth);
}

int ChartSettings::clampRowHeight(int height)
{
    return std::clamp(height, kMinRowHeight, kMaxRowHeight);
}

int ChartSettings::clampFixedColumn(int width)
{
    return std::clamp(width, kMinFixedColumn, kMaxFixedColumn);
}

void ChartSettings::normalize()
{
    // A default-constructed object supplies the fallbacks, so the initial values in the struct are
    // the single place where defaults are set.
    const ChartSettings d;
    pokazIkonyWgOM = choice(pokazIkonyWgOM, ByCheckIn, d.pokazIkonyWgOM);
    // The fallback differs from that of the icons: a stored 7 becomes ByCheckIn here but ByPayment
    // above.
    kolorOpisowWgOM = choice(kolorOpisowWgOM, ByCheckIn, d.kolorOpisowWgOM);
    qInfoRezerwacji = choice(qInfoRezerwacji, InfoOnHover, d.qInfoRezerwacji);
    activePageIndex = choice(activePageIndex, ListPage, d.activePageIndex);
    // The bound must be the last enumerator. An order added after ByPlacesMax would be reset to
    // the default until this bound moves with it.
    sortujWg = choice(sortujWg, ByPlacesMax, d.sortujWg);
    // Sizes go to the nearest limit, not to the default: a height of 500 becomes 64, not 30.
    wysokoscWierszy = clampRowHeight(wysokoscWierszy);
    szerokoscKolumn = clampDayWidth(szerokoscKolumn);
    kolumnaStandard = clampFixedColumn(kolumnaStandard);
    kolumnaNumer = clampFixedColumn(kolumnaNumer);
}

void ChartSettings::load(const IniFile &ini)
{
    const QString s = section();
    // Defaults come from a fresh object and not from this one, so a second load() does not carry
    // over values from the first.
    const ChartSettings d;
    pokazIloscMiejsc = ini.readBool(s, kPokazIloscMiejsc, d.pokazIloscMiejsc);
    pokazPokojeNAktyw = ini.readBool(s, kPokazPokojeNAktyw, d.pokazPokojeNAktyw);
    pokazIkonyRezerw = ini.readBool(s, kPokazIkonyRezerw, d.pokazIkonyRezerw);
    pokazIkonyWgOM = ini.readInt(s, kPokazIkonyWgOM, d.pokazIkonyWgOM);
    pokazOpisyRezerw = ini.readBool(s, kPokazOpisyRezerw, d.pokazOpisyRezerw);
    kolorOpisowWgOM = ini.readInt(s, kKolorOpisowWgOM, d.kolorOpisowWgOM);
    qInfoRezerwacji = ini.readInt(s, kQInfoRezerwacji, d.qInfoRezerwacji);
    pokazStatSprzata = ini.readBool(s, kPokazStatSprzata, d.pokazStatSprzata);
    activePageIndex = ini.readInt(s, kActivePageIndex, d.activePageIndex);
    wysokoscWierszy = ini.readInt(s, kWysokoscWierszy, d.wysokoscWierszy);
    kolumnaStandard = ini.readInt(s, kKolumnaStandard, d.kolumnaStandard);
    kolumnaNumer = ini.readInt(s, kKolumnaNumer, d.kolumnaNumer);
    szerokoscKolumn = ini.readInt(s, kSzerokoscKolumn, d.szerokoscKolumn);
    skalujWiersze = ini.readBool(s, kSkalujWiersze, d.skalujWiersze);
    skalujKolumny = ini.readBool(s, kSkalujKolumny, d.skalujKolumny);
    sortujWg = ini.readInt(s, kSortujWg, d.sortujWg);
    // Must stay after the last read, since the integers above are taken from the file unchecked.
    normalize();
}

void ChartSettings::save(IniFile &ini) const
{
    const QString s = section();
    ini.writeBool(s, kPokazIloscMiejsc, pokazIloscMiejsc);
    ini.writeBool(s, kPokazPokojeNAktyw, pokazPokojeNAktyw);
    ini.writeBool(s, kPokazIkonyRezerw, pokazIkonyRezerw);
    ini.writeInt(s, kPokazIkonyWgOM, pokazIkonyWgOM);
    ini.writeBool(s, kPokazOpisyRezerw, pokazOpisyRezerw);
    ini.writeInt(s, kKolorOpisowWgOM, kolorOpisowWgOM);
    ini.writeInt(s, kQInfoRezerwacji, qInfoRezerwacji);
    ini.writeBool(s, kPokazStatSprzata, pokazStatSprzata);
    ini.writeInt(s, kActivePageIndex, activePageIndex);
    ini.writeInt(s, kWysokoscWierszy, wysokoscWierszy);
    ini.writeInt(s, kKolumnaStandard, kolumnaStandard);
    ini.writeInt(s, kKolumnaNumer, kolumnaNumer);
    ini.writeInt(s, kSzerokoscKolumn, szerokoscKolumn);
    ini.writeBool(s, kSkalujWiersze, skalujWiersze);
    ini.writeBool(s, kSkalujKolumny, skalujKolumny);
    ini.writeInt(s, kSortujWg, sortujWg);
}

} // namespace hv
