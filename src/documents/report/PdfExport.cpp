/*
 * Writes chosen pages of a laid-out report to a PDF in the caller's order. The page list is
 * checked first, then paintPage() draws the pages through one painter onto a QPdfWriter that
 * writes into a QSaveFile, and commit() puts the finished file in place.
 */
#include "documents/report/PdfExport.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace hv::report {

namespace {

// Fine enough that frames and text positions keep their tenths of a millimetre.
constexpr int kPdfDpi = 1200;

} // namespace

QString writePdf(const PreparedReport &report, const QString &fileName, const QList<int> &pages,
                 const QString &title, const std::function<bool(int done, int total)> &progress)
{
    QList<int> order = pages;
    if (order.isEmpty()) {
        for (int i = 1; i <= report.pages.size(); ++i)
            order << i;
    }
    // Checked before the file is opened, so a wrong number fails without writing.
    for (int n : order) {
        if (n < 1 || n > report.pages.size())
            return QStringLiteral("Brak strony %1 (wydruk ma %2).").arg(n).arg(report.pages.size());
    }
    if (order.isEmpty())
        return QStringLiteral("Wydruk nie ma żadnej strony.");

    // Written beside the target and moved over it at the end, so a failure
    // leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Nie można zapisać pliku %1 (%2).").arg(fileName, file.errorString());

    QPdfWriter writer(&file);
    writer.setCreator(QString::fromUtf16(kPdfCreator));
    writer.setTitle(title);
    writer.setResolution(kPdfDpi);
    writer.setPageSize(QPageSize(report.pageMm, QPageSize::Millimeter));
    // The items' positions already include the template's margins, so the writer adds none.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);

    QPainter painter;
    if (!painter.begin(&writer)) {
        file.cancelWriting();
        return QStringLiteral("Nie można utworzyć dokumentu PDF w pliku %1.").arg(fileName);
    }
    // 1200 / 25.4 gives about 47.24 dots per mm, so 210 mm is about 9921 dots.
    const double pxPerMm = kPdfDpi / 25.4;
    for (int i = 0; i < order.size(); ++i) {
        // begin() has already opened the first page.
        if (i > 0)
            writer.newPage();
        paintPage(painter, report.pages[order[i] - 1], pxPerMm);
        if (progress && !progress(i + 1, int(order.size()))) {
            painter.end();
            file.cancelWriting();
            return QStringLiteral("Eksport przerwany.");
        }
    }
    // Ending the painter writes out the rest of the document, so it must come before commit().
    painter.end();
    if (!file.commit())
        return QStringLiteral("Nie można zapisać pliku %1 (%2).").arg(fileName, file.errorString());
    return QString();
}

} // namespace hv::report
