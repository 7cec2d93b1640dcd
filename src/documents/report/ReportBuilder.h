#pragma once

#include "documents/report/PageModel.h"
#include "documents/report/ReportTemplate.h"
#include "documents/report/TextExpander.h"

#include <QHash>
#include <QImage>

namespace hv::report {

// Lays a template out into pages from the sources; [TotalPages#] is filled
// in when the pages are counted. Pictures named by file are read from pictureFolder;
// pictures handed by the caller (charts) come by name.
class ReportBuilder
{
public:
    ReportBuilder(const ReportTemplate &tpl, const ReportSources &sources, QString pictureFolder = QString(),
                  QHash<QString, QImage> pictures = {});
    PreparedReport build();

private:
    struct Pass;
    void runPass(Pass &pass);
    bool fillInPageCount(Pass &pass);   // false: a growing text changed height
    // The report with the template's title filled in.
    PreparedReport titled(PreparedReport report, const ReportSources &sources, const QString &name) const;
    const QVector<StyledRun> &parsed(const ReportObject &object);   // its markup, parsed once

    const ReportTemplate &m_tpl;
    const ReportSources &m_sources;
    QString m_pictureFolder;
    QHash<QString, QImage> m_pictures;
    QHash<const ReportObject *, QVector<StyledRun>> m_parsed;
};

} // namespace hv::report
