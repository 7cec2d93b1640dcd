#pragma once

#include "invoicing/ksef/CertificateChoice.h"

#include <QGroupBox>
#include <optional>

class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace hv {

// One of this workstation's KSeF credentials on the parameters' KSeF page: a
// certificate with its key (chosen through Prompts; subject, serial, validity
// and key shown) or, where the use takes one, a KSeF token typed into a
// password field. Nothing is kept until save() (the window's OK); a kept
// token is never shown again, only that one is kept.
class KsefCredentialGroup : public QGroupBox
{
    Q_OBJECT
public:
    struct Texts
    {
        QString title;            // the group's title
        QString caption;          // the prompts' caption, e.g. "Certyfikat KSeF typu Offline"
        QString missing;          // nothing kept: what the workstation cannot do then
        QString removeQuestion;   // asked before "Usuń"
        QString expired;          // a certificate outside its validity
        QString removed;          // removed, until OK
        QString chooseButton;     // with their mnemonics
        QString removeButton;
        bool takesToken = false;
    };

    KsefCredentialGroup(QString use, Texts texts, QWidget *parent = nullptr);

    // Shows what is kept for the use, forgetting anything chosen or typed.
    void fill();
    // Chooses a certificate and its key (asking through Prompts); shown at once, kept by save().
    void chooseCertificate();
    // Forgets the credential at the next save (asked first).
    void remove();
    bool isChanged() const;
    // Why the typed token cannot be kept (Polish), empty when it can or none is typed.
    QString problem() const;
    // Keeps (or forgets) what was chosen; false, the user told, when it could not be written.
    bool save();

    // What the group says, line by line ("Podmiot: …", ..., the state).
    QString text() const;
    QLabel *stateLabel() const { return m_state; }
    QPushButton *chooseButton() const { return m_choose; }
    QPushButton *removeButton() const { return m_remove; }
    QLineEdit *tokenEdit() const { return m_token; }   // null where no token is taken
    QWidget *firstInTabOrder() const;
    QWidget *lastInTabOrder() const;

signals:
    void changed();

private:
    void showState();
    QString typedToken() const;
    void clearTypedToken();

    const QString m_use;
    const Texts m_texts;
    QFormLayout *m_details = nullptr;
    QLabel *m_subject = nullptr;
    QLabel *m_serial = nullptr;
    QLabel *m_validity = nullptr;
    QLabel *m_keyType = nullptr;
    QLabel *m_state = nullptr;            // none chosen, to be saved, not usable here
    QPushButton *m_choose = nullptr;
    QPushButton *m_remove = nullptr;
    QLineEdit *m_token = nullptr;

    // What the group holds besides a typed token: the kept credential or the certificate chosen since.
    std::optional<invoicing::ksef::KsefCredential> m_credential;
    std::optional<invoicing::ksef::CertificateInfo> m_info;   // of a certificate
    QString m_keptProblem;                                     // why the kept one cannot be used here
    bool m_changed = false;                                    // chosen or removed since fill()
};

} // namespace hv
