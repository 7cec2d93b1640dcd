#pragma once

// Verification codes read back by a real scanner program: zbarimg (zbar-tools)
// on a picture, or on a PDF page rendered by pdftoppm (zbarimg reads no PDF).
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

namespace hv::test {

// Every code zbarimg finds in a picture file, one text each; an error text
// in angle brackets when it could not run.
inline QStringList scanQrFile(const QString &path)
{
    const ToolRun run = runTool(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    // 4: nothing found.
    if (run.exitCode == 4)
        return {};
    if (!run.ok())
        return {QStringLiteral("<zbarimg %1: %2>").arg(run.exitCode).arg(QString::fromUtf8(run.err))};
    return QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts);
}

inline QStringList scanQr(const QImage &image)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("kod.png"));
    if (!image.save(path, "PNG"))
        return {QStringLiteral("<not saved>")};
    return scanQrFile(path);
}

// A page of a PDF rendered at dpi (kept as keepAs when given, to look at) and scanned.
inline QStringList scanPdfPage(const QString &pdf, int page, int dpi, const QString &keepAs = QString())
{
    QTemporaryDir tmp;
    const QString stem = tmp.filePath(QStringLiteral("strona"));
    const ToolRun run = runTool(QStringLiteral("pdftoppm"),
                                {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                 QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                 QString::number(page), QStringLiteral("-singlefile"), pdf, stem});
    if (!run.ok())
        return {QStringLiteral("<pdftoppm: %1>").arg(QString::fromUtf8(run.err))};
    const QString png = stem + QStringLiteral(".png");
    if (!keepAs.isEmpty()) {
        QFile::remove(keepAs);
        QFile::copy(png, keepAs);
    }
    return scanQrFile(png);
}

} // namespace hv::test
