#pragma once

#include "documents/report/ReportData.h"
#include "documents/report/TextLayout.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>

namespace hv::report {

// How far a build has come, for a progress display.
struct BuildProgress
{
    int pass = 1;        // 1 lays the pages out; 2 repeats it when printing the page count moved rows
    int rows = 0;        // data rows laid out in this pass
    int pages = 0;       // pages so far in this pass
};

// What a report reads: datasets by name, the variables' answers and where
// faults of the template go (one log line each).
struct ReportSources
{
    QHash<QString, ReportDataset *> datasets;              // by name as the template writes it
    std::function<QString(const QString &name)> variable;  // [NAME]; none: empty text
    std::function<void(const QString &line)> log;
    // Called after every data row laid out (every pass); false cancels the build.
    std::function<bool(const BuildProgress &)> progress;
    QDate printDate;                                       // [Date#]; invalid: today
};

// Where the printing stands when a text is expanded.
struct PrintPosition
{
    int line = 0;        // [Line#]: running row of the data band, 0 outside
    int page = 0;        // [Page#]
    int totalPages = 0;  // [TotalPages#]; kPagesUnknown: kPageCountMarker stands in
};

inline constexpr int kPagesUnknown = -1;
// Stands for the page count while it is not known yet (a private-use character).
inline constexpr char16_t kPageCountMarker[] = u"\uE000";

// A field value as the template's format wants it: "money", "number[:N]",
// "date[:pattern]", "tak" ("Tak" for "T", else empty); empty = by the value's type. Returns false for a format
// it does not know (the value is then shown by its type).
bool formatValue(const QVariant &value, const QString &format, QString &out);

// Replaces [VARIABLE], [ds."FIELD"], [Line#], [Page#], [TotalPages#] and [Date#].
// A variable's value is markup (our tags; "\r\n", "\n" and "\r" break the
// line), a field's value is literal text. A dataset or field nobody supplies
// gives the empty text and one log line per name and report.
class TextExpander
{
public:
    TextExpander(const ReportSources &sources, const QString &templateName);
    // As plain text (values as they are); for group conditions and tests.
    QString expand(const QString &text, const QString &format, const PrintPosition &at);
    // The runs of a text object with every value in place, styled.
    QVector<StyledRun> expandRuns(const QVector<StyledRun> &runs, const QString &format, const PrintPosition &at);
    ReportDataset *dataset(const QString &name) const;   // nullptr when not handed

private:
    // A text split at its [..] references.
    struct Piece
    {
        enum Kind { Literal, Line, Page, TotalPages, Date, Field, Variable } kind;
        QString text;    // literal text, dataset or variable name
        QString field;
    };
    const QVector<Piece> &pieces(const QString &text);
    // Calls sink for each literal piece (markup = false) and variable value (markup = true).
    template <typename Emit>
    void walk(const QString &text, const QString &format, const PrintPosition &at, Emit &&sink);
    QString field(const QString &dataset, const QString &field, const QString &format);
    void logOnce(const QString &key, const QString &line);

    const ReportSources &m_sources;
    QString m_templateName;
    QString m_date;
    QSet<QString> m_logged;
    QHash<QString, QVector<Piece>> m_pieces;
};

} // namespace hv::report
