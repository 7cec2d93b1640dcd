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
        s.id = st.toInt(0);
        s.name = st.toString(1);
        s.day1 = int(st.toInt(2));
        s.month1 = int(st.toInt(3));
        s.day2 = int(st.toInt(4));
        s.month2 = int(st.toInt(5));
        s.color = st.isNull(6) ? 0xFFFFFFu : quint32(st.toInt(6));
        seasons.append(s);
    }
    return seasons;
}

} // namespace hv
