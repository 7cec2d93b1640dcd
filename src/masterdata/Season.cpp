#include "masterdata/Season.h"

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

namespace hv {

bool seasonListOrder(const Season &a, const Season &b)
{
    if (a.month1 != b.month1)
        return a.month1 < b.month1;
    if (a.day1 != b.day1)
        return a.day1 < b.day1;
    return a.id < b.id;
}

void readSeasonDates(const fb::Statement &st, int first, Season &season)
{
    season.id = st.toInt(first);
    season.name = st.toString(first + 1);
    season.day1 = int(st.toInt(first + 2));
    season.month1 = int(st.toInt(first + 3));
    season.day2 = int(st.toInt(first + 4));
    season.month2 = int(st.toInt(first + 5));
}

QList<Season> loadSeasons(fb::Transaction &transaction)
{
    namespace col = schema::col;
    fb::Statement st(transaction, QStringList{
        QStringLiteral("select ") + QStringList{col::ID, col::NAZWA, col::DZIEN1, col::MIES1, col::DZIEN2,
                                                col::MIES2, col::KOLOR}.join(QStringLiteral(", ")),
        QStringLiteral("from ") + schema::table::SEZONY,
        QStringLiteral("order by MIES1, DZIEN1, ID"),
    }.join(u'\n'));
    st.execute();
    QList<Season> seasons;
    while (st.next()) {
        Season s;
        readSeasonDates(st, 0, s);
        s.color = st.isNull(6) ? 0xFFFFFFu : quint32(st.toInt(6));
        seasons.append(s);
    }
    return seasons;
}

} // namespace hv
