#pragma once
// The words and numbers of the playlist pages, worked out without the
// toolkit: the loading card's status texts, sizes and clock, the playlist
// cards' lines, the editor's title and the pairing card's address.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.hpp"
#include "app/app_types.hpp"
#include "model/records.hpp"
#include "progress/progress.hpp"

namespace kerno {

// --- loading card -------------------------------------------------------------

// "3.5 MB" from 1 MiB up (one decimal), else whole KB, at least "1 KB".
std::string load_size_text(uint64_t bytes);
// min(received / expected, 0.98) as a whole percentage; 0 without an expected size.
int step_percent(uint64_t received, uint64_t expected);
// The text at the right of a step's row; its colour follows the step's state.
std::string step_status_text(const LoadStep& step);
// Whole seconds from `started` to `now` on the monotonic clock; a start in
// the future counts as 0.
int64_t elapsed_seconds(MonotonicTime started, MonotonicTime now);
// "1:05", "60:00".
std::string elapsed_text(int64_t seconds);

// --- playlists page -------------------------------------------------------------

// "Xtream Codes", "M3U link", "M3U file".
std::string_view source_kind_name(const Source& source);
// "Xtream Codes  ·  anna @ tv.example"
std::string playlist_source_line(const Playlist& playlist);
// Counts and age of the active playlist's catalogue (`catalog` is null for
// other playlists or while none is held), expiry and connections of its
// account, joined with "  ·  "; empty when there is nothing to say.
std::string playlist_detail_line(const Playlist& playlist, const Catalog* catalog, int64_t now);

// --- playlist editor --------------------------------------------------------------

// "Add your playlist" / "Edit playlist".
std::string editor_title(const PlaylistForm& form);
// A new, empty form on the given tab.
PlaylistForm new_form_on(SourceKind kind);
// The form that edits a saved playlist.
PlaylistForm edit_form_from_playlist(const Playlist& playlist);

// --- pairing card ---------------------------------------------------------------

// The service's address as the card shows it: without "https://" (or
// "http://"), followed by "/playlist".
std::string pairing_page_text(std::string_view service_base);
// The note under "Getting this computer's code from …" while no code came:
// after a sync that got no answer it says that it tries again, and where a
// link field stands above the card (the welcome page) that a link still works.
std::string pairing_waiting_note(bool sync_failed, bool link_field_above);

}  // namespace kerno
