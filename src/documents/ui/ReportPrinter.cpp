#include "documents/ui/ReportPrinter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace hv {

QStringList printerNames()
{
    return QPrinterInfo::availablePrinterNames();
}

QString defaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

QString sendToPrinter(const report::PreparedReport &report, const QList<int> &pages, const QString &printerName,
                      const QString &jobTitle)
{
    report::PreparedPages source(report);
    return sendToPrinter(source, pages, printerName, jobTitle);
}

QString sendToPrinter(report::PageSource &source, const QList<int> &pages, const QString &printerName,
                      const QString &jobTitle)
{
    const int count = source.pageCount();
    if (pages.isEmpty())
        return QStringLiteral("Wydruk nie ma żadnej strony.");
    for (int n : pages) {
        if (n < 1 || n > count)
            return QStringLiteral("Brak strony %1 (wydruk ma %2).").arg(n).arg(count);
    }
    if (printerName.isEmpty() || !printerNames().contains(printerName))
        return QStringLiteral("Drukarka „%1” nie jest dostępna. Wybierz inną drukarkę.").arg(printerName);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(printerName);
    if (!printer.isValid())
        return QStringLiteral("Drukarka „%1” nie jest dostępna. Wybierz inną drukarkę.").arg(printerName);
    printer.setDocName(jobTitle);
    // Copies and their order are in the page list already.
    printer.setCopyCount(1);
    printer.setCollateCopies(false);
    printer.setFullPage(true);
    const QSizeF mm = source.pageSizeMm();
    const bool landscape = mm.width() > mm.height();
    const QPageSize size(landscape ? mm.transposed() : mm, QPageSize::Millimeter);
    printer.setPageLayout(QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));

    QPainter painter;
    if (!painter.begin(&printer))
        return QStringLiteral("Nie można rozpocząć wydruku na drukarce „%1”.").arg(printerName);
    const double pxPerMm = printer.resolution() / 25.4;
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0 && !printer.newPage()) {
            painter.end();
            return QStringLiteral("Drukarka „%1” przerwała wydruk.").arg(printerName);
        }
        report::paintPage(painter, source.page(pages[i] - 1), pxPerMm);
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return QStringLiteral("Drukarka „%1” zgłosiła błąd; wydruk mógł nie zostać wysłany.").arg(printerName);
    return QString();
}

} // namespace hv
