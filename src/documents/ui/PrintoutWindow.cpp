#include "documents/ui/PrintoutWindow.h"

#include "core/PropertyData.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/Session.h"
#include "documents/report/Printout.h"
#include "documents/report/TemplateReader.h"
#include "documents/ui/TForm_Drukuj.h"
#include "ui/MainFrame.h"
#include "ui/WaitCursor.h"

#include <QDialog>
#include <optional>

namespace hv {

namespace {

// Printed as the database holds it now (another workstation may have changed
// it since this one connected); without a database, as the main window keeps it.
PropertyData printedProperty(QWidget *caller)
{
    if (TDM::exists() && TDM::instance().session().isConnected())
        return loadPropertyData(TDM::instance());
    MainFrame *main = MainFrame::of(caller ? caller->window() : nullptr);
    if (!main)
        main = MainFrame::find();
    return main ? main->propertyData() : PropertyData{};
}

void reportShown(const QString &tag, const QString &message)
{
    if (TDM::exists())
        TDM::instance().ReportError(tag, message, true);
}

} // namespace

int openPrintout(QWidget *caller, const QString &tag, const std::function<report::Printout()> &make)
{
    try {
        std::optional<report::Printout> printout;
        report::ReportSources sources;
        {
            const WaitCursor wait;
            printout = make();
            const QStringList missing = printout->missingDatasets();
            if (!missing.isEmpty()) {
                reportShown(tag, QStringLiteral("Wydruk %1: brak zbioru danych %2.")
                                     .arg(printout->info().templateFile, missing.join(QStringLiteral(", "))));
                return QDialog::Rejected;
            }
            const auto log = [tag](const QString &line) {
                if (TDM::exists())
                    TDM::instance().ReportError(tag, line);
            };
            sources = printout->sources(printedProperty(caller), log);
        }
        return TForm_Drukuj::instance(caller).Open(printout->info().templateFile, sources, printout->pictures());
    } catch (const report::TemplateError &e) {
        // The message names the file and the line: the user must see it.
        reportShown(tag, e.message());
    } catch (const std::exception &e) {
        reportShown(tag, errorMessage(e));
    }
    return QDialog::Rejected;
}

} // namespace hv
