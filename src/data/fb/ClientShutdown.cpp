#include "data/fb/ClientShutdown.h"

#include <ibase.h>

namespace hv::fb {

namespace {

// Called before any shutdown; a value other than 0 refuses it.
int refuseSignalShutdown(const int reason, const int, void *)
{
    return reason == fb_shutrsn_signal ? 1 : 0;
}

} // namespace

bool leaveSignalsToProgram()
{
    static const bool registered = [] {
        ISC_STATUS_ARRAY status = {};
        return fb_shutdown_callback(status, refuseSignalShutdown, fb_shut_confirmation, nullptr) == 0;
    }();
    return registered;
}

bool shutdownClient()
{
    // Every attachment is closed by now, so this only waits for the
    // library's own threads; the limit is for a server that stopped answering.
    return fb_shutdown(10000, fb_shutrsn_app_stopped) == 0;
}

} // namespace hv::fb
