#pragma once
// Random bytes from the operating system's strong generator.

#include <cstdint>
#include <span>

namespace kerno::platform {

// Fills `bytes` from the kernel's generator (getrandom, else /dev/urandom).
// False when neither answers; there is deliberately no weaker fallback.
bool fill_random_bytes(std::span<uint8_t> bytes);

}  // namespace kerno::platform
