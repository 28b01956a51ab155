#pragma once
// The playlist pages' words and numbers, worked out without the toolkit.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.hpp"
#include "app/app_types.hpp"
#include "model/records.hpp"
#include "progress/progress.hpp"

namespace kerno {


// "3.5 MB" from 1 MiB up (one decimal), else whole KB, at least "1 KB".
std::string load_size_text(uint64_t bytes);
// min(received / expected, 0.98) as a whole percentage; 0 without an expected size.
int step_percent(uint64_t received, uint64_t expected);
std::string step_status_text(const LoadStep& step);
// On the monotonic clock; a start in the future counts as 0.
int64_t elapsed_seconds(MonotonicTime started, MonotonicTime now);
std::string elapsed_text(int64_t seconds);


std::string_view source_kind_name(const Source& source);
std::string playlist_source_line(const Playlist& playlist);
// `catalog` is null for other playlists or while none is held; empty when
// there is nothing to say.
std::string playlist_detail_line(const Playlist& playlist, const Catalog* catalog, int64_t now);


std::string editor_title(const PlaylistForm& form);
PlaylistForm new_form_on(SourceKind kind);
PlaylistForm edit_form_from_playlist(const Playlist& playlist);
// The editor's link field. Whole: a new link, or a saved one sure to hold no
// login, editable as it stands. Masked: a saved link that may hold one, still
// as saved and not asked for: its server and dots (masked_link) until the
// field is clicked or reached by the keyboard. Shown: that link in clear and
// editable; the eye beside it masks it again.
enum class LinkField : uint8_t { Whole, Masked, Shown };
LinkField link_field(const PlaylistForm& form);


// Without "https://" (or "http://"), followed by "/playlist".
std::string pairing_page_text(std::string_view service_base);
// After a failed sync it says that it tries again, and where a link field
// stands above the card (the welcome page) that a link still works.
std::string pairing_waiting_note(bool sync_failed, bool link_field_above);

}  // namespace kerno
