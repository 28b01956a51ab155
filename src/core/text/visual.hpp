#pragma once
// Text in the order it is drawn: runs of one direction (ICU's bidirectional
// algorithm) placed from the left, each cut into pieces of one face and
// shaped by HarfBuzz. Only what is drawn is ordered; stored, compared and
// searched names stay in reading order.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

struct hb_font_t;
struct hb_buffer_t;

namespace kerno {

bool has_right_to_left(std::string_view text);

enum class TextDirection : uint8_t { LeftToRight, RightToLeft };

TextDirection paragraph_direction(std::string_view text);

struct DirectionRun {
  size_t begin = 0;
  size_t end = 0;
  TextDirection direction = TextDirection::LeftToRight;

  bool operator==(const DirectionRun&) const = default;
};

// In drawing order from the left; every byte in exactly one run of whole
// characters. An empty line has none.
std::vector<DirectionRun> direction_runs(std::string_view line, TextDirection paragraph);

struct FacePiece {
  size_t begin = 0;
  size_t end = 0;
  uint16_t face = 0;

  bool operator==(const FacePiece&) const = default;
};

// Replaces `pieces`; clusters as grapheme_breaks gives them.
void face_pieces(const DirectionRun& run, std::span<const size_t> cluster_starts,
                 std::span<const uint16_t> cluster_faces, std::vector<FacePiece>& pieces);

struct ScriptRun {
  size_t begin = 0;
  size_t end = 0;
  int32_t script = 0;

  bool operator==(const ScriptRun&) const = default;
};

// Shared characters (marks, spaces, digits, a danda) stay in the run they
// are in, or join the next when they lead.
std::vector<ScriptRun> script_runs(std::string_view text, size_t begin, size_t end);

// The rest of `text` is context, so letters join across a change of face.
void shape_piece(hb_font_t* font, hb_buffer_t* buffer, std::string_view text, size_t begin, size_t end,
                 TextDirection direction, int32_t script);

}  // namespace kerno
