#pragma once
// Helpers shared by the fuzz targets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace kerno::fuzz {

// What the readers that go in pieces take at a time here: a few dozen bytes
// (a long M3U playlist is split into parts of 2 MiB, an Xtream stream list is
// read in runs of 256 KiB), so that short inputs take the paths long ones do.
inline constexpr size_t kM3uPartBytes = 48;
inline constexpr size_t kListRunBytes = 64;

inline std::string_view text_of(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Cuts an input into parts at each "\n--\n", so one input can hold several
// answers of a provider.
inline std::vector<std::string> split_parts(std::string_view text) {
  static constexpr std::string_view kSeparator = "\n--\n";
  std::vector<std::string> parts;
  for (;;) {
    const size_t at = text.find(kSeparator);
    parts.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + kSeparator.size());
  }
}

// A broken property: stop here so the fuzzer keeps the input.
[[noreturn]] inline void fail() { std::abort(); }

}  // namespace kerno::fuzz
