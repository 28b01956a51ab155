#pragma once
// The requests made one item at a time: series and movie details and the
// short TV guide. An odd part of an answer gives empty texts, not a failure.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_fwd.hpp"
#include "util/result.hpp"
#include "xtream/fetch.hpp"
#include "xtream/xtream.hpp"

namespace kerno {

struct Episode {
  std::string id;  // never empty
  uint32_t season = 0;
  uint32_t episode_num = 0;
  std::string title;
  std::string url;
  std::string plot;
  std::string duration;  // as the provider writes it, e.g. 00:42:10

  bool operator==(const Episode&) const = default;
};

struct Season {
  uint32_t number = 0;
  std::vector<Episode> episodes;  // ascending by episode_num

  bool operator==(const Season&) const = default;
};

struct SeriesInfo {
  std::vector<Season> seasons;  // ascending by number
  std::string plot;
  std::string genre;
  std::string cast;
  std::string release_date;
  std::string rating;
  std::string cover;

  bool operator==(const SeriesInfo&) const = default;
};

struct VodInfo {
  std::string plot;
  std::string genre;
  std::string duration;
  std::string director;
  std::string cast;
  std::string release_date;
  std::string rating;
  std::string cover;

  bool operator==(const VodInfo&) const = default;
};

struct EpgEntry {
  std::string title;
  std::string description;
  int64_t start = 0;  // Unix seconds
  int64_t stop = 0;   // Unix seconds

  bool operator==(const EpgEntry&) const = default;
};

using SeasonMap = std::map<uint32_t, std::vector<Episode>>;

Result<SeriesInfo> xtream_fetch_series_info(const XtreamClient& client, uint64_t series_id,
                                            const XtreamFetch& fetch = http_fetch());
// An entry that names its own "season" goes there instead.
void add_season_episodes(const XtreamClient& client, uint32_t default_season, const std::vector<Json>& entries,
                         SeasonMap& seasons);
SeriesInfo series_info_from_json(const XtreamClient& client, const Json& answer);

Result<VodInfo> xtream_fetch_vod_info(const XtreamClient& client, uint64_t stream_id,
                                      const XtreamFetch& fetch = http_fetch());
VodInfo vod_info_from_json(const Json& answer);

Result<std::vector<EpgEntry>> xtream_fetch_short_epg(const XtreamClient& client, uint64_t stream_id,
                                                     const XtreamFetch& fetch = http_fetch());
std::vector<EpgEntry> collect_epg_entries(const std::vector<Json>& listings, int64_t now);
std::optional<EpgEntry> epg_entry_from_listing(const Json& listing, int64_t now);
// Strict base64 that decodes to UTF-8 is decoded; anything else stays.
std::string decode_epg_text(std::string_view text);

}  // namespace kerno
