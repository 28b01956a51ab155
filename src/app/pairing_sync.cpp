// The device code's upkeep and playlists sent from a phone.

#include <utility>

#include "app/app.hpp"
#include "catalog/sections.hpp"
#include "cloud/pairing.hpp"
#include "display/display.hpp"
#include "store/bookkeeping.hpp"

namespace kerno {

namespace {

constexpr std::string_view kSyncJobFailed = "Couldn't reach the pairing service.";

// Shared by pointer between the job and its failure callback, so both read the same sender, secret
// and repaint hook.
struct SyncInput {
  AppSender tx;
  std::string service_base;
  std::optional<std::string> secret;
  bool register_device = false;
  std::function<void()> repaint;
};

// Runs off the interface thread: without a secret it reports failure at once; otherwise it
// registers when asked (only a success is sent), then fetches the status and repaints after
// whichever outcome.
void device_sync_job(const SyncInput& input) {
  if (!input.secret) {
    input.tx.send(msg::DeviceStatusLoaded{fail("No device secret could be made.")});
    input.repaint();
    return;
  }
  if (input.register_device) {
    auto registration = register_device(input.service_base, *input.secret);
    if (registration.ok()) input.tx.send(msg::DeviceRegistered{std::move(registration).value()});
  }
  auto status = fetch_device_status(input.service_base, *input.secret);
  // An unknown device is recognised only by "HTTP 401" appearing in the error text; every other
  // failure is passed on as a failed status.
  if (!status.ok() && status.error().find("HTTP 401") != std::string::npos) {
    input.tx.send(msg::DeviceUnknown{});
  } else {
    input.tx.send(msg::DeviceStatusLoaded{std::move(status)});
  }
  input.repaint();
}

// Only an address of the web: a scheme of "http" or "https" in lower case,
// then a host without spaces or control characters.
bool is_web_address(std::string_view link) {
  std::string_view rest;
  if (link.starts_with("http://")) {
    rest = link.substr(7);
  } else if (link.starts_with("https://")) {
    rest = link.substr(8);
  } else {
    return false;
  }
  // The whole link is scanned, scheme included, so any space or control character anywhere refuses
  // it.
  for (unsigned char c : link) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  const size_t host_end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, host_end);
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  return !authority.empty() && authority.front() != ':';
}

}  // namespace

void App::spawn_device_sync(DeviceSync sync) {
  // A sync already under way makes this call do nothing.
  if (device_sync_running) return;
  device_sync_running = true;
  // Stamped at the start rather than the finish, so device_sync_due counts the interval from when
  // this sync began.
  last_device_sync = env_.clock->monotonic();
  std::optional<std::string> secret;
  if (env_.make_secret) {
    DeviceSecret made = ensure_device_secret(store, env_.make_secret);
    report_save(made.saved);
    secret = std::move(made.secret);
  }
  // Registration also happens whenever no device is stored yet, whatever was asked.
  const bool register_device = sync == DeviceSync::Register || !store.device;
  auto input = std::make_shared<SyncInput>(
      SyncInput{tx_, env_.service_base, std::move(secret), register_device, env_.repaint});
  env_.jobs->start(
      JobKind::DeviceSync, [input] { device_sync_job(*input); },
      [input] {
        // Called when the job cannot run, and reports it as a failed status with the fixed
        // sentence.
        input->tx.send(msg::DeviceStatusLoaded{fail(std::string(kSyncJobFailed))});
        input->repaint();
      });
}

bool App::device_sync_due(std::chrono::seconds interval) const {
  // Until then the start's registration, which frame_shown begins, is still to come.
  if (!background_work_started_) return false;
  // A device never synced is due at once.
  return !last_device_sync || env_.clock->monotonic() - *last_device_sync >= interval;
}

void App::pairing_card_visible() {
  if (device_sync_due(kPairingCardSyncInterval)) spawn_device_sync(DeviceSync::Status);
  // The cadence keeps running while the user does nothing.
  request_frame_after(std::chrono::duration_cast<std::chrono::milliseconds>(kPairingCardSyncInterval));
}

void App::import_playlist_from_phone(const PhonePlaylist& sent) {
  // Repeated or older sends are ignored; the stamp is saved before the link is checked, so a bad
  // link is not acted on twice.
  if (sent.updated_at <= store.remote_applied_at) return;
  store.remote_applied_at = sent.updated_at;
  save_library();

  if (!is_web_address(sent.link)) {
    push_toast("A playlist was sent from your phone, but the link isn't valid. Check it and send it again.",
               ToastKind::Error);
    return;
  }

  const Source candidate = M3uUrlSource{sent.link};
  // A playlist with the same link is reused and made active instead of being added again.
  for (const Playlist& playlist : store.playlists) {
    if (playlist.source != candidate) continue;
    const uint64_t id = playlist.id;
    if (!is_active(id)) {
      store.active = id;
      save_library();
    }
    select_playlist(id, LoadFrom::Provider);
    screen = Screen::home();
    push_toast("Playlist received from your phone", ToastKind::Success);
    return;
  }

  std::string name = sent.name;
  if (name.empty()) {
    // An unnamed send becomes "Kerno" in an empty library, or "Kerno 3" when two playlists already
    // exist.
    name = store.playlists.empty() ? "Kerno" : "Kerno " + std::to_string(store.playlists.size() + 1);
  }
  const uint64_t id = add_playlist(store, name, candidate, env_.clock->unix_seconds());
  save_library();
  select_playlist(id, LoadFrom::Provider);
  playlist_form.reset();
  screen = Screen::home();
  push_toast("Playlist received from your phone · loading " + quoted_name(name) + "…", ToastKind::Success);
}

}  // namespace kerno
