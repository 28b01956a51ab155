// Applying the results of background jobs, on the interface thread.

#include <algorithm>
#include <utility>

#include "app/app.hpp"
#include "app/browse_rules.hpp"
#include "app/presentable.hpp"
#include "catalog/search.hpp"
#include "display/display.hpp"
#include "store/library.hpp"
#include "util/test_report.hpp"

namespace kerno {

void App::handle_message(AppMsg message) {
  std::visit([this](auto& variant) { on(variant); }, message);
}

void App::on(msg::PlaylistLoaded& message) {
  // Whichever load answered first, the frames no longer wait for the early read's catalogue.
  start_catalog_pending_ = false;
  if (!store.find_playlist(message.playlist_id)) {
    // Its playlist was removed while it loaded: a cache written in the
    // meantime must not outlive it.
    if (!message.from_cache) remove_playlist_files(message.playlist_id);
    return;
  }
  if (!is_active(message.playlist_id)) return;
  // Only the latest load of the playlist may change what is shown.
  auto latest = latest_load_of_playlist_.find(message.playlist_id);
  if (latest == latest_load_of_playlist_.end() || latest->second != message.load_number) return;

  const bool was_refreshing_in_place = loading && loading->refreshing_in_place;
  if (message.refresh_follows) {
    if (loading) loading->refreshing_in_place = true;
  } else {
    loading.reset();
  }

  if (!message.result.ok()) {
    std::string error = presentable_text(message.result.error());
    if (test_report::active()) test_report::event("load failed " + error);
    if (!catalog) {
      load_error = std::move(error);
    } else {
      push_toast("Couldn't update the playlist. " + error, ToastKind::Error);
      toasts.back().playlist = message.playlist_id;
    }
    return;
  }

  auto installed = std::make_shared<const Catalog>(std::move(message.result).value());
  for (auto& [kind, view] : section_views) reconcile_section_view(view, installed->section(kind));

  CatalogViews views = message.views ? std::move(*message.views) : catalog_views(*installed);
  top_rated = std::move(views.top_rated);
  search_index = std::move(views.search_index);
  // An index is tied to where its items live; one that lost them is built again.
  for (ItemKind kind : {ItemKind::Live, ItemKind::Movie, ItemKind::Series}) {
    const std::vector<Item>& items = installed->section(kind).items;
    if (!items.empty() && !search_index[kind].covers(items)) search_index[kind] = build_search_index(items);
  }

  const size_t count = installed->item_count();
  if (test_report::active()) {
    test_report::event(std::string(message.from_cache ? "catalog cached " : "catalog fresh ") + std::to_string(count));
  }
  catalog = std::move(installed);
  ++catalog_generation;
  forget_item_lists();
  load_error.reset();

  if (!message.from_cache && was_refreshing_in_place) {
    push_toast("Playlist updated · " + counted(count, "item", "items"), ToastKind::Success);
    toasts.back().playlist = message.playlist_id;
  }
}

void App::on(msg::AccountLoaded& message) {
  // An account from a load that a newer load of the playlist replaced may
  // belong to a source the user has since changed.
  auto latest = latest_load_of_playlist_.find(message.playlist_id);
  if (latest != latest_load_of_playlist_.end() && latest->second != message.load_number) return;
  Playlist* playlist = store.find_playlist(message.playlist_id);
  if (!playlist) return;
  playlist->account = std::move(message.account);
  save_library();
}

namespace {

template <class Details>
void store_details(std::map<uint64_t, DetailState<Details>>& cache, uint64_t id, Result<Details>& result) {
  if (result.ok()) {
    cache[id] = std::move(result).value();
  } else {
    cache[id] = DetailFailed{result.error()};
  }
}

}  // namespace

void App::on(msg::SeriesInfoLoaded& message) {
  if (is_active(message.playlist_id)) store_details(series_info, message.series_id, message.result);
}

void App::on(msg::VodInfoLoaded& message) {
  if (is_active(message.playlist_id)) store_details(vod_info, message.stream_id, message.result);
}

void App::on(msg::EpgLoaded& message) {
  if (!is_active(message.playlist_id)) return;
  EpgState entry;
  entry.fetched = env_.clock->monotonic();
  if (message.result.ok()) {
    entry.state = std::move(message.result).value();
  } else {
    entry.state = DetailFailed{message.result.error()};
  }
  epg[message.stream_id] = std::move(entry);
}

void App::on(msg::UpdateChecked& message) {
  if (message.result.ok()) {
    if (*message.result) {
      update = std::move(**message.result);
    } else if (message.asker == UpdateAsker::User) {
      push_toast("You have the latest version (" + std::string(kAppVersion) + ").", ToastKind::Success);
    }
  } else if (message.asker == UpdateAsker::User) {
    push_toast("Couldn't check for updates. Check your internet connection.", ToastKind::Error);
  }
}

void App::on(msg::UpdateDownloaded& message) {
  update_download.reset();
  if (!message.result.ok()) {
    push_toast(message.result.error(), ToastKind::Error);
    return;
  }
  Status started = env_.start_installer ? env_.start_installer(*message.result)
                                        : Status(fail("The installer couldn't be started."));
  if (!started.ok()) {
    push_toast(started.error(), ToastKind::Error);
    return;
  }
  save_library();
  window_requests.close = true;
}

void App::on(msg::DeviceRegistered& message) {
  if (store.device == message.registration.device) return;
  store.device = std::move(message.registration.device);
  save_library();
}

void App::on(msg::DeviceStatusLoaded& message) {
  device_sync_running = false;
  device_sync_failed = !message.result.ok();
  if (device_sync_failed) return;
  DeviceStatus& status = *message.result;
  if (status.device && store.device != status.device) {
    store.device = std::move(status.device);
    save_library();
  }
  if (status.playlist) import_playlist_from_phone(*status.playlist);
}

void App::on(msg::DeviceUnknown&) {
  device_sync_running = false;
  device_sync_failed = false;  // the service answered
  store.device.reset();
  save_library();
  // The service forgot this secret: register again now, but not in a loop
  // when it keeps refusing; the regular sync registers later all the same.
  const MonotonicTime now = env_.clock->monotonic();
  if (last_forced_registration_ && now - *last_forced_registration_ < kReRegisterInterval) return;
  last_forced_registration_ = now;
  spawn_device_sync(DeviceSync::Register);
}

}  // namespace kerno
