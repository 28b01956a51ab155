/*
 * Turns one-item Xtream answers into detail records: a series' seasons and episodes, a movie's
 * details and a channel's short TV guide. Each xtream_fetch_* builds an API address and fetches it
 * through fetch_json. It passes any failure on and hands the parsed answer to a *_from_json or
 * collect_* function, which can also be called alone on a saved answer. Fields go through the
 * lenient readers, so a missing or mistyped member gives empty text or a default number.
 */
#include "xtream/details.hpp"

#include <algorithm>

#include "json/dynamic.hpp"
#include "text/ascii.hpp"
#include "text/base64.hpp"
#include "text/text.hpp"
#include "text/utf8.hpp"
#include "util/clock.hpp"
#include "xtream/lenient.hpp"

namespace kerno {

namespace {

// A season key: an unsigned decimal up to 4,294,967,295; anything else files
// under season 0.
uint32_t season_key_number(std::string_view key) {
  return static_cast<uint32_t>(parse_unsigned_decimal(key, UINT32_MAX).value_or(0));
}

// A value that is not an object gives a null Json, so the field readers after it return empty text
// instead of failing.
Json member_or_null(const Json& value, std::string_view key) { return value.is_object() ? value.get(key) : Json(); }

// A text the details show, plain as the catalogue's (text/utf8.hpp): no
// provider character draws as a mark or an icon.
std::string shown_text(const Json& value, std::string_view key) { return plain_text(json_string_field(value, key)); }

// Falls back only when the first key's shown text is empty, e.g. an empty "plot" with a filled
// "description" gives the description.
std::string first_text(const Json& info, std::string_view key, std::string_view fallback) {
  std::string text = shown_text(info, key);
  return text.empty() ? shown_text(info, fallback) : text;
}

}  // namespace

void add_season_episodes(const XtreamClient& client, uint32_t default_season, const std::vector<Json>& entries,
                         SeasonMap& seasons) {
  for (const Json& entry : entries) {
    Episode episode;
    episode.id = json_string_field(entry, "id");
    // An entry without an id makes no episode, and its stream address is never built.
    if (episode.id.empty()) continue;
    auto season = json_int_field(entry, "season");
    episode.season = season ? low_u32(*season) : default_season;
    std::string extension = json_string_field(entry, "container_extension");
    if (extension.empty()) extension = "mp4";
    episode.url = xtream_stream_url(client, "series", episode.id, extension);
    auto number = json_int_field(entry, "episode_num");
    episode.episode_num = number ? low_u32(*number) : 0;
    episode.title = shown_text(entry, "title");
    Json info = member_or_null(entry, "info");
    episode.plot = shown_text(info, "plot");
    episode.duration = shown_text(info, "duration");
    // Filed under the episode's own season, which may differ from the list it came in; the map
    // creates a season the first time it is named.
    seasons[episode.season].push_back(std::move(episode));
  }
}

SeriesInfo series_info_from_json(const XtreamClient& client, const Json& answer) {
  SeasonMap seasons;
  Json episodes = member_or_null(answer, "episodes");
  if (episodes.is_array()) {
    // In the array form the lists are numbered from 1 by position: the first list's episodes
    // default to season 1, the second's to 2.
    uint32_t position = 0;
    for (const Json& list : episodes.elements()) add_season_episodes(client, ++position, json_entries(list), seasons);
  } else if (episodes.is_object()) {
    for (const auto& [key, list] : episodes.members()) {
      add_season_episodes(client, season_key_number(key), json_entries(list), seasons);
    }
  }
  SeriesInfo result;
  for (auto& [number, list] : seasons) {  // the map is ordered by number
    // Stable, so episodes sharing a number, such as several without episode_num (all 0), keep the
    // provider's order.
    std::stable_sort(list.begin(), list.end(),
                     [](const Episode& a, const Episode& b) { return a.episode_num < b.episode_num; });
    result.seasons.push_back(Season{number, std::move(list)});
  }
  Json info = member_or_null(answer, "info");
  result.plot = shown_text(info, "plot");
  result.genre = shown_text(info, "genre");
  result.cast = shown_text(info, "cast");
  result.release_date = shown_text(info, "releaseDate");
  result.rating = shown_text(info, "rating");
  result.cover = json_string_field(info, "cover");
  return result;
}

Result<SeriesInfo> xtream_fetch_series_info(const XtreamClient& client, uint64_t series_id, const XtreamFetch& fetch) {
  // No progress is reported for these single requests; a fetch or JSON failure comes back
  // unchanged.
  auto answer = fetch_json(fetch, xtream_api_url(client, "get_series_info", "&series_id=" + std::to_string(series_id)),
                      no_progress(), no_progress());
  if (!answer) return fail(answer.error());
  return series_info_from_json(client, *answer);
}

VodInfo vod_info_from_json(const Json& answer) {
  Json info = member_or_null(answer, "info");
  VodInfo result;
  result.cover = json_string_field(info, "cover_big");  // an address: as given
  if (result.cover.empty()) result.cover = json_string_field(info, "movie_image");
  result.plot = first_text(info, "plot", "description");
  result.genre = shown_text(info, "genre");
  result.duration = shown_text(info, "duration");
  result.director = shown_text(info, "director");
  result.cast = first_text(info, "cast", "actors");
  result.release_date = first_text(info, "releasedate", "release_date");
  result.rating = shown_text(info, "rating");
  return result;
}

Result<VodInfo> xtream_fetch_vod_info(const XtreamClient& client, uint64_t stream_id, const XtreamFetch& fetch) {
  auto answer = fetch_json(fetch, xtream_api_url(client, "get_vod_info", "&vod_id=" + std::to_string(stream_id)), no_progress(),
                      no_progress());
  if (!answer) return fail(answer.error());
  return vod_info_from_json(*answer);
}

std::string decode_epg_text(std::string_view text) {
  // The decoded form is used only when decoding succeeds and the bytes are valid UTF-8; otherwise
  // the text is kept as sent, trimmed and made plain.
  if (auto decoded = decode_base64(text); decoded && is_valid_utf8(*decoded)) return plain_text(trim_unicode(*decoded));
  return plain_text(trim_unicode(text));
}

std::optional<EpgEntry> epg_entry_from_listing(const Json& listing, int64_t now) {
  auto start = json_int_field(listing, "start_timestamp");
  auto stop = json_int_field(listing, "stop_timestamp");
  // A listing missing either timestamp is dropped; of the rest, with now = 1000, one stopping at
  // 1000 is dropped and one stopping at 1001 kept, whatever its start.
  if (!start || !stop) return std::nullopt;
  // A programme that has ended is dropped; the one on air is kept.
  if (!(now < *stop)) return std::nullopt;
  EpgEntry entry;
  entry.title = decode_epg_text(json_string_field(listing, "title"));
  entry.description = decode_epg_text(json_string_field(listing, "description"));
  entry.start = *start;
  entry.stop = *stop;
  return entry;
}

std::vector<EpgEntry> collect_epg_entries(const std::vector<Json>& listings, int64_t now) {
  std::vector<EpgEntry> entries;
  for (const Json& listing : listings) {
    if (auto entry = epg_entry_from_listing(listing, now)) entries.push_back(std::move(*entry));
  }
  return entries;
}

Result<std::vector<EpgEntry>> xtream_fetch_short_epg(const XtreamClient& client, uint64_t stream_id,
                                                     const XtreamFetch& fetch) {
  auto answer = fetch_json(fetch, xtream_api_url(client, "get_short_epg", "&stream_id=" + std::to_string(stream_id) + "&limit=8"),
                      no_progress(), no_progress());
  if (!answer) return fail(answer.error());
  // Taken once after the answer arrives, so every listing is judged against the same instant.
  int64_t now = unix_now();
  std::vector<Json> listings;
  // An answer without epg_listings gives an empty guide, not a failure; the listings may be an
  // array or an object's values.
  if (answer->is_object() && answer->contains("epg_listings")) listings = json_entries(answer->get("epg_listings"));
  auto entries = collect_epg_entries(listings, now);
  // Stable, so listings with equal starts keep the provider's order.
  std::stable_sort(entries.begin(), entries.end(), [](const EpgEntry& a, const EpgEntry& b) { return a.start < b.start; });
  return entries;
}

}  // namespace kerno
