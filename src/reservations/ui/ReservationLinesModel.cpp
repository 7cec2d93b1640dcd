#include "reservations/ui/ReservationLinesModel.h"

#include "data/Codes.h"
#include "data/PolishFormat.h"
#include "reservations/ReservationEdit.h"
#include "reservations/ui/TForm_Rezerwacja.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpressionValidator>
#include <QSpinBox>

#include <algorithm>

namespace hv {

namespace {

using F = TForm_Rezerwacja;

// Takes red from the lowest byte and blue from the third, the reverse of Qt's own RGB order:
// 0xFF8000 gives red 0, green 128, blue 255.
QColor fromBgr(quint32 c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

// --- model -----------------------------------------------------------------------

ReservationLinesModel::ReservationLinesModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

// Null empties the table. Lines are later read through this pointer, so set null or another edit
// before the current one is destroyed. The cached count changes between the begin and end calls,
// as a model reset requires.
void ReservationLinesModel::setEdit(ReservationEdit *edit)
{
    beginResetModel();
    m_edit = edit;
    m_rows = edit ? edit->lineCount() : 0;
    endResetModel();
}

void ReservationLinesModel::refresh()
{
    const int rows = m_edit ? m_edit->lineCount() : 0;
    // Only a changed count causes a reset, because a reset makes the views drop their selection
    // and current cell. With an equal count the rows are merely announced as changed, even if one
    // line was deleted and another added in between.
    if (rows != m_rows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    // An empty table has no valid corner indexes to announce.
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, F::ColumnCount - 1));
}

int ReservationLinesModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : m_rows;
}

int ReservationLinesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : F::ColumnCount;
}

QString ReservationLinesModel::columnHeader(int column)
{
    switch (column) {
    case F::ColNumer: return QStringLiteral("Numer");
    case F::ColStandard: return QStringLiteral("Standard");
    case F::ColData1: return QStringLiteral("Data 1");
    case F::ColData2: return QStringLiteral("Data 2");
    case F::ColDni: return QStringLiteral("Dni");
    case F::ColMiejsc: return QStringLiteral("Miejsc");
    case F::ColOsob: return QStringLiteral("Osób");
    case F::ColWyliczone: return QStringLiteral("Wyliczone");
    case F::ColRabat: return QStringLiteral("Rabat");
    case F::ColNetto: return QStringLiteral("Netto");
    case F::ColStawkaVat: return QStringLiteral("Stawka VAT");
    case F::ColKwotaVat: return QStringLiteral("Kwota VAT");
    case F::ColBrutto: return QStringLiteral("Brutto");
    case F::ColMeldunek: return QStringLiteral("Meldunek");
    default: return QString();
    }
}

QVariant ReservationLinesModel::data(const QModelIndex &index, int role) const
{
    // Both counts are checked because the edit can gain or lose lines before refresh() runs: the
    // edit's count keeps line() within range, the cached one is what the views have been told.
    if (!m_edit || !index.isValid() || index.row() >= m_edit->lineCount() || index.row() >= m_rows)
        return {};
    const ReservationLine &l = m_edit->line(index.row());
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (c) {
        case F::ColNumer: return l.room.numer;
        case F::ColStandard: return l.room.standardName;
        case F::ColData1: return formatDate(l.data1);
        case F::ColData2: return formatDate(l.data2);
        case F::ColDni: return l.nights();
        case F::ColMiejsc: return l.placesText();
        case F::ColOsob: return l.persons;
        case F::ColWyliczone: return formatMoney(l.amounts.wylicz);
        case F::ColRabat: return formatMoney(l.amounts.rabat) + QStringLiteral(" %");
        case F::ColNetto: return formatMoney(l.amounts.netto);
        case F::ColStawkaVat: return l.amounts.svat;
        case F::ColKwotaVat: return formatMoney(l.amounts.vat);
        case F::ColBrutto: return formatMoney(l.amounts.brutto);
        case F::ColMeldunek: return checkInName(l.checkIn);
        default: return {};
        }
    // The editors load these values and setModelData compares against them. Dates and whole
    // numbers keep their type, while amounts are text, because their editor is a line edit that
    // returns text.
    case Qt::EditRole:
        switch (c) {
        case F::ColData1: return l.data1;
        case F::ColData2: return l.data2;
        case F::ColDni: return l.nights();
        case F::ColOsob: return l.persons;
        case F::ColRabat: return formatMoneyEdit(l.amounts.rabat);
        case F::ColNetto: return formatMoneyEdit(l.amounts.netto);
        case F::ColBrutto: return formatMoneyEdit(l.amounts.brutto);
        default: return data(index, Qt::DisplayRole);
        }
    case Qt::TextAlignmentRole:
        switch (c) {
        case F::ColNumer:
        case F::ColStandard:
        case F::ColMeldunek:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        case F::ColData1:
        case F::ColData2:
        case F::ColDni:
        case F::ColMiejsc:
        case F::ColOsob:
        case F::ColStawkaVat:
            return int(Qt::AlignCenter);
        default:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        }
    case Qt::ForegroundRole:
        if (c == F::ColMeldunek)
            return fromBgr(checkInColor(l.checkIn));
        return {};
    case Qt::ToolTipRole:
    // Tooltip and note share one source, so a cell painted with the red corner also has the
    // tooltip that explains it. Without a note function the text is empty and no corner is drawn.
    case NoteRole:
        return m_notes ? m_notes(index.row(), c) : QString();
    // Both painting and click handling in the delegate ask this role, so a button is drawn exactly
    // where it can be clicked. These three columns are not editable in flags().
    case ButtonRole:
        return c == F::ColNumer || c == F::ColWyliczone || c == F::ColMeldunek;
    default:
        return {};
    }
}

bool ReservationLinesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !m_handler)
        return false;
    // The handler decides whether the value is accepted. No dataChanged is emitted here: one
    // edited cell can alter others, as a new arrival moves the departure, so the row is repainted
    // through refresh().
    return m_handler(index.row(), index.column(), value);
}

QVariant ReservationLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return columnHeader(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ReservationLinesModel::flags(const QModelIndex &index) const
{
    // Each column made editable here needs its own editor in createEditor and a matching EditRole
    // value in data(), or the unchanged-value test in setModelData stops working for it.
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    switch (index.column()) {
    case F::ColData1:
    case F::ColData2:
    case F::ColDni:
    case F::ColOsob:
    case F::ColRabat:
    case F::ColNetto:
    case F::ColBrutto:
        f |= Qt::ItemIsEditable;
        break;
    default:
        break;
    }
    return f;
}

// --- delegate --------------------------------------------------------------------

ReservationLinesDelegate::ReservationLinesDelegate(QObject *parent)
    : TabOutDelegate(parent)
{
}

QRect ReservationLinesDelegate::buttonRect(const QRect &cell)
{
    // QRect::right() is the last pixel inside the cell, hence the + 1. In a cell spanning 0 to 99,
    // a button width of 20 gives pixels 80 to 98, leaving the last column and one row above and
    // below free.
    return QRect(cell.right() - kButtonWidth + 1, cell.top() + 1, kButtonWidth - 1, cell.height() - 2);
}

QWidget *ReservationLinesDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                                const QModelIndex &index) const
{
    switch (index.column()) {
    case F::ColData1:
    case F::ColData2: {
        auto *e = new QDateEdit(parent);
        e->setObjectName(QStringLiteral("Editor_") + ReservationLinesModel::columnHeader(index.column()));
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        return e;
    }
    case F::ColDni:
    case F::ColOsob: {
        auto *e = new QSpinBox(parent);
        e->setObjectName(QStringLiteral("Editor_") + ReservationLinesModel::columnHeader(index.column()));
        // Limits what can be typed; setEditorData widens the range when the stored value lies
        // outside it.
        e->setRange(1, 100);
        e->setAlignment(Qt::AlignCenter);
        return e;
    }
    case F::ColRabat:
    case F::ColNetto:
    case F::ColBrutto: {
        // The pattern also matches empty text and a lone separator, so the handler can receive
        // either. The validator has the editor as its parent and is deleted with it.
        auto *e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("Editor_") + ReservationLinesModel::columnHeader(index.column()));
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // positive amounts only: digits grouped by spaces (the non-breaking one
        // the program writes among them) with one decimal separator
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 \\x{00A0}]*([.,][0-9]{0,4})?")), e));
        return e;
    }
    default:
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
}

void ReservationLinesDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant v = index.data(Qt::EditRole);
    if (auto *d = qobject_cast<QDateEdit *>(editor))
        d->setDate(v.toDate());
    else if (auto *s = qobject_cast<QSpinBox *>(editor)) {
        // A stored value outside 1..100 (a long stay) is shown as it is:
        // clamped, merely leaving the cell would post the clamped value.
        const int value = v.toInt();
        // The range has to be widened before setValue(), which clamps to it: 120 nights turn
        // 1..100 into 1..120, and 0 turns it into 0..100.
        s->setRange(std::min(s->minimum(), value), std::max(s->maximum(), value));
        s->setValue(value);
    } else if (auto *l = qobject_cast<QLineEdit *>(editor))
        l->setText(v.toString());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void ReservationLinesDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // Unchanged values are not posted: leaving a cell must not count as an edit.
    const QVariant old = index.data(Qt::EditRole);
    QVariant v;
    if (auto *d = qobject_cast<QDateEdit *>(editor))
        v = d->date();
    else if (auto *s = qobject_cast<QSpinBox *>(editor)) {
        // Takes in text that was typed but not yet turned into a value, so that value() returns
        // what the user sees.
        s->interpretText();
        v = s->value();
    } else if (auto *l = qobject_cast<QLineEdit *>(editor)) {
        v = l->text();
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // Each editor yields the same type as EditRole, so the comparison is direct. Amounts are
    // compared as text, so the same sum written differently counts as a change.
    if (v == old)
        return;
    model->setData(index, v, Qt::EditRole);
}

void ReservationLinesDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool button = index.data(ReservationLinesModel::ButtonRole).toBool();
    QStyleOptionViewItem opt(option);
    // Narrows only the copy, so the text ends before the button while option.rect still gives the
    // full cell for placing the button and the corner.
    if (button)
        opt.rect.setRight(opt.rect.right() - kButtonWidth);
    QStyledItemDelegate::paint(painter, opt, index);

    if (button) {
        const QRect r = buttonRect(option.rect);
        QStyleOptionButton b;
        b.rect = r;
        b.state = QStyle::State_Enabled | QStyle::State_Raised;
        const QWidget *w = option.widget;
        // The option may come without a widget; the application's style then draws the button.
        QStyle *style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButtonBevel, &b, painter, w);
        // The painter is shared with the cells drawn afterwards, so the pen is restored once the
        // glyph is done.
        painter->save();
        painter->setPen(option.palette.color(QPalette::ButtonText));
        QString glyph = QStringLiteral("···");
        if (index.column() == F::ColWyliczone)
            glyph = QStringLiteral("=");
        else if (index.column() == F::ColMeldunek)
            glyph = QStringLiteral("▾");
        painter->drawText(r, Qt::AlignCenter, glyph);
        painter->restore();
    }

    if (!index.data(ReservationLinesModel::NoteRole).toString().isEmpty()) {
        // a note: the red corner of a commented cell
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        QPainterPath corner;
        // The triangle has 7-pixel legs and moves left by the button's width, so the button does
        // not hide it. With a right edge of 99 and a button width of 20 it runs from 72 to 79.
        corner.moveTo(r.right() - 7 - (button ? kButtonWidth : 0), r.top());
        corner.lineTo(r.right() - (button ? kButtonWidth : 0), r.top());
        corner.lineTo(r.right() - (button ? kButtonWidth : 0), r.top() + 7);
        corner.closeSubpath();
        painter->fillPath(corner, QColor(Qt::red));
        painter->restore();
    }
}

bool ReservationLinesDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                           const QModelIndex &index)
{
    if (index.data(ReservationLinesModel::ButtonRole).toBool()
        && (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonDblClick)) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton && buttonRect(option.rect).contains(me->position().toPoint())) {
            if (event->type() == QEvent::MouseButtonRelease)
                emit buttonClicked(index.row(), index.column());
            return true;
        }
    }
    return TabOutDelegate::editorEvent(event, model, option, index);
}

} // namespace hv
