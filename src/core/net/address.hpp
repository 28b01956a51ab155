#pragma once
// Addresses as the program names them to the user: by their server alone.
// The login of a provider may sit anywhere after the host (user info, path,
// query, fragment, in forms no rule can list), so a sentence never shows
// more than the scheme, host and port.

#include <optional>
#include <string>
#include <string_view>

namespace kerno {

// The scheme of an address, lower-cased, as players and clients read it: a
// letter, then letters, digits, "+", "-" or ".", then "://". None: a path.
std::optional<std::string> address_scheme(std::string_view address);

// "http://tv.example:8080" for any address on that server: scheme, host and
// port, without user info, path, query or fragment. A host that is not well
// formed is not shown ("http://…"); an address without a scheme is named by
// its host and port alone.
std::string server_address(std::string_view address);

}  // namespace kerno
