#pragma once
// The application object in the window: reads the keyboard, lays out the
// panels and dialogs, draws the notices and hands the user's choices back to
// the App, which makes every change.

#include <memory>

#include "shell/window_shell.hpp"

namespace kerno {

// The factory the window shell calls once its window and context exist.
std::unique_ptr<shell::Application> create_app(shell::CreationContext& context);

}  // namespace kerno
