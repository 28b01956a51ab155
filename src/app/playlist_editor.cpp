// What the playlist editor and the delete confirmation do to the library.

#include <filesystem>
#include <utility>

#include "app/app.hpp"
#include "app/message_job.hpp"
#include "app/playlist_load.hpp"
#include "display/display.hpp"
#include "store/bookkeeping.hpp"
#include "store/library.hpp"
#include "text/text.hpp"
#include "text/utf8.hpp"
#include "xtream/xtream.hpp"

namespace kerno {

namespace {

// Trims Unicode whitespace, not just ASCII spaces.
std::string trimmed(std::string_view text) { return std::string(trim_unicode(text)); }

// Removes every leading and trailing quote, so a pasted `"C:\tv\list.m3u"` becomes
// `C:\tv\list.m3u`; quotes inside the path stay.
std::string without_quotes(std::string_view text) {
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return std::string(text);
}

// The checked source, plus the name used when the form's name field is blank.
struct Validated {
  Source source;
  std::string default_name;
};

// Each failure carries the message shown in the form. Login only needs a non-blank server before
// normalizing it, and trims username and password.
Result<Validated> validate(const PlaylistForm& form) {
  switch (form.kind) {
    case SourceKind::Login: {
      if (trim_unicode(form.server).empty()) return fail("Enter the server address from your provider.");
      std::string username = trimmed(form.username);
      std::string password = trimmed(form.password);
      if (username.empty() || password.empty()) return fail("Enter both your username and password.");
      return Validated{XtreamSource{normalize_server_url(form.server), std::move(username), std::move(password)},
                       "Kerno"};
    }
    case SourceKind::Link: {
      std::string url = trimmed(form.url);
      if (!url.starts_with("http://") && !url.starts_with("https://")) {
        return fail("Paste the full link we sent you. It starts with http:// or https://");
      }
      return Validated{M3uUrlSource{std::move(url)}, "Kerno"};
    }
    case SourceKind::File: {
      std::string path = without_quotes(trim_unicode(form.path));
      if (path.empty()) return fail("Choose an M3U file on this computer.");
      std::error_code error;
      if (!std::filesystem::is_regular_file(path, error)) {
        return fail("That file wasn't found. Choose it again with Browse.");
      }
      std::string stem = decode_utf8_lossy(std::filesystem::path(path).stem().string());
      // The default name is the file's stem: "/media/Sports.m3u" gives "Sports", and an empty stem
      // gives "My playlist".
      return Validated{M3uFileSource{path}, stem.empty() ? "My playlist" : stem};
    }
  }
  // Reached only for a kind value outside the handled cases.
  return fail("Choose an M3U file on this computer.");
}

}  // namespace

void App::playlist_editor_result(bool submit, bool cancel, bool asked_to_close) {
  if (!playlist_form) return;
  // While the file chooser is open the editor waits for its answer.
  if (playlist_form->browsing) return;
  if (submit) {
    submit_playlist_form();
  } else if (cancel || asked_to_close) {
    playlist_form.reset();
  }
}

void App::browse_playlist_file() {
  if (!playlist_form || playlist_form->browsing) return;
  playlist_form->browsing = true;
  const platform::FileChoice choice{
      .title = "Choose a playlist file", .filter_name = "Playlists", .extensions = {"m3u", "m3u8", "txt"}};
  start_job(
      env_, tx_, JobKind::FileChooser,
      [choose = env_.choose_file, choice]() -> AppMsg { return msg::PlaylistFileChosen{choose(choice)}; },
      msg::PlaylistFileChosen{platform::ChooserAnswer{platform::ChooserOutcome::Cancelled, {}}});
}

void App::on(msg::PlaylistFileChosen& message) {
  // The editor may have closed meanwhile.
  if (!playlist_form || !playlist_form->browsing) return;
  playlist_form->browsing = false;
  const platform::ChooserAnswer& answer = message.answer;
  if (answer.outcome == platform::ChooserOutcome::Chosen) {
    // The chosen path replaces the typed one; a Cancelled answer leaves the field as it was.
    playlist_form->path = decode_utf8_lossy(answer.path.string());
  } else if (answer.outcome == platform::ChooserOutcome::Unavailable) {
    push_toast(std::string(platform::kNoFileChooser) + " Type the playlist file's path instead.", ToastKind::Info);
  }
}

// A failed check keeps the form open with its error. On success the form is reset before the
// library is touched, so every field needed later is copied first.
bool App::submit_playlist_form() {
  auto validated = validate(*playlist_form);
  if (!validated.ok()) {
    playlist_form->error = validated.error();
    return false;
  }
  std::string name = trimmed(playlist_form->name);
  if (name.empty()) name = validated->default_name;
  Source source = std::move(validated->source);
  const std::optional<uint64_t> edit_id = playlist_form->edit_id;
  const std::string form_server = trimmed(playlist_form->server);
  playlist_form.reset();

  if (edit_id) {
    Playlist* playlist = store.find_playlist(*edit_id);
    if (!playlist) {
      // Removed while the editor was open (from a phone, say): nothing to save into.
      push_toast("This playlist no longer exists, so your changes weren't saved.", ToastKind::Error);
      return false;
    }
    playlist->name = name;
    // The saved login typed back unchanged is the same source, whatever form
    // an older version stored its server address in.
    if (const auto* saved = std::get_if<XtreamSource>(&playlist->source);
        saved && std::holds_alternative<XtreamSource>(source) && form_server == saved->server &&
        std::get<XtreamSource>(source).username == saved->username &&
        std::get<XtreamSource>(source).password == saved->password) {
      source = playlist->source;
    }
    // A changed source drops the saved account details, deletes the cached catalog and reloads
    // from the provider.
    const bool source_changed = playlist->source != source;
    if (source_changed) {
      playlist->source = std::move(source);
      playlist->account.reset();
    }
    const bool saved = save_library();
    if (!source_changed) {
      // "Playlist saved" shows only when saving succeeded.
      if (saved) push_toast("Playlist saved", ToastKind::Success);
      return true;
    }
    delete_cached_catalog(*edit_id);
    select_playlist(*edit_id, LoadFrom::Provider);
    push_toast("Loading " + quoted_name(name) + "…", ToastKind::Info);
    return true;
  }

  // A new playlist is added, saved, selected for loading from its provider, and the home screen
  // shows.
  const uint64_t id = add_playlist(store, name, std::move(source), env_.clock->unix_seconds());
  save_library();
  select_playlist(id, LoadFrom::Provider);
  screen = Screen::home();
  push_toast("Loading " + quoted_name(name) + "…", ToastKind::Info);
  return true;
}

void App::delete_dialog_result(DeleteChoice choice, bool asked_to_close) {
  if (!pending_delete) return;
  // Cancel, or closing the dialog without a choice, dismisses it; any other choice besides Delete
  // keeps it pending.
  if (choice == DeleteChoice::Cancel || (choice == DeleteChoice::None && asked_to_close)) {
    pending_delete.reset();
    return;
  }
  if (choice != DeleteChoice::Delete) return;
  const uint64_t id = *pending_delete;
  pending_delete.reset();
  delete_playlist(id);
}

void App::delete_playlist(uint64_t id) {
  const Playlist* playlist = store.find_playlist(id);
  // The name is read before removal for the toast; an unknown id gives an empty name.
  const std::string name = playlist ? playlist->name : std::string();
  const bool was_active = is_active(id);
  if (was_active) stop_playback();

  // The id is recorded in removed_playlists_ before the playlist leaves the store.
  removed_playlists_->add(id);
  report_save(remove_playlist(store, id));

  // When the active playlist was removed, its catalog and load state go, and the store's new
  // active playlist, if any, is selected from its cache first.
  if (was_active) {
    drop_catalog();
    loading.reset();
    load_error.reset();
    if (store.active) select_playlist(*store.active, LoadFrom::CacheFirst);
  }
  push_toast("Removed " + quoted_name(name), ToastKind::Info);
}

}  // namespace kerno
