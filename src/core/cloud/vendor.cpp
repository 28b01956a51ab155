/*
 * Returns the two macros from vendor_settings.hpp as views of their string literals.
 */
#include "cloud/vendor.hpp"

#include "vendor_settings.hpp"

namespace kerno {

std::string_view vendor_base_url() { return KERNO_VENDOR_URL_VALUE; }

std::string_view update_public_key_hex() { return KERNO_UPDATE_PUBLIC_KEY_VALUE; }

}  // namespace kerno
