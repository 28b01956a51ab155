#pragma once
// Toggles, channel steps and screenshots count once per press; the volume and
// seek arrows also count their repeats while held.

#include <chrono>

#include "app/app_types.hpp"

namespace kerno {

PlayerKeys read_player_keys();

// One of the arrows that repeat is held down. The toolkit counts repeats in
// frames only: while this holds, ask for a frame within kKeyRepeatFrame.
bool player_key_held();
inline constexpr std::chrono::milliseconds kKeyRepeatFrame{25};

}  // namespace kerno
