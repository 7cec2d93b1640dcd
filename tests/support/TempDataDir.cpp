/*
 * Swaps an environment variable for the object's lifetime, remembering whether it was set so that
 * unset and empty are restored differently.
 */
#include "support/TempDataDir.h"

namespace hv::test {

namespace {
const char kVariable[] = "HALVORA2_DATA_DIR";
}

TempDataDir::TempDataDir()
    : m_hadPrevious(qEnvironmentVariableIsSet(kVariable))
    , m_previous(qgetenv(kVariable))
{
    qputenv(kVariable, m_dir.path().toLocal8Bit());
}

TempDataDir::~TempDataDir()
{
    if (m_hadPrevious)
        qputenv(kVariable, m_previous);
    else
        qunsetenv(kVariable);
}

} // namespace hv::test
