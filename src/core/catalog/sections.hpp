#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"

namespace kerno {

inline constexpr std::string_view kUncategorized = "Uncategorized";

// Groups: the provider's categories that have items, in its order, then every other group by its first item.
// `text` holds the blocks the items' text lives in.
Section build_section(std::vector<Item> items, const std::vector<std::string>& categories,
                      std::vector<SharedText> text = {});

// A registered name (letters, digits, "-._~", escapes, UTF-8) or bracketed IP literal, optional ":port" up to 5 digits.
bool is_well_formed_host(std::string_view host);
// After "://" up to the first '/', '?', '#' or '\\', with its port but without "user:password@" (so never a
// password); "…" when that is not a well-formed host. The one reading of a host: `server_address` (net/address.hpp),
// which names a server in sentences, is built on it.
std::string url_host(std::string_view text);
// Without the port (an IPv6 address keeps its brackets): a domain for an e-mail address. Sentences name a server by
// `server_address` instead.
std::string url_host_name(std::string_view text);

// "user @ host" for a login, the host for a link, the path for a file.
std::string source_label(const Source& source);

}  // namespace kerno
