#pragma once

namespace kerno {

// Ends the process with `status` once the window has closed and the library
// is saved. Background jobs are never waited for (one may sit in a network
// read for a long time), so the process must not run the static destructors
// that such a job could still be using: output is flushed and the process
// ends without them.
[[noreturn]] void end_process(int status);

}  // namespace kerno
