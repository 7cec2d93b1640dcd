#pragma once

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>

class QGridLayout;
class QToolButton;

namespace hv {

// The drop-down palette of a ColorChooser: the 16 basic colours in one of
// three layouts, chosen with the header buttons "A", "B" and "C" (layout
// numbers 3, 2 and 1); the button of the layout in use is disabled.
//   3 (A): 4 x 4 swatches;  2 (B): 8 x 2 swatches;  1 (C): a list of swatches with their names.
class ColorPalette : public QFrame
{
    Q_OBJECT
public:
    explicit ColorPalette(QWidget *parent = nullptr);

    int paletteLayout() const { return m_layout; }
    void setPaletteLayout(int layout);          // anything but 1..3 counts as 3
    void setSelectedColor(quint32 value);       // the swatch shown as chosen (none when not basic)

    QToolButton *layoutButton(int layout) const;                 // 1..3
    QToolButton *swatchButton(const QString &colorName) const;   // "Red", "Navy", ...

signals:
    void colorPicked(quint32 value);
    void layoutPicked(int layout);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void arrange();

    QGridLayout *m_grid = nullptr;
    std::array<QToolButton *, 3> m_layoutButtons{};
    std::array<QToolButton *, 16> m_swatches{};
    int m_layout = 3;
};

// Where the palette layout is kept, handed in by whoever opens choosers (the
// main window keeps it as "KolorSelStyl").
struct ColorLayoutSetting
{
    std::function<int()> read;
    std::function<void(int)> write;
};

// A colour field with a drop-down palette of the 16 basic colours. Colour
// numbers are 0x00BBGGRR (red in the lowest byte). Every chooser opens in the
// palette layout last used in any of them: the layout setting it was given
// keeps it; without one a program-wide value serves.
class ColorChooser : public QFrame
{
    Q_OBJECT
public:
    struct NamedColor
    {
        const char *name;
        quint32 value;   // 0x00BBGGRR
    };
    // Black, Maroon, Green, Olive, Navy, Purple, Teal, Gray, Silver, Red,
    // Lime, Yellow, Blue, Fuchsia, Aqua, White.
    static const std::array<NamedColor, 16> &basicColors();
    static QColor toQColor(quint32 value);
    // The basic colour's name, empty for any other value.
    static QString colorName(quint32 value);

    static int sharedLayout();
    static void setSharedLayout(int layout);

    explicit ColorChooser(QWidget *parent = nullptr);
    ~ColorChooser() override;

    quint32 color() const { return m_color; }
    void setColor(quint32 value);

    void setLayoutSetting(ColorLayoutSetting setting) { m_layoutSetting = std::move(setting); }
    // The layout the palette opens in: the setting's, else the program-wide one.
    int layout() const;
    void setLayout(int layout);

    // Drops the palette down under the chooser, in the shared layout.
    void showPopup();
    void hidePopup();                    // closes it as cancelled
    bool isPopupVisible() const;
    ColorPalette *colorPalette() const { return m_palette; }

signals:
    // The palette closed: with a colour picked, or cancelled (Esc, a click elsewhere).
    void colorChosen(quint32 value);
    void popupClosed(bool cancelled);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onPicked(quint32 value);

    QPointer<ColorPalette> m_palette;
    ColorLayoutSetting m_layoutSetting;
    quint32 m_color = 0;
    bool m_picked = false;
};

} // namespace hv
