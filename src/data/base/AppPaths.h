#pragma once

#include <QString>

namespace hv {

// The program's folders. Program folder = the executable's folder; data folder =
// $HALVORA2_DATA_DIR when set, else $XDG_DATA_HOME/Quelvo/HV2C/. Every folder
// returned ends with '/'.
class AppPaths
{
public:
    static QString programFolder();
    static QString dataFolder();
    static QString documentsFolder();
    static QString settingsFile();      // data folder + "Halvora2.ini"
    static QString logFile();           // data folder + "Halvora2.log"
    static QString paramsFile();        // data folder + "params.cd"
    static QString defaultDatabase();   // data folder + "HALVORA2.FDB"
    static QString installationFile();  // program folder + "Instalacja.ini"
    // Creates the data folder with its parents; false when it cannot.
    static bool ensureDataFolder();
    // Tests point the program folder elsewhere; empty restores the default.
    static void setProgramFolderOverride(const QString &folder);
};

} // namespace hv
