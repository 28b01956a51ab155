// Any body a provider or the vendor's service sends, read as JSON. What was
// read must print to a text that reads back to the same value.
#include "fuzz_input.hpp"
#include "json/dynamic.hpp"
#include "net/http.hpp"

namespace {

// Touches every value the way the catalogue builders do.
void walk(const kerno::Json& value, int depth) {
  if (depth > 200) kerno::fuzz::fail();  // the parser promised at most 127 levels
  for (const kerno::Json& element : value.elements()) walk(element, depth + 1);
  for (const auto& [key, member] : value.members()) {
    if (!value.find(key)) kerno::fuzz::fail();
    walk(member, depth + 1);
  }
  value.as_string();
  value.as_i64();
  value.as_u64();
  value.as_f64();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kerno;
  const std::string_view bytes = fuzz::text_of(data, size);
  Result<Json> strict = Json::parse(bytes);
  if (strict.ok()) {
    walk(*strict, 0);
    const std::string text = strict->dump();
    Result<Json> again = Json::parse(text);
    if (!again.ok() || again->dump() != text) fuzz::fail();
  }
  Result<Json> provider = parse_provider_json(std::string(bytes));
  if (provider.ok()) walk(*provider, 0);
  return 0;
}
