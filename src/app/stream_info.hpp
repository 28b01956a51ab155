#pragma once
// Read from the player once per frame while the stream information window shows.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kerno {

// A row whose property cannot be read is left out (the decoder row shows
// "Software" instead).
struct StreamProperties {
  std::function<std::optional<double>(std::string_view)> f64;
  std::function<std::optional<int64_t>(std::string_view)> i64;
  std::function<std::optional<std::string>(std::string_view)> text;
};
struct StreamInfoRow {
  std::string label;
  std::string value;
  bool operator==(const StreamInfoRow&) const = default;
};
std::vector<StreamInfoRow> stream_info_rows(const StreamProperties& properties,
                                            const std::optional<std::pair<int64_t, int64_t>>& video_size);

}  // namespace kerno
