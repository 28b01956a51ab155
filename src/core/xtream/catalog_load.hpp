#pragma once
// The full load of an Xtream Codes login: the account check, then the
// categories and streams of live TV, movies and series, the three kinds at
// the same time, each reporting into its step of the load's progress
// ("Subscription", "Live TV", "Movies", "Series": steps 0 to 3).
//
// Strict about the account and live TV (either failing fails the load),
// forgiving about the rest (a failed movie or series list gives an empty
// section; an entry that cannot be read is skipped).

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

// The items of one kind in server order, and its category names in server
// order (for `build_section`).
struct SectionResult {
  std::vector<Item> items;
  std::vector<std::string> categories;
  std::vector<SharedText> text;  // where the items' text lives
};

inline constexpr size_t kAccountStep = 0;
inline constexpr size_t kLiveStep = 1;
inline constexpr size_t kMoviesStep = 2;
inline constexpr size_t kSeriesStep = 3;

// The labels of the four steps, for the caller that sets them up.
inline const std::vector<std::string_view>& xtream_step_labels() {
  static const std::vector<std::string_view> labels = {"Subscription", "Live TV", "Movies", "Series"};
  return labels;
}

// Blocks until all three kinds are fetched. The caller sets the four steps
// before the call.
Result<std::pair<Catalog, Account>> xtream_load_playlist(const XtreamClient& client, LoadProgress& progress,
                                                        const XtreamFetch& fetch = http_fetch());

Result<SectionResult> xtream_load_live(const XtreamClient& client, LoadProgress& progress,
                                       const XtreamFetch& fetch = http_fetch());
SectionResult xtream_load_movies(const XtreamClient& client, LoadProgress& progress,
                                 const XtreamFetch& fetch = http_fetch());
SectionResult xtream_load_series(const XtreamClient& client, LoadProgress& progress,
                                 const XtreamFetch& fetch = http_fetch());

// Category names in server order and the id -> name map; never fails (a
// failed request gives nothing).
std::pair<std::vector<std::string>, CategoryMap> xtream_fetch_categories(const XtreamClient& client,
                                                                         std::string_view action,
                                                                         const XtreamFetch& fetch = http_fetch());

// The body of a stream list, with the step's byte progress (a failure marks
// the step "Not available").
Result<std::string> xtream_fetch_list_body(const XtreamClient& client, LoadProgress& progress, size_t step,
                                           std::string_view action, const XtreamFetch& fetch = http_fetch());

// Marks the step done with the count and its noun ("12,408 channels", "1 channel").
void report_step_count(LoadProgress& progress, size_t step, uint64_t count, std::string_view one,
                       std::string_view many);

}  // namespace kerno
