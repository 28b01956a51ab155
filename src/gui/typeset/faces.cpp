/*
 * Numbers every face the text code can draw with and hands out each face's embedded bytes. Seven
 * fixed faces take numbers 0 to 6, then come the 19 script faces in regular weight (7 to 25), then
 * the same 19 in bold (26 to 44). script_face and face_script convert between a face number and
 * its script index, and face_bytes picks either the fixed table or the script table. Each script
 * face declares Unicode blocks, and script_face_asked_for keeps a face closed for any character
 * outside them.
 */
#include "typeset/faces.hpp"

#include <algorithm>
#include <iterator>

#include "theme/assets.hpp"

namespace kerno {
namespace {

// An inclusive range of code points: both first and last belong to it.
struct CharRange {
  char32_t first, last;
};

// A face of scripts that Inter and Symbola lack, and the blocks it is asked
// for: a character outside them never opens it, and inside them the face's
// own character map decides.
struct ScriptFace {
  // Used as the source's display name and passed out to anyone told that the face has opened.
  std::string_view name;
  // Called each time the regular weight's bytes are wanted; it returns the embedded font data.
  std::span<const unsigned char> (*bytes)();
  // Searched in order by script_face_asked_for. An empty span would mean the face is never asked
  // for any character.
  std::span<const CharRange> blocks;
  std::span<const unsigned char> (*bold_bytes)() = nullptr;  // none: the regular weight serves both
};

// CJK is listed with no bold bytes, so its bold slot reuses the regular face and face_thickened
// reports it as thickened.
constexpr CharRange kCjkBlocks[] = {{0x1100, 0x11FF}, {0x2E80, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
                                    {0xA960, 0xA97F}, {0xAC00, 0xD7FF}, {0xF900, 0xFAFF}, {0xFE30, 0xFE6F},
                                    {0xFF00, 0xFFEF}, {0x20000, 0x2FFFF}};
constexpr CharRange kThaiBlocks[] = {{0x0E00, 0x0E7F}};
constexpr CharRange kArabicBlocks[] = {
    {0x0600, 0x06FF}, {0x0750, 0x077F}, {0x0870, 0x08FF}, {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF}};
constexpr CharRange kHebrewBlocks[] = {{0x0590, 0x05FF}, {0xFB1D, 0xFB4F}};
// With the dandas and the number forms that the other Indic scripts use too.
constexpr CharRange kDevanagariBlocks[] = {{0x0900, 0x097F}, {0x1CD0, 0x1CFF}, {0xA830, 0xA83F}, {0xA8E0, 0xA8FF}};
constexpr CharRange kBengaliBlocks[] = {{0x0980, 0x09FF}};
constexpr CharRange kGurmukhiBlocks[] = {{0x0A00, 0x0A7F}};
constexpr CharRange kGujaratiBlocks[] = {{0x0A80, 0x0AFF}};
constexpr CharRange kTamilBlocks[] = {{0x0B80, 0x0BFF}, {0x11FC0, 0x11FFF}};
constexpr CharRange kTeluguBlocks[] = {{0x0C00, 0x0C7F}};
constexpr CharRange kKannadaBlocks[] = {{0x0C80, 0x0CFF}};
constexpr CharRange kMalayalamBlocks[] = {{0x0D00, 0x0D7F}};
constexpr CharRange kSinhalaBlocks[] = {{0x0D80, 0x0DFF}, {0x111E0, 0x111FF}};
constexpr CharRange kLaoBlocks[] = {{0x0E80, 0x0EFF}};
constexpr CharRange kMyanmarBlocks[] = {{0x1000, 0x109F}, {0xA9E0, 0xA9FF}, {0xAA60, 0xAA7F}};
constexpr CharRange kKhmerBlocks[] = {{0x1780, 0x17FF}, {0x19E0, 0x19FF}};
constexpr CharRange kGeorgianBlocks[] = {{0x10A0, 0x10FF}, {0x1C90, 0x1CBF}, {0x2D00, 0x2D2F}};
constexpr CharRange kArmenianBlocks[] = {{0x0530, 0x058F}, {0xFB13, 0xFB17}};
constexpr CharRange kEthiopicBlocks[] = {{0x1200, 0x139F}, {0x2D80, 0x2DDF}, {0xAB00, 0xAB2F}, {0x1E7E0, 0x1E7FF}};

// In the order they are asked for a character.
constexpr ScriptFace kScriptFaces[] = {
    {"CJK", assets::cjk_face, kCjkBlocks},
    {"Thai", assets::thai_face, kThaiBlocks, assets::thai_bold_face},
    {"Arabic", assets::arabic_face, kArabicBlocks, assets::arabic_bold_face},
    {"Hebrew", assets::hebrew_face, kHebrewBlocks, assets::hebrew_bold_face},
    {"Devanagari", assets::devanagari_face, kDevanagariBlocks, assets::devanagari_bold_face},
    {"Bengali", assets::bengali_face, kBengaliBlocks, assets::bengali_bold_face},
    {"Gurmukhi", assets::gurmukhi_face, kGurmukhiBlocks, assets::gurmukhi_bold_face},
    {"Gujarati", assets::gujarati_face, kGujaratiBlocks, assets::gujarati_bold_face},
    {"Tamil", assets::tamil_face, kTamilBlocks, assets::tamil_bold_face},
    {"Telugu", assets::telugu_face, kTeluguBlocks, assets::telugu_bold_face},
    {"Kannada", assets::kannada_face, kKannadaBlocks, assets::kannada_bold_face},
    {"Malayalam", assets::malayalam_face, kMalayalamBlocks, assets::malayalam_bold_face},
    {"Sinhala", assets::sinhala_face, kSinhalaBlocks, assets::sinhala_bold_face},
    {"Lao", assets::lao_face, kLaoBlocks, assets::lao_bold_face},
    {"Myanmar", assets::myanmar_face, kMyanmarBlocks, assets::myanmar_bold_face},
    {"Khmer", assets::khmer_face, kKhmerBlocks, assets::khmer_bold_face},
    {"Georgian", assets::georgian_face, kGeorgianBlocks, assets::georgian_bold_face},
    {"Armenian", assets::armenian_face, kArmenianBlocks, assets::armenian_bold_face},
    {"Ethiopic", assets::ethiopic_face, kEthiopicBlocks, assets::ethiopic_bold_face},
};
// 19 script faces. It fixes the span of each weight's block, so bold face numbers start at
// kFirstScriptFace + 19.
constexpr size_t kScriptFaceCount = std::size(kScriptFaces);


using FaceBytes = std::span<const unsigned char> (*)();

// Indexed by the fixed faces' numbers.
constexpr FaceBytes kFixedFaces[] = {assets::inter_regular, assets::inter_semibold, assets::symbola,
                                     assets::emoji_face,    assets::icon_face,      assets::latin_sans,
                                     assets::latin_sans_bold};
// Keeps this table in step with the enum: a fixed face added to one but not the other fails to
// compile, because face_bytes indexes this table by face number.
static_assert(std::size(kFixedFaces) == kFirstScriptFace);

// Tried after Inter in this order. The constructor in fonts.cpp matches the bold list to the
// regular list by position, so both lists need the same length and order.
constexpr uint16_t kRegularFallbacks[] = {kLatinSans, kSymbola};
constexpr uint16_t kBoldFallbacks[] = {kLatinSansBold, kSymbola};

}  // namespace

size_t script_face_count() { return kScriptFaceCount; }
std::string_view script_face_name(size_t face) { return kScriptFaces[face].name; }
// A bold request for a script with no bold_bytes gets the regular bytes, so the caller always
// receives data.
std::span<const unsigned char> script_face_bytes(size_t face, bool bold) {
  const ScriptFace& script = kScriptFaces[face];
  return bold && script.bold_bytes ? script.bold_bytes() : script.bytes();
}
// True when c falls inside any of the face's blocks, ends included. For example, U+0E00 is asked
// of Thai.
bool script_face_asked_for(size_t face, char32_t c) {
  const std::span<const CharRange> blocks = kScriptFaces[face].blocks;
  return std::any_of(blocks.begin(), blocks.end(),
                     [c](const CharRange& block) { return c >= block.first && c <= block.last; });
}

// 7 fixed faces + 2 × 19 script faces = 45.
size_t face_count() { return kFirstScriptFace + 2 * kScriptFaceCount; }

// Example: Thai is script 1, so its bold face is 7 + 1 + 19 = 27 and its regular face is 8.
uint16_t script_face(size_t script, bool bold) {
  return static_cast<uint16_t>(kFirstScriptFace + script + (bold ? kScriptFaceCount : 0));
}

// Fixed faces and out-of-range numbers give nullopt. Example: face 27 gives (27 − 7) % 19 = 1,
// which is Thai.
std::optional<size_t> face_script(uint16_t face) {
  if (face < kFirstScriptFace || face >= face_count()) return std::nullopt;
  return (face - kFirstScriptFace) % kScriptFaceCount;
}

// Expects a face below face_count(). Script numbers of 26 and above are the bold block.
std::span<const unsigned char> face_bytes(uint16_t face) {
  if (face < kFirstScriptFace) return kFixedFaces[face]();
  const size_t script = *face_script(face);
  return script_face_bytes(script, face >= kFirstScriptFace + kScriptFaceCount);
}

// Compares data pointers: the two are equal only when script_face_bytes fell back to the regular
// bytes for bold. Example: CJK bold (face 26) is thickened, while Thai bold (27) is not.
bool face_thickened(uint16_t face) {
  const std::optional<size_t> script = face_script(face);
  return script && face >= kFirstScriptFace + kScriptFaceCount &&
         script_face_bytes(*script, true).data() == script_face_bytes(*script, false).data();
}

// Returns static arrays, so the span stays valid for the whole program.
std::span<const uint16_t> fallback_faces(bool bold) {
  if (bold) return kBoldFallbacks;
  return kRegularFallbacks;
}

}  // namespace kerno
