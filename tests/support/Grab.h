#pragma once

// Pictures of windows to look at by eye: saved only when HV_GRAB_DIR names a folder.
#include <QByteArray>
#include <QString>
#include <QWidget>

namespace hv::test {

inline void grabIfAsked(QWidget *window, const QString &name)
{
    const QByteArray dir = qgetenv("HV_GRAB_DIR");
    if (!dir.isEmpty() && window)
        window->grab().save(QString::fromLocal8Bit(dir) + u'/' + name + QStringLiteral(".png"));
}

} // namespace hv::test
