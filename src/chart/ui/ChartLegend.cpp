/*
 * Explains the chart's colours and icons under the current settings, as a modal dialog of sample
 * pictures with texts. chartLegendEntries() decides which lines appear, entryPicture() paints the
 * sample for one line, and build() places both in the grid. The constructor makes an empty frame,
 * so build() has to run before the dialog is shown; execute() does this each time, which keeps the
 * legend in step with changed settings. Background colours come from ChartPainter and the bars and
 * icons from TFunGDIPlus, so changes there reach the legend too.
 */
#include "chart/ui/ChartLegend.h"

#include "chart/ChartSettings.h"
#include "chart/ui/ChartPainter.h"
#include "chart/ui/CleaningPicture.h"
#include "chart/ui/TFunGDIPlus.h"
#include "core/schema/Schema.h"
#include "data/Codes.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <array>

namespace hv {

namespace {

constexpr int kCell = 24;   // one day cell of the pictures
using Kind = LegendEntry::Kind;

QColor fromBgr(quint32 bgr)
{
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// A picture of -1 and an invalid colour mean "none"; the kind decides which of the two
// entryPicture() reads.
LegendEntry entry(Kind kind, const QString &text, int picture = -1, const QColor &colour = QColor())
{
    LegendEntry e;
    e.kind = kind;
    e.text = text;
    e.picture = picture;
    e.colour = colour;
    return e;
}

} // namespace

std::vector<LegendEntry> chartLegendEntries(const ChartSettings &settings)
{
    namespace c = schema::code;
    using Codes = std::array<QString, 3>;
    // The order in these arrays is the order of the legend lines. The code below takes at(0) of
    // each, so no code may be empty.
    const Codes payments{QString(c::StatusRezerwacja), QString(c::StatusPrzedplata), QString(c::StatusZaplacone)};
    const Codes checkIns{QString(c::Niezameldowany), QString(c::Zameldowany), QString(c::Wymeldowany)};
    std::vector<LegendEntry> out;

    out.push_back(entry(Kind::Heading, QStringLiteral("Kolor paska: status opłat rezerwacji")));
    // Only the number of the Arrival picture is stored; entryPicture() derives the other two parts
    // of the bar from it.
    for (const QString &code : payments)
        out.push_back(entry(Kind::Bar, statusName(code),
                            TFunGDIPlus::barIndex(TFunGDIPlus::Arrival, code.at(0), false)));
    out.push_back(entry(Kind::Bar, QStringLiteral("Pokoje wybranej rezerwacji (pasek z obwódką)"),
                        TFunGDIPlus::barIndex(TFunGDIPlus::Arrival, QChar(u'R'), true)));

    // With the icons switched off the heading goes too, so no heading is left without lines.
    // pokazIkonyWgOM picks which set of codes is explained.
    if (settings.pokazIkonyRezerw) {
        const bool byCheckIn = settings.pokazIkonyWgOM == ChartSettings::ByCheckIn;
        out.push_back(entry(Kind::Heading, byCheckIn ? QStringLiteral("Ikona na początku paska: meldunek")
                                                     : QStringLiteral("Ikona na początku paska: status opłat")));
        for (const QString &code : byCheckIn ? checkIns : payments)
            out.push_back(entry(Kind::Icon, byCheckIn ? checkInName(code) : statusName(code),
                                byCheckIn ? TFunGDIPlus::checkInIcon(code.at(0))
                                          : TFunGDIPlus::paymentIcon(code.at(0))));
    }

    if (settings.pokazOpisyRezerw) {
        // Independent of the icon setting: with the default settings the icons are explained by
        // payment and the names by check-in.
        const bool byCheckIn = settings.kolorOpisowWgOM == ChartSettings::ByCheckIn;
        out.push_back(entry(Kind::Heading, byCheckIn ? QStringLiteral("Kolor nazwiska klienta: meldunek")
                                                     : QStringLiteral("Kolor nazwiska klienta: status opłat")));
        for (const QString &code : byCheckIn ? checkIns : payments)
            out.push_back(entry(Kind::TextColour, byCheckIn ? checkInName(code) : statusName(code), -1,
                                fromBgr(byCheckIn ? checkInColor(code) : statusColor(code))));
    }

    // The background lines depend on no setting and are listed each time.
    out.push_back(entry(Kind::Heading, QStringLiteral("Tło dnia")));
    out.push_back(entry(Kind::Background, QStringLiteral("Sobota"), -1, ChartPainter::saturdayColour()));
    out.push_back(entry(Kind::Background, QStringLiteral("Niedziela lub święto"), -1, ChartPainter::holidayColour()));
    out.push_back(entry(Kind::Background, QStringLiteral("Dzień miniony"), -1, ChartPainter::pastColour()));
    out.push_back(entry(Kind::Background, QStringLiteral("Zaznaczone dni i pokoje"), -1,
                        ChartPainter::selectedColour()));
    out.push_back(entry(Kind::Background, QStringLiteral("Pokój wyłączony z użytku"), -1,
                        ChartPainter::inactiveColour()));

    out.push_back(entry(Kind::Heading, QStringLiteral("Pokój")));
    if (settings.pokazStatSprzata)
        out.push_back(entry(Kind::Cleaning, QStringLiteral("Pokój nieposprzątany")));
    out.push_back(entry(Kind::RoomNumber, QStringLiteral("Pokój wyłączony z użytku (szary numer)"), -1,
                        ChartPainter::inactiveTextColour()));
    return out;
}

QImage ChartLegend::entryPicture(const LegendEntry &e, const TFunGDIPlus *pictures)
{
    // A heading has no sample and yields a null image; build() does not ask for one.
    if (e.kind == Kind::Heading)
        return {};
    // Three day cells side by side, 72 x 24 pixels, enough for a bar with its start, middle and
    // end.
    QImage image(3 * kCell, kCell, QImage::Format_ARGB32_Premultiplied);
    image.fill(ChartPainter::normalColour());
    QPainter p(&image);
    switch (e.kind) {
    case Kind::Bar:
        // A two-night stay: arrival, one whole day, departure, drawn as the chart does.
        if (pictures) {
            const TFunGDIPlus::Part parts[] = {TFunGDIPlus::Arrival, TFunGDIPlus::WholeDay, TFunGDIPlus::Departure};
            for (int i = 0; i < 3; ++i) {
                const QRect cell(i * kCell, 0, kCell, kCell);
                p.save();
                // Keeps each part within its own cell; the restore() below lifts the clip before
                // the next cell is drawn.
                p.setClipRect(cell);
                // Adds 0, 1 and 2 to the Arrival number, so the pictures of the three parts must
                // be numbered consecutively in this order.
                pictures->drawBarPart(p, cell, parts[i], e.picture + i);
                p.restore();
            }
        }
        break;
    case Kind::Icon:
        // The icon goes in the middle cell. Without pictures the sample stays blank but still gets
        // its border, so the grid keeps its shape.
        if (pictures)
            pictures->drawPicture(p, QRect(kCell, 0, kCell, kCell), e.picture);
        break;
    case Kind::TextColour:
    case Kind::RoomNumber: {
        QFont f = p.font();
        f.setBold(e.kind == Kind::RoomNumber);
        // Two thirds of the cell height: 24 * 2 / 3 = 16 pixels.
        f.setPixelSize(kCell * 2 / 3);
        p.setFont(f);
        p.setPen(e.colour);
        p.drawText(image.rect(), Qt::AlignCenter,
                   e.kind == Kind::RoomNumber ? QStringLiteral("101") : QStringLiteral("Nowak"));
        break;
    }
    case Kind::Background:
        p.fillRect(image.rect(), e.colour);
        break;
    case Kind::Cleaning:
        drawCleaningPicture(p, QPoint((image.width() - kCleaningPictureSize) / 2,
                                      (image.height() - kCleaningPictureSize) / 2));
        break;
    case Kind::Heading:
        break;
    }
    p.setPen(ChartPainter::gridLineColour());
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so without the
    // -1 the right and bottom lines would fall outside the image.
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

ChartLegend::ChartLegend(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ChartLegend"));
    setWindowTitle(QStringLiteral("Legenda grafiku"));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The grid sits on this inner widget, not on the dialog, so that a long legend can scroll
    // while the button below stays in view.
    m_body = new QWidget(scroll);
    m_grid = new QGridLayout(m_body);
    m_grid->setHorizontalSpacing(10);
    scroll->setWidget(m_body);
    layout->addWidget(scroll);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Zamknij"));
    // The Close button has the reject role, so pressing it emits rejected() and not accepted().
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_buttons);
}

void ChartLegend::build(const ChartSettings &settings, const TFunGDIPlus *pictures)
{
    // takeAt() only detaches an item: the label still belongs to m_body and would stay visible, so
    // both the widget and its item are deleted. It returns null once the grid is empty, which ends
    // the loop.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_entries = chartLegendEntries(settings);
    int row = 0;
    for (const LegendEntry &e : m_entries) {
        auto *text = new QLabel(e.text, m_body);
        if (e.kind == Kind::Heading) {
            QFont f = text->font();
            f.setBold(true);
            text->setFont(f);
            text->setContentsMargins(0, row == 0 ? 0 : 8, 0, 0);
            // A heading spans both columns and uses up a row number like any other line.
            m_grid->addWidget(text, row++, 0, 1, 2);
            continue;
        }
        auto *picture = new QLabel(m_body);
        // Rows count headings too, so the number matches the entry's index in m_entries: the first
        // bar, right after the first heading, is legendPicture1.
        picture->setObjectName(QStringLiteral("legendPicture%1").arg(row));
        picture->setPixmap(QPixmap::fromImage(entryPicture(e, pictures)));
        m_grid->addWidget(picture, row, 0);
        m_grid->addWidget(text, row++, 1);
    }
    // The text column takes the spare width, so the samples stay next to their texts.
    m_grid->setColumnStretch(1, 1);
    m_grid->setRowStretch(row, 1);
    // Every line in view when the screen allows it; the scroll area takes the rest.
    const QSize body = m_body->sizeHint();
    const QMargins margins = layout()->contentsMargins();
    QSize wanted(body.width() + margins.left() + margins.right() + 24,
                 body.height() + m_buttons->sizeHint().height() + layout()->spacing() + margins.top()
                     + margins.bottom() + 4);
    // Leaves 40 pixels of width and 80 of height free: on an available area of 1920 x 1040 the
    // dialog gets at most 1880 x 960.
    if (const QScreen *screen = this->screen())
        wanted = wanted.boundedTo(screen->availableGeometry().size() - QSize(40, 80));
    // Applied after the screen limit, so the minimum of 300 x 200 wins on a very small screen.
    resize(wanted.expandedTo(QSize(300, 200)));
}

void ChartLegend::execute(const ChartSettings &settings, const TFunGDIPlus *pictures)
{
    // Must come before exec(), which blocks until the dialog is closed.
    build(settings, pictures);
    exec();
}

} // namespace hv
