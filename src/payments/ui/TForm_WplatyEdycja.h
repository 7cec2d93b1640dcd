#pragma once

#include "payments/Settlement.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace hv {

// "Edycja wpłaty": one payment of a client against one of the client's open
// obligations. Saving stores the payment and settles its booking in one unit.
class TForm_WplatyEdycja : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_WplatyEdycja(QWidget *parent = nullptr);

    // Edits payment (id 0: a new one). clientId or bookingId 0: to be chosen
    // here. notify in: the notification is on; out: it is to be sent. Returns
    // the booking of the saved payment, 0 when nothing was saved.
    qint64 execute(payments::Payment &payment, qint64 clientId, qint64 bookingId, const QString &clientName,
                   const QString &email, bool &notify);

    // The message of the first rule the payment breaks, empty when none.
    QString validationMessage() const;
    bool isModified() const { return m_modified; }

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void cancel();
    void chooseClient();
    void fillObligations();
    void selectObligation(int index);
    bool save();
    // Shows an amount the program chose (the stored one or the limit).
    void showAmount(Money value);
    // The amount typed, or the one shown by showAmount while its text stands:
    // a stored 1 582,1250 is not cut to the 1 582,13 on screen.
    Money amount() const;

    QLineEdit *m_id = nullptr;
    QLineEdit *m_client = nullptr;
    QToolButton *m_clientButton = nullptr;
    QComboBox *m_obligations = nullptr;
    QDateEdit *m_date = nullptr;
    QLineEdit *m_amount = nullptr;
    QLineEdit *m_note = nullptr;
    QCheckBox *m_notify = nullptr;
    QPushButton *m_ok = nullptr;

    payments::Payment m_payment;
    qint64 m_clientId = 0;
    qint64 m_savedBooking = 0;
    Money m_limit;
    Money m_shownAmount;
    QString m_shownAmountText;
    bool m_bookingGiven = false;
    bool m_modified = false;
    bool m_loading = false;
    bool m_closingChecked = false;
};

} // namespace hv
