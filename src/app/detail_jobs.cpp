// Details, guides and updates on demand, each request a job of its own.

#include <utility>
#include <variant>

#include "app/app.hpp"
#include "app/message_job.hpp"
#include "xtream/details.hpp"

namespace kerno {

namespace {

// The jobs' fallback results, used when a job cannot start or throws. Series and movie details
// share the first one.
constexpr std::string_view kDetailsJobFailed = "Couldn't load the details. Try again later.";
constexpr std::string_view kGuideJobFailed = "Couldn't load the TV guide. Try again later.";
constexpr std::string_view kUpdateCheckJobFailed = "Couldn't check for updates. Check your internet connection.";
constexpr std::string_view kDownloadJobFailed = "The update couldn't be downloaded. Try again later.";

template <class Loaded, class Cache, class Fetch>
void start_details_job(const AppEnv& env, const AppSender& tx, JobKind kind, Cache& cache, const XtreamClient& client,
                       uint64_t playlist_id, uint64_t id, Fetch fetch) {
  // Marked as loading before the job starts, so a second open of the same item finds it asked and
  // starts no duplicate.
  cache[id] = DetailLoading{};
  start_job(
      env, tx, kind,
      [client, playlist_id, id, fetch]() -> AppMsg { return Loaded{fetch(client, id), playlist_id, id}; },
      Loaded{fail(std::string(kDetailsJobFailed)), playlist_id, id});
}

}  // namespace

void App::fetch_item_details(const Item& item) {
  // An item with a series id counts as a series whatever its kind. A movie needs the Movie kind
  // and a stream id.
  const bool series = item.series_id().has_value();
  const bool movie = !series && item.kind() == ItemKind::Movie && item.stream_id().has_value();
  // Details on their way or loaded are not asked for again; a failed request
  // is, when the item is opened again.
  auto asked = [](const auto& cache, uint64_t id) {
    const auto found = cache.find(id);
    // Only a failed entry is asked again. For example, after DetailFailed for id 42, reopening
    // item 42 starts a new job.
    return found != cache.end() && !std::holds_alternative<DetailFailed>(found->second);
  };
  const bool cached = (series && asked(series_info, *item.series_id())) || (movie && asked(vod_info, *item.stream_id()));

  // Without an active playlist or an Xtream account nothing is fetched. The season is still reset
  // and details_item still set below.
  if ((series || movie) && !cached && store.active) {
    if (auto client = current_xtream_account()) {
      const uint64_t playlist_id = *store.active;
      if (series) {
        start_details_job<msg::SeriesInfoLoaded>(env_, tx_, JobKind::SeriesInfo, series_info, *client, playlist_id,
                                                 *item.series_id(),
                                                 [](const XtreamClient& server, uint64_t id) {
                                                   return xtream_fetch_series_info(server, id);
                                                 });
      } else {
        start_details_job<msg::VodInfoLoaded>(env_, tx_, JobKind::VodInfo, vod_info, *client, playlist_id,
                                              *item.stream_id(),
                                              [](const XtreamClient& server, uint64_t id) {
                                                return xtream_fetch_vod_info(server, id);
                                              });
      }
    }
  }

  // Reset on every open, so each item's details start at season index 0.
  selected_season = 0;
  details_item = item;
}

void App::fetch_epg(uint64_t stream_id) {
  const int64_t now = env_.clock->unix_seconds();
  const MonotonicTime instant = env_.clock->monotonic();
  if (auto found = epg.find(stream_id); found != epg.end()) {
    const EpgState& entry = found->second;
    // Freshness is counted on the monotonic clock from the stamp taken when the request started.
    const bool fresh = instant < entry.fetched + kGuideFreshFor;
    // A request already under way is never repeated.
    if (std::holds_alternative<DetailLoading>(entry.state)) return;
    const auto* listings = std::get_if<std::vector<EpgEntry>>(&entry.state);
    // Listings are reused while fresh and their first entry has not ended. An empty or failed
    // guide is reused only while fresh, then asked again.
    if (listings && !listings->empty()) {
      if (fresh && listings->front().stop > now) return;
    } else if (fresh) {
      return;
    }
  }

  if (!store.active) return;
  auto client = current_xtream_account();
  if (!client) return;
  const uint64_t playlist_id = *store.active;
  // Stamped at the ask, so the loading state itself blocks repeats and the freshness window starts
  // here.
  epg[stream_id] = EpgState{DetailLoading{}, instant};
  start_job(
      env_, tx_, JobKind::Guide,
      [client = *client, playlist_id, stream_id]() -> AppMsg {
        return msg::EpgLoaded{xtream_fetch_short_epg(client, stream_id), playlist_id, stream_id};
      },
      msg::EpgLoaded{fail(std::string(kGuideJobFailed)), playlist_id, stream_id});
}

void App::spawn_update_check(UpdateAsker asker) {
  start_job(
      env_, tx_, JobKind::UpdateCheck,
      [base = env_.service_base, asker]() -> AppMsg { return msg::UpdateChecked{check_for_update(base), asker}; },
      msg::UpdateChecked{fail(std::string(kUpdateCheckJobFailed)), asker});
}

void App::update_dialog_result(UpdateChoice choice, bool asked_to_close) {
  if (!update) return;
  // Later drops the offer outright. None drops it only when the user asked to close and no
  // download is running. Any other choice starts a single download.
  if (choice == UpdateChoice::Later) {
    update.reset();
    return;
  }
  if (choice == UpdateChoice::None) {
    if (asked_to_close && !update_download) update.reset();
    return;
  }
  // A download already running makes a second press do nothing.
  if (update_download) return;
  // The progress object is shared between the job and App, so the download can report while the
  // interface reads it.
  auto progress = std::make_shared<UpdateDownloadProgress>();
  update_download = progress;
  start_job(
      env_, tx_, JobKind::UpdateDownload,
      [info = *update, progress, policy = env_.installer_policy]() -> AppMsg {
        return msg::UpdateDownloaded{download_update(info, progress, policy)};
      },
      msg::UpdateDownloaded{fail(std::string(kDownloadJobFailed))});
}

}  // namespace kerno
