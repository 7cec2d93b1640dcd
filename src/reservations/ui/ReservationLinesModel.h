#pragma once

#include <QAbstractTableModel>
#include "ui/grid/TabOutDelegate.h"

#include <QStyledItemDelegate>
#include <functional>

namespace hv {

class ReservationEdit;

// The lines grid of the reservation editor over the open ReservationEdit:
// one row per line in ID order, the columns of TForm_Rezerwacja::Column.
// Display texts are formatted here; an edited cell goes to the editor's
// handler, which applies the column's follow-up rule.
class ReservationLinesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        NoteRole = Qt::UserRole + 1,   // the cell's note text (line checks)
        ButtonRole,                    // true on cells with a button (Numer, Wyliczone, Meldunek)
    };

    explicit ReservationLinesModel(QObject *parent = nullptr);

    void setEdit(ReservationEdit *edit);
    ReservationEdit *edit() const { return m_edit; }
    // (row, column, value) -> accepted
    void setEditHandler(std::function<bool(int, int, const QVariant &)> handler) { m_handler = std::move(handler); }
    void setNoteSource(std::function<QString(int, int)> notes) { m_notes = std::move(notes); }

    // The lines changed: every row is read again.
    void refresh();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    static QString columnHeader(int column);

private:
    ReservationEdit *m_edit = nullptr;
    std::function<bool(int, int, const QVariant &)> m_handler;
    std::function<QString(int, int)> m_notes;
    int m_rows = 0;
};

// In-place editors of the lines grid (date pickers, spin editors 1..100,
// amount fields) and the cell buttons ("···", the calculator, the check-in
// menu), painted at the cell's right edge; notes show as a red corner.
// Tab in an editor takes the value and leaves the grid.
class ReservationLinesDelegate : public TabOutDelegate
{
    Q_OBJECT

public:
    static constexpr int kButtonWidth = 18;

    explicit ReservationLinesDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    static QRect buttonRect(const QRect &cell);

signals:
    void buttonClicked(int row, int column);
};

} // namespace hv
