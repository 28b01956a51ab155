/*
 * Loads an Xtream provider's playlist. xtream_load_playlist first checks the login and the account
 * status. run_sections then fetches live TV on the calling thread while movies and series load on
 * threads of their own. Each section fetches its category names and then its list body with byte
 * progress, parses the body into items and text blocks, and marks its progress step done with a
 * count or failed. A live failure fails the whole load, while a failed movie or series section is
 * left empty. The sections then become a Catalog stamped with the fetch time.
 */
#include "xtream/catalog_load.hpp"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "catalog/sections.hpp"
#include "display/display.hpp"
#include "json/reader.hpp"
#include "text/ascii.hpp"
#include "util/clock.hpp"
#include "xtream/lenient.hpp"
#include "xtream/list_reader.hpp"

namespace kerno {

namespace {

// Per-kind constants: the API actions that list categories and items, the progress step to drive,
// and the nouns for the count.
struct SectionKind {
  std::string_view category_action;
  std::string_view list_action;
  size_t step;
  std::string_view one;  // the count's noun for one item, then for any other count
  std::string_view many;
};

constexpr SectionKind kLive{"get_live_categories", "get_live_streams", kLiveStep, "channel", "channels"};
constexpr SectionKind kMovies{"get_vod_categories", "get_vod_streams", kMoviesStep, "movie", "movies"};
constexpr SectionKind kSeries{"get_series_categories", "get_series", kSeriesStep, "series", "series"};

constexpr std::string_view kLoginRefused = "Login failed: the server didn't accept that username and password.";

// collect parses the list body into items against the category map and fills a TextBlocks
// alongside. In strict mode a failed fetch or an unreadable answer fails the section. Otherwise
// the section returns with the categories found and no items.
template <class Collect>
Result<SectionResult> load_section(const XtreamClient& client, LoadProgress& progress, const XtreamFetch& fetch,
                                   const SectionKind& kind, bool strict, Collect collect) {
  // A failed category fetch gives an empty list and map, never an error.
  auto [names, categories] = xtream_fetch_categories(client, kind.category_action, fetch);
  SectionResult result;
  {
    auto body = xtream_fetch_list_body(client, progress, kind.step, kind.list_action, fetch);
    if (body) {
      TextBlocks text;
      try {
        result.items = collect(std::move(*body), categories, client, text);
        result.text.push_back(std::make_shared<const TextBlocks>(std::move(text)));
      } catch (const JsonReadError&) {
        result.items.clear();
        body = fail(std::string(kUnreadableAnswer));
        progress_set_step_str(progress, kind.step, StepState::Failed, "Not available");
      }
    }
    if (!body && strict) return fail(body.error());
  }  // frees the answer before the next step
  result.categories = std::move(names);
  if (!strict) {
    auto steps = progress_snapshot(progress);
    // In non-strict mode a step already marked Failed must not be overwritten with Done and a
    // count.
    if (kind.step < steps.size() && steps[kind.step].state == StepState::Failed) return result;
  }
  report_step_count(progress, kind.step, result.items.size(), kind.one, kind.many);
  return result;
}

}  // namespace

// Entries without a category_name are skipped. An id seen twice keeps the later name in the map,
// while both names stay in the list.
std::pair<std::vector<std::string>, CategoryMap> xtream_fetch_categories(const XtreamClient& client,
                                                                         std::string_view action,
                                                                         const XtreamFetch& fetch) {
  std::pair<std::vector<std::string>, CategoryMap> out;
  auto answer = fetch_json(fetch, xtream_api_url(client, action), no_progress(), no_progress());
  if (!answer) return out;
  for (const Json& value : json_entries(*answer)) {
    std::string name = json_string_field(value, "category_name");
    if (name.empty()) continue;
    out.second[json_string_field(value, "category_id")] = name;
    out.first.push_back(std::move(name));
  }
  return out;
}

Result<std::string> xtream_fetch_list_body(const XtreamClient& client, LoadProgress& progress, size_t step,
                                           std::string_view action, const XtreamFetch& fetch) {
  progress_set_step(progress, step, StepState::Running, std::string());
  // This step's progress is driven by the announced total and by each received chunk.
  ByteCallback on_download_total = [&progress, step](uint64_t total) { progress_set_expected(progress, step, total); };
  ByteCallback on_download_bytes = [&progress, step](uint64_t count) { progress_add_bytes(progress, step, count); };
  auto answer = fetch(xtream_api_url(client, action), on_download_total, on_download_bytes);
  if (!answer) {
    progress_set_step_str(progress, step, StepState::Failed, "Not available");
    return fail(answer.error());
  }
  return answer;
}

void report_step_count(LoadProgress& progress, size_t step, uint64_t count, std::string_view one,
                       std::string_view many) {
  progress_set_step(progress, step, StepState::Done, counted(count, one, many));
}

Result<SectionResult> xtream_load_live(const XtreamClient& client, LoadProgress& progress, const XtreamFetch& fetch) {
  return load_section(client, progress, fetch, kLive, true, collect_live_items);
}

SectionResult xtream_load_movies(const XtreamClient& client, LoadProgress& progress, const XtreamFetch& fetch) {
  // A non-strict load never returns a failure, so value() here cannot throw.
  return std::move(load_section(client, progress, fetch, kMovies, false, collect_movie_items)).value();
}

SectionResult xtream_load_series(const XtreamClient& client, LoadProgress& progress, const XtreamFetch& fetch) {
  return std::move(load_section(client, progress, fetch, kSeries, false, collect_series_items)).value();
}

namespace {

// Movies and series on threads of their own, live TV here; a movie or series
// task that fails unexpectedly leaves its kind empty.
template <class Finish>
auto run_sections(const XtreamClient& client, LoadProgress& progress, const XtreamFetch& fetch, Finish finish) {
  using Finished = decltype(finish(SectionResult{}));
  // live starts as a failure with an empty message, so it turns ok only when the live load
  // finished.
  struct Out {
    Result<Finished> live = fail(std::string());
    Finished movies{};
    Finished series{};
  } out;
  // An exception from a movie or series task, even one from finish, resets its slot to an empty
  // Finished instead of escaping the thread, where it would end the process.
  auto guarded = [&](Finished& slot, SectionResult (*task)(const XtreamClient&, LoadProgress&, const XtreamFetch&)) {
    return [&slot, task, &client, &progress, &fetch, &finish] {
      try {
        slot = finish(task(client, progress, fetch));
      } catch (...) {
        slot = Finished{};
      }
    };
  };
  auto movies_task = guarded(out.movies, xtream_load_movies);
  auto series_task = guarded(out.series, xtream_load_series);
  auto start = [](auto& task) {
    try {
      return std::thread(task);
    } catch (const std::system_error&) {
      return std::thread();  // no thread to be had: the task runs after live TV instead
    }
  };
  std::thread movies_thread = start(movies_task);
  std::thread series_thread = start(series_task);

  // A live exception is held until both other tasks have ended, because their lambdas reference
  // this frame and a joinable thread must be joined before it is destroyed.
  std::exception_ptr live_failure;
  try {
    auto live = xtream_load_live(client, progress, fetch);
    if (live) {
      out.live = finish(std::move(live).value());
    } else {
      out.live = fail(live.error());
    }
  } catch (...) {
    live_failure = std::current_exception();
  }
  // An unjoinable thread never started, so its task runs here on the caller's thread.
  if (movies_thread.joinable()) {
    movies_thread.join();
  } else {
    movies_task();
  }
  if (series_thread.joinable()) {
    series_thread.join();
  } else {
    series_task();
  }
  if (live_failure) std::rethrow_exception(live_failure);
  return out;
}

Section prepared_section(SectionResult result) {
  return build_section(std::move(result.items), result.categories, std::move(result.text));
}

}  // namespace

Result<std::pair<Catalog, Account>> xtream_load_playlist(const XtreamClient& client, LoadProgress& progress,
                                                        const XtreamFetch& fetch) {
  // Marks the account step Not accepted and returns the sentence as the load's failure.
  auto refuse = [&progress](std::string sentence) -> Result<std::pair<Catalog, Account>> {
    progress_set_step_str(progress, kAccountStep, StepState::Failed, "Not accepted");
    return fail(std::move(sentence));
  };

  progress_set_step_str(progress, kAccountStep, StepState::Running, "Checking…");
  Account account;
  {
    // The bare API address, with an empty action, is the login call; its user_info must hold auth
    // equal to 1.
    auto login = fetch_json(fetch, xtream_api_url(client, ""), no_progress(), no_progress());
    if (!login) return refuse(login.error());
    Json user_info = login->get("user_info");
    if (!user_info.is_object() || !user_info.contains("auth") || json_int_field(user_info, "auth") != 1) {
      return refuse(std::string(kLoginRefused));
    }
    std::string status = json_string_field(user_info, "status");
    // A missing status counts as Active. Any status other than active, in any letter case, refuses
    // the load; for example, Expired gives "status: Expired".
    if (status.empty()) {
      status = "Active";
    } else if (!equals_ignoring_ascii_case(status, "active")) {
      return refuse("Your subscription is not active (status: " + status + "). Contact your provider.");
    }
    account.status = std::move(status);
    // An absent exp_date, or one of 0 or below, leaves the expiry unset.
    if (auto expires = json_int_field(user_info, "exp_date"); expires && *expires > 0) account.expires = *expires;
    account.max_connections = json_string_field(user_info, "max_connections");
    account.active_connections = json_string_field(user_info, "active_cons");
  }
  std::string step_text = account.status;
  if (account.expires) {
    std::string until = format_date_utc(*account.expires);
    // With status Active and a readable expiry this gives "Active · until <date>"; an empty
    // formatted date leaves just the status.
    if (!until.empty()) step_text += " · until " + until;
  }
  progress_set_step(progress, kAccountStep, StepState::Done, std::move(step_text));

  auto sections = run_sections(client, progress, fetch, prepared_section);
  // Only live decides success; movies and series may be empty.
  if (!sections.live) return fail(sections.live.error());

  Catalog catalog;
  catalog.live = std::move(sections.live).value();
  catalog.movies = std::move(sections.movies);
  catalog.series = std::move(sections.series);
  catalog.fetched_at = unix_now();
  return std::make_pair(std::move(catalog), std::move(account));
}

}  // namespace kerno
