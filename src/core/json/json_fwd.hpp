#pragma once
// The JSON value type by name only, for headers that pass values along:
// json/dynamic.hpp brings the parser's whole header with it, which files
// that only hand a value on should not have to compile.

namespace kerno {

class Json;

}  // namespace kerno
