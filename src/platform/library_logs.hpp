#pragma once
// Libraries that write to the terminal on their own, whatever the program
// asks of them: the sound libraries libmpv uses tell of every output they
// try and don't find. A normal start and play keeps the terminal quiet.

namespace kerno::platform {

// Before any thread starts (it sets the environment): the sound server's
// client library logs nothing, unless the user asked for its log.
void quiet_library_logs_before_threads();

// The sound library's messages go nowhere from now on (it is loaded here
// when it is installed: libmpv opens the same one). Call before libmpv
// first opens a sound output.
void quiet_sound_library();

}  // namespace kerno::platform
