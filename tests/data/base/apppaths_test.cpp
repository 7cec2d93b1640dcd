/*
 * Pins down the paths AppPaths returns for data, program and documents folders. EnvGuard lets a
 * test change the process environment and puts it back on scope exit, so tests don't affect each
 * other. The data folder is taken from its own variable first, then from the XDG one, then from
 * the home folder; the program folder has an override that lasts until it is cleared.
 */
#include "data/base/AppPaths.h"

#include "support/QtPrinters.h"
#include "support/TempDataDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using hv::AppPaths;

namespace {

// Sets or unsets an environment variable for the life of the object.
class EnvGuard
{
public:
    explicit EnvGuard(const char *name) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_value(qgetenv(name)) {}
    ~EnvGuard()
    {
        if (m_had)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }
    void set(const QByteArray &value) { qputenv(m_name, value); }
    void unset() { qunsetenv(m_name); }

private:
    // Only the pointer is kept, so the name must outlive the guard; the tests pass string
    // literals.
    const char *m_name;
    // Kept apart from the value because qgetenv returns an empty array for an unset variable and
    // for an empty one.
    bool m_had;
    QByteArray m_value;
};

TEST(AppPaths, DataFolderFromTheEnvironmentVariable)
{
    hv::test::TempDataDir data;
    EnvGuard env("HALVORA2_DATA_DIR");
    const QString nested = data.path() + QStringLiteral("a/b");
    env.set(nested.toLocal8Bit());   // no trailing slash given
    EXPECT_EQ(AppPaths::dataFolder(), nested + u'/');
    EXPECT_EQ(AppPaths::settingsFile(), nested + QStringLiteral("/Halvora2.ini"));
    EXPECT_EQ(AppPaths::logFile(), nested + QStringLiteral("/Halvora2.log"));
    EXPECT_EQ(AppPaths::paramsFile(), nested + QStringLiteral("/params.cd"));
    EXPECT_EQ(AppPaths::defaultDatabase(), nested + QStringLiteral("/HALVORA2.FDB"));
    // Asking for paths must not create anything; otherwise the check after ensureDataFolder would
    // prove nothing.
    ASSERT_FALSE(QDir(nested).exists());
    EXPECT_TRUE(AppPaths::ensureDataFolder());
    EXPECT_TRUE(QDir(nested).exists());
}

TEST(AppPaths, DataFolderFollowsXdgWithoutTheVariable)
{
    EnvGuard data("HALVORA2_DATA_DIR");
    EnvGuard xdg("XDG_DATA_HOME");
    data.unset();
    xdg.set("/srv/xdg");
    EXPECT_EQ(AppPaths::dataFolder(), QStringLiteral("/srv/xdg/Quelvo/HV2C/"));
    xdg.set("relative/path");   // ignored, as the XDG rules say
    EXPECT_EQ(AppPaths::dataFolder(), QDir::homePath() + QStringLiteral("/.local/share/Quelvo/HV2C/"));
    xdg.unset();
    EXPECT_EQ(AppPaths::dataFolder(), QDir::homePath() + QStringLiteral("/.local/share/Quelvo/HV2C/"));
}

TEST(AppPaths, ProgramAndDocumentsFolders)
{
    EXPECT_EQ(AppPaths::programFolder(), QCoreApplication::applicationDirPath() + u'/');
    QTemporaryDir other;
    AppPaths::setProgramFolderOverride(other.path());
    EXPECT_EQ(AppPaths::programFolder(), other.path() + u'/');
    EXPECT_EQ(AppPaths::installationFile(), other.path() + QStringLiteral("/Instalacja.ini"));
    // An empty string clears the override, which would otherwise outlive this test and point at a
    // deleted folder.
    AppPaths::setProgramFolderOverride(QString());
    EXPECT_EQ(AppPaths::programFolder(), QCoreApplication::applicationDirPath() + u'/');

    const QString docs = AppPaths::documentsFolder();
    EXPECT_TRUE(docs.endsWith(u'/'));
    EXPECT_FALSE(docs.endsWith(QStringLiteral("//")));
}

} // namespace
