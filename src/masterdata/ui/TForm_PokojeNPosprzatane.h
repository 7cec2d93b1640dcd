#pragma once

#include "ui/SingleInstance.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QAction;
class QToolButton;

namespace hv {

namespace fb { class Dataset; }
class ListGrid;

// The housekeeping view: the rooms still to be cleaned (optionally only
// those in use), each with a tick box that marks it cleaned at once.
class TForm_PokojeNPosprzatane : public QDialog, public SingleInstance<TForm_PokojeNPosprzatane>
{
    Q_OBJECT

public:
    explicit TForm_PokojeNPosprzatane(QWidget *parent = nullptr);
    ~TForm_PokojeNPosprzatane() override;

    // The program's one instance (created at start-up).
    using SingleInstance::instance;

    // Shows the window modally with both filter buttons pressed.
    void execute();
    // What execute does before and after the modal loop.
    void openWindow();
    void closeWindow();

    // Reads the list for the state of the two buttons.
    void reload();
    // Turns the current room's POSPRZATANY over ("T" <-> "N") and commits at
    // once; the row stays listed until the next load.
    void toggleCurrent();
    // "Drukuj...": the listed rooms through the print window.
    void print();

    ListGrid *grid() const { return m_grid; }
    fb::Dataset *dataset() const { return m_dataset.get(); }
    QToolButton *notCleanedButton() const { return m_notCleaned; }
    QToolButton *activeButton() const { return m_active; }

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ensureDataset();

    std::unique_ptr<fb::Dataset> m_dataset;   // sqlPokojeNP
    ListGrid *m_grid = nullptr;
    QToolButton *m_notCleaned = nullptr;
    QToolButton *m_active = nullptr;
    QAction *aDrukuj = nullptr;
    bool m_opened = false;
};

} // namespace hv
