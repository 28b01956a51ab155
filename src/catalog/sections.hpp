#pragma once
// Turning the items of one kind into a section, the host an address names,
// and the short labels of playlist sources.

#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"

namespace kerno {

// The group of an item whose provider names no category.
inline constexpr std::string_view kUncategorized = "Uncategorized";

// Groups: the provider's category names that have items, in the provider's
// order, then every other group in the order of its first item.
// `text` holds the blocks the items' text lives in.
Section build_section(std::vector<Item> items, const std::vector<std::string>& categories,
                      std::vector<SharedText> text = {});

// A registered name (letters, digits, "-._~", escapes, UTF-8) or a bracketed
// IP literal, then an optional ":" and port of up to five digits.
bool is_well_formed_host(std::string_view host);
// The host part of an address: after "://" up to the first '/', '?', '#' or
// '\\', without any "user:password@" in front (so never a password), with its
// port; "…" when that is not a well-formed host.
std::string url_host(std::string_view text);
// The same without the port: the server's name (an IPv6 address keeps its
// brackets), as a sentence or an e-mail address names it.
std::string url_host_name(std::string_view text);

// "user @ host" for a login, the host for a link, the path for a file.
std::string source_label(const Source& source);

}  // namespace kerno
