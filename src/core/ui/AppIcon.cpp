/*
 * Takes the icon from the image file when that gives a usable one, otherwise from the current
 * widget style, which needs a running QApplication.
 */
#include "core/ui/AppIcon.h"

#include "core/AppPaths.h"

#include <QApplication>
#include <QFile>
#include <QStyle>

namespace hv {

QIcon applicationIcon()
{
    const QString path = AppPaths::programFolder() + QStringLiteral("Images/Halvora2.png");
    if (QFile::exists(path)) {
        QIcon icon(path);
        if (!icon.isNull())
            return icon;
    }
    return QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
}

} // namespace hv
