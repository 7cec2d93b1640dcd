#pragma once

#include <QDate>
#include <QHash>
#include <QString>

#include <memory>

namespace hv { class TSwieta; }

namespace hv::invoicing {

// Days the office works: neither a weekend nor a holiday of the program's
// calendar (HolidaysConst.txt and HolidaysMove.txt of the program folder).
// Each year's calendar is read once, when first asked.
class WorkingDays
{
public:
    explicit WorkingDays(QString programFolder);
    ~WorkingDays();

    bool isWorkingDay(const QDate &day) const;
    // The first working day after day.
    QDate nextAfter(const QDate &day) const;

private:
    const TSwieta &calendar(int year) const;

    QString m_folder;
    mutable QHash<int, std::shared_ptr<const TSwieta>> m_years;
};

// Where a document stands with KSeF, as the invoice list and the printout name it.
enum class KsefStage {
    None,       // a pro-forma: no KSeF document
    Draft,      // "szkic"
    Waiting,    // "do wysłania do DD-MM-RRRR", the deadline not passed
    Late,       // the same, the deadline passed
    Accepted,   // "w KSeF: <numer>"
    Rejected,   // "odrzucona: <powód>"
    Outside,    // "poza KSeF": issued before structured invoices
};

// What the state is read from: FAKTURY.TYP, KSEF, KSEFNUMER, KSEFPOWOD, DATAW.
struct KsefFacts
{
    char type = 'F';
    QString state;          // KSEF: empty, "P", "W", "K", "O"
    QString ksefNumber;
    QString rejection;
    QDate issued;
    // When valid, the day to send by as known elsewhere (a recorded KSeF failure moves it).
    QDate deadline;
};

struct KsefStatus
{
    KsefStage stage = KsefStage::None;
    QString text;
    QDate deadline;         // Waiting and Late: the day the file is to be in KSeF by

    // Issued and not in KSeF: a copy may be handed over only with KOD II.
    bool notInKsef() const { return stage == KsefStage::Waiting || stage == KsefStage::Late
                                    || stage == KsefStage::Rejected; }
};

// The file is to be sent by the next working day after the issue date; it is
// late from the day after that.
KsefStatus ksefStatus(const KsefFacts &facts, const WorkingDays &days, const QDate &today);

} // namespace hv::invoicing
