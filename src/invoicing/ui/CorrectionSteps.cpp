#include "invoicing/ui/CorrectionSteps.h"

#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/Prompts.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "invoicing/InvoiceCorrection.h"
#include "invoicing/InvoiceIssue.h"
#include "invoicing/InvoiceTypes.h"
#include "invoicing/TechnicalCorrection.h"
#include "invoicing/ksef/KsefSettings.h"
#include "ui/WaitCursor.h"

#include <QDate>

namespace hv::correction_steps {

namespace {

const QString kKorekta = QStringLiteral("Korekta");
const QString kBlednyNip = QStringLiteral("Błędny NIP nabywcy");
const QString kTechniczna = QStringLiteral("Korekta techniczna");

QString numberOf(fb::Transaction &transaction, qint64 id)
{
    fb::Statement st(transaction, QStringLiteral("select NUMER from FAKTURY where ID = :ID"));
    st.setInt(QStringLiteral("ID"), id);
    st.execute();
    const QString number = st.next() ? st.toString(0).trimmed() : QString();
    st.close();
    return number;
}

bool refused(fb::Transaction &transaction, const QString &caption, qint64 invoiceId)
{
    QString why;
    try {
        why = invoicing::correctionRefusal(transaction, invoiceId);
    } catch (const std::exception &e) {
        why = errorMessage(e);
    }
    if (why.isEmpty())
        return false;
    Prompts::instance().warn(caption, why);
    return true;
}

} // namespace

qint64 startCorrection(fb::Transaction &transaction, qint64 invoiceId)
{
    if (refused(transaction, kKorekta, invoiceId))
        return 0;
    try {
        const WaitCursor wait;
        return invoicing::createCorrection(transaction, invoiceId, QDate::currentDate(), QString());
    } catch (const std::exception &e) {
        Prompts::instance().warn(kKorekta, QStringLiteral("Nie utworzono korekty.\n") + errorMessage(e));
        return 0;
    }
}

bool confirmWrongNip(fb::Transaction &transaction, qint64 invoiceId)
{
    if (refused(transaction, kBlednyNip, invoiceId))
        return false;
    const QString text = QStringLiteral(
        "Błędnego NIP-u nabywcy nie poprawia się korektą. Faktura %1 zostanie skorygowana do zera, a dla właściwego "
        "nabywcy powstanie nowa faktura (szkic) z tymi samymi pozycjami.\n\nWybrać właściwego nabywcę?")
                             .arg(numberOf(transaction, invoiceId));
    return Prompts::instance().ask(kBlednyNip, text, Prompts::Buttons::YesNo, Prompts::Icon::Question,
                                   Prompts::Answer::No) == Prompts::Answer::Yes;
}

qint64 correctWrongNip(fb::Transaction &transaction, TDM &dm, qint64 invoiceId, qint64 rightClientId)
{
    invoicing::WrongNipDrafts drafts;
    try {
        const WaitCursor wait;
        drafts = invoicing::correctWrongNip(transaction, invoiceId, rightClientId, QDate::currentDate());
    } catch (const std::exception &e) {
        Prompts::instance().warn(kBlednyNip, QStringLiteral("Nie utworzono korekty.\n") + errorMessage(e));
        return 0;
    }
    const QString number = numberOf(transaction, invoiceId);
    if (Prompts::instance().ask(kBlednyNip,
                                QStringLiteral("Wystawić korektę faktury %1 do zera? Wystawionej korekty nie można "
                                               "zmienić ani usunąć.").arg(number),
                                Prompts::Buttons::YesNo, Prompts::Icon::Question, Prompts::Answer::No)
        == Prompts::Answer::Yes) {
        invoicing::IssueOutcome issued;
        {
            const WaitCursor wait;
            issued = invoicing::issueInvoice(transaction, dm, drafts.correctionId, invoicing::workstationName());
        }
        if (!issued.ok())
            Prompts::instance().warn(kBlednyNip, QStringLiteral("Korekta została zapisana jako szkic.\n")
                                                     + issued.message());
    } else {
        Prompts::instance().inform(kBlednyNip, QStringLiteral("Korekta faktury %1 czeka na liście jako szkic; "
                                                              "wystaw ją, zamykając ją w edytorze.").arg(number));
    }
    return drafts.invoiceId;
}

void technicalCorrection(fb::Transaction &transaction, TDM &dm, qint64 invoiceId)
{
    QString why;
    bool offline = false;
    QString number;
    try {
        why = invoicing::technicalCorrectionRefusal(transaction, invoiceId);
        fb::Statement st(transaction, QStringLiteral("select NUMER, KSEFOFFLINE from FAKTURY where ID = :ID"));
        st.setInt(QStringLiteral("ID"), invoiceId);
        st.execute();
        if (st.next()) {
            number = st.toString(0).trimmed();
            offline = st.toString(1).trimmed() == u"T";
        }
        st.close();
    } catch (const std::exception &e) {
        why = errorMessage(e);
    }
    if (!why.isEmpty()) {
        Prompts::instance().warn(kTechniczna, why);
        return;
    }
    const QString text = QStringLiteral(
        "Plik faktury %1 zostanie zbudowany ponownie z zapisanych danych i wysłany do KSeF%2.\n\n"
        "Treść faktury się nie zmienia: numer, daty, NIP-y i pozycje zostają. Zmienić można wcześniej nazwę i adres "
        "nabywcy (dane klienta) oraz dane obiektu. Pierwotny plik i jego KOD I pozostają ważne.\n\nKontynuować?")
                             .arg(number, offline ? QStringLiteral(" jako korekta techniczna faktury offline")
                                                  : QStringLiteral(" ponownie"));
    if (Prompts::instance().ask(kTechniczna, text, Prompts::Buttons::YesNo, Prompts::Icon::Question,
                                Prompts::Answer::No) != Prompts::Answer::Yes)
        return;
    invoicing::TechnicalOutcome out;
    try {
        const WaitCursor wait;
        out = invoicing::technicalCorrection(transaction, invoicing::ksef::readKsefSettings(dm), invoiceId);
    } catch (const std::exception &e) {
        out.message = errorMessage(e);
    }
    if (out.ok)
        Prompts::instance().inform(kTechniczna, QStringLiteral("Faktura %1 czeka na wysłanie do KSeF.").arg(number));
    else
        Prompts::instance().warn(kTechniczna, out.message);
}

} // namespace hv::correction_steps
