#pragma once
// The full load of an Xtream Codes login: the account check, then live TV,
// movies and series at the same time, each in its step of the progress.
// Strict about the account and live TV, forgiving about the rest (a failed
// movie or series list gives an empty section).

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/records.hpp"
#include "net/http.hpp"
#include "progress/progress.hpp"
#include "util/result.hpp"
#include "xtream/fetch.hpp"
#include "xtream/xtream.hpp"

namespace kerno {

struct SectionResult {
  std::vector<Item> items;
  std::vector<std::string> categories;
  std::vector<SharedText> text;  // where the items' text lives
};

inline constexpr size_t kAccountStep = 0;
inline constexpr size_t kLiveStep = 1;
inline constexpr size_t kMoviesStep = 2;
inline constexpr size_t kSeriesStep = 3;

inline const std::vector<std::string_view>& xtream_step_labels() {
  static const std::vector<std::string_view> labels = {"Subscription", "Live TV", "Movies", "Series"};
  return labels;
}

// Blocks until all three kinds are fetched; the caller sets the four steps.
Result<std::pair<Catalog, Account>> xtream_load_playlist(const XtreamClient& client, LoadProgress& progress,
                                                        const XtreamFetch& fetch = http_fetch());

Result<SectionResult> xtream_load_live(const XtreamClient& client, LoadProgress& progress,
                                       const XtreamFetch& fetch = http_fetch());
SectionResult xtream_load_movies(const XtreamClient& client, LoadProgress& progress,
                                 const XtreamFetch& fetch = http_fetch());
SectionResult xtream_load_series(const XtreamClient& client, LoadProgress& progress,
                                 const XtreamFetch& fetch = http_fetch());

// Never fails: a failed request gives nothing.
std::pair<std::vector<std::string>, CategoryMap> xtream_fetch_categories(const XtreamClient& client,
                                                                         std::string_view action,
                                                                         const XtreamFetch& fetch = http_fetch());

// A failure marks the step "Not available".
Result<std::string> xtream_fetch_list_body(const XtreamClient& client, LoadProgress& progress, size_t step,
                                           std::string_view action, const XtreamFetch& fetch = http_fetch());

void report_step_count(LoadProgress& progress, size_t step, uint64_t count, std::string_view one,
                       std::string_view many);

}  // namespace kerno
