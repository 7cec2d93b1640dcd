/*
 * Drives the grid's type-to-find from a line edit. Each edit by the user runs onEdited(), which
 * looks up a row, moves the grid there, stores the search text in the grid and records through
 * setMatch() whether anything was found. Closing the bar leaves that search text in place.
 */
#include "ui/grid/SearchBar.h"

#include "ui/grid/ListGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace hv {

SearchBar::SearchBar(ListGrid *grid, QWidget *parent)
    : QWidget(parent)
    , m_grid(grid)
    , m_edit(new QLineEdit(this))
    , m_closeButton(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    auto *label = new QLabel(QStringLiteral("Szukaj:"), this);
    label->setBuddy(m_edit);
    m_edit->setClearButtonEnabled(true);
    m_edit->setPlaceholderText(QStringLiteral("Szukany tekst"));
    m_closeButton->setText(QStringLiteral("✕"));
    m_closeButton->setToolTip(QStringLiteral("Zamknij"));
    m_closeButton->setAutoRaise(true);
    layout->addWidget(label);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_closeButton);
    setFocusProxy(m_edit);
    hide();

    connect(m_edit, &QLineEdit::textEdited, this, &SearchBar::onEdited);
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        if (m_grid)
            m_grid->setFocus(Qt::OtherFocusReason);
    });
    connect(m_closeButton, &QToolButton::clicked, this, &SearchBar::close);
}

void SearchBar::open()
{
    show();
    m_edit->setFocus(Qt::ShortcutFocusReason);
    m_edit->selectAll();
}

void SearchBar::close()
{
    // Read before hide(), since afterwards isVisible() is false and closed() would not be emitted.
    const bool wasVisible = isVisible();
    hide();
    if (m_grid)
        m_grid->setFocus(Qt::OtherFocusReason);
    if (wasVisible)
        emit closed();
}

void SearchBar::onEdited(const QString &text)
{
    if (!m_grid)
        return;
    if (text.isEmpty()) {
        m_grid->clearSearchText();
        setMatch(true);
        return;
    }
    // Searching restarts at row 0 on every edit, so shortening the text can lead back to an
    // earlier row.
    const int row = m_grid->findRow(text, 0, false);
    if (row >= 0 && m_grid->goToRow(row)) {
        // The search text takes the cell's own letter case: typing "ko" on a cell "Kowal" stores
        // "Ko".
        m_grid->setSearchText(m_grid->cellText(row, m_grid->currentField()).left(text.size()));
        setMatch(true);
    } else {
        // "Next match" keeps looking for what was typed.
        m_grid->setSearchText(text);
        setMatch(false);
    }
}

void SearchBar::setMatch(bool match)
{
    m_match = match;
    m_edit->setStyleSheet(match ? QString() : QStringLiteral("QLineEdit { background: #ffd8d8; }"));
}

} // namespace hv
