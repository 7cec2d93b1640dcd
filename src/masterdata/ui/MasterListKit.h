#pragma once

#include "core/SettingsParticipant.h"
#include "ui/grid/CellPainter.h"

#include <QIcon>
#include <QString>
#include <QStyle>
#include <exception>
#include <functional>
#include <memory>

class QAction;
class QToolBar;
class QWidget;

namespace hv {

namespace fb { class Dataset; }
class TForm_1HV2;

// Small pieces shared by the master-data list windows.
namespace masterlist {

// An action of a window, named for tests and settings ("aDodaj").
QAction *makeAction(QWidget *owner, const char *name, const QString &caption, const QIcon &icon = QIcon());
QIcon themed(const QWidget *w, const char *themeName, QStyle::StandardPixmap fallback);
QString errorText(const std::exception &e);
// Reports an error under tag; nothing while the data module does not exist.
void report(const char *tag, const std::exception &e);
// Closes a dataset and lets go of its prepared statements, so that none of
// them outlives a reconnection (the next open prepares anew on whatever
// transaction the dataset is given). A failure is reported under tag.
void closeReporting(fb::Dataset *dataset, const QString &tag);
// Rolls the shared transaction back with context retained; a failure there
// is swallowed because the caller reports the error that led to it.
void rollbackShared();
// Empties the main window's settings slot if it still holds this window
// (mainWindow is null while the main window tears down its children).
void releaseSettingsSlot(TForm_1HV2 *mainWindow, SettingsSlot slot, const SettingsParticipant *window);
// A tool bar of text-beside-icon buttons.
QToolBar *makeToolBar(QWidget *owner);
// "T" of a row's flag field (AKTYWNY) in the dataset behind a grid cell.
bool rowFlagSet(const fb::Dataset *dataset, int row, const QString &field);

} // namespace masterlist

// Writes the cells of some rows in grey (rooms not in use), then draws them
// with the inner painter or as text. The focused cell keeps the selection's
// text colour so that it stays readable.
class GreyRowPainter : public CellPainter
{
public:
    using RowTest = std::function<bool(const QModelIndex &index)>;

    explicit GreyRowPainter(RowTest greyed, std::shared_ptr<CellPainter> inner = nullptr);
    void paint(const CellContext &cell) const override;

    static QColor grey() { return QColor(128, 128, 128); }

private:
    RowTest m_greyed;
    std::shared_ptr<CellPainter> m_inner;
};

} // namespace hv
