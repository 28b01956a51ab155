#pragma once
// What the built-in player is started with and what it reports back: the
// application and its tests use these without the libmpv binding. They keep
// the names of the player they come from (MpvInit, MpvEvent) but live here,
// below the App, because the App consumes them and the binding sits above it.

#include <cstdint>
#include <string>

namespace kerno {

// The player's start values, from the user's settings.
struct MpvInit {
  double volume = 100.0;    // 0 to 150
  double sub_scale = 1.0;   // subtitle size factor
  bool operator==(const MpvInit&) const = default;
};

// SoundFailed: the computer has no sound output the player can open; it
// plays without sound from then on (told once when the player starts without
// one, and before the Ended of a file whose sound output failed: libmpv ends
// such a file with an error although all of it played).
enum class MpvEventKind { Started, Loaded, Ended, Failed, CommandDone, SoundFailed };

// An event kept from the player's queue. `message`: Failed's reason, or
// CommandDone's when the command failed (empty when it worked).
struct MpvEvent {
  MpvEventKind kind = MpvEventKind::Started;
  std::string message;
  uint64_t command = 0;  // CommandDone: the id handed to run_command_async
  bool operator==(const MpvEvent&) const = default;
};

inline constexpr const char* kPlayerStartFailed = "The built-in player couldn't start.";

}  // namespace kerno
