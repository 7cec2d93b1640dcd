#pragma once

#include <QColor>
#include <QDialog>
#include <QString>
#include <vector>

class QDialogButtonBox;
class QGridLayout;

namespace hv {

struct ChartSettings;
class TFunGDIPlus;

// What one line of the chart's legend shows beside its text.
struct LegendEntry
{
    enum class Kind {
        Heading,      // a group title, no picture
        Bar,          // a reservation bar: picture family `picture` (arrival, whole day, departure)
        Icon,         // a status icon: picture `picture`
        TextColour,   // a client's name written in `colour`
        Background,   // a day cell filled with `colour`
        Cleaning,     // the broom of a room not cleaned
        RoomNumber,   // a room number written in `colour`
    };
    Kind kind = Kind::Heading;
    QString text;
    int picture = -1;
    QColor colour;
};

// The legend as the chart paints now: bars by payment status, the icon and
// the text colour chosen in the options, day backgrounds and room marks.
std::vector<LegendEntry> chartLegendEntries(const ChartSettings &settings);

// "Legenda grafiku": the entries with the chart's own pictures and colours.
class ChartLegend : public QDialog
{
    Q_OBJECT
public:
    explicit ChartLegend(QWidget *parent = nullptr);

    // Rebuilds the lines for the settings and pictures in use and shows the window modally.
    void execute(const ChartSettings &settings, const TFunGDIPlus *pictures);
    // Rebuilds without showing (what execute shows).
    void build(const ChartSettings &settings, const TFunGDIPlus *pictures);
    const std::vector<LegendEntry> &entries() const { return m_entries; }

    // The picture drawn beside an entry (empty for a heading).
    static QImage entryPicture(const LegendEntry &entry, const TFunGDIPlus *pictures);

private:
    QGridLayout *m_grid = nullptr;
    QWidget *m_body = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    std::vector<LegendEntry> m_entries;
};

} // namespace hv
