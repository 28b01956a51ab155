/*
 * Returns the vendor's base address as an owned string.
 */
#include "ui/shell_parts.hpp"

#include "cloud/vendor.hpp"

namespace kerno {

std::string vendor_site_url() { return std::string(vendor_base_url()); }

}  // namespace kerno
