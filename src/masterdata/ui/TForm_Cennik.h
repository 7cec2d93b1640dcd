#pragma once

#include "masterdata/PriceList.h"
#include "ui/SingleInstance.h"

#include <QDialog>
#include <QPointer>
#include <array>
#include <memory>

class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;

namespace hv {

namespace fb { class Dataset; }

// The price-list window (table CENNIK): for every standard (rows) and season
// (columns) the price of a place or room and the price of an extra bed, on
// two pages, saved all at once.
class TForm_Cennik : public QDialog, public SingleInstance<TForm_Cennik>
{
    Q_OBJECT

public:
    explicit TForm_Cennik(QWidget *parent = nullptr);
    ~TForm_Cennik() override;

    // The program's one instance: the one main() created, else one made now.
    static TForm_Cennik *instance();

    // Reloads everything and shows the window modally.
    void execute();

    // The price-list rows of a deleted season or standard, removed in the
    // shared transaction without committing (the caller commits or rolls
    // back); failures are reported ("UC.UPSez.320" / "UC.UPStd.339").
    static bool UsunCennikSezonu(qint64 seasonId);
    static bool UsunCennikStandardu(qint64 standardId);

    // Writes every (season, standard) pair and commits; on failure rolls the
    // whole save back and reports it ("UC.ZD.227"). Only a save that went
    // through clears the modified flag: after a failure the window stays open
    // with the changes, and closing it asks again.
    bool save();
    // Reads seasons, standards and prices into the tables (what opening does).
    void load();

    bool isModified() const { return m_modified; }
    const PriceTable &priceTable() const { return m_table; }
    QTabWidget *pages() const { return m_pages; }
    QTableWidget *table(int page) const { return m_tables.at(size_t(page)); }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createLayout();
    void fillTables();
    void sizeWindow();
    void release();
    void onItemChanged(int page, QTableWidgetItem *item);
    void mirrorSelection(int fromPage);
    void onOk();
    void onCancel();

    PriceTable m_table;
    std::unique_ptr<fb::Dataset> m_rows;   // sqlCennik, open while the window is
    QTabWidget *m_pages = nullptr;
    std::array<QTableWidget *, PriceTable::kPages> m_tables{};
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_modified = false;
    bool m_filling = false;
    bool m_mirroring = false;
};

} // namespace hv
