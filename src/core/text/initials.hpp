#pragma once
// The initials a placeholder poster shows for a name.

#include <string>
#include <string_view>

namespace kerno {

// Upper-cased first grapheme clusters of the first two words (runs of letters
// and digits), or "•". Any thread: each keeps its own table of names seen.
std::string poster_initials(std::string_view name);

}  // namespace kerno
