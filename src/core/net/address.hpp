#pragma once
// A provider's login may sit anywhere after the host (user info, path, query, fragment, in forms no rule can
// list), so a sentence names an address by its scheme, host and port alone.

#include <optional>
#include <string>
#include <string_view>

namespace kerno {

// Lower-cased, as players read it: a letter, then letters, digits, "+", "-" or ".", then "://". None: a path.
std::optional<std::string> address_scheme(std::string_view address);

// "http://tv.example:8080" for any address on that server. A malformed host is not shown ("http://…"); an address
// without a scheme is named by its host and port alone.
std::string server_address(std::string_view address);

}  // namespace kerno
