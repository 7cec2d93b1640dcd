/*
 * Implements a colour field and the popup palette it drops down. The field owns one palette for
 * its whole life and only shows and hides it. A clicked swatch travels as colorPicked to onPicked,
 * which stores the colour and closes the popup; the event filter then sees the Hide event and
 * emits the result, so picking and cancelling end in the same place. A header button rearranges
 * the palette at once and then reports the layout through layoutPicked to setLayout, which keeps
 * it for later openings.
 */
#include "ui/ColorChooser.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

// Choosers given no layout setting (tools, tests) share this one.
int g_layout = 3;

// Any number outside 1..3, such as one read from a setting, becomes 3, so the code indexing by
// layout - 1 stays within its arrays.
int checkedLayout(int layout)
{
    return layout >= 1 && layout <= 3 ? layout : 3;
}

QIcon swatchIcon(quint32 value, int side)
{
    QPixmap pm(side, side);
    pm.fill(ColorChooser::toQColor(value));
    QPainter p(&pm);
    p.setPen(QColor(128, 128, 128));
    // A one-pixel pen draws a rectangle one pixel larger than its size, hence side - 1 to keep the
    // right and bottom edges inside the pixmap.
    p.drawRect(0, 0, side - 1, side - 1);
    return QIcon(pm);
}

// Layout numbers of the header buttons, left to right.
constexpr std::array<int, 3> kButtonLayouts{3, 2, 1};
constexpr std::array<const char *, 3> kButtonTexts{"A", "B", "C"};

} // namespace

// --- ColorPalette --------------------------------------------------------------

ColorPalette::ColorPalette(QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("ColorPalette"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    // Closing must only hide the palette, because the chooser shows the same object again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(3, 3, 3, 3);
    outer->setSpacing(3);
    auto *header = new QHBoxLayout;
    header->setSpacing(2);
    for (size_t i = 0; i < kButtonLayouts.size(); ++i) {
        auto *b = new QToolButton(this);
        b->setText(QString::fromLatin1(kButtonTexts[i]));
        b->setObjectName(QStringLiteral("Layout") + b->text());
        b->setAutoRaise(true);
        // The header buttons take no focus, so clicking one leaves the keyboard position on the
        // swatches.
        b->setFocusPolicy(Qt::NoFocus);
        const int layout = kButtonLayouts[i];
        connect(b, &QToolButton::clicked, this, [this, layout] {
            setPaletteLayout(layout);
            emit layoutPicked(layout);
        });
        header->addWidget(b);
        // Indexed by layout number, not by position: "A" comes first on screen but has layout 3
        // and sits in slot 2.
        m_layoutButtons[size_t(layout - 1)] = b;
    }
    header->addStretch();
    outer->addLayout(header);

    const auto &colors = ColorChooser::basicColors();
    for (size_t i = 0; i < colors.size(); ++i) {
        auto *b = new QToolButton(this);
        const QString name = QString::fromLatin1(colors[i].name);
        // swatchButton finds a swatch by this object name, so it has to stay the plain colour
        // name.
        b->setObjectName(name);
        b->setToolTip(name);
        b->setText(name);
        b->setIcon(swatchIcon(colors[i].value, 14));
        b->setIconSize(QSize(14, 14));
        b->setCheckable(true);
        b->setAutoRaise(true);
        const quint32 value = colors[i].value;
        connect(b, &QToolButton::clicked, this, [this, value] { emit colorPicked(value); });
        m_swatches[i] = b;
    }
    arrange();
}

QToolButton *ColorPalette::layoutButton(int layout) const
{
    return layout >= 1 && layout <= 3 ? m_layoutButtons[size_t(layout - 1)] : nullptr;
}

QToolButton *ColorPalette::swatchButton(const QString &colorName) const
{
    for (QToolButton *b : m_swatches)
        if (b->objectName().compare(colorName, Qt::CaseInsensitive) == 0)
            return b;
    return nullptr;
}

void ColorPalette::setPaletteLayout(int layout)
{
    layout = checkedLayout(layout);
    if (layout == m_layout && m_grid)
        return;
    m_layout = layout;
    arrange();
}

// Checks the matching swatch and gives it the focus. A colour outside the basic ones checks
// nothing and focuses the first swatch, so the arrow keys still have a starting point.
void ColorPalette::setSelectedColor(quint32 value)
{
    const auto &colors = ColorChooser::basicColors();
    QToolButton *selected = nullptr;
    for (size_t i = 0; i < colors.size(); ++i) {
        // Set on every swatch because the buttons are checkable but not exclusive: one left
        // checked by an earlier click has to be unchecked here.
        m_swatches[i]->setChecked(colors[i].value == value);
        if (colors[i].value == value)
            selected = m_swatches[i];
    }
    (selected ? selected : m_swatches[0])->setFocus();
}

// Rebuilds the grid for m_layout. The buttons are children of the palette, not of the grid, so
// they survive its deletion and are placed again.
void ColorPalette::arrange()
{
    auto *outer = static_cast<QVBoxLayout *>(layout());
    if (m_grid) {
        outer->removeItem(m_grid);
        delete m_grid;
    }
    m_grid = new QGridLayout;
    m_grid->setSpacing(1);
    // 3: four rows of four; 2: two rows of eight; 1: one named colour per line.
    const int columns = m_layout == 3 ? 4 : m_layout == 2 ? 8 : 1;
    for (int i = 0; i < int(m_swatches.size()); ++i) {
        QToolButton *b = m_swatches[size_t(i)];
        b->setToolButtonStyle(m_layout == 1 ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        b->setSizePolicy(m_layout == 1 ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Red, at index 9, lands in row 2, column 1 with four columns, in row 1, column 1 with
        // eight, and in row 9 of the single-column list.
        m_grid->addWidget(b, i / columns, i % columns);
    }
    outer->addLayout(m_grid);
    // Disabling the current layout's button also shows which layout is in use.
    for (int l = 1; l <= 3; ++l)
        m_layoutButtons[size_t(l - 1)]->setEnabled(l != m_layout);
    adjustSize();
}

void ColorPalette::keyPressEvent(QKeyEvent *event)
{
    // Arrow keys walk the swatches in the order of the layout.
    const int columns = m_layout == 3 ? 4 : m_layout == 2 ? 8 : 1;
    int at = -1;
    for (int i = 0; i < int(m_swatches.size()); ++i)
        if (m_swatches[size_t(i)]->hasFocus())
            at = i;
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Left: step = -1; break;
    case Qt::Key_Right: step = 1; break;
    case Qt::Key_Up: step = -columns; break;
    case Qt::Key_Down: step = columns; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (at >= 0) {
            // click() takes the same path as the mouse and so emits colorPicked.
            m_swatches[size_t(at)]->click();
            return;
        }
        break;
    default: break;
    }
    if (step != 0) {
        // Movement goes by index: Right from 3 goes to 4, the start of the next row in layout 3.
        // Down from 13 would give 17, so the focus stays, and the key still counts as handled.
        // With no swatch focused, any arrow goes to the first.
        const int next = at < 0 ? 0 : at + step;
        if (next >= 0 && next < int(m_swatches.size()))
            m_swatches[size_t(next)]->setFocus();
        return;
    }
    QFrame::keyPressEvent(event);   // Esc closes the popup
}

// --- ColorChooser --------------------------------------------------------------

const std::array<ColorChooser::NamedColor, 16> &ColorChooser::basicColors()
{
    // Red is in the lowest byte, so Maroon is 0x000080 and Navy 0x800000, the reverse of the usual
    // RRGGBB order. The order of the entries is also that of the swatches.
    static const std::array<NamedColor, 16> colors{{
        {"Black", 0x000000},  {"Maroon", 0x000080}, {"Green", 0x008000}, {"Olive", 0x008080},
        {"Navy", 0x800000},   {"Purple", 0x800080}, {"Teal", 0x808000},  {"Gray", 0x808080},
        {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},    {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
        {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00}, {"White", 0xFFFFFF},
    }};
    return colors;
}

QColor ColorChooser::toQColor(quint32 value)
{
    // 0x000080 gives red 128, green 0 and blue 0. The top byte is ignored.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QString ColorChooser::colorName(quint32 value)
{
    for (const NamedColor &c : basicColors())
        if (c.value == value)
            return QString::fromLatin1(c.name);
    return {};
}

int ColorChooser::sharedLayout()
{
    return g_layout;
}

void ColorChooser::setSharedLayout(int layout)
{
    g_layout = checkedLayout(layout);
}

int ColorChooser::layout() const
{
    // Read afresh on each call, so a layout picked in another chooser with the same setting is
    // seen at the next opening.
    return m_layoutSetting.read ? checkedLayout(m_layoutSetting.read()) : g_layout;
}

void ColorChooser::setLayout(int layout)
{
    layout = checkedLayout(layout);
    // The program-wide value is updated even when a setting exists, so choosers without one follow
    // the last pick too.
    g_layout = layout;
    if (m_layoutSetting.write)
        m_layoutSetting.write(layout);
}

ColorChooser::ColorChooser(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ColorChooser"));
    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_palette = new ColorPalette(this);
    // The palette's Hide event is how the chooser learns that the popup closed, whatever closed
    // it.
    m_palette->installEventFilter(this);
    connect(m_palette, &ColorPalette::colorPicked, this, &ColorChooser::onPicked);
    connect(m_palette, &ColorPalette::layoutPicked, this, &ColorChooser::setLayout);
}

ColorChooser::~ColorChooser()
{
    // The palette is a child and is destroyed only later, by the base class. Without its filter, a
    // hide event during that time does not reach a half-destroyed chooser.
    if (m_palette)
        m_palette->removeEventFilter(this);
}

void ColorChooser::setColor(quint32 value)
{
    // Drops the top byte, so that the comparison with the basic colours in colorName can match. No
    // signal is emitted, so setting a colour from code does not look like a user's choice.
    m_color = value & 0xFFFFFF;
    update();
}

void ColorChooser::showPopup()
{
    if (!m_palette || m_palette->isVisible())
        return;
    // A popup that closes without onPicked having run counts as cancelled.
    m_picked = false;
    m_palette->setPaletteLayout(layout());
    m_palette->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    const QSize size = m_palette->sizeHint();
    if (QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        // QRect::bottom() is the last row inside, hence the + 1. With an area of 1040 rows, a
        // popup 120 high at y = 960 would end at 1080, so it opens above the field instead.
        if (at.y() + size.height() > area.bottom() + 1)
            at.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
        // The inner qMax keeps the bounds in order when the palette is wider than the screen; its
        // left edge then stays visible.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() + 1 - size.width())));
        at.setY(qMax(area.top(), at.y()));
    }
    m_palette->move(at);
    m_palette->show();
    m_palette->setSelectedColor(m_color);
}

void ColorChooser::hidePopup()
{
    if (m_palette && m_palette->isVisible())
        m_palette->close();
}

bool ColorChooser::isPopupVisible() const
{
    return m_palette && m_palette->isVisible();
}

void ColorChooser::onPicked(quint32 value)
{
    // The flag and the colour have to be set before close(), because the Hide event it causes
    // reads both.
    m_picked = true;
    setColor(value);
    m_palette->close();
}

bool ColorChooser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_palette && event->type() == QEvent::Hide) {
        // Copied and cleared before the signals go out, so a slot that opens the popup again
        // cannot alter this result. After a pick, colorChosen comes before popupClosed(false).
        const bool picked = m_picked;
        m_picked = false;
        if (picked)
            emit colorChosen(m_color);
        emit popupClosed(!picked);
    }
    return QFrame::eventFilter(watched, event);
}

void ColorChooser::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    const QRect area = contentsRect();
    p.fillRect(area, palette().base());
    const int side = qMax(0, area.height() - 4);
    const QRect swatch(area.left() + 2, area.top() + 2, side, side);
    p.fillRect(swatch, toQColor(m_color));
    p.setPen(QColor(128, 128, 128));
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::Text));
    // In an area 20 high the swatch is 16 wide and starts at 2, the name starts at 22, and the
    // last 20 pixels are left for the arrow.
    const QRect textRect = area.adjusted(side + 6, 0, -area.height(), 0);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, colorName(m_color));
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = QRect(area.right() - area.height() + 1, area.top(), area.height(), area.height());
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
}

void ColorChooser::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        showPopup();
        return;
    }
    QFrame::mousePressEvent(event);
}

void ColorChooser::keyPressEvent(QKeyEvent *event)
{
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if (altDown || event->key() == Qt::Key_F4 || event->key() == Qt::Key_Space) {
        showPopup();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace hv
