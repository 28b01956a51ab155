#pragma once
// A large, deterministic, realistically untidy provider: the seven answers of
// an Xtream Codes server's "player_api.php" and the same catalogue as one
// M3U playlist. Used by benchmarks and end-to-end tests.

#include <cstdint>
#include <filesystem>
#include <string>

#include "util/result.hpp"

namespace kerno {

struct ProviderShape {
  uint32_t live = 20000;
  uint32_t movies = 100000;
  uint32_t series = 20000;
  uint64_t seed = 1;
  // Where the stream addresses of the playlist point.
  std::string server = "http://127.0.0.1:8080";
  std::string username = "benchuser01";
  std::string password = "s3cretpass99";
};

struct ProviderFiles {
  std::string player_api;         // the login answer
  std::string live_categories;
  std::string live_streams;
  std::string vod_categories;
  std::string vod_streams;
  std::string series_categories;
  std::string series;
  std::string playlist;           // the M3U form of the same catalogue
};

// The same shape always gives the same bytes.
ProviderFiles generate_provider(const ProviderShape& shape = {});

// Writes "player_api.json", "get_live_categories.json",
// "get_live_streams.json", "get_vod_categories.json", "get_vod_streams.json",
// "get_series_categories.json", "get_series.json" and "playlist.m3u" into
// `folder`, creating it.
Status write_provider(const ProviderFiles& files, const std::filesystem::path& folder);

}  // namespace kerno
