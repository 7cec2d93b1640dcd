#pragma once

#include <QDialog>

namespace hv {

namespace fb { class Dataset; }

// "Edycja faktury": edits the invoice list's current row in place (header
// fields, lines from stays or from a pro-forma, closed and paid flags) and
// prints it. Modal; its work is committed through units of work.
class TForm_FakturyEdycja : public QDialog
{
public:
    explicit TForm_FakturyEdycja(QWidget *parent = nullptr);
    ~TForm_FakturyEdycja() override;

    // Shows the editor for the list's current row; with proformaId (not 0) the
    // pro-forma's lines are copied in first. The row is in edit mode when the
    // invoice is open. Returns when the editor closes (the header saved).
    int Open(fb::Dataset &invoices, qint64 proformaId);

    // Prints the list's current row (its ID given) through the print window
    // without showing the editor. fromList selects the error tag.
    void Print(fb::Dataset &invoices, qint64 invoiceId, bool fromList = true);
};

} // namespace hv
