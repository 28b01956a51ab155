// The vendor's documents: pairing and device status answers, and the update
// document with its version texts.
#include "cloud/pairing.hpp"
#include "fuzz_input.hpp"
#include "json/dynamic.hpp"
#include "net/http.hpp"
#include "updater/update.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kerno;
  const std::string_view bytes = fuzz::text_of(data, size);
  parse_version(bytes);
  is_safe_version_text(bytes);
  Result<Json> answer = parse_provider_json(std::string(bytes));
  if (!answer.ok()) return 0;
  parse_device(*answer);
  parse_device_status(*answer);
  if (std::optional<UpdateInfo> update = read_update_document(*answer, "0.6.0")) {
    // An offered update names a file: its version must be safe for that.
    if (!is_safe_version_text(update->version)) fuzz::fail();
    installer_file_name(update->version);
  }
  return 0;
}
