#pragma once
// The sound libraries libmpv uses write to the terminal about every output they try and don't find; a normal start
// and play keeps the terminal quiet.

namespace kerno::platform {

// Before any thread starts (it sets the environment); a log level the user asked for stays.
void quiet_library_logs_before_threads();

// Call before libmpv first opens a sound output; the library is loaded here when installed (libmpv opens the same).
void quiet_sound_library();

}  // namespace kerno::platform
