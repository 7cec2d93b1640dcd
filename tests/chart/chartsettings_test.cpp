/*
 * Checks that the chart's display options survive a trip through an IniFile and that bad stored
 * values are replaced on loading. The tests write values to one section of an in-memory file, let
 * load() fill a ChartSettings and compare the fields; save() goes the other way. Sizes are clamped
 * to a range, while choices out of range go back to their defaults. The section also holds the
 * chart range's keys, which save() must leave alone.
 */
#include "chart/ChartSettings.h"
#include "data/base/IniFile.h"

#include <gtest/gtest.h>

using hv::ChartSettings;
using hv::IniFile;

namespace {

const QString kSection = QStringLiteral("Grafik");

TEST(ChartSettings, MissingKeysGiveTheDefaults)
{
    IniFile ini;
    ChartSettings s;
    s.pokazPokojeNAktyw = true;   // must be overwritten by the default
    s.szerokoscKolumn = 50;
    s.load(ini);
    EXPECT_TRUE(s.pokazIloscMiejsc);
    EXPECT_FALSE(s.pokazPokojeNAktyw);
    EXPECT_TRUE(s.pokazIkonyRezerw);
    EXPECT_EQ(s.pokazIkonyWgOM, 0);
    EXPECT_TRUE(s.pokazOpisyRezerw);
    EXPECT_EQ(s.kolorOpisowWgOM, 1);
    EXPECT_EQ(s.qInfoRezerwacji, 0);
    EXPECT_TRUE(s.pokazStatSprzata);
    EXPECT_EQ(s.activePageIndex, 0);
    EXPECT_EQ(s.wysokoscWierszy, 30);
    EXPECT_EQ(s.kolumnaStandard, 80);
    EXPECT_EQ(s.kolumnaNumer, 120);
    EXPECT_EQ(s.szerokoscKolumn, 30);
    EXPECT_TRUE(s.skalujWiersze);
    EXPECT_TRUE(s.skalujKolumny);
    EXPECT_EQ(s.sortujWg, 0);
    // Catches a field missing from the list above, as far as operator== compares it.
    EXPECT_EQ(s, ChartSettings());
}

TEST(ChartSettings, SavedValuesLoadBackUnderTheirKeys)
{
    // Each value differs from its default and lies within its limits, so a key that is not saved,
    // or is read under another name, shows up in the comparison at the end.
    ChartSettings s;
    s.pokazIloscMiejsc = false;
    s.pokazPokojeNAktyw = true;
    s.pokazIkonyRezerw = false;
    s.pokazIkonyWgOM = 1;
    s.pokazOpisyRezerw = false;
    s.kolorOpisowWgOM = 0;
    s.qInfoRezerwacji = 1;
    s.pokazStatSprzata = false;
    s.activePageIndex = 1;
    s.wysokoscWierszy = 41;
    s.kolumnaStandard = 95;
    s.kolumnaNumer = 70;
    s.szerokoscKolumn = 22;
    s.skalujWiersze = false;
    s.skalujKolumny = false;
    s.sortujWg = 3;

    IniFile ini;
    ini.writeInt(kSection, QStringLiteral("TypZakresu"), 2);   // the range's key stays untouched
    s.save(ini);
    // Booleans are stored as 1 and 0.
    EXPECT_EQ(ini.readString(kSection, QStringLiteral("PokazPokojeNAktyw")), QStringLiteral("1"));
    EXPECT_EQ(ini.readString(kSection, QStringLiteral("PokazIloscMiejsc")), QStringLiteral("0"));
    EXPECT_EQ(ini.readInt(kSection, QStringLiteral("SzerokoscKolumn"), 0), 22);
    EXPECT_EQ(ini.readInt(kSection, QStringLiteral("KolumnaNumer"), 0), 70);
    EXPECT_EQ(ini.readInt(kSection, QStringLiteral("SortujWg"), 0), 3);
    EXPECT_EQ(ini.readInt(kSection, QStringLiteral("TypZakresu"), 0), 2);
    // Nor may save() create a range key that was not there.
    EXPECT_FALSE(ini.hasKey(kSection, QStringLiteral("DniPrzed")));

    ChartSettings back;
    back.load(ini);
    EXPECT_EQ(back, s);
}

struct ClampCase
{
    const char *key;
    const char *value;
    // The pointer to member lets one loop check different fields, but only those of type int.
    int ChartSettings::*field;
    int want;
};

TEST(ChartSettings, LoadClampsSizesAndRejectsUnknownChoices)
{
    // Sizes go to the nearest limit: 65 becomes 64 and 19 becomes 20. Text that is no number gives
    // the default, 30 for the row height. An unknown choice gives the field's default, not the
    // nearest valid number: -1 for KolorOpisowWgOM gives 1, not 0.
    const ClampCase cases[] = {
        {"SzerokoscKolumn", "8", &ChartSettings::szerokoscKolumn, 16},
        {"SzerokoscKolumn", "65", &ChartSettings::szerokoscKolumn, 64},
        {"SzerokoscKolumn", "64", &ChartSettings::szerokoscKolumn, 64},
        {"SzerokoscKolumn", "16", &ChartSettings::szerokoscKolumn, 16},
        {"WysokoscWierszy", "19", &ChartSettings::wysokoscWierszy, 20},
        {"WysokoscWierszy", "200", &ChartSettings::wysokoscWierszy, 64},
        {"WysokoscWierszy", "abc", &ChartSettings::wysokoscWierszy, 30},
        {"KolumnaNumer", "0", &ChartSettings::kolumnaNumer, 20},
        {"KolumnaStandard", "-5", &ChartSettings::kolumnaStandard, 20},
        {"PokazIkonyWgOM", "2", &ChartSettings::pokazIkonyWgOM, 0},
        {"KolorOpisowWgOM", "-1", &ChartSettings::kolorOpisowWgOM, 1},
        {"QInfoRezerwacji", "7", &ChartSettings::qInfoRezerwacji, 0},
        {"ActivePageIndex", "2", &ChartSettings::activePageIndex, 0},
        {"SortujWg", "4", &ChartSettings::sortujWg, 0},
        {"SortujWg", "2", &ChartSettings::sortujWg, 2},
    };
    for (const ClampCase &c : cases) {
        IniFile ini;
        ini.writeString(kSection, QString::fromLatin1(c.key), QString::fromLatin1(c.value));
        ChartSettings s;
        s.load(ini);
        EXPECT_EQ(s.*(c.field), c.want) << c.key << "=" << c.value;
    }
}

TEST(ChartSettings, ClampHelpers)
{
    // The lower limits differ, 16 for day widths and 20 for row heights; both stop at 64.
    EXPECT_EQ(ChartSettings::clampDayWidth(15), 16);
    EXPECT_EQ(ChartSettings::clampDayWidth(40), 40);
    EXPECT_EQ(ChartSettings::clampDayWidth(99), 64);
    EXPECT_EQ(ChartSettings::clampRowHeight(0), 20);
    EXPECT_EQ(ChartSettings::clampRowHeight(33), 33);
    EXPECT_EQ(ChartSettings::clampRowHeight(65), 64);
}

} // namespace
