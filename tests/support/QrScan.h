#pragma once

// Verification codes read back by a real scanner program: zbarimg (zbar-tools)
// on a picture, or on a PDF page rendered by pdftoppm (zbarimg reads no PDF).
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace hv::test {

// Every code zbarimg finds in a picture file, one text each; an error text
// in angle brackets when it could not run.
inline QStringList scanQrFile(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    p.waitForFinished(60000);
    // 4: nothing found.
    if (p.exitCode() == 4)
        return {};
    if (p.exitCode() != 0)
        return {QStringLiteral("<zbarimg %1: %2>").arg(p.exitCode()).arg(QString::fromUtf8(p.readAllStandardError()))};
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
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
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                         QString::number(page), QStringLiteral("-singlefile"), pdf, stem});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {QStringLiteral("<pdftoppm: %1>").arg(QString::fromUtf8(p.readAllStandardError()))};
    const QString png = stem + QStringLiteral(".png");
    if (!keepAs.isEmpty()) {
        QFile::remove(keepAs);
        QFile::copy(png, keepAs);
    }
    return scanQrFile(png);
}

} // namespace hv::test
