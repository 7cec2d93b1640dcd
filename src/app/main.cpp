#include "chart/ui/TFunGDIPlus.h"
#include "documents/richtext/RichTextHtml.h"
#include "notifications/TFunPowiadom.h"
#include "chart/ui/TForm_Grafik.h"
#include "chart/ui/TForm_Opcje.h"
#include "connection/ui/TForm_KopiaDB.h"
#include "connection/ui/TForm_WyborDB.h"
#include "app/AdminCommandLine.h"
#include "data/base/AppPaths.h"
#include "app/HvApplication.h"
#include "app/SignalCloser.h"
#include "app/TForm_1HV2.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/fb/ClientShutdown.h"
#include "documents/ui/TForm_Drukuj.h"
#include "documents/ui/TForm_EdytorTXT.h"
#include "masterdata/ui/TForm_Cennik.h"
#include "masterdata/ui/TForm_EdycjaTabeli.h"
#include "masterdata/ui/TForm_Klienci.h"
#include "masterdata/ui/TForm_Pokoje.h"
#include "masterdata/ui/TForm_PokojeNPosprzatane.h"
#include "masterdata/ui/TForm_Standardy.h"
#include "masterdata/ui/TForm_StawkiVAT.h"
#include "masterdata/ui/TForm_Sezony.h"
#include "reservations/ui/TForm_Kalkulator.h"
#include "reservations/ui/TForm_ListaRezerwacji.h"
#include "payments/ui/TForm_Wplaty.h"
#include "invoicing/ui/TForm_Faktury.h"
#include "statistics/ui/TForm_Statystyka.h"
#include "reservations/ui/TForm_Rezerwacja.h"
#include "data/Prompts.h"
#include "ui/WidgetPrompts.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTextStream>
#include <cstdio>
#include <exception>

namespace {

int runAdmin(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return hv::runAdminCommand(QCoreApplication::arguments(), out, err).value_or(0);
}

int runDesktop(int argc, char **argv)
{
    // The signals are ours from the start, so that a close by signal always
    // saves the settings and leaves in the order below; the database client
    // would otherwise shut itself down on a thread of its own meanwhile.
    hv::SignalCloser::catchSignals();
    hv::fb::leaveSignalsToProgram();
    hv::HvApplication app(argc, argv);
    QCoreApplication::setApplicationName(hv::appTitle());
    // Qt has taken its own options by now; anything left is not ours.
    if (QCoreApplication::arguments().size() > 1) {
        QTextStream err(stderr);
        err << hv::adminUsage();
        return 2;
    }
    int rc = 0;
    try {
        // The main window first (folders, settings file), then the data
        // services, which open the log file.
        hv::TForm_1HV2 mainWindow;
        hv::TDM dataServices(mainWindow.session());
        dataServices.openLog(hv::AppPaths::logFile());
        hv::TFunPowiadom notifications(hv::richTextReadable);
        notifications.install(dataServices);
        hv::Prompts::setInstance(&mainWindow.widgetPrompts());
        // The other windows, once each, hidden, in the start-up order; the
        // main window owns them.
        new hv::TFunGDIPlus(&mainWindow);
        new hv::TForm_Grafik(&mainWindow);
        new hv::TForm_Rezerwacja(&mainWindow);
        new hv::TForm_Kalkulator(&mainWindow);
        new hv::TForm_ListaRezerwacji(&mainWindow);
        new hv::TForm_Wplaty(&mainWindow);
        new hv::TForm_Faktury(&mainWindow);
        new hv::TForm_Statystyka(&mainWindow);
        new hv::TForm_Pokoje(&mainWindow);
        new hv::TForm_Klienci(&mainWindow);
        new hv::TForm_StawkiVAT(&mainWindow);
        new hv::TForm_Standardy(&mainWindow);
        new hv::TForm_Sezony(&mainWindow);
        new hv::TForm_Cennik(&mainWindow);
        new hv::TForm_EdytorTXT(&mainWindow);
        new hv::TForm_PokojeNPosprzatane(&mainWindow);
        new hv::TForm_EdycjaTabeli(&mainWindow);
        new hv::TForm_Opcje(&mainWindow);
        new hv::TForm_WyborDB(&mainWindow);
        new hv::TForm_KopiaDB(&mainWindow);
        new hv::TForm_Drukuj(&mainWindow);
        hv::SignalCloser closer(&mainWindow);

        mainWindow.show();
        rc = app.exec();
        hv::Prompts::setInstance(nullptr);
    } catch (const std::exception &e) {
        QMessageBox::critical(nullptr, hv::appTitle(), hv::errorMessage(e));
        rc = 1;
    }
    // The windows are gone and with them the last attachment.
    hv::fb::shutdownClient();
    return rc;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Command-line work needs no display.
    if (hv::isAdminCommand(args))
        return runAdmin(argc, argv);
    return runDesktop(argc, argv);
}
