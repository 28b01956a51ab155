#pragma once
// Named after libmpv, but kept here below the App, which consumes them, so the App and its tests need no binding.

#include <cstdint>
#include <string>

namespace kerno {

struct MpvInit {
  double volume = 100.0;    // 0 to 150
  double sub_scale = 1.0;   // subtitle size factor
  bool operator==(const MpvInit&) const = default;
};

// SoundFailed: no sound output could be opened and playback goes on silent; told at start, and before the Ended
// of a file whose sound failed, as libmpv ends such a file with an error although all of it played.
enum class MpvEventKind { Started, Loaded, Ended, Failed, CommandDone, SoundFailed };

// `message`: Failed's reason, or CommandDone's when the command failed (empty when it worked).
struct MpvEvent {
  MpvEventKind kind = MpvEventKind::Started;
  std::string message;
  uint64_t command = 0;  // CommandDone: the id handed to run_command_async
  bool operator==(const MpvEvent&) const = default;
};

inline constexpr const char* kPlayerStartFailed = "The built-in player couldn't start.";

}  // namespace kerno
