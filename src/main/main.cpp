// Kerno's entry: describes the window and hands the shell the factory of the
// application object.

#include <chrono>
#include <clocale>
#include <memory>
#include <optional>

#include "app/startup_read.hpp"
#include "frame/app_window.hpp"
#include "net/http.hpp"
#include "platform/memory.hpp"
#include "shell/assets.hpp"
#include "shell/window_shell.hpp"
#include "util/process_end.hpp"
#include "util/test_report.hpp"

int main(int, char** argv) {
  kerno::platform::restart_with_large_page_heap(argv);

  kerno::test_report::mark("main");
  // Before any thread starts: libmpv needs numbers read the C way, and the
  // setting is process-wide.
  std::setlocale(LC_NUMERIC, "C");
  kerno::net_global_init();

  // The library and the start playlist's cached catalogue are read while the
  // window, the OpenGL context and the fonts are set up.
  std::shared_ptr<kerno::StartupRead> startup = kerno::StartupRead::start();
  // The player core starts meanwhile too, as soon as the library gives its
  // start values; the window ties it to its OpenGL context later.
  std::shared_ptr<kerno::MpvEarlyStart> early_player =
      kerno::MpvEarlyStart::start([startup]() -> std::optional<kerno::MpvInit> {
        std::optional<kerno::Settings> settings = startup->settings();
        if (!settings) return std::nullopt;
        return kerno::MpvInit{settings->volume, settings->sub_scale};
      });

  kerno::shell::WindowOptions options;
  options.title = "Kerno";
  options.width = 1280;
  options.height = 740;
  options.min_width = 960;
  options.min_height = 600;
  options.icon_png = kerno::assets::brand_icon_png();

  const int status = kerno::shell::run(options, [&startup, &early_player](kerno::shell::CreationContext& context) {
    return kerno::create_app(context, std::move(startup), std::move(early_player));
  });
  kerno::test_report::event("exit");

  // Jobs still in flight are abandoned, not waited for.
  kerno::end_process(status);
}
