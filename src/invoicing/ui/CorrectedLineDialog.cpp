#include "invoicing/ui/CorrectedLineDialog.h"

#include "data/PolishFormat.h"
#include "invoicing/ksef/GrossAmounts.h"

#include <QComboBox>
#include <QPushButton>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr int kNameLength = 32;   // FAKTURYDETAL.NAZWA1, NAZWA2

} // namespace

CorrectedLineDialog::CorrectedLineDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CorrectedLineDialog"));
    setWindowTitle(QStringLiteral("Pozycja po korekcie"));

    m_before = new QLabel(this);
    m_before->setObjectName(QStringLiteral("lbPrzed"));
    m_before->setWordWrap(true);
    m_name1 = new QLineEdit(this);
    m_name1->setObjectName(QStringLiteral("edNazwa1"));
    m_name1->setMaxLength(kNameLength);
    m_name2 = new QLineEdit(this);
    m_name2->setObjectName(QStringLiteral("edNazwa2"));
    m_name2->setMaxLength(kNameLength);
    m_rate = new QComboBox(this);
    m_rate->setObjectName(QStringLiteral("cbStawka"));
    m_rate->setEditable(true);
    m_rate->setInsertPolicy(QComboBox::NoInsert);
    m_rate->addItems({QStringLiteral("23 %"), QStringLiteral("8 %"), QStringLiteral("5 %"), QStringLiteral("0 %"),
                      QStringLiteral("zw")});
    m_rate->lineEdit()->setMaxLength(8);
    m_gross = new QLineEdit(this);
    m_gross->setObjectName(QStringLiteral("edBrutto"));
    m_gross->setAlignment(Qt::AlignRight);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("lbBlad"));
    m_error->setStyleSheet(QStringLiteral("color: #b00000"));
    m_error->setWordWrap(true);
    m_error->hide();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Nazwa &1:"), m_name1);
    form->addRow(QStringLiteral("Nazwa &2:"), m_name2);
    form->addRow(QStringLiteral("&Stawka VAT:"), m_rate);
    form->addRow(QStringLiteral("Wartość &brutto:"), m_gross);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CorrectedLineDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CorrectedLineDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_before);
    layout->addLayout(form);
    layout->addWidget(m_error);
    layout->addWidget(buttons);
    resize(420, sizeHint().height());
}

bool CorrectedLineDialog::edit(const Values &before, const Values &start, Values &out)
{
    m_before->setText(QStringLiteral("Przed korektą: %1 %2, VAT %3, brutto %4")
                          .arg(before.name1.trimmed(), before.name2.trimmed(), before.vatRate.trimmed(),
                               formatMoney(before.gross)));
    m_name1->setText(start.name1.trimmed());
    m_name2->setText(start.name2.trimmed());
    m_rate->setEditText(start.vatRate.trimmed());
    m_gross->setText(formatMoneyEdit(start.gross));
    m_error->hide();
    m_gross->setFocus(Qt::OtherFocusReason);
    m_gross->selectAll();
    if (exec() != QDialog::Accepted)
        return false;
    out = m_values;
    return true;
}

void CorrectedLineDialog::accept()
{
    Values v;
    v.name1 = m_name1->text().trimmed();
    v.name2 = m_name2->text().trimmed();
    v.vatRate = m_rate->currentText().trimmed();
    const bool ok = tryParseMoney(m_gross->text(), v.gross);
    QString why;
    QWidget *at = nullptr;
    if (v.name1.isEmpty()) {
        why = QStringLiteral("Pozycja musi mieć nazwę.");
        at = m_name1;
    } else if (!invoicing::ksef::ksefRate(v.vatRate)) {
        why = QStringLiteral("Stawka VAT „%1” nie ma odpowiednika w KSeF (23 %, 8 %, 5 %, 0 %, zw).").arg(v.vatRate);
        at = m_rate;
    } else if (!ok || v.gross < Money()) {
        why = QStringLiteral("Wpisz wartość brutto po korekcie, np. 450,00 (0,00, gdy usługi nie było).");
        at = m_gross;
    }
    if (at) {
        m_error->setText(why);
        m_error->show();
        at->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_values = v;
    QDialog::accept();
}

} // namespace hv
