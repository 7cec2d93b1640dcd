#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace hv::test {

// Points HALVORA2_DATA_DIR at a fresh temporary folder while it lives, so that
// nothing a test does reaches the user's real data folder; the previous value
// comes back on destruction.
class TempDataDir
{
public:
    TempDataDir();
    ~TempDataDir();
    TempDataDir(const TempDataDir &) = delete;
    TempDataDir &operator=(const TempDataDir &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    // The folder, ending with '/'.
    QString path() const { return m_dir.path() + u'/'; }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    bool m_hadPrevious = false;
    QByteArray m_previous;
};

} // namespace hv::test
