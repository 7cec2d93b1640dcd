#pragma once

namespace hv::fb {

// The client library answers SIGINT and SIGTERM by shutting itself down (and
// the embedded engine with it) on a thread of its own, while the program may
// still be using it or already leaving exit(). A program that closes on those
// signals itself calls leaveSignalsToProgram() before its first attach, which
// makes the library refuse the shutdowns signals start, and shutdownClient()
// after its last detach, before it returns from main().
//
// A program that does not catch the signals must not call it: the library
// does not pass them on to the default action, so they would be lost.
bool leaveSignalsToProgram();

// Ends the client library in the program's own order. True when it ended
// cleanly (no attachment left, nothing timed out).
bool shutdownClient();

} // namespace hv::fb
