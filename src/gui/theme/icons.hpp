#pragma once
// The interface's icons, written as emoji in its own texts and mapped at
// compile time by `_ui` ("📋  Copy link"_ui) to Material Icons code points
// after kIconMark, so a provider's emoji or private-use character is never an
// icon. An emoji missing from the table does not compile.

#include <cstddef>
#include <string_view>

#include <imgui.h>

#include "text/clusters.hpp"

namespace kerno {

struct InterfaceIcon {
  char32_t emoji;  // as the interface's texts write it
  char32_t glyph;  // the icon's code point in the icon face
};

inline constexpr InterfaceIcon kInterfaceIcons[] = {
    {U'🏠', 0xE88A},  // home
    {U'📺', 0xE639},  // live_tv
    {U'🎬', 0xE02C},  // movie
    {U'🎞', 0xE8DA},  // theaters
    {U'⭐', 0xE838},  // star
    {U'★', 0xE838},   // star
    {U'☆', 0xE83A},   // star_border
    {U'🕘', 0xE889},  // history
    {U'📂', 0xE2C8},  // folder_open
    {U'📁', 0xE2C7},  // folder
    {U'⚙', 0xE8B8},   // settings
    {U'🔄', 0xE5D5},  // refresh
    {U'⟲', 0xE042},   // replay
    {U'✖', 0xE5CD},   // close
    {U'➕', 0xE145},  // add
    {U'📋', 0xE14F},  // content_paste
    {U'🗑', 0xE872},  // delete
    {U'✏', 0xE3C9},   // edit
    {U'🔍', 0xE8B6},  // search
    {U'🔑', 0xE0DA},  // vpn_key
    {U'📄', 0xE873},  // description
    {U'🌐', 0xE894},  // language
    {U'📖', 0xEA19},  // menu_book
    {U'✉', 0xE158},   // mail
    {U'⚠', 0xE002},   // warning
    {U'✔', 0xE5CA},   // check
    {U'ℹ', 0xE88E},   // info
    {U'👁', 0xE8F4},  // visibility
    {U'▶', 0xE037},   // play_arrow
    {U'⏸', 0xE034},   // pause
    {U'⏮', 0xE045},   // skip_previous
    {U'⏭', 0xE044},   // skip_next
    {U'⏪', 0xE020},  // fast_rewind
    {U'⏩', 0xE01F},  // fast_forward
    {U'⛶', 0xE5D0},   // fullscreen
    {U'‹', 0xE5CB},   // chevron_left
    {U'›', 0xE5CC},   // chevron_right
    {U'🎧', 0xF01F},  // headphones
    {U'🔊', 0xE050},  // volume_up
    {U'🔇', 0xE04F},  // volume_off
    {U'💤', 0xEF44},  // bedtime
    {U'📷', 0xE412},  // photo_camera
};

// The private use area: the icon face answers for these only.
inline constexpr char32_t kIconsFirst = 0xE000;
inline constexpr char32_t kIconsLast = 0xF8FF;

consteval bool icons_are_in_their_area() {
  for (const InterfaceIcon& icon : kInterfaceIcons)
    if (icon.glyph < kIconsFirst || icon.glyph > kIconsLast) return false;
  return true;
}
static_assert(icons_are_in_their_area());

constexpr char32_t interface_icon(char32_t emoji) {
  for (const InterfaceIcon& icon : kInterfaceIcons)
    if (icon.emoji == emoji) return icon.glyph;
  return 0;
}

// Into the font last added, centred on the letters' line.
void add_icon_face(ImFontAtlas& atlas, float text_size);

// The same for the shaper, per pixel of text size (zeros: face unreadable).
struct IconPlacement {
  float em = 0.0f;
  float drop = 0.0f;
};
IconPlacement icon_placement();

namespace icon_text {

template <std::size_t N>
struct Literal {
  char bytes[N]{};
  consteval Literal(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = text[i];
  }
};

// At most twice as long: an icon takes six bytes, its emoji three or four.
template <std::size_t N>
struct Mapped {
  char bytes[N]{};
  std::size_t size = 0;
};

// Not constexpr: reached while compiling a text whose emoji or symbol has no
// icon in kInterfaceIcons, it stops the build there.
void an_emoji_of_this_text_has_no_icon(char32_t emoji);

consteval bool is_pictograph(char32_t c) {
  return c == 0x2139 || (c >= 0x2300 && c <= 0x23FF) || (c >= 0x2460 && c <= 0x27BF) ||
         (c >= 0x27F0 && c <= 0x27FF) || (c >= 0x2B00 && c <= 0x2BFF) || (c >= 0x1F000 && c <= 0x1FAFF);
}

template <std::size_t N>
consteval Mapped<2 * N> map(const Literal<N>& text) {
  Mapped<2 * N> out;
  const std::size_t end = N - 1;  // the literal's zero byte
  for (std::size_t at = 0; at < end;) {
    const auto lead = static_cast<unsigned char>(text.bytes[at]);
    const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (at + length > end) break;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(text.bytes[at + i]) & 0x3F);
    const char32_t glyph = interface_icon(c);
    if (glyph == 0) {
      if (is_pictograph(c)) an_emoji_of_this_text_has_no_icon(c);
      for (std::size_t i = 0; i < length; ++i) out.bytes[out.size++] = text.bytes[at + i];
      at += length;
      continue;
    }
    for (char32_t point : {kIconMark, glyph}) {
      out.bytes[out.size++] = static_cast<char>(0xE0 | (point >> 12));
      out.bytes[out.size++] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      out.bytes[out.size++] = static_cast<char>(0x80 | (point & 0x3F));
    }
    at += length;
    // The emoji presentation selector belongs to the emoji.
    if (at + 3 <= end && text.bytes[at] == '\xEF' && text.bytes[at + 1] == '\xB8' && text.bytes[at + 2] == '\x8F')
      at += 3;
  }
  out.bytes[out.size] = '\0';
  return out;
}

template <Literal text>
inline constexpr auto kMapped = map(text);

}  // namespace icon_text

// The view's data ends in a zero byte, for the toolkit's C strings.
template <icon_text::Literal text>
constexpr std::string_view operator""_ui() {
  return {icon_text::kMapped<text>.bytes, icon_text::kMapped<text>.size};
}

}  // namespace kerno
