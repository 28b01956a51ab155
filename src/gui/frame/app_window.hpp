#pragma once

#include <future>
#include <memory>

#include "app/startup_read.hpp"
#include "shell/window_shell.hpp"
#include "theme/textures.hpp"

namespace kerno {

// `startup`, when main began one, holds the library and the start playlist's cache read meanwhile; `brand`, the brand
// images being decoded. The built-in player and the start's checks begin once the first frame shows.
std::unique_ptr<shell::Application> create_app(shell::CreationContext& context, std::shared_ptr<StartupRead> startup,
                                               std::future<BrandImages> brand);

}  // namespace kerno
