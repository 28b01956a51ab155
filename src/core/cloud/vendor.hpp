#pragma once
// Both values are fixed when the program is built (see the README).

#include <string_view>

namespace kerno {

// "https://host" without a trailing slash: pairing service, phone page, update document, web-site links.
std::string_view vendor_base_url();

// The Ed25519 key that signs update installers, 64 hex digits; empty means no installer is accepted.
std::string_view update_public_key_hex();

}  // namespace kerno
