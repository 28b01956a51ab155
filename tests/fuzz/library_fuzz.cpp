// Feeds arbitrary bytes to the library and catalogue cache readers. Whatever
// they accept must write back to a text they accept again, unchanged (a
// cache with the playlist it names). A cache is read in one pass and in runs
// of a few dozen bytes, with each kernel of the scan that cuts it, with the
// same verdict and the same catalogue.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <simdjson.h>

#include "fuzz_input.hpp"
#include "json/element_cuts.hpp"
#include "model/json_form.hpp"
#include "store/library.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto store = kerno::parse_store(bytes); store.ok()) {
    std::string text = kerno::store_to_json(*store);
    auto again = kerno::parse_store(text);
    if (!again.ok() || kerno::store_to_json(*again) != text) std::abort();
  }
  // A cache file, with the playlist it names (if it names one).
  auto read_cache = [](std::string_view text, size_t run_bytes) {
    kerno::set_cache_run_bytes(run_bytes);
    return kerno::read_cached_catalog(kerno::platform::InputBuffer::copy_of(text, simdjson::SIMDJSON_PADDING));
  };
  auto cached = read_cache(bytes, SIZE_MAX);
  for (bool wide : {true, false}) {
    kerno::allow_wide_scan_kernel(wide);
    auto in_runs = read_cache(bytes, kerno::fuzz::kListRunBytes);
    if (cached.ok() != in_runs.ok()) std::abort();
    if (cached.ok()) {
      const kerno::CacheOwner* owner = cached->owner ? &*cached->owner : nullptr;
      std::string text = kerno::catalog_to_json(cached->catalog, owner);
      if (in_runs->owner != cached->owner || kerno::catalog_to_json(in_runs->catalog, owner) != text) std::abort();
      auto again = read_cache(text, kerno::fuzz::kListRunBytes);
      if (!again.ok() || again->owner != cached->owner) std::abort();
      if (kerno::catalog_to_json(again->catalog, owner) != text) std::abort();
    }
  }
  kerno::allow_wide_scan_kernel(true);
  return 0;
}
