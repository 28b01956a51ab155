/*
 * Turns load progress, playlist records and editor state into the words and values the playlist
 * pages show. Step texts are chosen by step state and byte counts, built from load_size_text and
 * step_percent, with any detail passed through presentable_text so an address shows its server
 * only. Source and detail lines join their parts with a fixed separator. The form helpers fill a
 * PlaylistForm from a kind or a saved playlist, and link_field reads its saved link to decide the
 * masking. No function keeps state.
 */
#include "app/playlist_texts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/presentable.hpp"
#include "display/display.hpp"
#include "net/address.hpp"

namespace kerno {

std::string load_size_text(uint64_t bytes) {
  char text[48];
  // For example, 3,670,016 bytes give "3.5 MB", 1,048,575 give "1023 KB", and 500 give 0 KB, which
  // is raised to "1 KB".
  if (bytes >= 1'048'576) {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1'048'576.0);
  } else {
    std::snprintf(text, sizeof text, "%llu KB", static_cast<unsigned long long>(std::max<uint64_t>(bytes / 1024, 1)));
  }
  return text;
}

int step_percent(uint64_t received, uint64_t expected) {
  if (expected == 0) return 0;
  // The 0.98 cap keeps a running step at 98% at most, even once received passes expected. For
  // example, 990 of 1000 shows 98.
  const double fraction = std::min(static_cast<double>(received) / static_cast<double>(expected), 0.98);
  return static_cast<int>(std::lround(fraction * 100.0));
}

std::string step_status_text(const LoadStep& step) {
  switch (step.state) {
    case StepState::Waiting: return "Waiting";
    case StepState::Running:
      if (step.received == 0) return step.detail.empty() ? "Connecting\xE2\x80\xA6" : presentable_text(step.detail);
      if (step.expected == 0) return "Downloading " + load_size_text(step.received) + "\xE2\x80\xA6";
      // The total shown is never smaller than what has already arrived.
      return load_size_text(step.received) + " of " + load_size_text(std::max(step.received, step.expected)) +
             " \xC2\xB7 " + std::to_string(step_percent(step.received, step.expected)) + "%";
    case StepState::Done:
    case StepState::Failed: return presentable_text(step.detail);
  }
  return {};
}

int64_t elapsed_seconds(MonotonicTime started, MonotonicTime now) {
  if (now <= started) return 0;
  // duration_cast truncates, so 1.9 s counts as 1.
  return std::chrono::duration_cast<std::chrono::seconds>(now - started).count();
}

std::string elapsed_text(int64_t seconds) {
  seconds = std::max<int64_t>(seconds, 0);
  char text[48];
  // Minutes are not wrapped into hours: 125 gives "2:05", and 3725 gives "62:05".
  std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  return text;
}

namespace {

// "user @ host" for a login, the host for a link, the path for a file.
std::string source_label(const Source& source) {
  if (const auto* xtream = std::get_if<XtreamSource>(&source)) {
    return xtream->username + " @ " + server_name(xtream->server);
  }
  if (const auto* link = std::get_if<M3uUrlSource>(&source)) return server_name(link->url);
  return std::get<M3uFileSource>(source).path;
}

}  // namespace

std::string_view source_kind_name(const Source& source) {
  if (std::holds_alternative<XtreamSource>(source)) return "Xtream Codes";
  if (std::holds_alternative<M3uUrlSource>(source)) return "M3U link";
  return "M3U file";
}

std::string playlist_source_line(const Playlist& playlist) {
  return std::string(source_kind_name(playlist.source)) + "  \xC2\xB7  " + source_label(playlist.source);
}

std::string playlist_detail_line(const Playlist& playlist, const Catalog* catalog, int64_t now) {
  std::string line;
  auto add = [&line](const std::string& part) {
    if (!line.empty()) line += "  \xC2\xB7  ";
    line += part;
  };
  if (catalog) {
    add(counted(catalog->live.items.size(), "channel", "channels") + " \xC2\xB7 " +
        counted(catalog->movies.items.size(), "movie", "movies") + " \xC2\xB7 " +
        counted(catalog->series.items.size(), "series", "series"));
    add("updated " + time_ago(catalog->fetched_at, now));
  }
  if (playlist.account) {
    const Account& account = *playlist.account;
    if (account.expires) add("expires " + format_date(*account.expires));
    // The in-use count defaults to "0" and appears only when a maximum is known.
    if (!account.max_connections.empty()) {
      add((account.active_connections.empty() ? std::string("0") : account.active_connections) + " of " +
          account.max_connections + " connections in use");
    }
  }
  return line;
}

std::string editor_title(const PlaylistForm& form) {
  return form.edit_id ? "Edit playlist" : "Add your playlist";
}

PlaylistForm new_form_on(SourceKind kind) {
  PlaylistForm form;
  form.kind = kind;
  return form;
}

PlaylistForm edit_form_from_playlist(const Playlist& playlist) {
  PlaylistForm form;
  form.edit_id = playlist.id;
  form.name = playlist.name;
  if (const auto* xtream = std::get_if<XtreamSource>(&playlist.source)) {
    form.kind = SourceKind::Login;
    form.server = xtream->server;
    form.username = xtream->username;
    form.password = xtream->password;
  } else if (const auto* link = std::get_if<M3uUrlSource>(&playlist.source)) {
    form.kind = SourceKind::Link;
    form.url = link->url;
    form.saved_url = link->url;
  } else {
    form.kind = SourceKind::File;
    form.path = std::get<M3uFileSource>(playlist.source).path;
  }
  return form;
}

LinkField link_field(const PlaylistForm& form) {
  // A new form, or a saved link sure to hold no login, is Whole. A saved link that may hold one
  // stays Masked while it is unchanged and the password is not shown. Any edit, or showing it,
  // makes it Shown.
  if (!form.edit_id || !link_may_hold_login(form.saved_url)) return LinkField::Whole;
  return form.url == form.saved_url && !form.show_password ? LinkField::Masked : LinkField::Shown;
}

std::string pairing_page_text(std::string_view service_base) {
  for (std::string_view scheme : {"https://", "http://"}) {
    if (service_base.starts_with(scheme)) {
      service_base.remove_prefix(scheme.size());
      break;
    }
  }
  return std::string(service_base) + "/playlist";
}

std::string pairing_waiting_note(bool sync_failed, bool link_field_above) {
  std::string note = sync_failed ? "No answer yet: trying again every few seconds. " : "";
  note += "This needs an internet connection.";
  if (link_field_above) note += " You can still paste your link above.";
  return note;
}

}  // namespace kerno
