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
#include "xtream/xtream.hpp"

namespace kerno {

// How the body of one answer is obtained: over HTTP (`http_get` with the
// limits of `http_get_json`) for a live load; saved answers, for a load
// without sockets, through another function with the same contract
// (callbacks and error sentences included). The reader decides how to read
// the body: a tree for small answers (`fetch_json`), one pass for the lists.
using XtreamFetch = std::function<Result<std::string>(const std::string& address, const ByteCallback& on_total,
                                                      const ByteCallback& on_bytes)>;
const XtreamFetch& http_fetch();
// The answer read as `http_get_json` reads it.
Result<Json> fetch_json(const XtreamFetch& fetch, const std::string& address, const ByteCallback& on_total,
                        const ByteCallback& on_bytes);

// Answer bodies by action ("" is the login), as a provider sent them.
using SavedAnswers = std::map<std::string, std::string>;
// A fetch that answers from saved bodies instead of sockets, with the same
// progress callbacks and sentences as a live answer; an action without a
// body gives the HTTP 404 sentence. Each body is handed out once.
XtreamFetch saved_answers_fetch(SavedAnswers answers);
// The action named in a request address ("" when it has none).
std::string xtream_action_of(std::string_view address);

// The items of one kind in server order, and its category names in server
// order (for `build_section`).
struct SectionResult {
  std::vector<Item> items;
  std::vector<std::string> categories;
  std::vector<SharedText> text;  // where the items' text lives
};

struct SectionResults {
  Result<SectionResult> live = SectionResult{};
  SectionResult movies;
  SectionResult series;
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

// Movies and series on two threads of their own while live TV loads on the
// calling thread; returns once both threads have ended.
SectionResults xtream_load_sections_parallel(const XtreamClient& client, LoadProgress& progress,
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

// The items of a whole list answer, read in one pass; entries that cannot
// be used are skipped. The answer (given the parser's padding if it lacks
// it) is kept in `text`, and the items' text is written into it where it can
// be, the rest into `text`'s own blocks. Throws JsonReadError when the answer
// is not valid JSON.
std::vector<Item> collect_live_items(std::string answer, const CategoryMap& categories, const XtreamClient& client,
                                     TextBlocks& text);
std::vector<Item> collect_movie_items(std::string answer, const CategoryMap& categories, const XtreamClient& client,
                                      TextBlocks& text);
std::vector<Item> collect_series_items(std::string answer, const CategoryMap& categories, const XtreamClient& client,
                                       TextBlocks& text);

}  // namespace kerno
