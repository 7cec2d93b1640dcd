#include "invoicing/ui/TForm_AwariaKSeF.h"

#include "data/DataServices.h"
#include "data/Prompts.h"
#include "data/Session.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hv {

using invoicing::ksef::KsefOutage;

namespace {
const QString kCaption = QStringLiteral("Awaria KSeF");
} // namespace

TForm_AwariaKSeF::TForm_AwariaKSeF(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm_AwariaKSeF"));
    setWindowTitle(kCaption);
    auto *layout = new QVBoxLayout(this);
    auto *note = new QLabel(QStringLiteral(
        "Awaria KSeF ogłoszona przez Ministerstwo Finansów: faktury czekające na wysłanie w tym czasie\n"
        "można wysłać do siódmego dnia roboczego po jej zakończeniu."), this);
    layout->addWidget(note);
    auto *form = new QFormLayout;
    m_from = new QDateEdit(this);
    m_from->setObjectName(QStringLiteral("deAwariaOd"));
    m_until = new QDateEdit(this);
    m_until->setObjectName(QStringLiteral("deAwariaDo"));
    for (QDateEdit *d : {m_from, m_until}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    }
    form->addRow(QStringLiteral("Awaria KSeF &od"), m_from);
    form->addRow(QStringLiteral("&do"), m_until);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(this);
    m_save = buttons->addButton(QStringLiteral("&Zapisz"), QDialogButtonBox::AcceptRole);
    m_remove = buttons->addButton(QStringLiteral("&Usuń wpis"), QDialogButtonBox::DestructiveRole);
    buttons->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    m_save->setDefault(true);

    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_from->date() > m_until->date()) {
            Prompts::instance().warn(kCaption, QStringLiteral("Początek awarii nie może być po jej końcu."));
            return;
        }
        if (store(KsefOutage{m_from->date(), m_until->date()}))
            accept();
    });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        if (store(KsefOutage{}))
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool TForm_AwariaKSeF::store(const KsefOutage &outage)
{
    try {
        invoicing::ksef::writeKsefOutage(Session::instance()->transaction(), outage);
        if (TDM::exists())
            TDM::instance().log().write(kCaption + u':',
                                        outage.isSet() ? outage.start().toString(Qt::ISODate) + QStringLiteral(" – ")
                                                             + outage.until.toString(Qt::ISODate)
                                                       : QStringLiteral("usunięto wpis"));
        return true;
    } catch (const std::exception &e) {
        Prompts::instance().warn(kCaption, QStringLiteral("Nie zapisano awarii KSeF: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
}

bool TForm_AwariaKSeF::execute()
{
    KsefOutage recorded;
    try {
        if (Session::instance() && Session::instance()->isConnected())
            recorded = invoicing::ksef::readKsefOutage(Session::instance()->transaction());
    } catch (const std::exception &) {
        // Shown as not recorded; saving says what fails.
    }
    const QDate today = QDate::currentDate();
    m_from->setDate(recorded.isSet() ? recorded.start() : today);
    m_until->setDate(recorded.isSet() ? recorded.until : today);
    m_remove->setEnabled(recorded.isSet());
    return exec() == QDialog::Accepted;
}

} // namespace hv
