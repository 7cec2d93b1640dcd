#include "data/base/AppPaths.h"
#include "core/ConnectionSettings.h"
#include "masterdata/Housekeeping.h"
#include "data/base/IniFile.h"
#include "core/PropertyData.h"
#include "core/SettingsParticipant.h"

#include "support/QtPrinters.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

using namespace hv;

namespace {

TEST(ConnectionSettings, MissingFileGivesLocalDefaultDatabaseAndDocumentsFolder)
{
    // The temporary folder has to exist before AppPaths::settingsFile() is asked for a path, so
    // that the path leads into an empty folder.
    test::TempDataDir data;
    ASSERT_TRUE(data.isValid());
    IniFile ini(AppPaths::settingsFile());
    ConnectionSettings s;
    // Values unlike the defaults are set first, which shows that load() overwrites them when the
    // keys are missing.
    s.remote = true;
    s.pingSec = 5;
    s.load(ini);
    EXPECT_FALSE(s.remote);
    EXPECT_EQ(s.host, "localhost");
    // The file name is appended directly, so data.path() has to end with a separator.
    EXPECT_EQ(s.database, data.path() + "HALVORA2.FDB");
    EXPECT_EQ(s.backupDir, AppPaths::documentsFolder());
    EXPECT_EQ(s.pingSec, 0);
    EXPECT_EQ(s.databaseName(), s.database);
}

TEST(ConnectionSettings, SavesKeysInOrderAndReadsThemBack)
{
    IniFile ini;
    ConnectionSettings s;
    s.remote = true;
    s.host = "serwer.hotel";
    s.database = "/var/lib/firebird/3.0/data/hotel.fdb";
    s.backupDir = "/srv/kopie/";
    s.pingSec = 7;
    s.save(ini);
    EXPECT_EQ(ini.keys("FB"), (QStringList{"Remote", "Host", "Database", "BackupDir", "PingSec"}));
    EXPECT_EQ(ini.readString("FB", "Remote"), "1");

    ConnectionSettings back;
    back.load(ini);
    EXPECT_TRUE(back.remote);
    EXPECT_EQ(back.host, "serwer.hotel");
    EXPECT_EQ(back.backupDir, "/srv/kopie/");
    EXPECT_EQ(back.pingSec, 7);
    EXPECT_EQ(back.databaseName(), "serwer.hotel:/var/lib/firebird/3.0/data/hotel.fdb");

    // Clearing remote drops the host prefix from the name, though host keeps its value. Saving
    // then writes an explicit 0 over the earlier 1.
    back.remote = false;
    EXPECT_EQ(back.databaseName(), "/var/lib/firebird/3.0/data/hotel.fdb");
    back.save(ini);
    EXPECT_EQ(ini.readString("FB", "Remote"), "0");
}

TEST(ConnectionLines, BecomeConnectParameters)
{
    // The unknown key and the line without an equals sign must be passed over without disturbing
    // the others.
    fb::ConnectParams p = connectParamsFromLines(
        {"user_name=RECEPCJA", "password=a=b c\r\n", "lc_ctype=UNICODE_FSS", "inne=x", "bez znaku"});
    EXPECT_EQ(p.userName, "RECEPCJA");
    EXPECT_EQ(p.password, "a=b c") << "only the first '=' splits; line ends are not part of it";
    EXPECT_EQ(p.lcCtype, "UNICODE_FSS");

    // An empty password is kept as a value, an empty lc_ctype falls back to the default, and the
    // absent user name becomes SYSDBA.
    p = connectParamsFromLines({"password=", "lc_ctype="});
    EXPECT_EQ(p.userName, "SYSDBA");
    EXPECT_EQ(p.password, "");
    EXPECT_EQ(p.lcCtype, "UNICODE_FSS");
}

TEST(PropertyData, NameOnOneLineJoinsTheStoredLines)
{
    PropertyData d;
    d.name = QStringLiteral("Razir Evi Vive¦Sp. z o.o.");
    EXPECT_EQ(d.nameOnOneLine(), "Razir Evi Vive, Sp. z o.o.");
    d.name = QStringLiteral("Jedna linia");
    EXPECT_EQ(d.nameOnOneLine(), "Jedna linia");
    d.name.clear();
    EXPECT_EQ(d.nameOnOneLine(), "");
}

TEST(Housekeeping, IdsAreJoinedAsIntegers)
{
    EXPECT_EQ(joinIds({4, 7, 12}), "4,7,12");
    EXPECT_EQ(joinIds({}), "");
    EXPECT_EQ(joinIds({-1}), "-1");
}

// Writes each call into a log shared by reference, so the log must outlive the recorder. Saving
// also writes a key under the recorder's own name, which makes the order of the ini sections a
// second witness of the call order.
class Recorder : public SettingsParticipant
{
public:
    Recorder(QString name, QStringList &log) : m_name(std::move(name)), m_log(log) {}
    void loadSettings(IniFile &) override { m_log << "load " + m_name; }
    void saveSettings(IniFile &ini) override
    {
        m_log << "save " + m_name;
        ini.writeString(m_name, "x", "1");
    }

private:
    QString m_name;
    QStringList &m_log;
};

TEST(SettingsRegistry, CallsTheWindowsInSlotOrderWhateverTheRegistrationOrder)
{
    QStringList log;
    Recorder invoices("Faktury", log), chart("Grafik", log), rooms("Pokoje", log);
    SettingsRegistry reg;
    reg.set(SettingsSlot::InvoiceList, &invoices);
    reg.set(SettingsSlot::Rooms, &rooms);
    reg.set(SettingsSlot::Chart, &chart);
    IniFile ini;
    reg.loadAll(ini);
    reg.saveAll(ini);
    EXPECT_EQ(log, (QStringList{"load Grafik", "load Pokoje", "load Faktury", "save Grafik", "save Pokoje",
                                "save Faktury"}));
    EXPECT_EQ(ini.sections(), (QStringList{"Grafik", "Pokoje", "Faktury"}));

    log.clear();
    // Setting a slot to null removes its window, and loadAll() must then step over the gap.
    reg.set(SettingsSlot::Rooms, nullptr);
    reg.loadAll(ini);
    EXPECT_EQ(log, (QStringList{"load Grafik", "load Faktury"}));
}

} // namespace
