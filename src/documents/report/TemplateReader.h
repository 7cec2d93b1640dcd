#pragma once

#include "documents/report/ReportTemplate.h"

#include <QByteArray>
#include <stdexcept>

namespace hv::report {

// A template that cannot be read or is broken; the message names the file
// and the line of the fault (Polish, shown to the user).
class TemplateError : public std::runtime_error
{
public:
    TemplateError(const QString &fileName, qint64 line, const QString &reason);
    const QString &fileName() const { return m_fileName; }
    qint64 line() const { return m_line; }
    const QString &reason() const { return m_reason; }
    QString message() const;

private:
    QString m_fileName;
    qint64 m_line;
    QString m_reason;
};

// Reads our template XML (format described in Reports/README.md). Throws TemplateError.
ReportTemplate readTemplateFile(const QString &path);
ReportTemplate readTemplate(const QByteArray &xml, const QString &fileName);

} // namespace hv::report
