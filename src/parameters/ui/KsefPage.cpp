#include "parameters/ui/KsefPage.h"

#include "data/Prompts.h"
#include "invoicing/ksef/KsefSettings.h"
#include "invoicing/ksef/PaymentForms.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace hv {

namespace ks = invoicing::ksef;

namespace {

const QString kCertificateCaption = QStringLiteral("Certyfikat KSeF typu Offline");

// The codes of FormaPlatnosci with their names.
const QStringList kFormNames{QStringLiteral("1 – gotówka"), QStringLiteral("2 – karta"),
                             QStringLiteral("3 – bon"),     QStringLiteral("4 – czek"),
                             QStringLiteral("5 – kredyt"),  QStringLiteral("6 – przelew"),
                             QStringLiteral("7 – mobilna")};

template<typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QString methodKey(const QString &method)
{
    return method.simplified().toLower();
}

QString timeText(const QDateTime &utc)
{
    return utc.toLocalTime().toString(QStringLiteral("dd-MM-yyyy HH:mm"));
}

} // namespace

KsefPage::KsefPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tsKSeF"));
    // The page scrolls rather than squeezing its groups when the window is small.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = named(new QScrollArea(this), "sbKSeF");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(content);

    auto *where = named(new QGroupBox(QStringLiteral("Środowisko"), content), "gbSrodowisko");
    auto *whereForm = new QFormLayout(where);
    m_environment = named(new QComboBox(where), "cbSrodowisko");
    m_environment->addItem(QStringLiteral("Produkcyjne"), QStringLiteral("produkcja"));
    m_environment->addItem(QStringLiteral("Przedprodukcyjne (demo)"), QStringLiteral("demo"));
    m_environment->addItem(QStringLiteral("Testowe"), QStringLiteral("test"));
    // The address the verification codes point to, beside the choice.
    m_address = named(new QLabel(where), "lbAdresKodow");
    m_address->setToolTip(QStringLiteral("Adres, na który wskazują kody weryfikujące na fakturach"));
    auto *environmentRow = new QHBoxLayout;
    environmentRow->addWidget(m_environment);
    environmentRow->addWidget(m_address, 1);
    whereForm->addRow(QStringLiteral("Środowisko &KSeF:"), environmentRow);
    if (auto *label = qobject_cast<QLabel *>(whereForm->labelForField(environmentRow)))
        label->setBuddy(m_environment);
    layout->addWidget(where);

    auto *exemption = named(new QGroupBox(QStringLiteral("Zwolnienie z VAT (stawka „zw”)"), content), "gbZwolnienie");
    auto *exemptionForm = new QFormLayout(exemption);
    m_basis = named(new QPlainTextEdit(exemption), "meePodstawaZwolnienia");
    m_basis->setTabChangesFocus(true);
    m_basis->setFixedHeight(44);
    m_basis->setPlaceholderText(QStringLiteral("np. art. 43 ust. 1 pkt 36 ustawy o VAT"));
    m_source = named(new QComboBox(exemption), "cbZrodloZwolnienia");
    m_source->addItem(QStringLiteral("przepis ustawy o VAT lub aktu wydanego na jej podstawie"), QStringLiteral("ustawa"));
    m_source->addItem(QStringLiteral("przepis dyrektywy 2006/112/WE"), QStringLiteral("dyrektywa"));
    m_source->addItem(QStringLiteral("inna podstawa prawna"), QStringLiteral("inne"));
    exemptionForm->addRow(QStringLiteral("&Podstawa prawna:"), m_basis);
    exemptionForm->addRow(QStringLiteral("Ź&ródło:"), m_source);
    layout->addWidget(exemption);

    auto *forms = named(new QGroupBox(QStringLiteral("Formy płatności w KSeF"), content), "gbFormyPlatnosci");
    auto *formsLayout = new QVBoxLayout(forms);
    m_payments = named(new QTableWidget(0, 2, forms), "sgFormyPlatnosci");
    m_payments->setHorizontalHeaderLabels({QStringLiteral("Sposób zapłaty"), QStringLiteral("Forma płatności KSeF")});
    m_payments->verticalHeader()->hide();
    m_payments->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_payments->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    m_payments->setColumnWidth(1, 170);
    m_payments->setSelectionMode(QAbstractItemView::NoSelection);
    m_payments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_payments->setTabKeyNavigation(false);
    // The combos take the focus, one after another; the grid itself does not.
    m_payments->setFocusPolicy(Qt::NoFocus);
    formsLayout->addWidget(m_payments);
    layout->addWidget(forms);

    auto *certificate = named(new QGroupBox(QStringLiteral("Certyfikat KSeF typu Offline (to stanowisko)"), content),
                              "gbCertyfikat");
    auto *certificateLayout = new QVBoxLayout(certificate);
    auto *details = new QFormLayout;
    for (QLabel **label : {&m_subject, &m_serial, &m_validity, &m_keyType}) {
        *label = new QLabel(certificate);
        (*label)->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    m_subject->setObjectName(QStringLiteral("lbPodmiot"));
    m_serial->setObjectName(QStringLiteral("lbNumerSeryjny"));
    m_validity->setObjectName(QStringLiteral("lbWaznosc"));
    m_keyType->setObjectName(QStringLiteral("lbKlucz"));
    details->addRow(QStringLiteral("Podmiot:"), m_subject);
    details->addRow(QStringLiteral("Numer seryjny:"), m_serial);
    details->addRow(QStringLiteral("Ważny:"), m_validity);
    details->addRow(QStringLiteral("Klucz:"), m_keyType);
    certificateLayout->addLayout(details);
    m_certificate = named(new QLabel(certificate), "lbCertyfikat");
    m_certificate->setWordWrap(true);
    // Wrapped text gets no height of its own from the layout: room for its two lines.
    m_certificate->setMinimumHeight(2 * m_certificate->fontMetrics().lineSpacing());
    m_certificate->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    certificateLayout->addWidget(m_certificate);
    auto *buttons = new QHBoxLayout;
    m_choose = named(new QPushButton(QStringLiteral("&Wybierz certyfikat i klucz..."), certificate), "btnWybierzCertyfikat");
    m_remove = named(new QPushButton(QStringLiteral("&Usuń certyfikat"), certificate), "btnUsunCertyfikat");
    for (QPushButton *b : {m_choose, m_remove})
        b->setAutoDefault(false);
    buttons->addWidget(m_choose);
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    certificateLayout->addLayout(buttons);
    layout->addWidget(certificate);
    layout->addStretch(1);

    connect(m_environment, &QComboBox::currentIndexChanged, this, [this] {
        const QString value = m_environment->currentData().toString();
        m_address->setText(ks::qrServiceAddress(ks::environmentFromText(value)));
        if (!m_filling)
            emit changed();
    });
    connect(m_source, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            emit changed();
    });
    connect(m_basis, &QPlainTextEdit::textChanged, this, [this] {
        limitBasis();
        if (!m_filling)
            emit changed();
    });
    connect(m_choose, &QPushButton::clicked, this, &KsefPage::chooseCertificate);
    connect(m_remove, &QPushButton::clicked, this, &KsefPage::removeCertificate);
    showCertificate();
}

// --- values ------------------------------------------------------------------------

void KsefPage::fill(const parameters::ParameterValues &v)
{
    m_filling = true;
    m_environment->setCurrentIndex(qMax(0, m_environment->findData(v.ksefEnvironment)));
    m_address->setText(ks::qrServiceAddress(ks::environmentFromText(v.ksefEnvironment)));
    m_basis->setPlainText(v.exemptionBasis);
    m_source->setCurrentIndex(qMax(0, m_source->findData(v.exemptionSource)));
    m_mapping = v.paymentForms;
    m_payments->setRowCount(0);
    setPaymentMethods(v.sposobyZaplaty);

    m_shownCertificate.reset();
    m_keptProblem.clear();
    m_certificateChanged = false;
    const ks::KsefCredentials::Read kept = ks::KsefCredentials::read(ks::credentialUse::Offline);
    if (kept.status == ks::KsefCredentials::Status::Ok && kept.credential->kind == ks::KsefCredential::Kind::Certificate) {
        if (const auto info = ks::readCertificate(kept.credential->certificateDer))
            m_shownCertificate = ks::ChosenCertificate{*kept.credential, *info};
        else
            m_keptProblem = ks::KsefCredentials::statusText(ks::KsefCredentials::Status::Damaged);
    } else if (kept.status != ks::KsefCredentials::Status::Missing) {
        m_keptProblem = ks::KsefCredentials::statusText(kept.status);
    }
    showCertificate();
    m_filling = false;
}

void KsefPage::readInto(parameters::ParameterValues &v) const
{
    v.ksefEnvironment = m_environment->currentData().toString();
    v.exemptionBasis = m_basis->toPlainText();
    v.exemptionSource = m_source->currentData().toString();
    v.paymentForms = mappingText();
}

QComboBox *KsefPage::paymentFormCombo(int row) const
{
    return qobject_cast<QComboBox *>(m_payments->cellWidget(row, 1));
}

void KsefPage::setPaymentMethods(const QString &methodLines)
{
    // What the grid shows now wins over the stored mapping.
    const QString mapping = m_mapping + u'\n' + mappingText();
    QHash<QString, int> chosen;
    for (int r = 0; r < m_payments->rowCount(); ++r)
        if (QComboBox *combo = paymentFormCombo(r))
            chosen.insert(methodKey(m_payments->item(r, 0)->text()), combo->currentData().toInt());

    QStringList methods;
    QStringList keys;
    for (const QString &line : methodLines.split(u'\n')) {
        const QString method = line.trimmed();
        if (!method.isEmpty() && !keys.contains(methodKey(method))) {
            methods << method;
            keys << methodKey(method);
        }
    }
    const bool filling = m_filling;
    m_filling = true;
    m_payments->setRowCount(int(methods.size()));
    for (int r = 0; r < methods.size(); ++r) {
        const QString &method = methods.at(r);
        auto *item = new QTableWidgetItem(method);
        item->setFlags(Qt::ItemIsEnabled);
        m_payments->setItem(r, 0, item);
        auto *combo = new QComboBox(m_payments);
        combo->setObjectName(QStringLiteral("cbForma%1").arg(r));
        combo->setAccessibleName(QStringLiteral("Forma płatności KSeF: ") + method);
        // A method the usual names do not give a form may name none.
        if (ks::paymentFormCode(method) == 0)
            combo->addItem(QStringLiteral("(nie podawać)"), 0);
        for (int code = 1; code <= int(kFormNames.size()); ++code)
            combo->addItem(kFormNames.at(code - 1), code);
        const int code = chosen.value(methodKey(method), ks::paymentFormCode(method, mapping));
        combo->setCurrentIndex(qMax(0, combo->findData(code)));
        connect(combo, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_filling)
                emit changed();
        });
        m_payments->setCellWidget(r, 1, combo);
    }
    // Tab goes through the forms in the grid's order, between the exemption and the certificate.
    QWidget *previous = m_source;
    for (int r = 0; r < m_payments->rowCount(); ++r) {
        setTabOrder(previous, paymentFormCombo(r));
        previous = paymentFormCombo(r);
    }
    setTabOrder(previous, m_choose);
    setTabOrder(m_choose, m_remove);
    // As tall as its rows (two to six shown), so the page does not grow empty space.
    const int shownRows = qBound(2, m_payments->rowCount(), 6);
    int height = m_payments->horizontalHeader()->sizeHint().height() + 2 * m_payments->frameWidth();
    for (int r = 0; r < shownRows; ++r)
        height += r < m_payments->rowCount() ? m_payments->rowHeight(r) : m_payments->verticalHeader()->defaultSectionSize();
    m_payments->setFixedHeight(height);
    m_filling = filling;
}

QString KsefPage::mappingText() const
{
    QStringList lines;
    for (int r = 0; r < m_payments->rowCount(); ++r) {
        const QComboBox *combo = paymentFormCombo(r);
        const int code = combo ? combo->currentData().toInt() : 0;
        if (code > 0)
            lines << m_payments->item(r, 0)->text() + u'=' + QString::number(code);
    }
    return lines.join(u'\n');
}

void KsefPage::limitBasis()
{
    const QString text = m_basis->toPlainText();
    if (text.size() <= kBasisLength)
        return;
    QSignalBlocker block(m_basis);
    m_basis->setPlainText(text.left(kBasisLength));
    QTextCursor cursor = m_basis->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_basis->setTextCursor(cursor);
    Prompts::instance().beep(Prompts::Beep::Standard);
}

// --- the certificate -------------------------------------------------------------------

void KsefPage::chooseCertificate()
{
    std::optional<ks::ChosenCertificate> chosen = ks::chooseCertificate(kCertificateCaption, QDir::homePath());
    if (!chosen)
        return;
    m_shownCertificate = std::move(chosen);
    m_keptProblem.clear();
    m_certificateChanged = true;
    showCertificate();
    emit changed();
}

void KsefPage::removeCertificate()
{
    if (!m_shownCertificate && m_keptProblem.isEmpty())
        return;
    if (Prompts::instance().ask(kCertificateCaption,
                                QStringLiteral("Usunąć certyfikat KSeF typu Offline z tego stanowiska?\n"
                                               "Bez niego faktura, której nie ma jeszcze w KSeF, nie może być "
                                               "wydana nabywcy."),
                                Prompts::Buttons::YesNo, Prompts::Icon::Question, Prompts::Answer::No)
        != Prompts::Answer::Yes)
        return;
    m_shownCertificate.reset();
    m_keptProblem.clear();
    m_certificateChanged = true;
    showCertificate();
    emit changed();
}

bool KsefPage::saveCertificate()
{
    if (!m_certificateChanged)
        return true;
    QString error;
    const bool saved = m_shownCertificate
                           ? ks::KsefCredentials::write(ks::credentialUse::Offline, m_shownCertificate->credential, &error)
                           : ks::KsefCredentials::remove(ks::credentialUse::Offline, &error);
    if (!saved) {
        Prompts::instance().warn(kCertificateCaption,
                                 QStringLiteral("Nie zapisano certyfikatu KSeF na tym stanowisku:\n%1").arg(error));
        return false;
    }
    m_certificateChanged = false;
    showCertificate();
    return true;
}

QString KsefPage::certificateText() const
{
    QStringList lines;
    for (const auto &[caption, label] : {std::pair{QStringLiteral("Podmiot"), m_subject},
                                         std::pair{QStringLiteral("Numer seryjny"), m_serial},
                                         std::pair{QStringLiteral("Ważny"), m_validity},
                                         std::pair{QStringLiteral("Klucz"), m_keyType}})
        if (!label->text().isEmpty())
            lines << caption + QStringLiteral(": ") + label->text();
    if (!m_certificate->text().isEmpty())
        lines << m_certificate->text();
    return lines.join(u'\n');
}

void KsefPage::showCertificate()
{
    QString state;
    bool warning = false;
    m_subject->clear();
    m_serial->clear();
    m_validity->clear();
    m_keyType->clear();
    if (m_shownCertificate) {
        const ks::CertificateInfo &info = m_shownCertificate->info;
        const bool valid = info.isValidAt(QDateTime::currentDateTimeUtc());
        m_subject->setText(info.subject);
        m_serial->setText(info.serialHex);
        m_validity->setText(QStringLiteral("od %1 do %2").arg(timeText(info.validFrom), timeText(info.validTo)));
        m_keyType->setText(info.keyType);
        if (!valid) {
            state = QStringLiteral("Certyfikat jest poza okresem ważności: kody weryfikujące nie zostaną nim podpisane.");
            warning = true;
        }
        if (m_certificateChanged)
            state += (state.isEmpty() ? QString() : QStringLiteral("\n"))
                     + QStringLiteral("Zostanie zapisany na tym stanowisku po naciśnięciu OK.");
    } else if (!m_keptProblem.isEmpty()) {
        state = m_keptProblem;
        warning = true;
    } else {
        state = QStringLiteral("Nie wybrano certyfikatu. Bez niego faktura, której nie ma jeszcze w KSeF, "
                               "nie może być wydana nabywcy.");
        if (m_certificateChanged)
            state += QStringLiteral(" Certyfikat zostanie usunięty po naciśnięciu OK.");
    }
    m_certificate->setText(state);
    m_certificate->setStyleSheet(warning ? QStringLiteral("QLabel { color: #a00000; }") : QString());
    m_remove->setEnabled(m_shownCertificate.has_value() || !m_keptProblem.isEmpty());
}

} // namespace hv
