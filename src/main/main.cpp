// Kerno's entry: describes the window and hands the shell the factory of the
// application object.

#include <chrono>
#include <memory>

#include "shell/assets.hpp"
#include "shell/window_shell.hpp"
#include "util/process_end.hpp"
#include "util/test_report.hpp"

namespace {

// The application object until the real one takes its place: an empty page
// that asks for a frame every 20 seconds when nothing happens.
class StartScreen final : public kerno::shell::Application {
 public:
  std::chrono::milliseconds update(kerno::shell::FrameContext&) override {
    kerno::test_report::screen("Home");
    return std::chrono::seconds(20);
  }
  void on_exit() override {}
};

std::unique_ptr<kerno::shell::Application> create_app(kerno::shell::CreationContext&) {
  return std::make_unique<StartScreen>();
}

}  // namespace

int main() {
  // The network layer's one-time initialisation goes here, before any thread starts.

  kerno::shell::WindowOptions options;
  options.title = "Kerno";
  options.width = 1280;
  options.height = 740;
  options.min_width = 960;
  options.min_height = 600;
  options.icon_png = kerno::assets::brand_icon_png();

  const int status = kerno::shell::run(options, create_app);
  kerno::test_report::event("exit");

  // Jobs still in flight are abandoned, not waited for.
  kerno::end_process(status);
}
