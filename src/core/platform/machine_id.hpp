#pragma once

#include <optional>
#include <string>

namespace kerno::platform {

// /etc/machine-id, else /var/lib/dbus/machine-id, trimmed. Private: derive from it, never send it as it is.
std::optional<std::string> read_machine_id();

}  // namespace kerno::platform
