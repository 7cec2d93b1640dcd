#pragma once

#include "documents/report/PageModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>

// Finding laid-out items in the page model of the supplied templates' tests.
namespace hv::report::test {

inline QVector<const PageItem *> textsOn(const Page &page, const QString &text)
{
    QVector<const PageItem *> found;
    for (const PageItem &item : page.items) {
        if (item.kind == ObjectKind::Text && item.text.plainText() == text)
            found << &item;
    }
    return found;
}

inline const PageItem *textOn(const Page &page, const QString &text)
{
    const auto found = textsOn(page, text);
    return found.size() == 1 ? found.first() : nullptr;
}

inline const PageItem *textStartingWith(const Page &page, const QString &start)
{
    for (const PageItem &item : page.items) {
        if (item.kind == ObjectKind::Text && item.text.plainText().startsWith(start))
            return &item;
    }
    return nullptr;
}

inline QVector<const PageItem *> linesOn(const Page &page)
{
    QVector<const PageItem *> found;
    for (const PageItem &item : page.items) {
        if (item.kind == ObjectKind::Line)
            found << &item;
    }
    return found;
}

// Amounts are grouped with U+00A0; tests write plain spaces.
inline QString spaced(QString text)
{
    return text.replace(QChar(0x00A0), u' ');
}

// Page 1 as a picture for people to look at, in HV_GRAB_DIR or beside the test program.
inline QString keepPicture(const PreparedReport &report, const QString &name)
{
    const double scale = 5;   // px per mm
    QImage image(int(report.pageMm.width() * scale), int(report.pageMm.height() * scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        paintPage(p, report.pages.value(0), scale);
    }
    const QString dir = qEnvironmentVariableIsSet("HV_GRAB_DIR") ? qEnvironmentVariable("HV_GRAB_DIR")
                                                                 : QCoreApplication::applicationDirPath();
    const QString path = QDir(dir).filePath(name);
    return image.save(path) ? path : QString();
}

// Runs a poppler tool and returns its output (empty when it failed).
inline QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace hv::report::test
