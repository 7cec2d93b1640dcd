#pragma once

// The CUPS queue "PDF" (cups-pdf) of the print tests: whether it is there,
// where its jobs land, and their pages as pictures.
#include "documents/ui/ReportPrinter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace hv::test {

inline const QString kPdfQueue = QStringLiteral("PDF");

// Without the queue a test skips, unless ./test promised one.
#define HV_REQUIRE_PDF_QUEUE()                                                                       \
    do {                                                                                             \
        if (!::hv::printerNames().contains(::hv::test::kPdfQueue)) {                                 \
            const std::string why = "no CUPS queue \"PDF\"; ./test starts cupsd and adds it";        \
            if (qEnvironmentVariableIntValue("HV_TEST_REQUIRE_PRINTER"))                             \
                FAIL() << why;                                                                       \
            GTEST_SKIP() << why;                                                                     \
        }                                                                                            \
    } while (false)

// Where cups-pdf puts this user's jobs: the "Out" line of its configuration.
inline QString pdfQueueFolder()
{
    if (const QString dir = qEnvironmentVariable("HV_TEST_PDF_DIR"); !dir.isEmpty())
        return dir;
    QString out = QStringLiteral("/var/spool/cups-pdf/${USER}");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly)) {
        for (const QString &line : QString::fromUtf8(conf.readAll()).split(u'\n')) {
            const QString t = line.trimmed();
            if (t.startsWith(QStringLiteral("Out ")) || t.startsWith(QStringLiteral("Out\t")))
                out = t.mid(4).trimmed();
        }
    }
    const passwd *pw = getpwuid(getuid());
    const QString home = pw ? QString::fromLocal8Bit(pw->pw_dir) : QDir::homePath();
    const QString user = pw ? QString::fromLocal8Bit(pw->pw_name) : qEnvironmentVariable("USER");
    return out.replace(QStringLiteral("${HOME}"), home).replace(QStringLiteral("${USER}"), user);
}

// A job title no other run shares: the file cups-pdf writes starts with it.
inline QString uniqueJobTitle(const char *name)
{
    return QStringLiteral("hvprint_%1_%2_%3")
        .arg(QCoreApplication::applicationPid())
        .arg(QDateTime::currentMSecsSinceEpoch() % 1000000)
        .arg(QString::fromLatin1(name));
}

// The finished file of a job: there, no longer growing. Empty after the wait.
inline QString waitForQueuedJob(const QString &title)
{
    const QDir dir(pdfQueueFolder());
    QElapsedTimer t;
    t.start();
    qint64 lastSize = -1;
    while (t.elapsed() < 120000) {
        const QStringList hits = dir.entryList({title + QStringLiteral("*.pdf")}, QDir::Files);
        if (!hits.isEmpty()) {
            const QString path = dir.filePath(hits.first());
            const qint64 size = QFileInfo(path).size();
            if (size > 0 && size == lastSize)
                return path;
            lastSize = size;
        }
        QTest::qWait(300);
    }
    return QString();
}

// The pages of a PDF as grey pictures at 40 dpi.
inline QList<QImage> pdfPagePictures(const QString &pdf, const QTemporaryDir &dir, const QString &prefix)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-gray"), pdf,
                                         dir.filePath(prefix)});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QList<QImage> out;
    for (const QString &name : QDir(dir.path()).entryList({prefix + QStringLiteral("*.pgm")}, QDir::Files, QDir::Name))
        out << QImage(dir.filePath(name)).convertToFormat(QImage::Format_Grayscale8);
    return out;
}

// Squares of 8 pixels (5 mm) of two pages that differ in their mean grey, and
// the squares with ink on either: the glyphs of a printer's PDF are drawn a
// little differently, but a missing, moved or scaled text changes its
// squares far more than that.
struct PageDifference
{
    int inked = 0;
    int differing = 0;
};
inline PageDifference comparePages(const QImage &a, const QImage &b)
{
    constexpr int kSquare = 8;
    PageDifference d;
    for (int y = 0; y + kSquare <= a.height() && y + kSquare <= b.height(); y += kSquare) {
        for (int x = 0; x + kSquare <= a.width() && x + kSquare <= b.width(); x += kSquare) {
            int ga = 0, gb = 0;
            for (int dy = 0; dy < kSquare; ++dy) {
                for (int dx = 0; dx < kSquare; ++dx) {
                    ga += a.constScanLine(y + dy)[x + dx];
                    gb += b.constScanLine(y + dy)[x + dx];
                }
            }
            ga /= kSquare * kSquare;
            gb /= kSquare * kSquare;
            d.inked += (ga < 250 || gb < 250);
            d.differing += qAbs(ga - gb) > 32;
        }
    }
    return d;
}

} // namespace hv::test
