/*
 * Turns UTF-8 text into positioned glyphs and draws them from custom rectangles of the toolkit's
 * font atlas. line() caches whole shaped lines by text, quantised size, face and direction; on a
 * miss, shape() splits the text into grapheme clusters, lets Faces::choose pick a face for each,
 * then shapes it with HarfBuzz in direction runs, face pieces and script runs. paint() rasterises
 * each glyph it needs once with FreeType into the Atlas, keyed by face, size and glyph id, and
 * emits clipped textured quads. begin_frame() stamps the frame number that keeps cached lines and
 * glyphs alive and evicts older ones when the limits are passed. Each public entry first checks
 * that it runs on the interface thread.
 */
#include "typeset/shaping.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-ot.h>
#include <hb.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <imgui_internal.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "text/clusters.hpp"
#include "text/visual.hpp"
#include "theme/icons.hpp"

namespace kerno {
namespace {

// Joiners, variation selectors, direction marks: any face draws them as nothing.
bool ignorable(char32_t c) {
  // ICU's default-ignorable property: has_all and choose skip these points, so a cluster is not
  // sent to a fallback face only for lacking a glyph that draws nothing.
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT) != 0;
}

// Starts from whether the first point is emoji by default. 0xFE0E anywhere returns false at once,
// while 0xFE0F, 0x20E3 or a point in 0x1F3FB to 0x1F3FF makes it true. For example, a first point
// that is not emoji by default followed by 0xFE0F gives true. An empty span gives false.
bool emoji_cluster(std::span<const char32_t> points) {
  if (points.empty()) return false;
  bool picture = emoji_by_default(points[0]);
  for (char32_t c : points) {
    if (c == 0xFE0E) return false;
    if (c == 0xFE0F || c == 0x20E3 || (c >= 0x1F3FB && c <= 0x1F3FF)) picture = true;
  }
  return picture;
}

}  // namespace

// Each face opened when first asked (HarfBuzz to shape, FreeType for pixels).
struct TextShaper::Faces {
  // tried and pixels_tried stop a face that failed to open from being opened again on every call;
  // font or pixels then stays null.
  struct Face {
    std::span<const unsigned char> bytes;
    int script = -1;  // fonts.hpp's number of a script face
    bool embolden = false;  // the bold slot of a face that has no bold weight
    bool tried = false;
    hb_font_t* font = nullptr;  // null: unreadable
    FT_Face pixels = nullptr;
    bool pixels_tried = false;
  };
  // Indexed by the face numbers used throughout (kIcons, kEmoji, kInterRegular and the rest), one
  // slot per face_count().
  std::vector<Face> faces;
  FT_Library library = nullptr;
  // One buffer, refilled by each shape_piece call before its glyphs are read.
  hb_buffer_t* buffer = hb_buffer_create();
  std::function<void(char32_t)> on_missing;
  std::function<void(size_t)> on_script_face;
  // Code points already passed to on_missing, so each missing character is reported once per
  // shaper rather than on every shaping.
  std::unordered_set<char32_t> reported;

  // Only records bytes, script number and emboldening per slot; nothing is opened until font() or
  // pixels() asks.
  Faces() {
    faces.resize(face_count());
    for (uint16_t i = 0; i < faces.size(); ++i) {
      Face& face = faces[i];
      face.bytes = kerno::face_bytes(i);
      const std::optional<size_t> script = face_script(i);
      face.script = script ? static_cast<int>(*script) : -1;
      face.embolden = face_thickened(i);
    }
  }
  // Frees only what was opened; the buffer is always there.
  ~Faces() {
    for (Face& face : faces) {
      if (face.font) hb_font_destroy(face.font);
      if (face.pixels) FT_Done_Face(face.pixels);
    }
    hb_buffer_destroy(buffer);
    if (library) FT_Done_FreeType(library);
  }

  // In HB_MEMORY_MODE_READONLY the blob points at face.bytes without copying, so those bytes must
  // outlive the font. A face that reports no glyphs counts as unreadable. The blob and face are
  // released at once because the font holds its own references. on_script_face fires only on the
  // first successful open of a script face.
  hb_font_t* font(uint16_t index) {
    Face& face = faces[index];
    if (!face.tried) {
      face.tried = true;
      hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(face.bytes.data()),
                                       static_cast<unsigned>(face.bytes.size()), HB_MEMORY_MODE_READONLY, nullptr,
                                       nullptr);
      hb_face_t* made = hb_face_create(blob, 0);
      hb_blob_destroy(blob);
      if (hb_face_get_glyph_count(made) > 0) {
        face.font = hb_font_create(made);
        hb_ot_font_set_funcs(face.font);
        if (face.script >= 0 && on_script_face) on_script_face(static_cast<size_t>(face.script));
      }
      hb_face_destroy(made);
    }
    return face.font;
  }

  bool has(uint16_t index, char32_t c) {
    hb_font_t* made = font(index);
    hb_codepoint_t glyph = 0;
    // Glyph 0 is the OpenType notdef glyph, so a nominal glyph of 0 counts as missing.
    return made && hb_font_get_nominal_glyph(made, c, &glyph) && glyph != 0;
  }

  // Ignorable points are not required; an empty span gives true.
  bool has_all(uint16_t index, std::span<const char32_t> points) {
    for (char32_t c : points)
      if (!ignorable(c) && !has(index, c)) return false;
    return true;
  }

  // Or its composed form (jamo as a syllable): HarfBuzz composes what the face has.
  bool has_whole(uint16_t index, std::span<const char32_t> points) {
    if (has_all(index, points)) return true;
    // A single point has no composed form to try.
    if (points.size() < 2) return false;
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* compose = unorm2_getNFCInstance(&status);
    // composed has room for two UTF-16 units per point plus four; if NFC needs more, ICU sets a
    // failure status and the function returns false.
    std::u16string wide, composed(points.size() * 2 + 4, u'\0');
    for (char32_t c : points) {
      if (U_IS_BMP(c)) {
        wide += static_cast<char16_t>(c);
      } else {
        wide += static_cast<char16_t>(U16_LEAD(c));
        wide += static_cast<char16_t>(U16_TRAIL(c));
      }
    }
    const int32_t length = U_SUCCESS(status) ? unorm2_normalize(compose, wide.data(), static_cast<int32_t>(wide.size()),
                                                                composed.data(), static_cast<int32_t>(composed.size()),
                                                                &status)
                                             : 0;
    // Goes on only when composition shortened the text; an unchanged length means the same points
    // that has_all already rejected. Example: two jamo (two units) composing to one syllable give
    // length 1, below 2, so the syllable is checked.
    if (U_FAILURE(status) || length <= 0 || length >= static_cast<int32_t>(wide.size())) return false;
    // Decodes the composed UTF-16 back to code points, each needing the face unless ignorable.
    for (int32_t at = 0; at < length;) {
      UChar32 c = 0;
      U16_NEXT(composed.data(), at, length, c);
      if (!ignorable(static_cast<char32_t>(c)) && !has(index, static_cast<char32_t>(c))) return false;
    }
    return true;
  }

  FT_Face pixels(uint16_t index) {
    Face& face = faces[index];
    if (!face.pixels_tried) {
      face.pixels_tried = true;
      // The FreeType library is made on the first face asked for; if that fails, every face's
      // pixels stay null.
      if (!library && FT_Init_FreeType(&library) != 0) library = nullptr;
      // A memory face reads face.bytes in place, which stay for the shaper's lifetime.
      if (library && FT_New_Memory_Face(library, face.bytes.data(), static_cast<FT_Long>(face.bytes.size()), 0,
                                        &face.pixels) != 0)
        face.pixels = nullptr;
    }
    return face.pixels;
  }

  // base is the first point that is neither ignorable nor an icon mark. The order tried is icon
  // face, emoji face, then main, the fallbacks and the script faces asked for base holding the
  // whole cluster, and the same chain holding only base. For example, a cluster main lacks but a
  // fallback has returns at the first fallback loop.
  uint16_t choose(std::span<const char32_t> points, uint16_t main, uint16_t previous, bool icon) {
    char32_t base = 0;
    for (char32_t c : points)
      if (!ignorable(c) && !is_icon_mark(static_cast<int32_t>(c))) {
        base = c;
        break;
      }
    if (base == 0) return previous;  // joiners and marks of direction go with what is beside them
    // The icon face is taken only when the cluster just before was a lone icon mark (icon is
    // true).
    if (base >= kIconsFirst && base <= kIconsLast) {
      if (icon && has(kIcons, base)) return kIcons;
      // A provider's private-use character: whatever face has one, never the icon face.
      for (uint16_t face : {main, uint16_t{kSymbola}})
        if (has(face, base)) return face;
      if (reported.insert(base).second && on_missing) on_missing(base);
      return main;
    }
    // The emoji face needs both an emoji-styled cluster and a glyph for its base.
    if (emoji_cluster(points) && has(kEmoji, base)) return kEmoji;
    // Whether main is the semibold face picks the bold fallback list and the bold script faces.
    const bool bold = main == kInterSemiBold;
    const std::span<const uint16_t> fallbacks = fallback_faces(bold);
    if (has_whole(main, points)) return main;
    for (uint16_t face : fallbacks)
      if (has_whole(face, points)) return face;
    for (size_t i = 0; i < script_face_count(); ++i)
      if (script_face_asked_for(i, base) && has_whole(script_face(i, bold), points)) return script_face(i, bold);
    // None has the whole cluster: the first that has its base letter.
    if (has(main, base)) return main;
    for (uint16_t face : fallbacks)
      if (has(face, base)) return face;
    for (size_t i = 0; i < script_face_count(); ++i)
      if (script_face_asked_for(i, base) && has(script_face(i, bold), base)) return script_face(i, bold);
    if (has(kEmoji, base)) return kEmoji;
    // C0 and C1 control characters are never reported as missing.
    const bool control = base < 0x20 || (base >= 0x7F && base < 0xA0);
    if (!control && reported.insert(base).second && on_missing) on_missing(base);
    // Falls back to main, so the cluster is still shaped with the line's own face.
    return main;
  }
};

// Glyphs as custom rectangles of the toolkit's atlas, kept when it grows or
// repacks. The toolkit counts a rectangle slot's reuses in ten signed bits and
// aborts at the 512th: a rectangle reused that often stays a spare instead.
struct TextShaper::Atlas {
  struct Glyph {
    ImFontAtlasRectId rect = ImFontAtlasRectId_Invalid;  // none: nothing to draw (a space)
    uint16_t w = 0, h = 0;          // the bitmap, from the rectangle's top left
    float left = 0.0f, top = 0.0f;  // the bitmap's top left from the glyph's origin, y up
    bool colour = false;
    uint64_t frame = 0;  // last drawn
  };
  // A rectangle kept for reuse instead of removed, with its full width and height.
  struct Spare {
    ImFontAtlasRectId rect;
    int w, h;
  };
  // Rectangles whose id generation has reached this become spares instead of being removed,
  // leaving a margin below the toolkit's 512 limit.
  static constexpr int kLastSafeGeneration = 400;
  ImFontAtlas* atlas = nullptr;
  std::unordered_map<uint64_t, Glyph> glyphs;
  std::vector<Spare> spares;
  // paint() compares this before and after rasterising to know whether its glyph pointers are
  // stale.
  uint64_t generation = 0;  // counts forgettings: glyphs found before one are gone

  // Drops every glyph record and spare without touching the atlas.
  void forget() {
    glyphs.clear();
    spares.clear();
    ++generation;
  }

  void give_back(ImFontAtlasRectId rect) {
    ImFontAtlasRect place;
    // A rectangle the atlas no longer knows is ignored.
    if (!atlas->GetCustomRect(rect, &place)) return;
    if (ImFontAtlasRectId_GetGeneration(rect) < kLastSafeGeneration)
      atlas->RemoveCustomRect(rect);
    else
      spares.push_back({rect, place.w, place.h});
  }

  // A spare that wastes at most half of itself, or a new one.
  ImFontAtlasRectId room(int w, int h, ImFontAtlasRect& place) {
    // best equal to spares.size() means none found. A spare fits when it is at least w by h and at
    // most twice that area, and the smallest fitting area wins. Example: asking 10 by 10 (100), a
    // 12 by 12 spare (144) fits, a 15 by 15 (225) does not.
    size_t best = spares.size();
    for (size_t i = 0; i < spares.size(); ++i) {
      const Spare& spare = spares[i];
      if (spare.w < w || spare.h < h || spare.w * spare.h > 2 * w * h) continue;
      if (best == spares.size() || spare.w * spare.h < spares[best].w * spares[best].h) best = i;
    }
    if (best < spares.size()) {
      const ImFontAtlasRectId rect = spares[best].rect;
      spares.erase(spares.begin() + static_cast<ptrdiff_t>(best));
      if (atlas->GetCustomRect(rect, &place)) {
        // A reused rectangle is not added again, so its w by h region is queued for upload here.
        ImFontAtlasTextureBlockQueueUpload(atlas, atlas->TexData, place.x, place.y, w, h);
        return rect;
      }
    }
    // May return ImFontAtlasRectId_Invalid, which rasterise() checks.
    return atlas->AddCustomRect(w, h, &place);
  }

  void new_frame(uint64_t frame) {
    // Evicts only above kMaxGlyphs, and then only glyphs drawn neither this frame nor the last.
    // Example at frame 10: a glyph last drawn at 9 stays, one at 8 gives back its rectangle.
    if (glyphs.size() <= kMaxGlyphs) return;
    std::erase_if(glyphs, [&](const auto& entry) {
      if (entry.second.frame + 1 >= frame) return false;
      if (entry.second.rect != ImFontAtlasRectId_Invalid) give_back(entry.second.rect);
      return true;
    });
  }

  Glyph rasterise(Faces& faces, const ShapedGlyph& glyph, uint32_t size64);
};

namespace {

// Glyph ids of a face fit 16 bits, the size in 64ths of a pixel 32.
uint64_t glyph_key(uint16_t face, uint32_t size64, uint32_t id) {
  // Face in the top 16 bits, the glyph id's low 16 bits in bits 32 to 47, size64 in the low 32.
  // Example: face 3, id 0x41, size64 1024 gives 0x0003004100000400.
  return (static_cast<uint64_t>(face) << 48) | (static_cast<uint64_t>(id & 0xFFFF) << 32) | size64;
}

// line() and paint() clamp sizes into 0 to this.
constexpr float kMaxTextSize = 1000.0f;

// Premultiplied BGRA to straight RGBA, scaled down by area averaging.
void scale_colour_bitmap(const FT_Bitmap& source, float scale, int w, int h, unsigned char* out, int out_pitch) {
  // Each target pixel averages the source span tx/scale to (tx+1)/scale, weighted by overlap.
  // Example: at scale 0.5, target 0 covers source pixels 0 and 1, each with weight 1.
  for (int ty = 0; ty < h; ++ty)
    for (int tx = 0; tx < w; ++tx) {
      const float sx0 = static_cast<float>(tx) / scale, sx1 = std::min(static_cast<float>(tx + 1) / scale,
                                                                         static_cast<float>(source.width));
      const float sy0 = static_cast<float>(ty) / scale, sy1 = std::min(static_cast<float>(ty + 1) / scale,
                                                                         static_cast<float>(source.rows));
      float sum[4] = {0, 0, 0, 0}, area = 0.0f;
      for (int sy = static_cast<int>(sy0); sy < static_cast<int>(std::ceil(sy1)); ++sy) {
        const float wy = std::min(sy1, static_cast<float>(sy + 1)) - std::max(sy0, static_cast<float>(sy));
        const unsigned char* row = source.buffer + static_cast<ptrdiff_t>(sy) * source.pitch;
        for (int sx = static_cast<int>(sx0); sx < static_cast<int>(std::ceil(sx1)); ++sx) {
          const float wx = std::min(sx1, static_cast<float>(sx + 1)) - std::max(sx0, static_cast<float>(sx));
          const float weight = wx * wy;
          const unsigned char* pixel = row + sx * 4;
          for (int channel = 0; channel < 4; ++channel) sum[channel] += pixel[channel] * weight;
          area += weight;
        }
      }
      unsigned char* target = out + static_cast<ptrdiff_t>(ty) * out_pitch + tx * 4;
      // A fully transparent area becomes zeros, which also avoids dividing by a zero alpha.
      if (area <= 0.0f || sum[3] <= 0.0f) {
        std::memset(target, 0, 4);
        continue;
      }
      // Dividing the colour sums by the alpha sum undoes premultiplication; channels 2 and 0 swap
      // to turn BGRA into RGBA order.
      const float alpha = sum[3] / area;
      target[0] = static_cast<unsigned char>(std::clamp(sum[2] / sum[3] * 255.0f, 0.0f, 255.0f));
      target[1] = static_cast<unsigned char>(std::clamp(sum[1] / sum[3] * 255.0f, 0.0f, 255.0f));
      target[2] = static_cast<unsigned char>(std::clamp(sum[0] / sum[3] * 255.0f, 0.0f, 255.0f));
      // Adding 0.5 rounds the averaged alpha to the nearest byte.
      target[3] = static_cast<unsigned char>(std::clamp(alpha + 0.5f, 0.0f, 255.0f));
    }
}

}  // namespace

// A non-positive em_share falls back to 0.8.
TextShaper::TextShaper(ImFontAtlas* atlas, float em_share, std::function<void(char32_t)> on_missing,
                       std::function<void(size_t)> on_script_face)
    : em_share_(em_share > 0.0f ? em_share : 0.8f), faces_(std::make_unique<Faces>()), atlas_(std::make_unique<Atlas>()) {
  atlas_->atlas = atlas;
  const IconPlacement icons = icon_placement();
  icon_em_ = icons.em;
  icon_drop_ = icons.drop;
  // Colour glyphs are written into the same atlas texture.
  atlas->TexPixelsUseColors = true;  // colour emoji among the glyphs
  faces_->on_missing = std::move(on_missing);
  faces_->on_script_face = std::move(on_script_face);
}

TextShaper::~TextShaper() = default;

// Example: size 20 with em_share 0.8 gives a 16-pixel em; icon glyphs use icon_em_ instead.
float TextShaper::em_pixels(float size, uint16_t face) const {
  return size * (face == kIcons ? icon_em_ : em_share_);
}

size_t TextShaper::atlas_glyphs() const { return atlas_->glyphs.size(); }

ImTextureData* TextShaper::texture() const { return atlas_->atlas->TexData; }

// Mixes the text hash with size64, family and direction packed into one word and multiplied by a
// constant.
size_t TextShaper::Hash::operator()(const KeyView& key) const {
  size_t hash = std::hash<std::string_view>()(key.text);
  hash ^= (static_cast<size_t>(key.size64) << 16 | static_cast<size_t>(key.family) << 8 | key.direction) *
          0x9E3779B97F4A7C15ull;
  return hash;
}

void TextShaper::begin_frame(uint64_t frame) {
  // frame_ stamps every line and glyph used after this, which decides what eviction keeps.
  thread_.check();
  frame_ = frame;
  atlas_->new_frame(frame_);
  // Lines are evicted only when count or estimated bytes pass the limits, keeping those used this
  // frame or the last; line_bytes_ drops by each evicted entry's estimate.
  if (lines_.size() > kMaxLines || line_bytes_ > kMaxBytes)
    std::erase_if(lines_, [&](const auto& entry) {
      if (entry.second.frame + 1 >= frame_) return false;
      line_bytes_ -= entry.second.bytes;
      return true;
    });
}

const ShapedLine& TextShaper::line(std::string_view text, FontFace face, float size, LineDirection direction) {
  thread_.check();
  // Sizes are clamped and quantised to 64ths. Example: 13.3 gives lround(851.2) = 851, shaped at
  // 13.296875, so sizes that close share an entry.
  const auto size64 = static_cast<uint32_t>(std::lround(std::clamp(size, 0.0f, kMaxTextSize) * 64.0f));
  const auto family = static_cast<uint8_t>(face);
  const auto way = static_cast<uint8_t>(direction);
  // A hit refreshes the entry's frame so begin_frame keeps it.
  if (auto found = lines_.find(KeyView{text, size64, family, way}); found != lines_.end()) {
    found->second.frame = frame_;
    return found->second.line;
  }
  const uint16_t main = face == FontFace::SemiBold ? kInterSemiBold : kInterRegular;
  Entry entry;
  // Shapes at the quantised size, so the cached line matches its key exactly.
  entry.line = shape(text, main, static_cast<float>(size64) / 64.0f, direction);
  entry.frame = frame_;
  // A rough estimate of the entry's memory, used only against kMaxBytes.
  entry.bytes = text.size() + entry.line.glyphs.capacity() * sizeof(ShapedGlyph) + sizeof(Entry) + sizeof(Key) + 32;
  line_bytes_ += entry.bytes;
  auto [placed, inserted] = lines_.emplace(Key{std::string(text), size64, family, way}, std::move(entry));
  // The line's text is taken from the key's own copy, not from the caller's view.
  placed->second.line.text = placed->first.text;
  return placed->second.line;
}

ShapedLine TextShaper::shape(std::string_view text, uint16_t main, float size, LineDirection direction) {
  ShapedLine out;
  // Empty or oversized text gives a line with no glyphs and width 0; offsets below are int32_t.
  if (text.empty() || text.size() > INT32_MAX / 2) return out;
  Faces& faces = *faces_;

  // Boundaries, so cluster i runs from clusters[i] to clusters[i + 1]; the last slot of
  // cluster_face stays main.
  const std::vector<size_t> clusters = grapheme_breaks(text);
  std::vector<uint16_t> cluster_face(clusters.size(), main);
  std::vector<char32_t> points;
  uint16_t previous = main;
  bool after_icon_mark = false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  for (size_t i = 0; i + 1 < clusters.size(); ++i) {
    points.clear();
    for (auto at = static_cast<int32_t>(clusters[i]); at < static_cast<int32_t>(clusters[i + 1]);) {
      UChar32 c = 0;
      U8_NEXT(bytes, at, static_cast<int32_t>(clusters[i + 1]), c);
      // Malformed UTF-8 decodes as a negative value and becomes 0xFFFD.
      points.push_back(c < 0 ? 0xFFFD : static_cast<char32_t>(c));
    }
    // previous lets clusters made only of joiners and marks keep the face of the cluster before.
    previous = cluster_face[i] = faces.choose(points, main, previous, after_icon_mark);
    // Only a cluster of exactly one icon mark opens the icon face for the next cluster.
    after_icon_mark = points.size() == 1 && is_icon_mark(static_cast<int32_t>(points[0]));
  }
  // Right to left when forced, or when FromText and the text's paragraph direction says so;
  // otherwise left to right.
  const TextDirection paragraph =
      direction == LineDirection::RightToLeft ||
              (direction == LineDirection::FromText && paragraph_direction(text) == TextDirection::RightToLeft)
          ? TextDirection::RightToLeft
          : TextDirection::LeftToRight;
  out.right_to_left = paragraph == TextDirection::RightToLeft;

  hb_buffer_t* buffer = faces.buffer;
  float pen = 0.0f;
  std::vector<FacePiece> pieces;
  for (const DirectionRun& run : direction_runs(text, paragraph)) {
    face_pieces(run, clusters, cluster_face, pieces);
    for (const FacePiece& piece : pieces) {
      // A piece whose face cannot open uses main; if main cannot open either, the piece adds no
      // glyphs and no width.
      const uint16_t face = faces.font(piece.face) ? piece.face : main;
      hb_font_t* font = faces.font(face);
      if (!font) continue;
      // The scale is in 64ths of a pixel, so HarfBuzz positions come back in 26.6 and are divided
      // by 64 below. Example: size 16 with em share 0.8 gives 12.8 pixels, scale 819.
      const auto scale = static_cast<int>(std::lround(em_pixels(size, face) * 64.0f));
      hb_font_set_scale(font, scale, scale);
      const float drop = face == kIcons ? icon_drop_ * size : 0.0f;
      // HarfBuzz shapes one script at a time: the piece in runs of one, in drawing order.
      std::vector<ScriptRun> scripts = script_runs(text, piece.begin, piece.end);
      // Reversed in right-to-left runs so the pen always advances left to right in drawing order.
      if (run.direction == TextDirection::RightToLeft) std::reverse(scripts.begin(), scripts.end());
      for (const ScriptRun& script : scripts) {
        shape_piece(font, buffer, text, script.begin, script.end, run.direction, script.script);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
        for (unsigned g = 0; g < count; ++g) {
          // Glyphs whose cluster begins with this byte sequence are dropped and do not advance the
          // pen.
          if (info[g].cluster + 3 <= text.size() && text.compare(info[g].cluster, 3, "\xEF\xB7\x90") == 0) continue;
          ShapedGlyph glyph;
          glyph.id = info[g].codepoint;
          glyph.face = face;
          glyph.x = pen + static_cast<float>(position[g].x_offset) / 64.0f;
          // HarfBuzz offsets point up; icon glyphs are lowered by their drop.
          glyph.y = static_cast<float>(position[g].y_offset) / 64.0f - drop;
          glyph.advance = static_cast<float>(position[g].x_advance) / 64.0f;
          glyph.cluster = info[g].cluster;
          out.glyphs.push_back(glyph);
          pen += glyph.advance;
        }
      }
    }
  }
  out.width = pen;
  // Trimmed so the capacity counted in line()'s byte estimate is the real size.
  out.glyphs.shrink_to_fit();
  return out;
}

TextShaper::Atlas::Glyph TextShaper::Atlas::rasterise(Faces& faces, const ShapedGlyph& glyph, uint32_t size64) {
  const float em = static_cast<float>(size64) / 64.0f;
  Glyph made;
  FT_Face face = faces.pixels(glyph.face);
  if (!face) return made;
  bool loaded = false;
  // The emoji face with fixed strikes is read as bitmaps only.
  if (glyph.face == kEmoji && face->num_fixed_sizes > 0) {
    // Bitmaps only: the smallest strike at least as large as the size, scaled down to it.
    int best = 0;
    // Prefers the smallest strike at least size64, or the largest when none is; y_ppem and size64
    // are both in 64ths. Example: strikes of 64 and 128 pixels for a 20-pixel em pick 64.
    for (int i = 1; i < face->num_fixed_sizes; ++i) {
      const FT_Pos chosen = face->available_sizes[best].y_ppem, other = face->available_sizes[i].y_ppem;
      const bool chosen_enough = chosen >= static_cast<FT_Pos>(size64), other_enough = other >= static_cast<FT_Pos>(size64);
      if ((other_enough && (!chosen_enough || other < chosen)) || (!chosen_enough && other > chosen)) best = i;
    }
    loaded = FT_Select_Size(face, best) == 0 && FT_Load_Glyph(face, glyph.id, FT_LOAD_COLOR) == 0;
  } else {
    // At 72 dpi a char size in 26.6 equals pixels, so size64 is the em in 64ths of a pixel.
    loaded = FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size64), 72, 72) == 0 &&
             FT_Load_Glyph(face, glyph.id, FT_LOAD_TARGET_LIGHT) == 0;
    // Synthetic bold widens outlines by a 24th of the em. Example: 24 pixels gives size64 1536,
    // widened by 64, one pixel.
    if (loaded && faces.faces[glyph.face].embolden && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
      FT_Outline_EmboldenXY(&face->glyph->outline, static_cast<FT_Pos>(size64 / 24), 0);
    loaded = loaded && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_LIGHT) == 0;
  }
  if (!loaded) return made;
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  const bool bgra = bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
  // Only grey and BGRA bitmaps are used; anything else gives a glyph with no rectangle, which
  // paint skips.
  if (!bgra && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return made;
  // Colour strikes are only scaled down to the em, never up. Example: a 109-pixel strike for a
  // 20-pixel em gives about 0.183.
  const float scale = bgra && face->size->metrics.y_ppem > 0
                          ? std::min(1.0f, em / static_cast<float>(face->size->metrics.y_ppem))
                          : 1.0f;
  const int w = static_cast<int>(std::ceil(static_cast<float>(bitmap.width) * scale));
  const int h = static_cast<int>(std::ceil(static_cast<float>(bitmap.rows) * scale));
  if (w <= 0 || h <= 0) return made;
  ImTextureData* texture = atlas->TexData;
  IM_ASSERT(texture->Format == ImTextureFormat_RGBA32 || texture->Format == ImTextureFormat_Alpha8);
  if (texture->Format != ImTextureFormat_RGBA32 && texture->Format != ImTextureFormat_Alpha8) return made;
  // Width and height must fit the Glyph's 16-bit fields.
  if (w > 0xFFFF || h > 0xFFFF) return made;
  ImFontAtlasRect placed;
  const ImFontAtlasRectId rect = room(w, h, placed);
  if (rect == ImFontAtlasRectId_Invalid) return made;
  // The atlas queued the rectangle's upload; its pixels are written before the frame is rendered.
  texture = atlas->TexData;
  auto* pixels = static_cast<unsigned char*>(texture->GetPixelsAt(placed.x, placed.y));
  const int pitch = texture->GetPitch();
  // An alpha-only texture keeps only coverage: colour bitmaps are scaled first and their alpha
  // taken.
  if (texture->Format == ImTextureFormat_Alpha8) {
    std::vector<unsigned char> rgba;
    if (bgra) {
      rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
      scale_colour_bitmap(bitmap, scale, w, h, rgba.data(), w * 4);
    }
    for (int row = 0; row < h; ++row)
      for (int column = 0; column < w; ++column)
        pixels[static_cast<ptrdiff_t>(row) * pitch + column] =
            bgra ? rgba[(static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(column)) * 4 + 3]
                 : bitmap.buffer[static_cast<ptrdiff_t>(row) * bitmap.pitch + column];
  } else if (bgra) {
    scale_colour_bitmap(bitmap, scale, w, h, pixels, pitch);
  } else {
    // Grey coverage in an RGBA texture is stored as white with that alpha, so the vertex colour
    // tints it.
    for (int row = 0; row < h; ++row)
      for (int column = 0; column < w; ++column) {
        unsigned char* target = pixels + static_cast<ptrdiff_t>(row) * pitch + column * 4;
        target[0] = target[1] = target[2] = 255;
        target[3] = bitmap.buffer[static_cast<ptrdiff_t>(row) * bitmap.pitch + column];
      }
  }
  made.w = static_cast<uint16_t>(w);
  made.h = static_cast<uint16_t>(h);
  made.rect = rect;
  // The bitmap offsets shrink with the bitmap.
  made.left = static_cast<float>(face->glyph->bitmap_left) * scale;
  made.top = static_cast<float>(face->glyph->bitmap_top) * scale;
  made.colour = bgra;
  return made;
}

void TextShaper::paint(ImDrawList* painter, const ShapedLine& line, float size, ImVec2 origin, ImU32 colour,
                       const ImVec4* bounds) {
  thread_.check();
  // Nothing is drawn for an empty line or a fully transparent colour.
  if (line.glyphs.empty() || (colour & IM_COL32_A_MASK) == 0) return;
  size = std::clamp(size, 0.0f, kMaxTextSize);
  Atlas& atlas = *atlas_;
  // Every glyph rasterised first: a new one may move the others in a grown
  // atlas, or the atlas may be built afresh (then those found before are gone).
  thread_local std::vector<Atlas::Glyph*> found;
  // If rasterising made the atlas forget, pointers in found may be stale, so the lookup runs once
  // more; a second change draws nothing this call.
  for (int attempt = 0;; ++attempt) {
    const uint64_t generation = atlas.generation;
    found.clear();
    // A line's glyphs mostly share a face: its em is worked out once per run of it.
    uint16_t em_face = UINT16_MAX;
    uint32_t size64 = 0;
    for (const ShapedGlyph& glyph : line.glyphs) {
      if (glyph.face != em_face) {
        em_face = glyph.face;
        // The em in 64ths, the same unit rasterise takes as the size, and part of the key.
        size64 = static_cast<uint32_t>(std::lround(em_pixels(size, glyph.face) * 64.0f));
      }
      const uint64_t key = glyph_key(glyph.face, size64, glyph.id);
      auto at = atlas.glyphs.find(key);
      // Failed rasterisations are stored too, with no rectangle, so they are not retried every
      // frame.
      if (at == atlas.glyphs.end()) at = atlas.glyphs.emplace(key, atlas.rasterise(*faces_, glyph, size64)).first;
      at->second.frame = frame_;
      // Pointers into the map stay valid while more glyphs are emplaced, since rehashing does not
      // move elements; only forget() clears them.
      found.push_back(&at->second);
    }
    if (atlas.generation == generation) break;
    if (attempt > 0) return;
  }
  thread_local std::vector<ImFontAtlasRect> places;
  // Rectangles are looked up only after all rasterising, since a new one may move the others.
  places.assign(found.size(), ImFontAtlasRect{});
  const ImVec2 texel = atlas.atlas->TexUvScale;
  for (size_t i = 0; i < found.size(); ++i)
    if (found[i]->rect != ImFontAtlasRectId_Invalid && atlas.atlas->GetCustomRect(found[i]->rect, &places[i])) {
      ImFontAtlasRect& place = places[i];
      // A reused spare can be larger than the bitmap, so uv1 is recomputed to cover only the
      // bitmap's w by h texels. Example: a 10 by 10 glyph in a 12 by 12 spare.
      place.w = found[i]->w;
      place.h = found[i]->h;
      place.uv1 = ImVec2(place.uv0.x + static_cast<float>(place.w) * texel.x,
                         place.uv0.y + static_cast<float>(place.h) * texel.y);
    } else {
      // Width 0 marks a glyph with nothing to draw.
      places[i].w = 0;
    }
  // Colour glyphs are drawn white with only the caller's alpha, so their own colours show.
  const ImU32 picture_colour = (colour & IM_COL32_A_MASK) | (IM_COL32_WHITE & ~IM_COL32_A_MASK);
  // Whole-pixel origins keep each texel on one pixel.
  const float left = std::round(origin.x), baseline = std::round(origin.y);
  // Only what the clip rectangle and the bounds let through: a long line costs
  // what it shows, and marks stacked far above their letter stay in its place.
  ImVec4 clip = painter->_CmdHeader.ClipRect;
  if (bounds)
    clip = ImVec4(std::max(clip.x, bounds->x), std::max(clip.y, bounds->y), std::min(clip.z, bounds->z),
                  std::min(clip.w, bounds->w));
  // An empty clip rectangle draws nothing.
  if (clip.x >= clip.z || clip.y >= clip.w) return;
  struct Quad {
    ImVec2 a, b, uv0, uv1;
    ImU32 colour;
  };
  thread_local std::vector<Quad> quads;
  quads.clear();
  for (size_t i = 0; i < found.size(); ++i) {
    const ImFontAtlasRect& rect = places[i];
    if (rect.w == 0 || rect.h == 0) continue;
    const ShapedGlyph& glyph = line.glyphs[i];
    // Screen y grows down while glyph y and the bitmap top grow up, hence the subtractions.
    Quad quad{ImVec2(std::round(left + glyph.x + found[i]->left), std::round(baseline - glyph.y - found[i]->top)),
              ImVec2(), rect.uv0, rect.uv1, found[i]->colour ? picture_colour : colour};
    quad.b = ImVec2(quad.a.x + rect.w, quad.a.y + rect.h);
    if (quad.b.x <= clip.x || quad.a.x >= clip.z || quad.b.y <= clip.y || quad.a.y >= clip.w) continue;
    // A glyph across an edge is cut there, its texture with it.
    const ImVec2 uv_per_pixel((quad.uv1.x - quad.uv0.x) / (quad.b.x - quad.a.x),
                              (quad.uv1.y - quad.uv0.y) / (quad.b.y - quad.a.y));
    if (quad.a.x < clip.x) {
      quad.uv0.x += (clip.x - quad.a.x) * uv_per_pixel.x;
      quad.a.x = clip.x;
    }
    if (quad.a.y < clip.y) {
      quad.uv0.y += (clip.y - quad.a.y) * uv_per_pixel.y;
      quad.a.y = clip.y;
    }
    if (quad.b.x > clip.z) {
      quad.uv1.x -= (quad.b.x - clip.z) * uv_per_pixel.x;
      quad.b.x = clip.z;
    }
    if (quad.b.y > clip.w) {
      quad.uv1.y -= (quad.b.y - clip.w) * uv_per_pixel.y;
      quad.b.y = clip.w;
    }
    quads.push_back(quad);
  }
  if (quads.empty()) return;
  painter->PushTexture(atlas.atlas->TexRef);
  // Batches 16-bit indices reach; without vertex offsets, what they reach.
  constexpr size_t kBatch = 4096;
  // With 32-bit indices or vertex offsets, the draw list can start a new command when 16-bit
  // indices would run out.
  const bool offsets = sizeof(ImDrawIdx) > 2 || (painter->Flags & ImDrawListFlags_AllowVtxOffset) != 0;
  for (size_t from = 0; from < quads.size();) {
    size_t count = std::min(kBatch, quads.size() - from);
    if (!offsets) {
      const unsigned used = painter->_VtxCurrentIdx;
      // Otherwise each quad takes four vertices, so only what is left under 0xFFFF fits. Example:
      // 65000 used leaves (65535 - 65000) / 4 = 133 quads.
      count = std::min<size_t>(count, used >= 0xFFFFu ? 0 : (0xFFFFu - used) / 4);
    }
    // With no room left, the remaining quads are not drawn.
    if (count == 0) break;
    // Six indices and four vertices per quad.
    painter->PrimReserve(static_cast<int>(count) * 6, static_cast<int>(count) * 4);
    for (size_t i = from; i < from + count; ++i)
      painter->PrimRectUV(quads[i].a, quads[i].b, quads[i].uv0, quads[i].uv1, quads[i].colour);
    from += count;
  }
  painter->PopTexture();
}

// Every glyph is rasterised again when next painted, into new rectangles.
void TextShaper::forget_glyphs() { atlas_->forget(); }

}  // namespace kerno
