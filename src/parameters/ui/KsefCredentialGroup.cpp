#include "parameters/ui/KsefCredentialGroup.h"

#include "data/Prompts.h"

#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hv {

namespace ks = invoicing::ksef;

namespace {

QString timeText(const QDateTime &utc)
{
    return utc.toLocalTime().toString(QStringLiteral("dd-MM-yyyy HH:mm"));
}

} // namespace

KsefCredentialGroup::KsefCredentialGroup(QString use, Texts texts, QWidget *parent)
    : QGroupBox(texts.title, parent), m_use(std::move(use)), m_texts(std::move(texts))
{
    auto *layout = new QVBoxLayout(this);
    m_details = new QFormLayout;
    for (QLabel **label : {&m_subject, &m_serial, &m_validity, &m_keyType}) {
        *label = new QLabel(this);
        (*label)->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    m_subject->setObjectName(QStringLiteral("lbPodmiot"));
    m_serial->setObjectName(QStringLiteral("lbNumerSeryjny"));
    m_validity->setObjectName(QStringLiteral("lbWaznosc"));
    m_keyType->setObjectName(QStringLiteral("lbKlucz"));
    m_details->addRow(QStringLiteral("Podmiot:"), m_subject);
    m_details->addRow(QStringLiteral("Numer seryjny:"), m_serial);
    m_details->addRow(QStringLiteral("Ważny:"), m_validity);
    m_details->addRow(QStringLiteral("Klucz:"), m_keyType);
    layout->addLayout(m_details);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("lbStan"));
    m_state->setWordWrap(true);
    // Wrapped text gets no height of its own from the layout: room for its two lines.
    m_state->setMinimumHeight(2 * m_state->fontMetrics().lineSpacing());
    m_state->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_state);
    auto *buttons = new QHBoxLayout;
    m_choose = new QPushButton(m_texts.chooseButton, this);
    m_choose->setObjectName(QStringLiteral("btnWybierzCertyfikat"));
    m_remove = new QPushButton(m_texts.removeButton, this);
    m_remove->setObjectName(QStringLiteral("btnUsunCertyfikat"));
    for (QPushButton *b : {m_choose, m_remove}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    if (m_texts.takesToken) {
        auto *tokenForm = new QFormLayout;
        m_token = new QLineEdit(this);
        m_token->setObjectName(QStringLiteral("edToken"));
        // Typed or pasted, never shown: neither the field nor the page ever holds a kept token.
        m_token->setEchoMode(QLineEdit::Password);
        m_token->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
        m_token->setPlaceholderText(QStringLiteral("zamiast certyfikatu: wklej token wydany w KSeF"));
        m_token->setAccessibleName(QStringLiteral("Token KSeF"));
        tokenForm->addRow(QStringLiteral("&Token KSeF:"), m_token);
        layout->addLayout(tokenForm);
        setTabOrder(m_remove, m_token);
        connect(m_token, &QLineEdit::textChanged, this, [this] {
            showState();
            emit changed();
        });
    }
    connect(m_choose, &QPushButton::clicked, this, &KsefCredentialGroup::chooseCertificate);
    connect(m_remove, &QPushButton::clicked, this, &KsefCredentialGroup::remove);
    showState();
}

QWidget *KsefCredentialGroup::firstInTabOrder() const
{
    return m_choose;
}

QWidget *KsefCredentialGroup::lastInTabOrder() const
{
    return m_token ? static_cast<QWidget *>(m_token) : m_remove;
}

QString KsefCredentialGroup::typedToken() const
{
    return m_token ? m_token->text().trimmed() : QString();
}

void KsefCredentialGroup::fill()
{
    m_credential.reset();
    m_info.reset();
    m_keptProblem.clear();
    m_changed = false;
    clearTypedToken();
    const ks::KsefCredentials::Read kept = ks::KsefCredentials::read(m_use);
    if (kept.status == ks::KsefCredentials::Status::Ok) {
        const ks::KsefCredential &k = *kept.credential;
        if (k.kind == ks::KsefCredential::Kind::Certificate) {
            if ((m_info = ks::readCertificate(k.certificateDer)))
                m_credential = k;
            else
                m_keptProblem = ks::KsefCredentials::statusText(ks::KsefCredentials::Status::Damaged);
        } else if (m_texts.takesToken) {
            // Only that a token is kept: the page never holds its text (it is written again only when replaced).
            m_credential = ks::KsefCredential{ks::KsefCredential::Kind::Token, {}, {}, {}, {}};
        } else {
            m_keptProblem = ks::KsefCredentials::statusText(ks::KsefCredentials::Status::Damaged);
        }
    } else if (kept.status != ks::KsefCredentials::Status::Missing) {
        m_keptProblem = ks::KsefCredentials::statusText(kept.status);
    }
    showState();
}

bool KsefCredentialGroup::isChanged() const
{
    return m_changed || !typedToken().isEmpty();
}

void KsefCredentialGroup::chooseCertificate()
{
    std::optional<ks::ChosenCertificate> chosen = ks::chooseCertificate(m_texts.caption, QDir::homePath());
    if (!chosen)
        return;
    m_credential = std::move(chosen->credential);
    m_info = std::move(chosen->info);
    m_keptProblem.clear();
    m_changed = true;
    clearTypedToken();
    showState();
    emit changed();
}

void KsefCredentialGroup::remove()
{
    if (!m_credential && m_keptProblem.isEmpty() && typedToken().isEmpty())
        return;
    if (Prompts::instance().ask(m_texts.caption, m_texts.removeQuestion, Prompts::Buttons::YesNo,
                                Prompts::Icon::Question, Prompts::Answer::No)
        != Prompts::Answer::Yes)
        return;
    m_credential.reset();
    m_info.reset();
    m_keptProblem.clear();
    m_changed = true;
    clearTypedToken();
    showState();
    emit changed();
}

QString KsefCredentialGroup::problem() const
{
    const QString token = typedToken();
    for (const QChar c : token)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f)
            return QStringLiteral("Token KSeF nie może zawierać spacji, znaków końca wiersza ani polskich liter: "
                                  "wklej go dokładnie tak, jak wydał go KSeF.");
    return {};
}

bool KsefCredentialGroup::save()
{
    const QString token = typedToken();
    if (!isChanged())
        return true;
    std::optional<ks::KsefCredential> keep = m_credential;
    if (!token.isEmpty()) {
        keep = ks::KsefCredential{};
        keep->kind = ks::KsefCredential::Kind::Token;
        keep->token = token;
    }
    QString error;
    const bool saved = keep ? ks::KsefCredentials::write(m_use, *keep, &error)
                            : ks::KsefCredentials::remove(m_use, &error);
    if (!saved) {
        Prompts::instance().warn(m_texts.caption,
                                 QStringLiteral("Nie zapisano na tym stanowisku:\n%1").arg(error));
        return false;
    }
    m_credential = std::move(keep);
    if (!token.isEmpty()) {
        m_credential->token.clear();
        m_info.reset();
        clearTypedToken();
    }
    m_changed = false;
    showState();
    return true;
}

// Without the field's own change signal: nothing was typed.
void KsefCredentialGroup::clearTypedToken()
{
    if (!m_token)
        return;
    QSignalBlocker block(m_token);
    m_token->clear();
}

QString KsefCredentialGroup::text() const
{
    QStringList lines;
    for (const auto &[caption, label] : {std::pair{QStringLiteral("Podmiot"), m_subject},
                                         std::pair{QStringLiteral("Numer seryjny"), m_serial},
                                         std::pair{QStringLiteral("Ważny"), m_validity},
                                         std::pair{QStringLiteral("Klucz"), m_keyType}})
        if (!label->text().isEmpty())
            lines << caption + QStringLiteral(": ") + label->text();
    if (!m_state->text().isEmpty())
        lines << m_state->text();
    return lines.join(u'\n');
}

void KsefCredentialGroup::showState()
{
    QString state;
    bool warning = false;
    const bool tokenTyped = !typedToken().isEmpty();
    const bool certificate = m_info.has_value() && !tokenTyped;
    for (QLabel *label : {m_subject, m_serial, m_validity, m_keyType}) {
        label->clear();
        m_details->setRowVisible(label, certificate);
    }
    if (tokenTyped) {
        state = m_info ? QStringLiteral("Token zostanie zapisany na tym stanowisku po naciśnięciu OK "
                                        "i zastąpi wybrany certyfikat.")
                       : QStringLiteral("Token zostanie zapisany na tym stanowisku po naciśnięciu OK.");
    } else if (certificate) {
        const ks::CertificateInfo &info = *m_info;
        m_subject->setText(info.subject);
        m_serial->setText(info.serialHex);
        m_validity->setText(QStringLiteral("od %1 do %2").arg(timeText(info.validFrom), timeText(info.validTo)));
        m_keyType->setText(info.keyType);
        if (!info.isValidAt(QDateTime::currentDateTimeUtc())) {
            state = m_texts.expired;
            warning = true;
        }
        if (m_changed)
            state += (state.isEmpty() ? QString() : QStringLiteral("\n"))
                     + QStringLiteral("Zostanie zapisany na tym stanowisku po naciśnięciu OK.");
    } else if (m_credential) {
        // A kept token: only that there is one.
        state = QStringLiteral("Na tym stanowisku zapisano token KSeF (ze względów bezpieczeństwa nie jest "
                               "pokazywany). Wpisany nowy token zastąpi go.");
    } else if (!m_keptProblem.isEmpty()) {
        state = m_keptProblem;
        warning = true;
    } else {
        state = m_texts.missing;
        if (m_changed)
            state += u' ' + m_texts.removed;
    }
    m_state->setText(state);
    m_state->setStyleSheet(warning ? QStringLiteral("QLabel { color: #a00000; }") : QString());
    m_remove->setEnabled(m_credential.has_value() || !m_keptProblem.isEmpty() || tokenTyped);
}

} // namespace hv
