#pragma once

#include "invoicing/ksef/CertificateChoice.h"
#include "parameters/ParameterValues.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace hv {

// The parameters window's "KSeF" page: the environment the codes point into,
// the basis of the VAT exemption, the KSeF payment form of each payment
// method and this workstation's Offline certificate. The certificate is not
// a shared parameter: it is kept, sealed for this computer, when the window's
// OK saves (saveCertificate), and dropped by any other closing.
class KsefPage : public QWidget
{
    Q_OBJECT
public:
    explicit KsefPage(QWidget *parent = nullptr);

    static constexpr int kBasisLength = 256;   // what the structure's text field takes

    // The shared values into the fields, the methods of the invoice page
    // first; the certificate as kept on this workstation.
    void fill(const parameters::ParameterValues &values);
    void readInto(parameters::ParameterValues &values) const;
    // The invoice page's payment methods changed: one row each, a method
    // kept keeps its form.
    void setPaymentMethods(const QString &methodLines);

    // Chooses a certificate and its key (asking through Prompts); shown at once, kept by saveCertificate().
    void chooseCertificate();
    // Forgets the certificate at the next save.
    void removeCertificate();
    bool certificateChanged() const { return m_certificateChanged; }
    // Keeps (or forgets) the certificate chosen; false, the user told, when it could not be written.
    bool saveCertificate();

    QComboBox *environmentCombo() const { return m_environment; }
    QLabel *addressLabel() const { return m_address; }
    QPlainTextEdit *basisEdit() const { return m_basis; }
    QComboBox *sourceCombo() const { return m_source; }
    QTableWidget *paymentGrid() const { return m_payments; }
    // The combo of the grid's row.
    QComboBox *paymentFormCombo(int row) const;
    // What the certificate group says, line by line ("Podmiot: …", "Numer seryjny: …", ..., the state).
    QString certificateText() const;
    QLabel *certificateLabel() const { return m_certificate; }
    QPushButton *chooseButton() const { return m_choose; }
    QPushButton *removeButton() const { return m_remove; }

signals:
    void changed();

private:
    void showCertificate();
    QString mappingText() const;
    void limitBasis();

    QComboBox *m_environment = nullptr;
    QLabel *m_address = nullptr;
    QPlainTextEdit *m_basis = nullptr;
    QComboBox *m_source = nullptr;
    QTableWidget *m_payments = nullptr;
    QLabel *m_subject = nullptr;
    QLabel *m_serial = nullptr;
    QLabel *m_validity = nullptr;
    QLabel *m_keyType = nullptr;
    QLabel *m_certificate = nullptr;      // the state: none chosen, to be saved, not usable here
    QPushButton *m_choose = nullptr;
    QPushButton *m_remove = nullptr;

    QString m_mapping;                    // the stored mapping, for methods not in the grid yet
    bool m_filling = false;
    // What the page shows: the kept certificate, or the one chosen since.
    std::optional<invoicing::ksef::ChosenCertificate> m_shownCertificate;
    QString m_keptProblem;                // why the kept one cannot be used here
    bool m_certificateChanged = false;
};

} // namespace hv
