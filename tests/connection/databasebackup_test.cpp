/*
 * Feeds plain values to three helpers behind a backup and compares what comes back: the proposed
 * file name, the account taken from parameter lines and the target derived from the connection
 * settings.
 */
#include "connection/DatabaseBackup.h"

#include "core/ConnectionSettings.h"

#include <gtest/gtest.h>

using namespace hv;

TEST(DatabaseBackup, TheProposedNameIsTheTitleAndTheMinute)
{
    // The seconds are cut off, not rounded: 14:30:59 still gives 1430.
    EXPECT_EQ(proposedBackupFileName(QDateTime(QDate(2024, 5, 1), QTime(14, 30, 59))),
              "Halvora2_Kopia_2024-05-01_1430.FBK");
    EXPECT_EQ(proposedBackupFileName(QDateTime(QDate(2024, 12, 31), QTime(9, 5))), "Halvora2_Kopia_2024-12-31_0905.FBK");
    // The same minute proposes the same name (the dialog asks before overwriting).
    EXPECT_EQ(proposedBackupFileName(QDateTime(QDate(2024, 5, 1), QTime(14, 30, 0))),
              proposedBackupFileName(QDateTime(QDate(2024, 5, 1), QTime(14, 30, 40))));
}

TEST(DatabaseBackup, TheServicesAccountIsTheUserAndPasswordOnly)
{
    // The password holds an equals sign itself, so a line must be split at its first one:
    // everything after password= belongs to the value.
    const fb::ConnectParams p = serviceAccount({"user_name=KASIA", "password=tajne=hasło", "lc_ctype=WIN1250"});
    EXPECT_EQ(p.userName, "KASIA");
    EXPECT_EQ(p.password, "tajne=hasło");
    EXPECT_EQ(p.lcCtype, fb::ConnectParams().lcCtype) << "the character set line is dropped";
    EXPECT_EQ(serviceAccount({}).userName, "SYSDBA");
}

TEST(DatabaseBackup, TheTargetComesFromTheConnectionSettings)
{
    struct Case { bool remote; const char *host; const char *server; };
    // Both rows carry the same host; with remote false it must give way to localhost.
    const Case cases[] = {{false, "db.hotel", "localhost"}, {true, "db.hotel", "db.hotel"}};
    for (const Case &c : cases) {
        ConnectionSettings s;
        s.remote = c.remote;
        s.host = c.host;
        s.database = "/srv/hotel/HALVORA2.FDB";
        const BackupTarget t = BackupTarget::fromSettings(s);
        EXPECT_EQ(t.server, c.server);
        EXPECT_EQ(t.remote, c.remote);
        EXPECT_EQ(t.database, "/srv/hotel/HALVORA2.FDB");
    }
}
