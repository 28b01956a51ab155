#pragma once
// The operating system's identifier of this installation.

#include <optional>
#include <string>

namespace kerno::platform {

// The raw machine identifier: /etc/machine-id, else /var/lib/dbus/machine-id,
// white space trimmed. It is meant to stay private: derive from it, never send
// it as it is. None when neither file holds one.
std::optional<std::string> read_machine_id();

}  // namespace kerno::platform
