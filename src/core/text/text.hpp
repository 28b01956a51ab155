#pragma once
// Unicode-aware text helpers shared by search, the catalogue and the parsers.

#include <string>
#include <string_view>

namespace kerno {

bool is_ascii(std::string_view text);

// Full Unicode lower case (one character may become several; a final capital
// sigma becomes the final small sigma). Pure-ASCII text takes a fast path.
std::string to_lower(std::string_view text);
void to_lower_into(std::string_view text, std::string& out);

// Canonically equivalent text made the same (NFC): a letter and its accent
// as one character or two, Hangul as syllables or as jamo. Text with nothing
// from U+0300 up is left as it is without a look at ICU.
void compose_in_place(std::string& text);

// How names and search texts are compared: lower-cased, then composed, so
// names that look the same are found the same.
std::string fold_for_search(std::string_view text);
void fold_for_search_into(std::string_view text, std::string& out);

// The text without leading and trailing Unicode white space.
std::string_view trim_unicode(std::string_view text);

// A search text as the filters expect it: trimmed and folded for search.
std::string prepare_query(std::string_view text);

// The server part of an address as the user typed it (after "scheme://", up
// to its path), for a sentence about an address that is no address; "…"
// when the address holds an "@" anywhere, where a login could hide.
std::string server_as_typed(std::string_view address);

}  // namespace kerno
