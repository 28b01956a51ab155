/*
 * Reads the machine identifier from the first of two system files whose trimmed content is not
 * empty, falling through on missing or blank files.
 */
#include "platform/machine_id.hpp"

#include "platform/files.hpp"
#include "text/text.hpp"

namespace kerno::platform {

std::optional<std::string> read_machine_id() {
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    auto content = read_whole_file(path);
    if (!content) continue;
    std::string_view id = trim_unicode(*content);
    if (!id.empty()) return std::string(id);
  }
  return std::nullopt;
}

}  // namespace kerno::platform
