#include "invoicing/KsefState.h"

#include "calendar/TSwieta.h"
#include "invoicing/InvoiceTypes.h"

namespace hv::invoicing {

WorkingDays::WorkingDays(QString programFolder) : m_folder(std::move(programFolder)) {}

WorkingDays::~WorkingDays() = default;

const TSwieta &WorkingDays::calendar(int year) const
{
    auto it = m_years.find(year);
    if (it == m_years.end())
        it = m_years.insert(year, std::make_shared<const TSwieta>(m_folder, year, year));
    return *it.value();
}

bool WorkingDays::isWorkingDay(const QDate &day) const
{
    if (!day.isValid() || day.dayOfWeek() >= 6)
        return false;
    // A calendar of one year: its look-up ignores the year, so movable
    // holidays of other years must not be in it.
    return calendar(day.year()).holiday(day).isEmpty();
}

QDate WorkingDays::nextAfter(const QDate &day) const
{
    QDate d = day.addDays(1);
    // A calendar that declares every day a holiday still ends.
    for (int i = 0; i < 366 && d.isValid() && !isWorkingDay(d); ++i)
        d = d.addDays(1);
    return d;
}

KsefStatus ksefStatus(const KsefFacts &facts, const WorkingDays &days, const QDate &today)
{
    KsefStatus s;
    if (facts.type == kProforma)
        return s;
    const QString state = facts.state.trimmed();
    if (state.isEmpty()) {
        s.stage = KsefStage::Draft;
        s.text = QStringLiteral("szkic");
    } else if (state == u"P") {
        s.stage = KsefStage::Outside;
        s.text = QStringLiteral("poza KSeF");
    } else if (state == u"K") {
        s.stage = KsefStage::Accepted;
        s.text = QStringLiteral("w KSeF: ") + facts.ksefNumber.trimmed();
    } else if (state == u"O") {
        s.stage = KsefStage::Rejected;
        s.text = QStringLiteral("odrzucona: ") + facts.rejection.trimmed();
    } else {
        s.deadline = facts.deadline.isValid() ? facts.deadline : days.nextAfter(facts.issued);
        s.stage = today > s.deadline ? KsefStage::Late : KsefStage::Waiting;
        s.text = QStringLiteral("do wysłania do ") + s.deadline.toString(QStringLiteral("dd-MM-yyyy"));
    }
    return s;
}

} // namespace hv::invoicing
