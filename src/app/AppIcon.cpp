/*
 * Loads the program's icon from disk with a style icon as fallback, and picks an icon theme when
 * Qt has found none but hicolor.
 */
#include "app/AppIcon.h"

#include "data/base/AppPaths.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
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

void ensureIconTheme()
{
    const QString current = QIcon::themeName();
    // hicolor is only the common fallback theme, so it counts as having none.
    if (!current.isEmpty() && current != QLatin1String("hicolor"))
        return;
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList dirs = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                       QStandardPaths::LocateDirectory);
    // Added after the paths already searched, which keep their precedence.
    for (const QString &dir : dirs)
        if (!paths.contains(dir))
            paths << dir;
    QIcon::setThemeSearchPaths(paths);
    for (const QString &dir : paths) {
        // If no path has this index, the theme name stays as it was.
        if (QFile::exists(dir + QStringLiteral("/Adwaita/index.theme"))) {
            QIcon::setThemeName(QStringLiteral("Adwaita"));
            return;
        }
    }
}

} // namespace hv
