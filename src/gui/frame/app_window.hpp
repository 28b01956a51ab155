#pragma once
// The application object in the window: reads the keyboard, lays out the
// panels and dialogs, draws the notices and hands the user's choices back to
// the App, which makes every change.

#include <memory>

#include "app/startup_read.hpp"
#include "shell/window_shell.hpp"

namespace kerno {

// What the window shell's factory makes once its window and context exist;
// `startup`, when main began one, holds the library and the start playlist's
// cache read meanwhile. The built-in player starts once the first frame shows.
std::unique_ptr<shell::Application> create_app(shell::CreationContext& context,
                                               std::shared_ptr<StartupRead> startup = nullptr);

}  // namespace kerno
