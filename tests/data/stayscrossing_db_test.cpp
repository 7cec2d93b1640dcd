// The period condition gives exactly the stays the plain one gives, short and
// long ones, at the period's edges and at the long-stay limit.

#include "data/StaysCrossing.h"

#include "data/fb/Statement.h"
#include "support/ServicesFixture.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace hv;

namespace {

class StaysCrossingTest : public test::ServicesFixture
{
protected:
    QString fixture() const override
    {
        // One room, one client, one booking; stays of every length around 2025-05.
        QString sql = QStringLiteral(
            "insert into STAWKIVAT (ID, STAWKA, ZWOL) values (1, 8, 'N');\n"
            "insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (1, 1, 1, 'Pokój', 'P');\n"
            "insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY)"
            " values (1, 1, 1, '101', 2, 0, 'T', 'T');\n"
            "insert into KLIENCI (ID, NAZWISKO) values (1, 'Nowak Jan');\n"
            "insert into UNIA (ID, KLIENT_ID, STATUS) values (1, 1, 'R');\n");
        const struct { const char *from, *to; } stays[] = {
            {"2025-04-28", "2025-05-01"}, {"2025-04-30", "2025-05-02"}, {"2025-05-31", "2025-06-03"},
            {"2025-06-01", "2025-06-02"}, {"2025-05-10", "2025-05-12"}, {"2025-03-01", "2025-07-15"},
            {"2025-04-20", "2025-06-01"}, {"2025-05-31", "2025-07-01"}, {"2025-04-01", "2025-05-02"},
            {"2025-04-30", "2025-06-01"}, {"2025-04-30", "2025-06-02"}, {"2024-01-01", "2026-01-01"},
            {"2025-04-01", "2025-04-30"}, {"2025-06-01", "2025-09-01"}, {"2025-05-15", "2025-05-15"},
        };
        int id = 0;
        for (const auto &s : stays)
            sql += QStringLiteral("insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, MELDUNEK,"
                                  " SVAT) values (%1, 1, 1, 1, '%2', '%3', 'N', '8 %');\n")
                       .arg(++id)
                       .arg(QLatin1String(s.from), QLatin1String(s.to));
        return sql;
    }

    QList<qint64> ids(const QString &condition, const QDate &from, const QDate &to)
    {
        fb::Statement st(session.transaction(),
                         QStringLiteral("select R.ID from REZERWACJE R where ") + condition + QStringLiteral(" order by 1"));
        st.setDate(QStringLiteral("Od"), from);
        st.setDate(QStringLiteral("Do"), to);
        st.execute();
        QList<qint64> out;
        while (st.next())
            out << st.toInt(0);
        return out;
    }
};

TEST_F(StaysCrossingTest, TheSameStaysAsThePlainConditionAtEveryEdge)
{
    const struct { const char *from, *to; } periods[] = {
        {"2025-05-01", "2025-05-31"}, {"2025-05-02", "2025-05-02"}, {"2025-05-15", "2025-05-15"},
        {"2025-06-01", "2025-06-01"}, {"2025-04-30", "2025-04-30"}, {"2025-01-01", "2025-12-31"},
        {"2025-07-16", "2025-08-01"}, {"2023-01-01", "2023-01-31"},
    };
    for (const auto &p : periods) {
        SCOPED_TRACE(std::string(p.from) + " .. " + p.to);
        const QDate from = QDate::fromString(QLatin1String(p.from), Qt::ISODate);
        const QDate to = QDate::fromString(QLatin1String(p.to), Qt::ISODate);
        const QList<qint64> departureCounts = ids(QStringLiteral("R.DATA2 >= :Od and R.DATA1 <= :Do"), from, to);
        EXPECT_EQ(ids(staysCrossing(QStringLiteral("R"), QStringLiteral("Od"), QStringLiteral("Do")), from, to),
                  departureCounts);
        const QList<qint64> nightsInside = ids(QStringLiteral("R.DATA2 > :Od and R.DATA1 <= :Do"), from, to);
        EXPECT_EQ(ids(staysCrossing(QStringLiteral("R"), QStringLiteral("Od"), QStringLiteral("Do"), false), from, to),
                  nightsInside);
        EXPECT_FALSE(departureCounts.isEmpty() && QLatin1String(p.from) == QLatin1String("2025-05-01"));
    }
    // The long ones (over a month) are there to be found by their length.
    EXPECT_EQ(ids(staysCrossing(QStringLiteral("R"), QStringLiteral("Od"), QStringLiteral("Do")),
                  QDate(2025, 5, 15), QDate(2025, 5, 15)),
              (QList<qint64>{6, 7, 10, 11, 12, 15}));
}

} // namespace
