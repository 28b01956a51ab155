#pragma once
// The value type by name only: json/dynamic.hpp brings the parser's whole header.

namespace kerno {

class Json;

}  // namespace kerno
