#pragma once
// The vendor's web services as this build knows them. Both values are set
// when the program is built (see the README); nothing at run time changes them.

#include <string_view>

namespace kerno {

// Base address of the pairing service, its phone page, the update document and
// the web-site links: "https://host", no trailing slash.
std::string_view vendor_base_url();

// The Ed25519 public key update installers must be signed with, as 64 hex
// digits; empty when the build names none (then no installer is accepted).
std::string_view update_public_key_hex();

}  // namespace kerno
