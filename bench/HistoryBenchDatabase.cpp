#include "HistoryBenchDatabase.h"

#include "BenchSupport.h"
#include "ChartBenchDatabase.h"

#include "data/fb/Connection.h"

#include <cstdio>

namespace hv::bench {

namespace {

void fillChartHotel(fb::Connection &connection)
{
    for (const BenchDatabase &db : databases())
        if (db.fileName == ChartBenchDatabase::fileName())
            db.fill(connection);
}

// Net amounts, payments and invoices of the stays with IDs first..last (a
// stay's booking has its ID). Set-based, so that the engine does the work.
void addAccounts(fb::Connection &connection, int first, int last)
{
    const QString range = QStringLiteral("ID between %1 and %2").arg(first).arg(last);
    const QString steps[] = {
        QStringLiteral("update REZERWACJE set NETTO = cast(BRUTTO / 1.08 as numeric(18,4)), WYLICZ = BRUTTO, RABAT = 0"
                       " where %1").arg(range),
        QStringLiteral("insert into WPLATY (ID, UNIA_ID, DATA, KWOTA)"
                       " select ID, UNIA_ID, DATA1, cast(BRUTTO / 2 as numeric(18,4)) from REZERWACJE"
                       " where %1 and mod(ID, 3) <> 0").arg(range),
        QStringLiteral("update UNIA set WPLAC = iif(mod(ID, 3) <> 0, cast(BRUTTO / 2 as numeric(18,4)), 0),"
                       " STATUS = iif(mod(ID, 3) <> 0, 'P', 'R') where %1").arg(range),
        QStringLiteral("insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, DATAS, TERMIN, SPOSOB, WALUTA,"
                       " ZAMKNIETE, ZAPLACONO, FAKTURAPROF)"
                       " select ID / 2, KLIENT_ID, 'F', 'FV/' || extract(year from DATA2) || '/' || (ID / 2),"
                       " DATA2, DATA2, DATA2 + 14, iif(mod(ID, 6) = 0, 'przelew', 'gotówka'), 'PLN', 'T',"
                       " iif(mod(ID, 3) = 0, 'N', 'T'), 0"
                       " from REZERWACJE where %1 and mod(ID, 2) = 0").arg(range),
        QStringLiteral("insert into FAKTURYDETAL (ID, FAKTURA_ID, TABELA, REKORD, NAZWA1, NAZWA2, NETTO, SVAT, BRUTTO)"
                       " select ID / 2, ID / 2, 'REZERWACJE', ID, 'Nocleg', 'Pokój', NETTO, SVAT, BRUTTO"
                       " from REZERWACJE where %1 and mod(ID, 2) = 0").arg(range),
        QStringLiteral("update REZERWACJE set FAKTURA = ID / 2 where %1 and mod(ID, 2) = 0").arg(range),
    };
    for (const QString &sql : steps)
        connection.executeImmediate(sql);
}

void setGenerators(fb::Connection &connection, int lastStay)
{
    for (const auto &[generator, value] : {std::pair{"GEN_UNIA_ID", lastStay}, std::pair{"GEN_REZERWACJE_ID", lastStay},
                                           std::pair{"GEN_WPLATY_ID", lastStay}, std::pair{"GEN_FAKTURY_ID", lastStay / 2},
                                           std::pair{"GEN_FAKTURYDETAL_ID", lastStay / 2}})
        connection.executeImmediate(QStringLiteral("alter sequence %1 restart with %2").arg(QLatin1String(generator)).arg(value));
}

void fillRecent(fb::Connection &connection)
{
    fillChartHotel(connection);
    addAccounts(connection, 1, ChartBenchDatabase::kStays);
    setGenerators(connection, ChartBenchDatabase::kStays);
}

// The older stays of one room, laid back day by day from the end of 2018 by
// the engine itself (one statement, no round trip a row): one to five
// nights, a free day after three stays in four, a client and an amount from
// a linear congruential sequence seeded by the room.
QString olderStaysBlock(int room, int firstId, int count)
{
    return QStringLiteral(
               "execute block as\n"
               "declare d date = '2018-12-31';\n"
               "declare i integer = 0;\n"
               "declare s bigint = %4;\n"
               "declare n integer;\n"
               "declare id integer;\n"
               "declare k integer;\n"
               "declare b numeric(18,4);\n"
               "begin\n"
               "  while (i < %3) do begin\n"
               "    s = mod(s * 1103515245 + 12345, 2147483648);\n"
               "    n = 1 + mod(s / 256, 5);\n"
               "    k = 1 + mod(s / 4096, 20000);\n"
               "    b = n * (150 + mod(s / 65536, 10) * 20);\n"
               "    id = %2 + i;\n"
               "    insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS)\n"
               "      values (:id, :k, dateadd(-(:n + mod(:s / 16, 60)) day to :d), :b, 100, 0, 'R');\n"
               "    insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT,\n"
               "                            BRUTTO, FAKTURA, PROFORMA)\n"
               "      values (:id, %1, :k, :id, dateadd(-:n day to :d), :d, 1 + mod(:s / 1024, 3), 'W', '8 %', :b, 0, 0);\n"
               "    d = dateadd(-(n + iif(mod(s / 32, 4) = 0, 0, 1)) day to d);\n"
               "    i = i + 1;\n"
               "  end\n"
               "end")
        .arg(room)
        .arg(firstId)
        .arg(count)
        .arg(20260105 + room * 7919);
}

void fillHistory(fb::Connection &connection)
{
    fillChartHotel(connection);
    const int first = ChartBenchDatabase::kStays + 1;
    const int perRoom = HistoryBenchDatabase::kOlderStays / ChartBenchDatabase::kRooms;
    int id = first;
    for (int room = 1; room <= ChartBenchDatabase::kRooms; ++room) {
        connection.executeImmediate(olderStaysBlock(room, id, perRoom));   // one commit a room
        id += perRoom;
        if (room % 50 == 0)
            std::fprintf(stderr, "  %d older stays\n", id - first);
    }
    const int last = id - 1;
    // The accounts in slices, each committed on its own.
    for (int from = 1; from <= last; from += 100000) {
        addAccounts(connection, from, std::min(last, from + 99999));
        std::fprintf(stderr, "  accounts of %d stays\n", std::min(last, from + 99999));
    }
    setGenerators(connection, last);
}

[[maybe_unused]] const bool recentRegistered =
    registerDatabase({HistoryBenchDatabase::recentFileName(), fillRecent});
[[maybe_unused]] const bool historyRegistered =
    registerDatabase({HistoryBenchDatabase::historyFileName(), fillHistory});

} // namespace

// The number follows the schema the files were made from.
QString HistoryBenchDatabase::recentFileName()
{
    return QStringLiteral("history-200k-v4.fdb");
}

QString HistoryBenchDatabase::historyFileName()
{
    return QStringLiteral("history-2m-v4.fdb");
}

} // namespace hv::bench
