#pragma once
// Base64 as the provider's guide and the update service send it.

#include <optional>
#include <string>
#include <string_view>

namespace kerno {

// Strict standard base64: a multiple of four characters, "=" only as final
// padding, no leftover bits, no white space. None for anything else (the
// general-purpose decoders skip white space and ignore leftover bits, which
// would take plain guide texts for base64).
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace kerno
