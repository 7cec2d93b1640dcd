#pragma once

#include "parameters/ParameterValues.h"
#include "parameters/ui/KsefCredentialGroup.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace hv {

// The parameters window's "KSeF" page: the environment the codes point into,
// the basis of the VAT exemption, the KSeF payment form of each payment
// method, this workstation's credentials (authentication: a certificate or a
// token; the Offline certificate) and, for tests with a stand-in server, the
// API address replacing the environment's and a further authority trusted.
// The credentials are no shared parameters: they are kept, sealed for this
// computer, when the window's OK saves (saveCredentials), and dropped by any
// other closing.
class KsefPage : public QWidget
{
    Q_OBJECT
public:
    explicit KsefPage(QWidget *parent = nullptr);

    static constexpr int kBasisLength = 256;   // what the structure's text field takes

    // The shared values into the fields, the methods of the invoice page
    // first; the credentials as kept on this workstation.
    void fill(const parameters::ParameterValues &values);
    void readInto(parameters::ParameterValues &values) const;
    // The invoice page's payment methods changed: one row each, a method
    // kept keeps its form.
    void setPaymentMethods(const QString &methodLines);

    // The field OK must refuse, with *why (Polish); null when all can be saved.
    QWidget *problemField(QString *why) const;
    // Keeps (or forgets) the credentials chosen; false, the user told, when one could not be written.
    bool saveCredentials();

    // Chooses the further authority's file (asking through Prompts); refused when it holds no certificate.
    void chooseCaFile();

    QComboBox *environmentCombo() const { return m_environment; }
    QLabel *addressLabel() const { return m_address; }
    QPlainTextEdit *basisEdit() const { return m_basis; }
    QComboBox *sourceCombo() const { return m_source; }
    QTableWidget *paymentGrid() const { return m_payments; }
    // The combo of the grid's row.
    QComboBox *paymentFormCombo(int row) const;
    KsefCredentialGroup *authenticationGroup() const { return m_authentication; }
    KsefCredentialGroup *offlineGroup() const { return m_offline; }
    QLineEdit *apiAddressEdit() const { return m_apiAddress; }
    QLineEdit *caFileEdit() const { return m_caFile; }
    QLabel *caSubjectLabel() const { return m_caSubject; }
    QPushButton *caChooseButton() const { return m_caChoose; }
    QPushButton *caClearButton() const { return m_caClear; }

signals:
    void changed();

private:
    QString mappingText() const;
    void limitBasis();
    void showCaFile();
    void emitChanged();

    QComboBox *m_environment = nullptr;
    QLabel *m_address = nullptr;
    QPlainTextEdit *m_basis = nullptr;
    QComboBox *m_source = nullptr;
    QTableWidget *m_payments = nullptr;
    KsefCredentialGroup *m_authentication = nullptr;
    KsefCredentialGroup *m_offline = nullptr;
    QLineEdit *m_apiAddress = nullptr;
    QLineEdit *m_caFile = nullptr;
    QLabel *m_caSubject = nullptr;
    QPushButton *m_caChoose = nullptr;
    QPushButton *m_caClear = nullptr;

    QString m_mapping;                    // the stored mapping, for methods not in the grid yet
    QString m_shownCaFile;                // as filled: only a changed file is checked at OK
    bool m_filling = false;
};

} // namespace hv
