// Feeds arbitrary bytes to the library and catalogue readers. Whatever they
// accept must write back to a text they accept again, unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/json_form.hpp"
#include "store/library.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto store = kerno::parse_store(bytes); store.ok()) {
    std::string text = kerno::store_to_json(*store);
    auto again = kerno::parse_store(text);
    if (!again.ok() || kerno::store_to_json(*again) != text) std::abort();
  }
  if (auto catalog = kerno::parse_catalog(bytes); catalog.ok()) {
    std::string text = kerno::catalog_to_json(*catalog);
    auto again = kerno::parse_catalog(text);
    if (!again.ok() || kerno::catalog_to_json(*again) != text) std::abort();
  }
  return 0;
}
