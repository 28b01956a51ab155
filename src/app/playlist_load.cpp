// Making a playlist the active one and loading it in the background.

#include <utility>

#include "app/playlist_load.hpp"

#include "app/app.hpp"
#include "display/display.hpp"
#include "m3u/m3u.hpp"
#include "net/http.hpp"
#include "platform/files.hpp"
#include "progress/progress.hpp"
#include "store/library.hpp"
#include "xtream/catalog_load.hpp"
#include "xtream/xtream_link.hpp"

namespace kerno {

namespace {

// Shown when a fetched catalogue has no items and no entry was dropped for an over-long line.
constexpr std::string_view kEmptyCatalog = "The playlist loaded, but it doesn't contain any channels or videos.";
constexpr std::string_view kLoadJobFailed = "Something went wrong while loading the playlist. Try again.";

// Says why when every entry had a line too long to read.
std::string empty_catalog_error(size_t entries_too_long) {
  // The count picks the wording: 0 means the source was simply empty, 1 gets its own sentence, and
  // 2 or more is given as the count format_count writes.
  if (entries_too_long == 0) return std::string(kEmptyCatalog);
  if (entries_too_long == 1) {
    return "The playlist loaded, but its only entry couldn't be used: it has a line longer than 64 KB.";
  }
  return "The playlist loaded, but none of its " + format_count(entries_too_long) +
         " entries could be used: each has a line longer than 64 KB.";
}

// The message is queued before repaint is called, so the woken UI finds it waiting.
void send_and_wake(const LoadJobInput& input, AppMsg message) {
  input.tx.send(std::move(message));
  input.repaint();
}

// A catalogue goes with what the pages read beside it, worked out here
// when nobody did before.
void send_catalog(const LoadJobInput& input, msg::PlaylistLoaded message) {
  // Views are computed only for a good catalogue that arrives without them. A cached catalogue
  // that already carries views from the start-up read skips this work, and a failed result goes
  // out with none.
  if (message.result.ok() && !message.views) message.views = catalog_views(message.result.value());
  send_and_wake(input, std::move(message));
}

// Replaces the step list with the single step 0, so a failed Xtream try before it leaves none of
// its steps on screen. The two callbacks feed the announced total and each received chunk into
// that step while the download runs.
Result<Catalog> download_m3u(const std::string& url, LoadProgress& progress, uint64_t playlist_id,
                             size_t& entries_too_long) {
  progress_set_steps(progress, {"Playlist"});
  load_step_sizes(progress, playlist_id);
  progress_set_step_str(progress, 0, StepState::Running, "");
  auto body = http_get_playlist(
      url, [&progress](uint64_t total) { progress_set_expected(progress, 0, total); },
      [&progress](uint64_t bytes) { progress_add_bytes(progress, 0, bytes); });
  if (!body.ok()) {
    progress_set_step_str(progress, 0, StepState::Failed, "Couldn't download");
    return fail(body.error());
  }
  // The parser records how many entries were dropped for an over-long line; load_playlist_job
  // reads that count only if the catalogue turns out empty.
  Catalog catalog = parse_m3u_bytes(std::move(body).value(), &entries_too_long);
  progress_set_step(progress, 0, StepState::Done, counted(catalog.item_count(), "item", "items"));
  return catalog;
}

// A file has the limit of a download, and is refused by its size unread.
Result<Catalog> read_m3u_file(const std::string& path, size_t& entries_too_long) {
  platform::ReadFailure failure;
  auto bytes = platform::read_whole_file_into_buffer(path, 0, &failure, kTextByteLimit);
  // The size refusal is tested first, so an oversize file gets kPlaylistTooLarge rather than an
  // open error carrying failure.message.
  if (!bytes && failure.too_large) return fail(std::string(kPlaylistTooLarge));
  if (!bytes) return fail("Couldn't open the playlist file: " + failure.message);
  return parse_m3u(std::move(*bytes), &entries_too_long);
}

// Sends the account first when the source answers as an Xtream Codes server.
Result<Catalog> fetch_fresh(const LoadJobInput& input, size_t& entries_too_long) {
  LoadProgress& progress = *input.progress;
  // On success the account goes out as its own message, with this playlist id and load number,
  // before the caller sends the catalogue. On failure nothing is sent and the error is returned.
  auto from_xtream = [&](const XtreamClient& client) -> Result<Catalog> {
    auto loaded = xtream_load_playlist(client, progress);
    if (!loaded.ok()) return fail(loaded.error());
    send_and_wake(input, msg::AccountLoaded{std::move(loaded->second), input.playlist_id, input.load_number});
    return std::move(loaded->first);
  };

  if (const auto* xtream = std::get_if<XtreamSource>(&input.source)) {
    // A saved login has no fallback: its failure is the result.
    return from_xtream(xtream_client_new(xtream->server, xtream->username, xtream->password));
  }
  if (const auto* link = std::get_if<M3uUrlSource>(&input.source)) {
    if (auto recognised = parse_xtream_link(link->url)) {
      auto loaded = from_xtream(xtream_client_new(recognised->server, recognised->username, recognised->password));
      if (loaded.ok()) return loaded;
      // Not an Xtream Codes server after all: the link may still be a playlist.
    }
    return download_m3u(link->url, progress, input.playlist_id, entries_too_long);
  }
  // The remaining alternative is taken as a file path.
  return read_m3u_file(std::get<M3uFileSource>(input.source).path, entries_too_long);
}

}  // namespace

// With CacheFirst, a cached catalogue is sent at once, marked as coming from the cache. A fresh
// fetch follows only when the source is not a file, auto refresh is on and the cache is older than
// kCacheMaxAgeSeconds. For example, now 10000 and fetched_at 1000 give an age of 9000. With no
// cache, or with LoadFrom::Provider, the job goes straight to the fetch.
void load_playlist_job(const LoadJobInput& input) {
  if (input.from == LoadFrom::CacheFirst) {
    // The start-up read is asked first; when it holds nothing for this playlist the cache is read
    // from disk, with no views, so send_catalog computes them.
    std::optional<StartupCatalog> cached = input.startup ? input.startup->take_cached_catalog(input.playlist_id)
                                                         : std::nullopt;
    if (!cached) cached = StartupCatalog{load_cached_catalog(input.playlist_id, input.source), std::nullopt};
    if (cached->catalog) {
      const int64_t age = input.clock->unix_seconds() - cached->catalog->fetched_at;
      const bool refresh_follows = !std::holds_alternative<M3uFileSource>(input.source) && input.auto_refresh &&
                                   age > kCacheMaxAgeSeconds;
      msg::PlaylistLoaded message{std::move(*cached->catalog), input.playlist_id, true, refresh_follows,
                                  input.load_number};
      message.views = std::move(cached->views);
      send_catalog(input, std::move(message));
      // Without a refresh the cached catalogue is the final answer. Otherwise it stays on screen
      // while the fetch below runs.
      if (!refresh_follows) return;
    }
  }

  load_step_sizes(*input.progress, input.playlist_id);
  size_t entries_too_long = 0;
  Result<Catalog> result = fetch_fresh(input, entries_too_long);
  if (result.ok()) {
    // The pages tell the age against the App's clock, so the stamp comes from it too.
    result->fetched_at = input.clock->unix_seconds();
    // An empty catalogue becomes a failure that says why, and it is never written to the cache.
    if (result->item_count() == 0) {
      result = fail(empty_catalog_error(entries_too_long));
    } else if (!input.removed->contains(input.playlist_id)) {
      save_cached_catalog(input.playlist_id, input.source, *result, input.cache_generation);
      save_step_sizes(*input.progress, input.playlist_id);
    }
  }
  // Every fresh outcome, good or failed, goes out as not from the cache and with no refresh to
  // follow, under the load number given in spawn_playlist_load.
  send_catalog(input, msg::PlaylistLoaded{std::move(result), input.playlist_id, false, false, input.load_number});
}

void RemovedPlaylists::add(uint64_t id) {
  // The App adds ids while load jobs read them from their own threads.
  std::lock_guard guard(lock_);
  ids_.insert(id);
}

bool RemovedPlaylists::contains(uint64_t id) const {
  std::lock_guard guard(lock_);
  return ids_.contains(id);
}

std::shared_ptr<LoadProgress> App::new_load_progress() const {
  // Progress updates call repaint so the UI redraws. It starts with the Xtream steps, which
  // download_m3u replaces for a plain link.
  auto progress = std::make_shared<LoadProgress>(env_.repaint);
  progress_set_steps(*progress, xtream_step_labels());
  return progress;
}

// Clears everything derived from the held catalogue and bumps catalog_generation. Toasts tied to a
// playlist that is no longer active are dropped, so a selection, which sets store.active first,
// removes the old playlist's toasts.
void App::drop_catalog() {
  catalog.reset();
  search_index.clear();
  ++catalog_generation;
  forget_item_lists();
  top_rated.clear();
  for (auto& [kind, view] : section_views) view = {};
  series_info.clear();
  vod_info.clear();
  epg.clear();
  details_item.reset();
  std::erase_if(toasts, [&](const Toast& toast) { return toast.playlist && !is_active(*toast.playlist); });
}

void App::select_playlist(uint64_t id, LoadFrom from) {
  const Playlist* found = store.find_playlist(id);
  if (!found) return;
  Playlist playlist = *found;

  stop_playback();

  // The library is saved only when the active playlist changes.
  if (!is_active(id)) {
    store.active = id;
    save_library();
  }

  drop_catalog();
  ++playlist_selections;
  load_error.reset();

  auto progress = new_load_progress();
  // The third field is false because drop_catalog has just cleared the catalogue; refresh_playlist
  // passes whether one is held. The 0 is replaced by spawn_playlist_load.
  loading = LoadingState{env_.clock->monotonic(), progress, false, 0};
  spawn_playlist_load(playlist, from, std::move(progress));
}

void App::refresh_playlist() {
  const Playlist* playlist = store.active_playlist();
  // A refresh is ignored while any load runs, and it bypasses the cache with LoadFrom::Provider.
  if (!playlist || loading) return;
  load_error.reset();
  auto progress = new_load_progress();
  loading = LoadingState{env_.clock->monotonic(), progress, catalog != nullptr, 0};
  spawn_playlist_load(*playlist, LoadFrom::Provider, std::move(progress));
}

void App::spawn_playlist_load(const Playlist& playlist, LoadFrom from, std::shared_ptr<LoadProgress> progress) {
  // Load numbers rise with each spawn, for example 1 and then 2, and the latest per playlist is
  // kept with the loading state.
  const uint64_t number = ++last_load_number_;
  latest_load_of_playlist_[playlist.id] = number;
  if (loading) loading->load_number = number;

  // Only the first load from the cache can use what main read early.
  std::shared_ptr<StartupRead> startup = from == LoadFrom::CacheFirst ? std::exchange(env_.startup, nullptr) : nullptr;
  auto input = std::make_shared<LoadJobInput>(LoadJobInput{tx_, playlist.source, playlist.id, from,
                                                            store.settings.auto_refresh, env_.repaint,
                                                            std::move(progress), number, env_.clock,
                                                            cache_generation(), removed_playlists_,
                                                            std::move(startup)});
  // Both callbacks share the same input. The second sends a generic failure carrying this load's
  // id and number.
  env_.jobs->start(
      JobKind::PlaylistLoad, [input] { load_playlist_job(*input); },
      [input] {
        send_and_wake(*input, msg::PlaylistLoaded{fail(std::string(kLoadJobFailed)), input->playlist_id, false,
                                                  false, input->load_number});
      });
}

// Recognises an Xtream account the same way fetch_fresh does: a saved login, or an M3U link that
// parse_xtream_link reads as one. A file, or any other link, gives none.
std::optional<XtreamClient> App::current_xtream_account() const {
  const Playlist* playlist = store.active_playlist();
  if (!playlist) return std::nullopt;
  if (const auto* xtream = std::get_if<XtreamSource>(&playlist->source)) {
    return xtream_client_new(xtream->server, xtream->username, xtream->password);
  }
  if (const auto* link = std::get_if<M3uUrlSource>(&playlist->source)) {
    if (auto recognised = parse_xtream_link(link->url)) {
      return xtream_client_new(recognised->server, recognised->username, recognised->password);
    }
  }
  return std::nullopt;
}

}  // namespace kerno
