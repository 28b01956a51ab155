#pragma once

#include <memory>

#include "app/startup_read.hpp"
#include "shell/window_shell.hpp"

namespace kerno {

// `startup`, when main began one, holds the library and the start playlist's cache read meanwhile. The built-in
// player starts once the first frame shows.
std::unique_ptr<shell::Application> create_app(shell::CreationContext& context,
                                               std::shared_ptr<StartupRead> startup = nullptr);

}  // namespace kerno
