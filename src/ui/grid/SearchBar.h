#pragma once

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace hv {

class ListGrid;

// A small find bar a list window places above its grid (hidden until
// "Ctrl+F"): what is typed finds the first row of the grid's current column
// beginning with it and becomes the grid's search text; Enter goes back to
// the grid; the box turns pink while nothing matches.
class SearchBar : public QWidget
{
    Q_OBJECT

public:
    explicit SearchBar(ListGrid *grid, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_edit; }
    ListGrid *grid() const { return m_grid; }
    // Shows the bar and puts the focus in its field (its text selected).
    void open();
    // Hides the bar and gives the focus back to the grid.
    void close();
    bool hasMatch() const { return m_match; }

signals:
    void closed();

private:
    void onEdited(const QString &text);
    void setMatch(bool match);

    QPointer<ListGrid> m_grid;
    QLineEdit *m_edit;
    QToolButton *m_closeButton;
    bool m_match = true;
};

} // namespace hv
