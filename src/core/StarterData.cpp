#include "core/StarterData.h"

#include "core/schema/Schema.h"
#include "data/Money.h"
#include "data/fb/Connection.h"
#include "data/fb/Generator.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

namespace hv {

void fillStarterData(fb::Connection &connection)
{
    struct Rate { int percent; bool exempt; };
    // Highest first, as the VAT-rates list shows them.
    const Rate rates[] = {{23, false}, {8, false}, {5, false}, {0, true}};
    fb::Transaction tr(connection);
    tr.start();
    fb::Statement st(tr, QStringLiteral("insert into STAWKIVAT (ID, STAWKA, ZWOL) values (:ID, :STAWKA, :ZWOL)"));
    for (const Rate &r : rates) {
        st.setInt(QStringLiteral("ID"), fb::nextGeneratorValue(tr, QString(schema::gen::STAWKIVAT)));
        st.setMoney(QStringLiteral("STAWKA"), Money::fromInt(r.percent));
        st.setString(QStringLiteral("ZWOL"), r.exempt ? QString(schema::code::Tak) : QString(schema::code::Nie));
        st.execute();
    }
    tr.commit();
}

} // namespace hv
