#pragma once

#include "documents/report/PageModel.h"
#include "documents/report/ReportTemplate.h"
#include "documents/report/TextExpander.h"

#include <QHash>
#include <QImage>

namespace hv::report {

// Lays a template out into pages from the sources, in two passes so that
// [TotalPages#] is known. Pictures named by file are read from pictureFolder;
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

    const ReportTemplate &m_tpl;
    const ReportSources &m_sources;
    QString m_pictureFolder;
    QHash<QString, QImage> m_pictures;
};

} // namespace hv::report
