#pragma once

#include "invoicing/InvoiceFigures.h"
#include "invoicing/InvoiceTypes.h"

#include <QDialog>
#include <array>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace hv {

namespace fb { class Dataset; }
namespace invoicing { class InvoiceEdit; }
class CorrectedLineDialog;
class ListGrid;
class TForm_ZobowNFaktur;

// "Edycja faktury": shows the invoice of the list's current row (header
// fields, lines from stays or from a pro-forma, closed and paid flags) and
// prints it. A correction also shows what it corrects, its reason and
// effect, and changes its lines after the change ("Zmień pozycję", F2). Modal. What the user does is handed to an invoicing::InvoiceEdit,
// which holds the rules and stores; the window shows its values.
class TForm_FakturyEdycja : public QDialog
{
public:
    explicit TForm_FakturyEdycja(QWidget *parent = nullptr);
    ~TForm_FakturyEdycja() override;

    // Shows the editor for the list's current row; with proformaId (not 0) the
    // pro-forma's lines are copied in first. The list hands the row in edit
    // mode when the invoice is open; the editor does not write it but stores
    // through its InvoiceEdit. Returns when the editor closes (the header
    // saved, the list read again on the row).
    //
    // Creating a VAT invoice from a pro-forma (invoicing::createDocument)
    // already copies the pro-forma's lines in the creating unit; an invoice
    // that has lines when it opens is therefore not copied into again, only an
    // empty one is.
    int Open(fb::Dataset &invoices, qint64 proformaId);

    // Prints the list's current row (its ID given) through the print window
    // without showing the editor. fromList selects the error tag.
    void Print(fb::Dataset &invoices, qint64 invoiceId, bool fromList = true);

    // What the window shows and does, for tests.
    fb::Dataset *lines() const;
    ListGrid *grid() const { return m_grid; }
    const invoicing::InvoiceFigures &totals() const;
    bool isEditable() const;
    QLabel *typeLabel() const { return m_typeLabel; }
    QLineEdit *numberEdit() const { return m_number; }
    QLineEdit *clientEdit() const { return m_client; }
    QDateEdit *issuedEdit() const { return m_issued; }
    QDateEdit *soldEdit() const { return m_sold; }
    QDateEdit *dueEdit() const { return m_due; }
    QSpinBox *daysEdit() const { return m_days; }
    QLineEdit *currencyEdit() const { return m_currency; }
    QComboBox *paymentBox() const { return m_payment; }
    QCheckBox *closedBox() const { return m_closed; }
    QCheckBox *paidBox() const { return m_paid; }
    QCheckBox *receiptBox() const { return m_receipt; }
    QLabel *paidOnLabel() const { return m_paidOn; }
    QLabel *stateLabel() const { return m_state; }
    // The footer's rows per VAT rate: five cells each, as the footer.
    int rateRowCount() const { return int(m_rateCells.size()); }
    QLabel *rateCell(int row, int index) const { return m_rateCells[row][index]; }
    QPushButton *printButton() const { return m_printButton; }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QAction *printAction() const { return aDrukuj; }
    QAction *addAction() const { return aDodaj; }
    QAction *deleteAction() const { return aUsun; }
    QAction *correctLineAction() const { return aZmienPozycje; }
    QLineEdit *reasonEdit() const { return m_reason; }
    QComboBox *effectBox() const { return m_effect; }
    QLabel *correctedLabel() const { return m_corrected; }
    CorrectedLineDialog *correctedLineDialog() const { return m_lineDialog; }
    QLabel *footerCell(int index) const { return m_footer[index]; }
    TForm_ZobowNFaktur *staysWindow() const { return m_stays; }

public slots:
    void addLines();      // "Dodaj pozycję"
    void deleteLine();    // "Usuń"
    void printInvoice();  // "Drukuj..."
    void correctLine();   // "Zmień pozycję" of a correction

protected:
    void done(int result) override;

private:
    QWidget *createHeader();
    QWidget *createFooter();
    void setUpGrid(bool correction = false, bool lineAmounts = true);
    void takeCorrectionHeader();
    int finishOpen(int result);
    void showHeader();
    void showLines();
    void readTotals();
    void showTotals();
    void layoutFooter();
    void updateActions();
    void onClosedClicked();
    void onPaidClicked(bool checked);
    void onReceiptClicked(bool checked);
    void onDaysChanged(int days);
    void onDueChanged();
    void storeLineEdit();
    void print(fb::Dataset &invoices, const QString &tag);

    QLabel *m_typeLabel = nullptr;
    QLabel *m_corrected = nullptr;
    QLineEdit *m_reason = nullptr;
    QComboBox *m_effect = nullptr;
    QWidget *m_correctionRow = nullptr;
    QPushButton *m_correctButton = nullptr;
    QAction *aZmienPozycje = nullptr;
    CorrectedLineDialog *m_lineDialog = nullptr;
    QLineEdit *m_number = nullptr;
    QLineEdit *m_client = nullptr;
    QDateEdit *m_issued = nullptr;
    QDateEdit *m_sold = nullptr;
    QDateEdit *m_due = nullptr;
    QSpinBox *m_days = nullptr;
    QLineEdit *m_currency = nullptr;
    QComboBox *m_payment = nullptr;
    QCheckBox *m_closed = nullptr;
    QCheckBox *m_paid = nullptr;
    QCheckBox *m_receipt = nullptr;
    QLabel *m_paidOn = nullptr;
    QLabel *m_state = nullptr;
    QWidget *m_ratePanel = nullptr;
    std::vector<std::array<QLabel *, 5>> m_rateCells;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QAction *aDrukuj = nullptr;
    QAction *aDodaj = nullptr;
    QAction *aUsun = nullptr;
    ListGrid *m_grid = nullptr;
    QLabel *m_footer[5] = {};
    TForm_ZobowNFaktur *m_stays = nullptr;

    fb::Dataset *m_invoices = nullptr;
    std::unique_ptr<invoicing::InvoiceEdit> m_edit;   // while shown
    bool m_loading = false;
    bool m_lineEdited = false;   // a line is being renamed in the grid
    bool m_saveFailed = false;   // closing failed once: the next close goes without saving
};

} // namespace hv
