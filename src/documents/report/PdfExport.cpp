#include "documents/report/PdfExport.h"

#include "data/base/SafeFileWrite.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QBuffer>

namespace hv::report {

namespace {

// Fine enough that frames and text positions keep their tenths of a millimetre.
constexpr int kPdfDpi = 1200;

} // namespace

QString writePdf(const PreparedReport &report, const QString &fileName, const QList<int> &pages,
                 const QString &title, const std::function<bool(int done, int total)> &progress)
{
    PreparedPages source(report);
    return writePdf(source, fileName, pages, title, progress);
}

QString writePdf(PageSource &source, const QString &fileName, const QList<int> &pages, const QString &title,
                 const std::function<bool(int done, int total)> &progress)
{
    const int count = source.pageCount();
    QList<int> order = pages;
    if (order.isEmpty()) {
        for (int i = 1; i <= count; ++i)
            order << i;
    }
    for (int n : order) {
        if (n < 1 || n > count)
            return QStringLiteral("Brak strony %1 (wydruk ma %2).").arg(n).arg(count);
    }
    if (order.isEmpty())
        return QStringLiteral("Wydruk nie ma żadnej strony.");

    // Made in memory and written whole at the end (checked to the disk), so a
    // failure leaves an existing file as it was.
    QByteArray pdf;
    QBuffer file(&pdf);
    file.open(QIODevice::WriteOnly);

    QPdfWriter writer(&file);
    writer.setCreator(QString::fromUtf16(kPdfCreator));
    writer.setTitle(title);
    writer.setResolution(kPdfDpi);
    writer.setPageSize(QPageSize(source.pageSizeMm(), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);

    QPainter painter;
    if (!painter.begin(&writer))
        return QStringLiteral("Nie można utworzyć dokumentu PDF w pliku %1.").arg(fileName);
    const double pxPerMm = kPdfDpi / 25.4;
    for (int i = 0; i < order.size(); ++i) {
        if (i > 0)
            writer.newPage();
        paintPage(painter, source.page(order[i] - 1), pxPerMm);
        if (progress && !progress(i + 1, int(order.size()))) {
            painter.end();
            return QStringLiteral("Eksport przerwany.");
        }
    }
    painter.end();
    file.close();
    const FileWriteResult written = writeFileSafely(fileName, pdf);
    return written ? QString() : written.message();
}

} // namespace hv::report
