#pragma once

namespace kerno {

// Jobs are never waited for (one may sit in a network read for long), so the static destructors they may still use
// must not run: output is flushed and the process ends without them.
[[noreturn]] void end_process(int status);

}  // namespace kerno
