#pragma once

#include <QString>

namespace hv {

class IniFile;

// The chart's display settings of section "Grafik" of the settings file (one
// set per workstation). The range keys of the same section (TypZakresu,
// DniPrzed, DniPo) belong to ChartRange; the main window loads and saves both
// together. Values read from the file are clamped or, for a choice out of its
// list, replaced by the default, so every reader may use them as they are.
struct ChartSettings
{
    // Choices of PokazIkonyWgOM and KolorOpisowWgOM.
    enum StatusKind { ByPayment = 0, ByCheckIn = 1 };
    // Choices of QInfoRezerwacji.
    enum InfoMode { InfoOnClick = 0, InfoOnHover = 1 };
    // Choices of ActivePageIndex.
    enum Page { ChartPage = 0, ListPage = 1 };
    // Choices of SortujWg ("Sortuj wg:"): row orders of the chart.
    enum SortOrder { ByStandards = 0, ByRooms = 1, ByPlaces = 2, ByPlacesMax = 3 };

    static constexpr int kMinDayWidth = 16;
    static constexpr int kMaxDayWidth = 64;
    static constexpr int kMinRowHeight = 20;
    static constexpr int kMaxRowHeight = 64;
    // The standard and room-number columns never get narrower than this.
    static constexpr int kMinFixedColumn = 20;
    // Nor wider than this (a damaged file must not push the days off screen).
    static constexpr int kMaxFixedColumn = 1000;

    bool pokazIloscMiejsc = true;      // PokazIloscMiejsc: places and extra beds beside the room number
    bool pokazPokojeNAktyw = false;    // PokazPokojeNAktyw: inactive rooms get rows too
    bool pokazIkonyRezerw = true;      // PokazIkonyRezerw: status icon on each bar
    int pokazIkonyWgOM = ByPayment;    // PokazIkonyWgOM: StatusKind of that icon
    bool pokazOpisyRezerw = true;      // PokazOpisyRezerw: client's name and address along each bar
    int kolorOpisowWgOM = ByCheckIn;   // KolorOpisowWgOM: StatusKind giving the text colour
    int qInfoRezerwacji = InfoOnClick; // QInfoRezerwacji: InfoMode of the reservation pop-up
    bool pokazStatSprzata = true;      // PokazStatSprzata: mark rooms not cleaned
    int activePageIndex = ChartPage;   // ActivePageIndex: Page shown
    int wysokoscWierszy = 30;          // WysokoscWierszy: room row height, 20..64
    int kolumnaStandard = 80;          // KolumnaStandard: standard column width
    int kolumnaNumer = 120;            // KolumnaNumer: room-number column width
    int szerokoscKolumn = 30;          // SzerokoscKolumn: day column width, 16..64
    bool skalujWiersze = true;         // SkalujWiersze: rows resizable with the mouse
    bool skalujKolumny = true;         // SkalujKolumny: columns resizable with the mouse
    int sortujWg = ByStandards;        // SortujWg: SortOrder chosen in the main window

    static QString section() { return QStringLiteral("Grafik"); }

    static int clampDayWidth(int width);
    static int clampRowHeight(int height);
    static int clampFixedColumn(int width);

    // Applies the clamps and the choice lists to the values as they stand
    // (the options window and the view call it after changing them).
    void normalize();

    // A missing key keeps its default; the result is normalized.
    void load(const IniFile &ini);
    // Writes every key above; booleans as 1/0.
    void save(IniFile &ini) const;

    bool operator==(const ChartSettings &) const = default;
};

} // namespace hv
