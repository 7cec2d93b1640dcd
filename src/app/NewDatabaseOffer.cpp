#include "app/NewDatabaseOffer.h"

#include <QCursor>


#include "core/CreateDatabase.h"
#include "invoicing/DemoInvoices.h"
#include "data/Prompts.h"
#include "ui/WaitCursor.h"

#include <QDir>

namespace hv {

QString newDatabaseQuestion(const QString &path)
{
    return QStringLiteral("Nie ma jeszcze bazy danych hotelu:\n%1\n\n"
                          "Co zrobić?\n\n"
                          "•  Nowa pusta baza – dla Twojego hotelu. Stawki VAT (23 %, 8 %, 5 %, zw) są już wpisane; "
                          "program podpowie, co uzupełnić: parametry, standardy, pokoje i cennik.\n"
                          "•  Hotel przykładowy – baza z pokojami, klientami i rezerwacjami do nauki programu.\n"
                          "•  Wybierz bazę danych – wskaż istniejący plik bazy albo serwer.")
        .arg(QDir::toNativeSeparators(path));
}

QStringList newDatabaseChoices()
{
    return {QStringLiteral("Nowa pusta baza"), QStringLiteral("Hotel przykładowy"),
            QStringLiteral("Wybierz bazę danych...")};
}

NewDatabaseOutcome offerNewDatabase(const QString &path)
{
    Prompts &prompts = Prompts::instance();
    for (;;) {
        const int choice = prompts.choose(appTitle(), newDatabaseQuestion(path), newDatabaseChoices(), 0);
        if (choice == 2)
            return NewDatabaseOutcome::ChooseAnother;
        if (choice != 0 && choice != 1)
            return NewDatabaseOutcome::Cancelled;
        QString error;
        bool created = false;
        {
            WaitCursor wait;
            created = createDatabase(path, choice == 1, schemaScriptPath(), &error, {}, invoicing::issueDemoInvoices);
        }
        if (created)
            return NewDatabaseOutcome::Created;
        prompts.beep(Prompts::Beep::Standard);
        prompts.warn(appTitle(), error);
    }
}

} // namespace hv
