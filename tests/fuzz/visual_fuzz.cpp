// Text that takes the toolkit's own path has one character per grapheme
// cluster. A line as it is laid out for drawing, in either paragraph direction: its
// direction runs hold every byte exactly once, in whole characters, and put
// each character where ICU's own reordering of the line puts it; a strong
// letter's run has its direction; the pieces of one face tile their run in
// drawing order, and so do each piece's runs of one script; and HarfBuzz,
// shaping each run with the Arabic face, draws glyphs for that run's
// characters only, its first one among them, in drawing order.
#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "platform/files.hpp"
#include "text/clusters.hpp"
#include "text/utf8.hpp"
#include "text/visual.hpp"

namespace {

using kerno::DirectionRun;
using kerno::FacePiece;
using kerno::TextDirection;
using kerno::fuzz::fail;

// Where each character of `text` starts, as the runs count characters (an
// ill-formed sequence is one), the text's size last.
std::vector<size_t> character_starts(std::string_view text) {
  std::vector<size_t> starts;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t at = 0; at < length;) {
    starts.push_back(static_cast<size_t>(at));
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
  }
  starts.push_back(text.size());
  return starts;
}

bool among(const std::vector<size_t>& sorted, size_t value) { return std::binary_search(sorted.begin(), sorted.end(), value); }

// The runs, in the order of the text, follow one another from its first
// byte to its last, each a whole number of characters.
void check_cover(std::string_view text, std::vector<DirectionRun> runs) {
  if (text.empty() != runs.empty()) fail();
  const std::vector<size_t> starts = character_starts(text);
  std::sort(runs.begin(), runs.end(), [](const DirectionRun& a, const DirectionRun& b) { return a.begin < b.begin; });
  size_t at = 0;
  for (const DirectionRun& run : runs) {
    if (run.begin != at || run.end <= run.begin || !among(starts, run.end)) fail();
    at = run.end;
  }
  if (at != text.size()) fail();
}

std::u32string characters(std::string_view text) {
  std::u32string out;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t at = 0; at < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    out += static_cast<char32_t>(c < 0 ? 0xFFFD : c);
  }
  return out;
}

// Valid text: the runs from the left, each read in its direction, are the
// line as ICU writes it reordered; and, unless an override forces one, a
// letter of a strong direction is in a run of that direction.
void check_order(std::string_view text, const std::vector<DirectionRun>& runs, TextDirection paragraph) {
  const std::u32string all = characters(text);
  const bool overridden = all.find(U'\u202D') != std::u32string::npos || all.find(U'\u202E') != std::u32string::npos;
  std::u32string laid_out;
  for (const DirectionRun& run : runs) {
    std::u32string part = characters(text.substr(run.begin, run.end - run.begin));
    for (char32_t c : part) {
      const UCharDirection way = u_charDirection(static_cast<UChar32>(c));
      const bool left = way == U_LEFT_TO_RIGHT;
      const bool right = way == U_RIGHT_TO_LEFT || way == U_RIGHT_TO_LEFT_ARABIC;
      if (!overridden && ((left && run.direction != TextDirection::LeftToRight) ||
                          (right && run.direction != TextDirection::RightToLeft)))
        fail();
    }
    if (run.direction == TextDirection::RightToLeft) std::reverse(part.begin(), part.end());
    laid_out += part;
  }

  std::u16string wide(text.size(), u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8(wide.data(), static_cast<int32_t>(wide.size()), &length, text.data(), static_cast<int32_t>(text.size()),
                &status);
  if (U_FAILURE(status)) fail();
  wide.resize(static_cast<size_t>(length));
  std::unique_ptr<UBiDi, decltype(&ubidi_close)> bidi(ubidi_open(), &ubidi_close);
  ubidi_setPara(bidi.get(), wide.data(), length, paragraph == TextDirection::RightToLeft ? 1 : 0, nullptr, &status);
  std::u16string written(wide.size(), u'\0');
  const int32_t written_length =
      ubidi_writeReordered(bidi.get(), written.data(), static_cast<int32_t>(written.size()), 0, &status);
  if (U_FAILURE(status)) fail();
  std::u32string reordered;
  for (int32_t at = 0; at < written_length;) {
    UChar32 c = 0;
    U16_NEXT(written.data(), at, written_length, c);
    reordered += static_cast<char32_t>(c);
  }
  if (laid_out != reordered) fail();
}

// The pieces tile their run in drawing order, each of one face, as long as
// the face lasts.
void check_pieces(const DirectionRun& run, const std::vector<FacePiece>& pieces, const std::vector<size_t>& clusters,
                  const std::vector<uint16_t>& faces) {
  std::vector<FacePiece> logical = pieces;
  if (run.direction == TextDirection::RightToLeft) std::reverse(logical.begin(), logical.end());
  auto face_at = [&](size_t offset) {
    return faces[static_cast<size_t>(std::upper_bound(clusters.begin(), clusters.end(), offset) - clusters.begin()) - 1];
  };
  size_t at = run.begin;
  for (size_t i = 0; i < logical.size(); ++i) {
    const FacePiece& piece = logical[i];
    if (piece.begin != at || piece.end <= piece.begin || piece.end > run.end) fail();
    for (size_t offset = piece.begin; offset < piece.end; ++offset)
      if (face_at(offset) != piece.face) fail();
    if (i > 0 && logical[i - 1].face == piece.face) fail();
    at = piece.end;
  }
  if (at != run.end) fail();
}

struct ArabicFont {
  std::string bytes;
  hb_font_t* font = nullptr;
  hb_buffer_t* buffer = hb_buffer_create();

  ArabicFont() {
    bytes = kerno::platform::read_whole_file(KERNO_ARABIC_FACE).value_or("");
    if (bytes.empty()) fail();
    hb_blob_t* blob = hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    font = hb_font_create(face);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
  }
};

// The script runs tile the piece, each of whole characters.
void check_scripts(const FacePiece& piece, const std::vector<kerno::ScriptRun>& runs, const std::vector<size_t>& starts) {
  size_t at = piece.begin;
  for (const kerno::ScriptRun& run : runs) {
    if (run.begin != at || run.end <= run.begin || !among(starts, run.end)) fail();
    at = run.end;
  }
  if (at != piece.end) fail();
}

// HarfBuzz's glyphs for a run of one script: clusters among the run's
// characters, its first character's among them, in drawing order.
void check_shaped(std::string_view text, const kerno::ScriptRun& piece, TextDirection direction,
                  const std::vector<size_t>& starts) {
  static ArabicFont arabic;
  kerno::shape_piece(arabic.font, arabic.buffer, text, piece.begin, piece.end, direction, piece.script);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(arabic.buffer, &count);
  if (count == 0) fail();
  bool first = false;
  for (unsigned g = 0; g < count; ++g) {
    const size_t cluster = info[g].cluster;
    if (cluster < piece.begin || cluster >= piece.end || !among(starts, cluster)) fail();
    first = first || cluster == piece.begin;
    if (g > 0) {
      const size_t before = info[g - 1].cluster;
      if (direction == TextDirection::LeftToRight ? cluster < before : cluster > before) fail();
    }
  }
  if (!first) fail();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kerno;
  const std::string_view raw = fuzz::text_of(data, size);
  for (TextDirection paragraph : {TextDirection::LeftToRight, TextDirection::RightToLeft})
    check_cover(raw, direction_runs(raw, paragraph));

  // Drawn text has been made valid UTF-8 on its way in.
  const std::string text = decode_utf8_lossy(raw);
  const std::vector<size_t> starts = character_starts(text);
  const std::vector<size_t> clusters = grapheme_breaks(text);
  // Text the toolkit draws by itself has one character per cluster (CR LF aside).
  if (!needs_shaping(text)) {
    size_t characters = starts.size() - 1;
    for (size_t i = 1; i < text.size(); ++i)
      if (text[i - 1] == '\r' && text[i] == '\n') --characters;
    if (clusters.size() - 1 != characters) fail();
  }
  // A face for each cluster, from its first byte, so pieces change face
  // anywhere.
  std::vector<uint16_t> faces(clusters.size(), 0);
  for (size_t i = 0; i + 1 < clusters.size(); ++i) faces[i] = static_cast<uint8_t>(text[clusters[i]]) % 3;
  std::vector<FacePiece> pieces;
  for (TextDirection paragraph : {TextDirection::LeftToRight, TextDirection::RightToLeft}) {
    const std::vector<DirectionRun> runs = direction_runs(text, paragraph);
    check_cover(text, runs);
    check_order(text, runs, paragraph);
    for (const DirectionRun& run : runs) {
      face_pieces(run, clusters, faces, pieces);
      check_pieces(run, pieces, clusters, faces);
      for (const FacePiece& piece : pieces) {
        const std::vector<ScriptRun> scripts = script_runs(text, piece.begin, piece.end);
        check_scripts(piece, scripts, starts);
        for (const ScriptRun& script : scripts) check_shaped(text, script, run.direction, starts);
      }
    }
  }
  return 0;
}
