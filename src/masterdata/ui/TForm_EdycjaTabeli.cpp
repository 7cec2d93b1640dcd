#include "masterdata/ui/TForm_EdycjaTabeli.h"

#include "core/schema/Schema.h"
#include "ui/MainFrame.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/HtmlText.h"
#include "data/PolishFormat.h"
#include "data/Prompts.h"
#include "data/UnitOfWork.h"
#include "data/fb/Dataset.h"
#include "data/fb/FbError.h"
#include "data/fb/Transaction.h"
#include "documents/ui/TForm_EdytorTXT.h"
#include "ui/AskToSave.h"
#include "ui/ColorChooser.h"
#include "ui/Choosers.h"
#include "ui/grid/ColorSwatchPainter.h"
#include "ui/grid/ListGrid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <limits>

namespace hv {

namespace {

constexpr int kRowHeight = 22;
constexpr int kButtonPanel = 33;
constexpr int kCaptionColumn = 0;
constexpr int kValueColumn = 1;
constexpr int kButtonColumn = 2;

const QString kSaveTag = QStringLiteral("UET.ZD.192");

QColor skyBlue() { return QColor(166, 202, 240); }
QColor silver() { return QColor(192, 192, 192); }

// Asks for the message to be shown in both cases; without a TDM it goes straight to the prompts,
// so a failure to open or save does not pass in silence.
void report(const QString &tag, const QString &message)
{
    if (TDM::exists())
        TDM::instance().ReportError(tag, message, true);
    else
        Prompts::instance().warn(tag, message);
}

// A field's value as the editor shows it before any kind-specific form.
QString fieldText(const QVariant &value)
{
    // Null and empty look the same from here on; writeRows() turns empty text back into null for
    // the rows it stores as text.
    if (!value.isValid() || value.isNull())
        return {};
    // The exact type is compared as well, because a value of another type might merely be
    // convertible to Money and should keep its own text form.
    if (value.canConvert<Money>() && value.metaType() == QMetaType::fromType<Money>())
        return formatDecimal(value.value<Money>());
    if (value.metaType().id() == QMetaType::QDate)
        return formatShortDate(value.toDate());
    return value.toString();
}

Money fieldMoney(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return Money();
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>();
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    // Numbers that convert become whole amounts. Text goes to parseMoney() even when it consists
    // of digits, so strings are read by one set of rules.
    if (ok && value.metaType().id() != QMetaType::QString)
        return Money::fromInt(n);
    return parseMoney(value.toString());
}

// Choices are lines of the form "code=label", split at the first equals sign: "5=A=B" has the code
// 5 and the label "A=B". A line without the sign is all code and has an empty label.
QString lineName(const QString &line)
{
    const int eq = int(line.indexOf(u'='));
    return eq < 0 ? line : line.left(eq);
}

QString lineLabel(const QString &line)
{
    const int eq = int(line.indexOf(u'='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

// Keeps the order and number of the choices, so an index in the combo box is also an index into
// row.choices.
QStringList labelsOf(const QStringList &choices)
{
    QStringList labels;
    for (const QString &line : choices)
        labels << lineLabel(line);
    return labels;
}

// The row's bounds are its first choice, lowest and highest joined by a dash;
// a side that does not read as a number counts as zero.
std::pair<int, int> boundsOf(const QStringList &choices)
{
    const QString text = choices.isEmpty() ? QString() : choices.first();
    // "1-99" gives (1, 99). Empty text gives (0, 0), and the integer editor takes two equal bounds
    // as no bounds.
    const QStringList parts = text.split(u'-');
    auto part = [&](int i) {
        bool ok = false;
        const int n = i < parts.size() ? parts.at(i).trimmed().toInt(&ok) : 0;
        return ok ? n : 0;
    };
    return {part(0), part(1)};
}

// Reads the day from characters 0 and 1 and the month from 3 and 4, so "24.12" becomes
// "24.12.2000" and empty text "01.01.2000". 2000 is a leap year, so 29 February remains a valid
// date.
QString ddmmText(const QString &stored)
{
    bool okDay = false;
    bool okMonth = false;
    int day = stored.mid(0, 2).toInt(&okDay);
    int month = stored.mid(3, 2).toInt(&okMonth);
    if (!okDay)
        day = 1;
    if (!okMonth)
        month = 1;
    return QStringLiteral("%1.%2.2000").arg(day, 2, 10, QChar(u'0')).arg(month, 2, 10, QChar(u'0'));
}

// An impossible date is reported (shown) and gives no date.
QDate parseValueDate(const QString &text)
{
    bool ok = false;
    const QDate d = parseDateFixed(text, &ok);
    if (ok)
        return d;
    // Called for the report it makes; its result is not used.
    if (TDM::exists())
        TDM::instance().ParseDate(text);
    return QDate();
}

// A QDateEdit cannot be empty, so empty or unreadable text starts it at today's date.
QDate editorDate(const QString &text)
{
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
    return d.isValid() ? d : QDate::currentDate();
}

} // namespace

// --- the grid of rows ------------------------------------------------------------

class EdycjaTabeliGrid : public QTableWidget
{
public:
    explicit EdycjaTabeliGrid(TForm_EdycjaTabeli *dialog)
        : QTableWidget(dialog), m_dialog(dialog) {}

    void keyboardSearch(const QString &) override {}   // rows are not found by typing

protected:
    // Tab goes from row to row, as in a form; past the last row (or before
    // the first) it leaves for the buttons.
    bool focusNextPrevChild(bool next) override
    {
        if (m_dialog->stepRow(next))
            return true;
        return QTableWidget::focusNextPrevChild(next);
    }

    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override
    {
        // Only the value column can be current.
        if (current.isValid() && current.column() != kValueColumn) {
            const QModelIndex value = model()->index(current.row(), kValueColumn);
            // Queued rather than done at once: the current index would otherwise change again in
            // the middle of being reported, and later listeners would hear the two changes in the
            // wrong order.
            QMetaObject::invokeMethod(this, [this, value] {
                if (value.isValid())
                    setCurrentIndex(value);
            }, Qt::QueuedConnection);
        }
        QTableWidget::currentChanged(current, previous);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const int row = currentIndex().row();
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // The heading row, and -1 when nothing is current, count as Other, so none of the special
        // keys below act on them.
        const RowKind kind = row > 0 && row < m_dialog->rowCount() ? m_dialog->rowKindOf(row) : RowKind::Other;
        // Ctrl+Enter presses the row's button. On a row without one the event is ignored and so
        // travels on to the dialog.
        if (enter && (event->modifiers() & Qt::ControlModifier)) {
            if (m_dialog->hasButton(row)) {
                m_dialog->rowButtonClicked(row);
                return;
            }
            event->ignore();
            return;
        }
        if (kind == RowKind::Memo) {
            // A typed character opens the text window with that character appended to the text.
            // Space (32), delete (127) and Ctrl or Alt combinations are left out; Enter opens the
            // window with the text as it is.
            const QString text = event->text();
            const bool typed = text.size() == 1 && text.at(0).unicode() > 32 && text.at(0).unicode() != 127
                               && text.at(0).isPrint()
                               && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            if (enter || typed) {
                m_dialog->openMemo(row, typed ? text : QString());
                return;
            }
        } else if (kind == RowKind::Color) {
            // Space counts as typed here, unlike in a Memo row: a colour takes no text, so a
            // printable key just opens the chooser.
            const bool typed = !event->text().isEmpty() && event->text().at(0).isPrint()
                               && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            if (enter || typed || event->key() == Qt::Key_F2) {
                m_dialog->openColor(row);
                return;
            }
        } else if (kind == RowKind::CheckBox && event->key() == Qt::Key_Space) {
            m_dialog->toggleCheckBox(row);
            return;
        }
        QTableWidget::keyPressEvent(event);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // The base class goes first, so the clicked cell is already current when a chooser opens
        // or a box is toggled.
        QTableWidget::mousePressEvent(event);
        if (event->button() != Qt::LeftButton)
            return;
        const QModelIndex index = indexAt(event->position().toPoint());
        if (!index.isValid() || index.column() != kValueColumn || index.row() <= 0)
            return;
        const RowKind kind = m_dialog->rowKindOf(index.row());
        if (kind == RowKind::Color) {
            m_dialog->openColor(index.row());
        } else if (kind == RowKind::CheckBox) {
            // Only the square at the left end, as wide as the row is high, toggles the box; in a
            // 22 pixel row that is an offset of 0 to 21. The rest of the cell, with the text
            // beside the box, just selects the row. paint() places the box in the same square.
            const QRect cell = visualRect(index);
            if (event->position().toPoint().x() - cell.left() < rowHeight(index.row()))
                m_dialog->toggleCheckBox(index.row());
        }
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        // Memo rows have no in-place editor, so a double click opens the text window instead of
        // reaching the view's edit trigger.
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && index.column() == kValueColumn && index.row() > 0
            && m_dialog->rowKindOf(index.row()) == RowKind::Memo) {
            m_dialog->openMemo(index.row(), QString());
            return;
        }
        QTableWidget::mouseDoubleClickEvent(event);
    }

private:
    TForm_EdycjaTabeli *m_dialog;
};

// --- in-place editors and painting ---------------------------------------------------

class EdycjaTabeliDelegate : public QStyledItemDelegate
{
public:
    explicit EdycjaTabeliDelegate(TForm_EdycjaTabeli *dialog)
        : QStyledItemDelegate(dialog), m_dialog(dialog) {}

    // The order matters: closing lets the view discard the editor, and a value not committed by
    // then is lost.
    void commitAndClose(QWidget *editor)
    {
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const int r = index.row();
        if (index.column() != kValueColumn || r <= 0 || r >= m_dialog->rowCount())
            return nullptr;
        const auto &row = m_dialog->m_rows[size_t(r)];
        const RowKind kind = row.kind;
        QWidget *editor = nullptr;
        if (kind == RowKind::Integer) {
            auto *spin = new QSpinBox(parent);
            const auto [min, max] = boundsOf(row.choices);
            if (min == max)   // no bounds given
                spin->setRange(-std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
            else
                spin->setRange(min, max);
            editor = spin;
        } else if (kind == RowKind::Float) {
            auto *spin = new QDoubleSpinBox(parent);
            spin->setLocale(polish::locale());
            spin->setDecimals(2);
            spin->setGroupSeparatorShown(false);
            // Any number may be typed; the bounds apply when the cell is left.
            spin->setRange(-1e13, 1e13);
            editor = spin;
        } else if (kind == RowKind::Data || kind == RowKind::DataDdMm) {
            auto *date = new QDateEdit(parent);
            date->setLocale(polish::locale());
            date->setCalendarPopup(true);
            date->setDisplayFormat(kind == RowKind::Data ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("dd MMMM"));
            editor = date;
        } else if (kind == RowKind::Status || kind == RowKind::Lookup || kind == RowKind::Relation) {
            auto *combo = new QComboBox(parent);
            combo->addItems(labelsOf(row.choices));
            QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [dialog = m_dialog, r, combo] {
                if (combo->currentIndex() >= 0)
                    dialog->rowTyped(r, combo->currentText());
            });
            editor = combo;
        } else if (kind == RowKind::ReadOnly || kind == RowKind::Memo || kind == RowKind::CheckBox || kind == RowKind::Color) {
            return nullptr;
        } else {
            auto *line = new QLineEdit(parent);
            if (kind == RowKind::String && row.size > 0)
                line->setMaxLength(row.size);
            line->setFrame(false);
            QObject::connect(line, &QLineEdit::textEdited, line,
                             [dialog = m_dialog, r](const QString &text) { dialog->rowTyped(r, text); });
            editor = line;
        }
        editor->setObjectName(QStringLiteral("Editor_") + row.field);
        return editor;
    }

    // Fills the editor from the Row and not from the table item, because the item holds the
    // display form: a DataDdMm row shows a month name, while row.value keeps the full date.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const auto &row = m_dialog->m_rows[size_t(index.row())];
        if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
            bool ok = false;
            const int n = row.value.trimmed().toInt(&ok);
            spin->setValue(ok ? n : spin->minimum());
            // An empty value stays empty unless the user changes the number.
            spin->setProperty("hvTouched", ok);
            QObject::connect(spin, &QSpinBox::valueChanged, spin, [spin] { spin->setProperty("hvTouched", true); });
        } else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(editor)) {
            // The double serves the display. On leaving the cell the editor's text is parsed
            // again, so the stored amount does not come from a rounded double.
            dspin->setValue(double(parseMoney(row.value).units()) / double(Money::kScale));
        } else if (auto *date = qobject_cast<QDateEdit *>(editor)) {
            date->setDate(editorDate(row.value));
        } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            int at = -1;
            // Relation rows are matched by key first, as two entries may carry the same label.
            // Other kinds, and a key not in the list, are matched by exact label.
            if (row.kind == RowKind::Relation) {
                for (int i = 0; i < row.choices.size(); ++i)
                    if (lineName(row.choices.at(i)) == row.key) {
                        at = i;
                        break;
                    }
            }
            if (at < 0)
                at = combo->findText(row.value, Qt::MatchExactly);
            // With -1 the combo box shows no choice, and setModelData() then keeps the row as it
            // was.
            combo->setCurrentIndex(at);
        } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setText(row.value);
        }
    }

    // Writes into m_rows through setRowText(), which sets the modified flag and refreshes the
    // table item; the model passed in is not used.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        const int r = index.row();
        if (r <= 0 || r >= m_dialog->rowCount())
            return;
        const auto &row = m_dialog->m_rows[size_t(r)];
        if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
            if (spin->property("hvTouched").toBool())
                m_dialog->setRowText(r, QString::number(spin->value()));
        } else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(editor)) {
            // Leaving the cell: unreadable text counts as 0, then the bounds apply.
            Money value = parseMoney(dspin->cleanText());
            // With bounds of 0 and 100, 150 is stored as 100 and an amount below zero as 0.
            const auto [min, max] = boundsOf(row.choices);
            if (value < Money::fromInt(min))
                value = Money::fromInt(min);
            if (value > Money::fromInt(max))
                value = Money::fromInt(max);
            m_dialog->setRowText(r, formatMoney(value));
        } else if (auto *date = qobject_cast<QDateEdit *>(editor)) {
            // The year is stored even for DataDdMm rows, where the editor shows just day and
            // month; refreshRow() needs a full date to read back.
            m_dialog->setRowText(r, date->date().toString(QStringLiteral("dd.MM.yyyy")));
        } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            const int at = combo->currentIndex();
            if (at < 0)
                return;
            const QString label = combo->currentText();
            // A Lookup key is found by label, as writeRows() does again later. A Relation key
            // comes from the chosen position, so entries with equal labels keep their own keys.
            if (row.kind == RowKind::Lookup)
                m_dialog->setRowText(r, label, m_dialog->lookupKeyOf(row, label), true);
            else if (row.kind == RowKind::Relation)
                m_dialog->setRowText(r, label, lineName(row.choices.value(at)), true);
            else
                m_dialog->setRowText(r, label);
        } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            m_dialog->setRowText(r, line->text());
        }
    }

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        // A cell left with Esc drops what was typed: the watcher sees the row as it is again.
        const int r = index.row();
        QMetaObject::invokeMethod(m_dialog, [dialog = m_dialog, r] { dialog->editorClosed(r); }, Qt::QueuedConnection);
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        editor->setGeometry(option.rect);
    }

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int r = index.row();
        // Word wrap is off for the table as a whole; Memo cells turn it on for themselves and
        // start at the top, as they are taller than the others.
        if (r > 0 && r < m_dialog->rowCount() && m_dialog->m_rows[size_t(r)].kind == RowKind::Memo) {
            option->features |= QStyleOptionViewItem::WrapText;
            option->displayAlignment = Qt::AlignLeft | Qt::AlignTop;
        }
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int r = index.row();
        const RowKind kind = r > 0 && r < m_dialog->rowCount() ? m_dialog->m_rows[size_t(r)].kind : RowKind::Other;
        if (index.column() != kValueColumn || (kind != RowKind::CheckBox && kind != RowKind::Color)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        // With the text removed the style draws just background, selection and focus; the swatch
        // or the box with its text is painted over that.
        o.text.clear();
        QWidget *widget = m_dialog->m_table;
        QStyle *style = widget->style();
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, widget);
        const auto &row = m_dialog->m_rows[size_t(r)];
        painter->save();
        painter->setClipRect(o.rect);
        if (kind == RowKind::Color) {
            bool ok = false;
            // The number is in blue-green-red byte order, which fromBgr() converts. An unreadable
            // value is painted as 0.
            const qlonglong value = row.value.trimmed().toLongLong(&ok);
            const QRect square = ColorSwatchPainter::swatchRect(o.rect, false);
            painter->fillRect(square, ColorSwatchPainter::fromBgr(quint32(ok ? value : 0)));
            painter->setPen(ColorSwatchPainter::outline());
            painter->setBrush(Qt::NoBrush);
            // Drawn one pixel smaller because drawRect() with a thin pen reaches one pixel beyond
            // the rectangle to the right and bottom.
            painter->drawRect(square.adjusted(0, 0, -1, -1));
        } else {
            const int side = o.rect.height();
            QStyleOptionButton box;
            box.initFrom(widget);
            const int boxSide = style->pixelMetric(QStyle::PM_IndicatorWidth, &box, widget);
            // Centres the indicator in the square at the left end: in a cell 21 pixels high a 13
            // pixel indicator is set in by (21 - 13) / 2 = 4. The text starts after the square.
            box.rect = QRect(o.rect.left() + (side - boxSide) / 2, o.rect.top() + (side - boxSide) / 2, boxSide, boxSide);
            box.state = QStyle::State_Enabled | (row.value == QLatin1String("T") ? QStyle::State_On : QStyle::State_Off);
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
            const bool selected = o.state & QStyle::State_Selected;
            painter->setPen(o.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
            painter->drawText(o.rect.adjusted(side, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                              m_dialog->displayText(r));
        }
        painter->restore();
    }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        // Ctrl+Enter inside an editor acts on the row's "···" button too.
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            const int row = m_dialog->currentRow();
            if (enter && (key->modifiers() & Qt::ControlModifier) && m_dialog->hasButton(row)) {
                if (auto *editor = qobject_cast<QWidget *>(object))
                    const_cast<EdycjaTabeliDelegate *>(this)->commitAndClose(editor);
                m_dialog->rowButtonClicked(row);
                return true;
            }
            // Tab in an editor: the value is taken and the next row is the
            // current one, as Tab outside an editor does.
            const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                const bool next = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
                if (auto *editor = qobject_cast<QWidget *>(object))
                    const_cast<EdycjaTabeliDelegate *>(this)->commitAndClose(editor);
                if (!m_dialog->stepRow(next))
                    (next ? m_dialog->m_ok : m_dialog->m_cancel)->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TForm_EdycjaTabeli *m_dialog;
};

// --- the dialog --------------------------------------------------------------------

TForm_EdycjaTabeli::TForm_EdycjaTabeli(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_EdycjaTabeli"));
    setModal(true);
    setSizeGripEnabled(true);
    resize(420, 300);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *grid = new EdycjaTabeliGrid(this);
    m_table = grid;
    m_table->setObjectName(QStringLiteral("Grid"));
    m_table->setColumnCount(3);
    m_table->horizontalHeader()->hide();
    // A thin row header: its edges let the user make a text row taller.
    m_table->verticalHeader()->setFixedWidth(6);
    m_table->verticalHeader()->setMinimumSectionSize(kRowHeight);
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setMinimumSectionSize(0);
    m_table->horizontalHeader()->setSectionResizeMode(kCaptionColumn, QHeaderView::Fixed);
    m_table->horizontalHeader()->setSectionResizeMode(kValueColumn, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(kButtonColumn, QHeaderView::Fixed);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                             | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_table->setTabKeyNavigation(false);
    m_table->setWordWrap(false);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setItemDelegate(new EdycjaTabeliDelegate(this));
    layout->addWidget(m_table, 1);

    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("LabelPodpowiedz"));
    m_hint->setWordWrap(true);
    m_hint->setContentsMargins(8, 4, 8, 2);
    m_hint->setStyleSheet(QStringLiteral("QLabel { color: #a00000; }"));
    m_hint->hide();
    layout->addWidget(m_hint);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelPrzyciski"));
    panel->setFixedHeight(kButtonPanel);
    auto *buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(6, 4, 6, 4);
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"), panel);
    m_ok->setObjectName(QStringLiteral("BtnOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Anuluj"), panel);
    m_cancel->setObjectName(QStringLiteral("BtnAnuluj"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addWidget(panel);

    // A key typed while a button has the focus (the rest of a phone number
    // after a Tab too many) neither saves nor closes: Space does not press
    // them. Enter still saves (the default button), Esc still cancels.
    for (QPushButton *b : {m_ok, m_cancel})
        b->installEventFilter(this);
    setTabOrder(m_table, m_ok);
    setTabOrder(m_ok, m_cancel);

    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (save())
            finish(QDialog::Accepted);
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(QDialog::Rejected); });

    m_colorChooser = new ColorChooser(m_table->viewport());
    m_colorChooser->hide();
    // The main window keeps the palette layout between sessions.
    if (QPointer<MainFrame> main = MainFrame::of(parent)) {
        m_colorChooser->setLayoutSetting({
            [main] { return main ? main->colourChooserLayout() : ColorChooser::sharedLayout(); },
            [main](int layout) {
                if (main)
                    main->setColourChooserLayout(layout);
            }});
    }
    m_colorTimer.setSingleShot(true);
    m_colorTimer.setInterval(100);
    connect(m_colorChooser, &ColorChooser::colorChosen, this, [this](quint32 value) {
        if (m_colorRow > 0 && m_colorRow < rowCount())
            setRowText(m_colorRow, QString::number(value));
    });
    connect(m_colorChooser, &ColorChooser::popupClosed, this, [this] {
        m_colorChooser->hide();
        m_colorRow = -1;
        m_colorTimer.start();
        if (isVisible())
            m_table->setFocus();
    });

    m_focusTimer.setSingleShot(true);
    m_focusTimer.setInterval(100);
    connect(&m_focusTimer, &QTimer::timeout, this, [this] {
        if (isVisible()) {
            m_table->setFocus();
            m_table->viewport()->update();
        }
    });

    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this] { updateSelectionColours(); });
    updateSelectionColours();

    claimInstance();
}

TForm_EdycjaTabeli::~TForm_EdycjaTabeli()
{
    // The children go after this body: a focused button among them moves the
    // focus as it goes, and the grid whose colours follow the focus is gone by then.
    disconnect(m_focusWatch);
    releaseInstance();
}

TForm_EdycjaTabeli *TForm_EdycjaTabeli::instance()
{
    if (!SingleInstance::instance())
        new TForm_EdycjaTabeli(MainFrame::find());
    return SingleInstance::instance();
}

// Order matters: setRowKind() picks names by position, 0 for ftUnknown, 15 for ftBlob, 16 for
// ftMemo and 25 for ftLargeint. Inserting a name before these would shift them.
const QStringList &TForm_EdycjaTabeli::fieldTypeNames()
{
    static const QStringList names{
        "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat", "ftCurrency",
        "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc", "ftBlob", "ftMemo",
        "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar",
        "ftWideString", "ftLargeint", "ftADT", "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob",
        "ftVariant", "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd", "ftFixedWideChar",
        "ftWideMemo", "ftOraTimeStamp", "ftOraInterval", "ftLongWord", "ftShortint", "ftByte", "ftExtended",
        "ftConnection", "ftParams", "ftStream", "ftTimeStampOffset", "ftObject", "ftSingle"};
    return names;
}

// --- opening -----------------------------------------------------------------------

bool TForm_EdycjaTabeli::execute(const QString &title, ListGrid &grid)
{
    if (isRunning())
        return false;
    fb::Dataset *dataset = grid.dataset();
    if (!dataset || !dataset->isOpen())
        return false;
    m_grid = &grid;
    m_dataset = dataset;
    try {
        if (!dataset->isEditing())
            dataset->edit();
        setWindowTitle(title);
        buildRows();
        setHint(QString());
        notifyWatcher(QString());
    } catch (const std::exception &e) {
        report(kSaveTag, errorMessage(e));
        finish(QDialog::Rejected);
        return false;
    }
    layoutWindow();
    m_modified = false;

    int start = 1;
    if (dataset->state() == fb::Dataset::State::Edit) {
        const int r = rowOf(grid.currentField());
        if (r > 0)
            start = r;
    }
    setCurrentRow(qMin(start, rowCount() - 1));
    m_table->setFocus();
    return exec() == QDialog::Accepted;
}

void TForm_EdycjaTabeli::buildRows()
{
    clearRows();
    fb::Dataset &ds = *m_dataset;
    const QList<GridColumn> &columns = m_grid->gridColumns();
    for (int c = 0; c < columns.size(); ++c) {
        const GridColumn &col = columns.at(c);
        // Internal key columns of a list are not the record's data; the
        // first column (ID) is the heading row whatever it is.
        if (col.fixed && !m_rows.empty() && col.field.compare(schema::col::ID, Qt::CaseInsensitive) != 0)
            continue;
        Row row;
        row.field = col.field;
        row.caption = col.caption.isEmpty() ? col.field : col.caption;
        row.spinMin = col.spinMin;
        row.spinMax = col.spinMax;
        const int fi = ds.fieldIndex(col.field);
        const fb::DatasetField *field = fi >= 0 ? &ds.field(fi) : nullptr;
        setRowKind(row, col, field);
        setRowChoices(row, col, field);
        setRowValue(row, fi >= 0 ? ds.value(fi) : QVariant(), m_rows.empty());
        m_rows.push_back(row);
    }
    showRows();
}

void TForm_EdycjaTabeli::setRowKind(Row &row, const GridColumn &col, const fb::DatasetField *field)
{
    // The first match wins: a lookup field, then a read-only column, then the word in the column,
    // and last the field's type. A lookup field is therefore a Lookup row even in a read-only
    // column.
    if (field && field->kind == fb::FieldKind::Lookup) {
        row.kind = RowKind::Lookup;
    } else if (col.readOnly) {
        row.kind = RowKind::ReadOnly;
    } else if (!col.editMask.isEmpty()) {
        // The column names the kind with a word: read once, here.
        row.kind = rowKindFromWord(col.editMask);
        row.kindWord = col.editMask;
    } else if (!field) {
        row.kindWord = fieldTypeNames().at(0);
    } else {
        switch (field->info.type) {
        case fb::FieldType::String: row.kind = RowKind::String; break;
        case fb::FieldType::SmallInt:
        case fb::FieldType::Integer: row.kind = RowKind::Integer; break;
        case fb::FieldType::Money:
        case fb::FieldType::Numeric: row.kind = RowKind::Float; break;
        case fb::FieldType::Date: row.kind = RowKind::Data; break;
        // Types without a kind of their own just leave their name in kindWord, which rowKind()
        // returns for such rows.
        case fb::FieldType::BigInt: row.kindWord = fieldTypeNames().at(25); break;   // ftLargeint
        case fb::FieldType::Blob:
            row.kindWord = fieldTypeNames().at(field->info.blobSubType == 1 ? 16 : 15);   // ftMemo, ftBlob
            break;
        case fb::FieldType::Other: row.kindWord = fieldTypeNames().at(0); break;
        }
    }
    // A size is kept for text fields alone; the editors and openMemo() read 0 as no limit.
    if (field) {
        row.size = field->info.type == fb::FieldType::String ? field->info.size : 0;
        row.required = field->info.required;
        row.calculated = field->kind == fb::FieldKind::Calculated;
    }
}

void TForm_EdycjaTabeli::setRowChoices(Row &row, const GridColumn &col, const fb::DatasetField *field)
{
    if (row.kind == RowKind::Integer || row.kind == RowKind::Float) {
        // Stored as text such as "0-100", which boundsOf() takes apart again when an editor opens
        // or is left.
        row.choices = {QStringLiteral("%1-%2").arg(col.spinMin).arg(col.spinMax)};
    } else if (row.kind == RowKind::Status || row.kind == RowKind::ComboBox || row.kind == RowKind::CheckList
               || row.kind == RowKind::File) {
        for (const QString &line : col.comboItems)
            row.choices << line.trimmed();
    } else if (row.kind == RowKind::Lookup) {
        row.lookupKeyField = field->lookup.keyField;
        row.lookupList = field->lookup.list;
        row.lookupListKey = field->lookup.listKeyField;
        row.lookupListResult = field->lookup.listResultField;
        rebuildLookupChoices(row);
    } else if (row.kind == RowKind::Relation) {
        // Here the column's items are settings, not choices: a "Table=" and a "FieldName=" line
        // say where the list comes from. Letter case and surrounding spaces do not matter.
        QString table, column;
        for (const QString &line : col.comboItems) {
            const QString name = lineName(line.trimmed());
            if (name.compare(QLatin1String("Table"), Qt::CaseInsensitive) == 0)
                table = lineLabel(line.trimmed()).trimmed();
            else if (name.compare(QLatin1String("FieldName"), Qt::CaseInsensitive) == 0)
                column = lineLabel(line.trimmed()).trimmed();
        }
        // The pairs become lines like "7=text". Without a TDM, or with one of the two names
        // missing, the row has no choices.
        if (TDM::exists() && !table.isEmpty() && !column.isEmpty())
            for (const auto &[id, text] : TDM::instance().FillIdList(table, column))
                row.choices << (id + u'=' + text).trimmed();
    }
}

// Turns the field's raw value into what the row edits. Status and Relation rows swap the stored
// code for its label, and a code not in the choices shows as empty; a Relation row still keeps the
// code in row.key.
void TForm_EdycjaTabeli::setRowValue(Row &row, const QVariant &raw, bool heading)
{
    row.value = fieldText(raw);
    if (heading) {
        // The heading row only shows what is there.
    } else if (row.kind == RowKind::Float) {
        row.value = formatMoney(fieldMoney(raw));
    } else if (row.kind == RowKind::Status) {
        row.value = labelOf(row.choices, row.value);
    } else if (row.kind == RowKind::DataDdMm) {
        row.value = ddmmText(row.value);
    } else if (row.kind == RowKind::Lookup) {
        // The lookup field itself holds the text to show; the key is read from the separate key
        // field of the same record.
        row.key = fieldText(m_dataset->value(row.lookupKeyField));
    } else if (row.kind == RowKind::Relation) {
        row.key = row.value;
        row.value = labelOf(row.choices, row.key);
    }
}

// The table's items, heights and buttons for the rows built.
void TForm_EdycjaTabeli::showRows()
{
    m_table->setRowCount(int(m_rows.size()));
    const QBrush headingBrush = palette().button();
    for (int r = 0; r < rowCount(); ++r) {
        Row &row = m_rows[size_t(r)];
        auto *caption = new QTableWidgetItem(row.caption);
        caption->setFlags(Qt::ItemIsEnabled);
        auto *value = new QTableWidgetItem;
        // Without the editable flag the view's edit triggers do nothing, which leaves keys and
        // clicks on Memo, CheckBox and Color rows to EdycjaTabeliGrid.
        const bool inPlace = r > 0 && row.kind != RowKind::ReadOnly && row.kind != RowKind::Memo && row.kind != RowKind::CheckBox
                             && row.kind != RowKind::Color;
        value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | (inPlace ? Qt::ItemIsEditable : Qt::NoItemFlags));
        if (r == 0) {
            caption->setBackground(headingBrush);
            value->setBackground(headingBrush);
        }
        m_table->setVerticalHeaderItem(r, new QTableWidgetItem(QString()));   // no row numbers
        m_table->setItem(r, kCaptionColumn, caption);
        m_table->setItem(r, kValueColumn, value);
        auto *filler = new QTableWidgetItem;
        filler->setFlags(Qt::ItemIsEnabled);
        m_table->setItem(r, kButtonColumn, filler);

        const bool memo = r > 0 && row.kind == RowKind::Memo;
        // Memo rows start two lines high, 44 pixels, and can be dragged taller by the row header.
        m_table->setRowHeight(r, memo ? 2 * kRowHeight : kRowHeight);
        m_table->verticalHeader()->setSectionResizeMode(r, memo ? QHeaderView::Interactive : QHeaderView::Fixed);

        if (r > 0 && (row.kind == RowKind::Lookup || row.kind == RowKind::Relation)) {
            auto *button = new QPushButton(QStringLiteral("···"));
            button->setObjectName(QStringLiteral("Btn_") + row.field);
            button->setFixedSize(kRowHeight - 5, kRowHeight - 5);
            // With no focus policy a click on the button does not pull the focus out of the grid,
            // and without auto-default it does not compete with OK for Enter.
            button->setFocusPolicy(Qt::NoFocus);
            button->setAutoDefault(false);
            // A cell widget is stretched over its cell; the holder takes that stretching and keeps
            // the 17 pixel button centred.
            auto *holder = new QWidget;
            auto *hl = new QHBoxLayout(holder);
            hl->setContentsMargins(0, 0, 0, 0);
            hl->addWidget(button, 0, Qt::AlignCenter);
            m_table->setCellWidget(r, kButtonColumn, holder);
            row.button = button;
            // The row number is captured by value and stays right for as long as the button
            // exists, because rows are not reordered and clearRows() removes the buttons with
            // them.
            connect(button, &QPushButton::clicked, this, [this, r] {
                setCurrentRow(r);
                rowButtonClicked(r);
            });
        }
        refreshRow(r);
    }
}

void TForm_EdycjaTabeli::clearRows()
{
    // The buttons belong to the table and go when its rows do, so the pointers to them are dropped
    // first.
    for (Row &row : m_rows)
        row.button = nullptr;
    m_rows.clear();
    m_table->clearContents();
    m_table->setRowCount(0);
}

void TForm_EdycjaTabeli::layoutWindow()
{
    const QFontMetrics fm(m_table->font());
    int captionWidth = 0;
    bool anyButton = false;
    int rowsHeight = 0;
    for (int r = 0; r < rowCount(); ++r) {
        captionWidth = qMax(captionWidth, fm.horizontalAdvance(m_rows[size_t(r)].caption));
        anyButton = anyButton || m_rows[size_t(r)].button;
        rowsHeight += m_table->rowHeight(r) + 1;
    }
    m_table->setColumnWidth(kCaptionColumn, qMax(captionWidth + 20, 100));
    m_table->setColumnHidden(kButtonColumn, !anyButton);
    m_table->setColumnWidth(kButtonColumn, anyButton ? kRowHeight : 0);

    // Room for three lines of hint when the caller watches the rows.
    int height = kButtonPanel + 50 + rowsHeight + (m_watcher ? 3 * fm.lineSpacing() + 8 : 0);
    QScreen *s = screen() ? screen() : QApplication::primaryScreen();
    if (s) {
        // The frame (title bar and borders) counts against the work area too.
        const int frame = isVisible() || testAttribute(Qt::WA_WState_Created)
                              ? frameGeometry().height() - geometry().height() : 0;
        height = qMin(height, s->availableGeometry().height() - frame);
    }
    resize(width(), height);
}

// --- rows ----------------------------------------------------------------------------

QString TForm_EdycjaTabeli::labelOf(const QStringList &choices, const QString &code)
{
    // Returns the label of the first line with this code, or empty text when the code is unknown.
    for (const QString &line : choices)
        if (lineName(line) == code)
            return lineLabel(line);
    return {};
}

QString TForm_EdycjaTabeli::lookupKeyOf(const Row &row, const QString &label) const
{
    for (const QString &line : row.choices)
        if (lineLabel(line) == label)
            return lineName(line);
    // "0" stands for no match; writeRows() then leaves the key field as it is.
    return QStringLiteral("0");
}

void TForm_EdycjaTabeli::rebuildLookupChoices(Row &row)
{
    row.choices.clear();
    // A list that is gone or closed, or that lacks one of the two fields, leaves the row without
    // choices and raises no error.
    fb::Dataset *list = row.lookupList.data();
    if (!list || !list->isOpen())
        return;
    const int key = list->fieldIndex(row.lookupListKey);
    const int result = list->fieldIndex(row.lookupListResult);
    if (key < 0 || result < 0)
        return;
    for (int i = 0; i < list->rowCount(); ++i)
        row.choices << (fieldText(list->value(i, key)) + u'=' + fieldText(list->value(i, result))).trimmed();
}

QString TForm_EdycjaTabeli::displayText(int r) const
{
    if (r < 0 || r >= rowCount())
        return {};
    const Row &row = m_rows[size_t(r)];
    // Tested before the kinds, because the heading row shows its stored value whatever its kind
    // is.
    if (r == 0)
        return row.value;
    if (row.kind == RowKind::CheckBox)
        return row.value == QLatin1String("T") ? QStringLiteral(" Tak") : QStringLiteral(" Nie");
    // The delegate paints the swatch; a text here would be the bare number.
    if (row.kind == RowKind::Color)
        return {};
    if (row.kind == RowKind::DataDdMm)
        return row.shown;
    return row.value;
}

void TForm_EdycjaTabeli::refreshRow(int r)
{
    Row &row = m_rows[size_t(r)];
    if (r > 0 && row.kind == RowKind::DataDdMm) {
        const QDate date = parseValueDate(row.value);
        row.shown = date.isValid() ? polish::locale().toString(date, QStringLiteral("dd MMMM")) : QString();
    }
    if (QTableWidgetItem *item = m_table->item(r, kValueColumn)) {
        item->setText(displayText(r));
        item->setToolTip(row.kind == RowKind::Memo ? htmlHint(row.value) : QString());
    }
}

void TForm_EdycjaTabeli::setRowText(int r, const QString &value, const QString &key, bool withKey)
{
    if (r <= 0 || r >= rowCount() || m_finishing)
        return;
    Row &row = m_rows[size_t(r)];
    const bool changed = row.value != value || (withKey && row.key != key);
    row.value = value;
    if (withKey)
        row.key = key;
    if (r == m_typingRow)
        m_typingRow = -1;
    if (changed) {
        m_modified = true;
        refreshRow(r);
        notifyWatcher(row.field);
    }
}

void TForm_EdycjaTabeli::rowTyped(int r, const QString &text)
{
    if (r <= 0 || r >= rowCount() || m_finishing)
        return;
    m_typingRow = r;
    m_typingText = text;
    notifyWatcher(m_rows[size_t(r)].field);
}

void TForm_EdycjaTabeli::editorClosed(int r)
{
    if (r != m_typingRow || m_finishing)
        return;
    m_typingRow = -1;
    if (r > 0 && r < rowCount())
        notifyWatcher(m_rows[size_t(r)].field);
}

void TForm_EdycjaTabeli::notifyWatcher(const QString &field)
{
    if (!m_watcher || m_watching || m_finishing)
        return;
    m_watching = true;
    m_watcher(*this, field);
    m_watching = false;
}

QString TForm_EdycjaTabeli::liveValue(const QString &field) const
{
    const int r = rowOf(field);
    if (r <= 0)
        return {};
    const Row &row = m_rows[size_t(r)];
    const bool typing = r == m_typingRow && m_table->indexWidget(m_table->model()->index(r, kValueColumn));
    const QString text = typing ? m_typingText : row.value;
    if (row.kind != RowKind::Status)
        return text;
    for (const QString &line : row.choices)
        if (lineLabel(line) == text)
            return lineName(line);
    return {};
}

bool TForm_EdycjaTabeli::setFieldValue(const QString &field, const QString &value)
{
    const int r = rowOf(field);
    if (r <= 0)
        return false;
    const Row &row = m_rows[size_t(r)];
    setRowText(r, row.kind == RowKind::Status ? labelOf(row.choices, value) : value);
    return true;
}

void TForm_EdycjaTabeli::setHint(const QString &text)
{
    if (m_hint->text() == text)
        return;
    m_hint->setText(text);
    // A wrapped label gets no height of its own from the dialog's layout: it is given what its lines need.
    const int width = qMax(m_table->width(), 200);
    m_hint->setMinimumHeight(text.isEmpty() ? 0 : m_hint->heightForWidth(width));
    m_hint->setVisible(!text.isEmpty());
}

QString TForm_EdycjaTabeli::hint() const
{
    return m_hint->text();
}

// Returns -1 for an unknown field. The accessors below answer -1 with empty values, so
// rowValue(field) needs no check of its own.
int TForm_EdycjaTabeli::rowOf(const QString &field) const
{
    for (int r = 0; r < rowCount(); ++r)
        if (m_rows[size_t(r)].field.compare(field, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

QString TForm_EdycjaTabeli::rowValue(const QString &field) const
{
    return rowValue(rowOf(field));
}

QString TForm_EdycjaTabeli::rowCaption(int r) const { return r >= 0 && r < rowCount() ? m_rows[size_t(r)].caption : QString(); }
QString TForm_EdycjaTabeli::rowField(int r) const { return r >= 0 && r < rowCount() ? m_rows[size_t(r)].field : QString(); }
QString TForm_EdycjaTabeli::rowKind(int r) const
{
    if (r < 0 || r >= rowCount())
        return QString();
    const Row &row = m_rows[size_t(r)];
    return row.kind == RowKind::Other ? row.kindWord : rowKindWord(row.kind);
}

RowKind TForm_EdycjaTabeli::rowKindOf(int r) const { return r >= 0 && r < rowCount() ? m_rows[size_t(r)].kind : RowKind::Other; }
QString TForm_EdycjaTabeli::rowValue(int r) const { return r >= 0 && r < rowCount() ? m_rows[size_t(r)].value : QString(); }
QString TForm_EdycjaTabeli::rowKey(int r) const { return r >= 0 && r < rowCount() ? m_rows[size_t(r)].key : QString(); }
QStringList TForm_EdycjaTabeli::rowChoices(int r) const { return r >= 0 && r < rowCount() ? m_rows[size_t(r)].choices : QStringList(); }
int TForm_EdycjaTabeli::rowSize(int r) const { return r >= 0 && r < rowCount() ? m_rows[size_t(r)].size : 0; }

QPushButton *TForm_EdycjaTabeli::rowButton(int r) const
{
    return r >= 0 && r < rowCount() ? m_rows[size_t(r)].button : nullptr;
}

bool TForm_EdycjaTabeli::hasButton(int r) const
{
    return rowButton(r) != nullptr;
}

int TForm_EdycjaTabeli::currentRow() const
{
    return m_table->currentRow();
}

void TForm_EdycjaTabeli::setCurrentRow(int r)
{
    if (r >= 0 && r < rowCount())
        m_table->setCurrentCell(r, kValueColumn);
}

bool TForm_EdycjaTabeli::stepRow(bool next)
{
    // The heading row (0) is never current.
    const int r = currentRow();
    const int to = next ? r + 1 : r - 1;
    if (r < 0 || to < 1 || to >= rowCount())
        return false;
    setCurrentRow(to);
    m_table->setFocus(Qt::TabFocusReason);
    return true;
}

bool TForm_EdycjaTabeli::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_ok || watched == m_cancel)
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool typed = key->key() == Qt::Key_Space || key->key() == Qt::Key_Select
                           || (!key->text().isEmpty() && key->text().at(0).isPrint()
                               && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
        if (typed) {
            if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
                Prompts::instance().beep(Prompts::Beep::Standard);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_EdycjaTabeli::updateSelectionColours()
{
    QWidget *focus = QApplication::focusWidget();
    // In-place editors are children of the table, so the selection stays blue while a cell is
    // being edited.
    const bool focused = focus && (focus == m_table || m_table->isAncestorOf(focus));
    QPalette pal = m_table->palette();
    // Both groups get the same colours, so the selection depends on where the focus is and not on
    // whether the window is active.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::Highlight, focused ? skyBlue() : silver());
        pal.setColor(g, QPalette::HighlightedText, Qt::black);
    }
    if (pal != m_table->palette())
        m_table->setPalette(pal);
}

// --- choosers, text editor, colour, check box ---------------------------------------

void TForm_EdycjaTabeli::rowButtonClicked(int r)
{
    if (!hasButton(r))
        return;
    // showRows() gives buttons to Lookup and Relation rows alone, so anything else that passes the
    // check above is a Relation.
    if (m_rows[size_t(r)].kind == RowKind::Lookup)
        chooseLookup(r);
    else
        chooseRelation(r);
}

void TForm_EdycjaTabeli::chooseLookup(int r)
{
    Row &row = m_rows[size_t(r)];
    qint64 key = row.key.toLongLong();
    const QString keyField = row.lookupKeyField.toUpper();
    std::function<qint64(qint64)> chooser;
    if (keyField == schema::col::STANDARD_ID)
        chooser = Choosers::standard();
    else if (keyField == schema::col::STAWKIVAT_ID)
        chooser = Choosers::vatRate();
    if (chooser) {
        const qint64 chosen = chooser(key);
        if (!isRunning() || r >= rowCount())
            return;
        if (chosen != 0)
            key = chosen;
    }
    // What was added or renamed in the chooser shows at once.
    if (row.lookupList && TDM::exists())
        TDM::instance().ReopenAndLocate(*row.lookupList);
    Row &again = m_rows[size_t(r)];
    rebuildLookupChoices(again);
    const QString keyText = QString::number(key);
    setRowText(r, labelOf(again.choices, keyText), keyText, true);
    m_table->setFocus();
}

void TForm_EdycjaTabeli::chooseRelation(int r)
{
    const Row &row = m_rows[size_t(r)];
    if (row.field.compare(schema::col::KLIENT_ID, Qt::CaseInsensitive) != 0) {
        Prompts::instance().inform(appTitle(),
                                   QStringLiteral("WyborDanychRELATION - Nieznane pole '%1'").arg(row.field));
        return;
    }
    const auto chooser = Choosers::client();
    if (!chooser)
        return;
    const ChosenClient client = chooser(row.key.toLongLong());
    if (!isRunning() || r >= rowCount())
        return;
    if (client.id != 0)
        setRowText(r, client.name, QString::number(client.id), true);
    m_table->setFocus();
}

void TForm_EdycjaTabeli::openMemo(int r, const QString &appended)
{
    if (r <= 0 || r >= rowCount())
        return;
    setCurrentRow(r);
    const Row &row = m_rows[size_t(r)];
    const QRect cell = m_table->visualRect(m_table->model()->index(r, kValueColumn));
    const int size = row.size;
    m_memoRow = r;
    QPointer<TForm_EdycjaTabeli> self(this);
    TForm_EdytorTXT::instance()->open(m_table->viewport(), cell, row.value + appended, size,
                                      [self, r, size](bool accepted, const QString &text) {
        if (!self || !self->isRunning() || self->m_finishing)
            return;
        self->m_memoRow = -1;
        if (accepted)
            self->setRowText(r, size > 0 ? text.left(size) : text);
        // Back on the row at once, so the next key (Tab to the next row) is the grid's.
        self->setCurrentRow(r);
        self->m_table->setFocus(Qt::OtherFocusReason);
        self->m_focusTimer.start();
    });
}

void TForm_EdycjaTabeli::openColor(int r)
{
    // Besides bad row numbers this refuses while the popup is open and for the 100 ms after it
    // closed.
    if (r <= 0 || r >= rowCount() || m_colorTimer.isActive() || m_colorChooser->isPopupVisible())
        return;
    setCurrentRow(r);
    bool ok = false;
    const qlonglong value = m_rows[size_t(r)].value.trimmed().toLongLong(&ok);
    m_colorRow = r;
    m_colorChooser->setGeometry(m_table->visualRect(m_table->model()->index(r, kValueColumn)));
    m_colorChooser->setColor(ok ? quint32(value) : 0);
    m_colorChooser->show();
    m_colorChooser->showPopup();
}

void TForm_EdycjaTabeli::toggleCheckBox(int r)
{
    if (r <= 0 || r >= rowCount())
        return;
    // Whatever is not "T", empty text included, turns into "T", and "T" turns into "N".
    setRowText(r, m_rows[size_t(r)].value == QLatin1String("T") ? QStringLiteral("N") : QStringLiteral("T"));
    m_table->viewport()->update();
}

// --- saving and closing ----------------------------------------------------------------

void TForm_EdycjaTabeli::writeRows()
{
    // Copies the rows into the dataset without posting. It may throw halfway with some fields
    // already set; save() handles that. Row 0, the heading, is skipped.
    fb::Dataset &ds = *m_dataset;
    auto notNumber = [](const QString &text, bool whole) {
        return fb::Error(fb::ErrorKind::Other, whole ? QStringLiteral("'%1' nie jest poprawną liczbą całkowitą").arg(text)
                                                     : QStringLiteral("'%1' nie jest poprawną liczbą").arg(text));
    };
    // Empty text is stored as null, the reverse of what fieldText() does on loading.
    auto text = [](const QString &value) { return value.isEmpty() ? QVariant() : QVariant(value); };
    for (int r = 1; r < rowCount(); ++r) {
        const Row &row = m_rows[size_t(r)];
        if (row.kind == RowKind::ReadOnly)
            continue;
        if (row.kind == RowKind::Lookup) {
            // The key is found again from the label and goes into the key field, not into the
            // lookup field shown. With no match the key field keeps its value.
            const QString key = lookupKeyOf(row, row.value);
            if (key != QLatin1String("0") && !key.isEmpty())
                ds.setValue(row.lookupKeyField, key.toLongLong());
            continue;
        }
        // Calculated fields are for display; their callers read the row itself.
        if (row.calculated || !ds.hasField(row.field))
            continue;
        // Turns the label shown back into its code; a label that is not among the choices has no
        // code and is stored as null.
        if (row.kind == RowKind::Status) {
            QString code;
            for (const QString &line : row.choices)
                if (lineLabel(line) == row.value)
                    code = lineName(line);
            ds.setValue(row.field, text(code));
        } else if (row.kind == RowKind::Integer) {
            bool ok = false;
            const qlonglong n = row.value.trimmed().toLongLong(&ok);
            if (!ok)
                throw notNumber(row.value, true);
            ds.setValue(row.field, n);
        } else if (row.kind == RowKind::Float) {
            Money m;
            // The strict parser is used here, so unreadable text stops the save with a message
            // instead of being stored as an amount.
            if (!tryParseMoney(row.value, m))
                throw notNumber(row.value, false);
            ds.setValue(row.field, QVariant::fromValue(m));
        } else if (row.kind == RowKind::Relation) {
            // No key means no related record, which is stored as null rather than 0.
            if (row.key.trimmed().isEmpty()) {
                ds.setValue(row.field, QVariant());
            } else {
                bool ok = false;
                const qlonglong n = row.key.trimmed().toLongLong(&ok);
                if (!ok)
                    throw notNumber(row.key, true);
                ds.setValue(row.field, n);
            }
        } else {
            // The remaining kinds are handed over as text, dates and the "T" or "N" of a check box
            // included.
            ds.setValue(row.field, text(row.value));
        }
    }
}

void TForm_EdycjaTabeli::commitEditor()
{
    const QModelIndex current = m_table->currentIndex();
    // An open in-place editor is the index widget of the current cell. The cast holds because the
    // constructor installs this very delegate.
    if (QWidget *editor = current.isValid() ? m_table->indexWidget(current) : nullptr)
        static_cast<EdycjaTabeliDelegate *>(m_table->itemDelegate())->commitAndClose(editor);
}

bool TForm_EdycjaTabeli::save()
{
    if (!isRunning() || !m_dataset || !m_dataset->isOpen())
        return false;
    // Must come before the check for empty rows, or a value still in an open editor would be
    // missed and its row reported as missing.
    commitEditor();
    for (int r = 1; r < rowCount(); ++r) {
        const Row &row = m_rows[size_t(r)];
        // Stops at the first required row that is empty and makes it current, so the user can fill
        // it in at once.
        if (row.required && row.value.isEmpty()) {
            Prompts::instance().inform(appTitle(), QStringLiteral("Brak parametru '%1'").arg(row.caption));
            setCurrentRow(r);
            m_table->setFocus();
            return false;
        }
    }
    fb::Dataset &ds = *m_dataset;
    try {
        // Fields first, then post, then commit. The unit is declared inside the try block, so
        // after an exception it is gone before the error is reported.
        UnitOfWork unit(ds.transaction());
        writeRows();
        ds.post();
        unit.commit();
    } catch (const std::exception &e) {
        report(kSaveTag, errorMessage(e));
        // While the dataset is still editing, the failure came before the record was posted, so
        // the dialog stays open and the user can correct the value and try again.
        if (!ds.isEditing()) {
            // Posted but not committed: the record cannot be saved from here any more.
            finish(QDialog::Rejected);
        }
        return false;
    }
    m_modified = false;
    return true;
}

void TForm_EdycjaTabeli::finish(int result)
{
    if (m_finishing)
        return;
    m_finishing = true;
    m_colorChooser->hidePopup();
    m_colorChooser->hide();
    m_colorTimer.stop();
    m_focusTimer.stop();
    if (m_memoRow >= 0) {
        m_memoRow = -1;
        if (TForm_EdytorTXT *memo = TForm_EdytorTXT::instance(); memo->isVisible())
            memo->close();
    }
    if (m_dataset && m_dataset->isEditing())
        m_dataset->cancel();
    clearRows();
    m_watcher = nullptr;
    m_typingRow = -1;
    setHint(QString());
    const QPointer<ListGrid> grid = m_grid;
    m_grid = nullptr;
    m_dataset = nullptr;
    m_modified = false;
    QDialog::done(result);
    if (grid && grid->isVisible() && grid->isEnabled() && grid->focusPolicy() != Qt::NoFocus)
        grid->setFocus();
    m_finishing = false;
}

void TForm_EdycjaTabeli::done(int result)
{
    // accept()/reject() from outside (Esc, tests) end as "OK"/"Anuluj" do.
    if (m_finishing) {
        QDialog::done(result);
        return;
    }
    if (result == QDialog::Accepted) {
        // accept() called from outside has to save first; if that fails the dialog stays open.
        if (save())
            finish(QDialog::Accepted);
    } else {
        finish(QDialog::Rejected);
    }
}

void TForm_EdycjaTabeli::closeEvent(QCloseEvent *event)
{
    // With no run open, or one already ending, there is nothing to ask about or to save.
    if (!isRunning() || m_finishing) {
        QDialog::closeEvent(event);
        return;
    }
    // Commits a half-typed value first, so that it counts in m_modified and the question is asked.
    commitEditor();
    // Yes closes the window even when the save failed (as not saved).
    bool saved = false;
    if (m_modified && !closeAfterAskingToSave(appTitle(), [&] { saved = save(); return true; })) {
        event->ignore();
        return;
    }
    // saved is true only after a save that went through, so refusing to save and a failed save
    // both end as rejected.
    finish(saved ? QDialog::Accepted : QDialog::Rejected);
    event->accept();
}

} // namespace hv
