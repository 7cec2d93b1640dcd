#pragma once

#include <QFile>
#include <QString>

namespace hv {

// The log file: recreated at every start, one entry per report:
// "HH:NN:SS [tag]" then each trimmed message line indented by nine spaces.
// When the file cannot be opened, entries go to stderr instead.
class ErrorLog
{
public:
    ErrorLog() = default;
    ~ErrorLog();

    bool open(const QString &path);     // truncates; false when it cannot (stderr is used)
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    void write(const QString &tag, const QString &message);

    // The entry text as written (exposed for tests).
    static QString formatEntry(const QTime &time, const QString &tag, const QString &message);

private:
    QFile m_file;
};

} // namespace hv
