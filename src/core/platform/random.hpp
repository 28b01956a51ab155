#pragma once

#include <cstdint>
#include <span>

namespace kerno::platform {

// getrandom, else /dev/urandom; false when neither answers: deliberately no weaker fallback.
bool fill_random_bytes(std::span<uint8_t> bytes);

}  // namespace kerno::platform
