#include "parameters/ui/KsefPage.h"

#include "data/Prompts.h"
#include "invoicing/ksef/KsefEndpoint.h"
#include "invoicing/ksef/KsefSettings.h"
#include "invoicing/ksef/PaymentForms.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace hv {

namespace ks = invoicing::ksef;

namespace {

const QString kCaCaption = QStringLiteral("Dodatkowy urząd certyfikacji");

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

    m_authentication = new KsefCredentialGroup(
        ks::credentialUse::Authentication,
        {QStringLiteral("Uwierzytelnianie w KSeF (to stanowisko)"),
         QStringLiteral("Uwierzytelnianie w KSeF"),
         QStringLiteral("Nie wybrano certyfikatu ani tokenu. Bez nich to stanowisko nie wysyła faktur do KSeF "
                        "(robi to inne stanowisko, które je ma)."),
         QStringLiteral("Usunąć z tego stanowiska certyfikat lub token do uwierzytelniania w KSeF?\n"
                        "Bez nich to stanowisko nie wysyła faktur do KSeF."),
         QStringLiteral("Certyfikat jest poza okresem ważności: KSeF go nie przyjmie."),
         QStringLiteral("Zostaną usunięte po naciśnięciu OK."),
         QStringLiteral("Wybierz c&ertyfikat i klucz..."), QStringLiteral("U&suń"), true},
        content);
    m_authentication->setObjectName(QStringLiteral("gbUwierzytelnianie"));
    layout->addWidget(m_authentication);

    m_offline = new KsefCredentialGroup(
        ks::credentialUse::Offline,
        {QStringLiteral("Certyfikat KSeF typu Offline (to stanowisko)"),
         QStringLiteral("Certyfikat KSeF typu Offline"),
         QStringLiteral("Nie wybrano certyfikatu. Bez niego faktura, której nie ma jeszcze w KSeF, "
                        "nie może być wydana nabywcy."),
         QStringLiteral("Usunąć certyfikat KSeF typu Offline z tego stanowiska?\n"
                        "Bez niego faktura, której nie ma jeszcze w KSeF, nie może być wydana nabywcy."),
         QStringLiteral("Certyfikat jest poza okresem ważności: kody weryfikujące nie zostaną nim podpisane."),
         QStringLiteral("Certyfikat zostanie usunięty po naciśnięciu OK."),
         QStringLiteral("&Wybierz certyfikat i klucz..."), QStringLiteral("&Usuń certyfikat"), false},
        content);
    m_offline->setObjectName(QStringLiteral("gbCertyfikat"));
    layout->addWidget(m_offline);

    auto *stand = named(new QGroupBox(QStringLiteral("Serwer zastępczy KSeF (tylko do testów)"), content),
                        "gbSerwerTestowy");
    auto *standForm = new QFormLayout(stand);
    auto *note = new QLabel(QStringLiteral("Tylko do testów z serwerem zastępczym KSeF. W pracy z prawdziwym KSeF "
                                           "oba pola pozostają puste: faktury idą na adres wybranego środowiska."),
                            stand);
    note->setWordWrap(true);
    standForm->addRow(note);
    m_apiAddress = named(new QLineEdit(stand), "edAdresApi");
    m_apiAddress->setToolTip(QStringLiteral("Pusty: adres API wybranego środowiska. Tylko adres https://."));
    standForm->addRow(QStringLiteral("&Adres API KSeF (zastępczy):"), m_apiAddress);
    m_caFile = named(new QLineEdit(stand), "edPlikCA");
    m_caFile->setReadOnly(true);
    // Chosen with the button; Tab passes it by.
    m_caFile->setFocusPolicy(Qt::ClickFocus);
    m_caFile->setPlaceholderText(QStringLiteral("nie wybrano"));
    m_caChoose = named(new QPushButton(QStringLiteral("Wybierz p&lik..."), stand), "btnWybierzCA");
    m_caClear = named(new QPushButton(QStringLiteral("Wy&czyść"), stand), "btnWyczyscCA");
    auto *caRow = new QHBoxLayout;
    caRow->addWidget(m_caFile, 1);
    for (QPushButton *b : {m_caChoose, m_caClear}) {
        b->setAutoDefault(false);
        caRow->addWidget(b);
    }
    standForm->addRow(QStringLiteral("Dodatkowy urząd certyfikacji:"), caRow);
    if (auto *label = qobject_cast<QLabel *>(standForm->labelForField(caRow)))
        label->setBuddy(m_caChoose);
    m_caSubject = named(new QLabel(stand), "lbUrzadCA");
    m_caSubject->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long subject is cut rather than widening the page; the tooltip holds it whole.
    m_caSubject->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    standForm->addRow(QString(), m_caSubject);
    layout->addWidget(stand);
    layout->addStretch(1);

    connect(m_environment, &QComboBox::currentIndexChanged, this, [this] {
        const QString value = m_environment->currentData().toString();
        m_address->setText(ks::qrServiceAddress(ks::environmentFromText(value)));
        m_apiAddress->setPlaceholderText(QStringLiteral("pusty: ") + ks::apiAddress(ks::environmentFromText(value)));
        emitChanged();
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
    for (KsefCredentialGroup *group : {m_authentication, m_offline})
        connect(group, &KsefCredentialGroup::changed, this, &KsefPage::emitChanged);
    connect(m_apiAddress, &QLineEdit::textChanged, this, &KsefPage::emitChanged);
    connect(m_caChoose, &QPushButton::clicked, this, &KsefPage::chooseCaFile);
    connect(m_caClear, &QPushButton::clicked, this, [this] {
        m_caFile->clear();
        showCaFile();
        emitChanged();
    });
    showCaFile();
}

void KsefPage::emitChanged()
{
    if (!m_filling)
        emit changed();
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

    m_apiAddress->setPlaceholderText(QStringLiteral("pusty: ") + ks::apiAddress(ks::environmentFromText(v.ksefEnvironment)));
    m_apiAddress->setText(v.ksefApiAddress);
    m_caFile->setText(v.ksefCaFile);
    m_shownCaFile = v.ksefCaFile;
    showCaFile();
    m_authentication->fill();
    m_offline->fill();
    m_filling = false;
}

void KsefPage::readInto(parameters::ParameterValues &v) const
{
    v.ksefEnvironment = m_environment->currentData().toString();
    v.exemptionBasis = m_basis->toPlainText();
    v.exemptionSource = m_source->currentData().toString();
    v.paymentForms = mappingText();
    v.ksefApiAddress = m_apiAddress->text().trimmed();
    v.ksefCaFile = m_caFile->text();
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
    for (KsefCredentialGroup *group : {m_authentication, m_offline}) {
        setTabOrder(previous, group->firstInTabOrder());
        previous = group->lastInTabOrder();
    }
    setTabOrder(previous, m_apiAddress);
    setTabOrder(m_apiAddress, m_caChoose);
    setTabOrder(m_caChoose, m_caClear);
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

// --- credentials and the stand-in server ------------------------------------------

QWidget *KsefPage::problemField(QString *why) const
{
    const QString token = m_authentication->problem();
    if (!token.isEmpty()) {
        *why = token;
        return m_authentication->tokenEdit();
    }
    const QString address = ks::apiAddressProblem(m_apiAddress->text());
    if (!address.isEmpty()) {
        *why = address;
        return m_apiAddress;
    }
    QString error;
    if (m_caFile->text() != m_shownCaFile && !m_caFile->text().isEmpty() && !ks::readCaFile(m_caFile->text(), &error)) {
        *why = error;
        return m_caChoose;
    }
    return nullptr;
}

bool KsefPage::saveCredentials()
{
    return m_authentication->save() && m_offline->save();
}

void KsefPage::chooseCaFile()
{
    const QString current = m_caFile->text();
    const QString path = Prompts::instance().openFile(
        kCaCaption + QStringLiteral(": plik certyfikatu (PEM)"),
        current.isEmpty() ? QDir::homePath() : QFileInfo(current).absolutePath(),
        QStringLiteral("Certyfikaty PEM (*.pem *.crt);;Wszystkie pliki (*)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!ks::readCaFile(path, &error)) {
        Prompts::instance().warn(kCaCaption, error);
        return;
    }
    m_caFile->setText(QFileInfo(path).absoluteFilePath());
    showCaFile();
    emitChanged();
}

void KsefPage::showCaFile()
{
    const QString path = m_caFile->text();
    QString text;
    bool warning = false;
    if (!path.isEmpty()) {
        QString error;
        if (const auto info = ks::readCaFile(path, &error)) {
            text = QStringLiteral("Podmiot: %1\nWażny do %2")
                       .arg(info->subject, info->validTo.toLocalTime().toString(QStringLiteral("dd-MM-yyyy")));
        } else {
            text = error;
            warning = true;
        }
    }
    m_caSubject->setText(text);
    m_caSubject->setToolTip(text);
    m_caFile->setToolTip(path.isEmpty() ? QStringLiteral("Bez pliku połączenie sprawdzają tylko urzędy certyfikacji systemu.")
                                        : path);
    m_caSubject->setVisible(!text.isEmpty());
    m_caSubject->setStyleSheet(warning ? QStringLiteral("QLabel { color: #a00000; }") : QString());
    m_caClear->setEnabled(!path.isEmpty());
}

} // namespace hv
