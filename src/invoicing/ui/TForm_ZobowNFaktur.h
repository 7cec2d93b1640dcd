#pragma once

#include "invoicing/InvoiceTypes.h"
#include "invoicing/StayLines.h"

#include <QDialog>
#include <QList>

class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace hv {

// "Niefakturowane zobowiązania klienta": the client's stays on no invoice and
// no pro-forma, as proposed invoice lines, every one chosen at first. The user
// unticks what is not to be invoiced now.
class TForm_ZobowNFaktur : public QDialog
{
    Q_OBJECT
public:
    // Grid columns: the choice, what tells the stays apart, then the line.
    enum Column {
        CheckColumn,
        RoomColumn,
        ArrivalColumn,
        DepartureColumn,
        NightsColumn,
        Name1Column,
        Name2Column,
        PkwiuColumn,
        NetColumn,
        VatColumn,
        GrossColumn,
        ColumnCount
    };

    explicit TForm_ZobowNFaktur(QWidget *parent = nullptr);
    ~TForm_ZobowNFaktur() override;

    // Fills list with the client's stays and shows the window modally. On OK
    // the list holds only the chosen records, in their order; the result is
    // QDialog::Accepted or Rejected.
    int Open(QList<invoicing::TZobow> &list, qint64 clientId, const QString &clientName);

    // "Przeładuj": reads the stays again, every one chosen.
    void reload();
    // Ticks or unticks a data row (an empty row stays as it is).
    void toggle(int row);
    bool isChosen(int row) const;
    int rowCount() const;

    QTableView *grid() const { return m_grid; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *reloadButton() const { return m_reload; }
    QLineEdit *clientEdit() const { return m_client; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillGrid();
    // Widens the room, name and code columns to their longest text.
    void fitTextColumns();
    // Widens the window so that every column shows, as far as the screen allows.
    void widenToTheGrid();
    void updateOk();
    void acceptChosen();

    QLineEdit *m_client = nullptr;
    QPushButton *m_reload = nullptr;
    QTableView *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;

    int m_leastWidths[ColumnCount] = {};

    QList<invoicing::TZobow> *m_list = nullptr;
    // The stays behind the list's records, position for position.
    QList<invoicing::UninvoicedStay> m_stays;
    qint64 m_clientId = 0;
};

} // namespace hv
