#include <clocale>
#include <future>
#include <memory>

#include "app/startup_read.hpp"
#include "frame/app_window.hpp"
#include "net/http.hpp"
#include "platform/library_logs.hpp"
#include "platform/memory.hpp"
#include "platform/process.hpp"
#include "shell/window_shell.hpp"
#include "theme/assets.hpp"
#include "theme/textures.hpp"
#include "util/process_end.hpp"
#include "util/test_report.hpp"

int main(int, char** argv) {
  // Started directly (not through the launcher), the program restarts itself here with the large-page heap.
  kerno::platform::set_up_program_heap(argv);

  kerno::test_report::mark("main");
  // Before any thread starts, as the setting is process-wide: libmpv needs numbers read the C way.
  std::setlocale(LC_NUMERIC, "C");
  kerno::platform::quiet_library_logs_before_threads();
  kerno::platform::leave_shader_disk_cache_off_before_threads();

  // The App lets requests go once the start's frames are on screen.
  kerno::hold_network_start();
  std::shared_ptr<kerno::StartupRead> startup = kerno::StartupRead::start();
  // Decoded while the window is made; where no thread can start, when the window asks.
  std::future<kerno::BrandImages> brand =
      std::async(std::launch::async | std::launch::deferred, kerno::decode_brand_images);

  kerno::shell::WindowOptions options;
  options.title = "Kerno";
  options.width = 1280;
  options.height = 740;
  options.min_width = 960;
  options.min_height = 600;
  options.icon_png = kerno::assets::brand_icon_png();

  const int status = kerno::shell::run(options, [&startup, &brand](kerno::shell::CreationContext& context) {
    return kerno::create_app(context, std::move(startup), std::move(brand));
  });
  // Only when no window could be made: a window that closed ended the process itself.
  kerno::test_report::event("exit");
  kerno::end_process(status);
}
