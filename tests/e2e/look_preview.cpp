// The window's frame around the pages (sidebar, top bar, central panel) on
// the application object, for end-to-end tests of the look: no built-in
// player, the vendor's services on loopback.

#include <cstdlib>
#include <memory>

#include "app/app.hpp"
#include "net/http.hpp"
#include "shell/assets.hpp"
#include "shell/window_shell.hpp"
#include "theme/theme.hpp"
#include "ui/shell_look.hpp"
#include "util/process_end.hpp"
#include "util/test_report.hpp"

namespace {

// Each frame passes the frame's time and no shortcut keys to the application object, has the look
// draw its panels from it, and returns the wait that app_.end_frame gives.
class Preview final : public kerno::shell::Application {
 public:
  // look_ is declared before app_, so it is built first; environment is static because it runs
  // while app_ is still being built.
  explicit Preview(kerno::shell::CreationContext& creation)
      : look_(creation), app_(environment(creation.repainter)) {}

  std::chrono::milliseconds update(kerno::shell::FrameContext& frame) override {
    app_.begin_frame(frame.time, kerno::ShortcutKeys{});
    look_.begin_frame(app_);
    look_.draw_panels(app_);
    // reported_catalog_ makes "catalog shown" go out only once, on the first frame where
    // app_.catalog is set.
    if (app_.catalog && !reported_catalog_) {
      reported_catalog_ = true;
      kerno::test_report::event("catalog shown");
    }
    return app_.end_frame(frame.time);
  }
  void on_exit() override { app_.on_exit(true); }

 private:
  static kerno::AppEnv environment(const kerno::RepaintHandle& repainter) {
    // The application's repaint requests go to the shell's repainter, which the lambda captures by
    // copy.
    kerno::AppEnv env = kerno::system_environment([repainter] { repainter->request_repaint(); }, nullptr);
    const char* service = std::getenv("KERNO_TEST_SERVICE_BASE");
    // Without KERNO_TEST_SERVICE_BASE, the vendor's service is looked for at loopback port 9.
    env.service_base = service ? service : "http://127.0.0.1:9";
    return env;
  }

  kerno::ShellLook look_;
  kerno::App app_;
  bool reported_catalog_ = false;
};

}  // namespace

int main() {
  kerno::net_global_init();
  kerno::shell::WindowOptions options;
  options.title = "Kerno";
  options.icon_png = kerno::assets::brand_icon_png();
  options.fonts = kerno::theme_font_setup();
  const int status = kerno::shell::run(options, [](kerno::shell::CreationContext& creation) {
    return std::make_unique<Preview>(creation);
  });
  // "exit" is reported after run returns, just before end_process ends the process with run's
  // status.
  kerno::test_report::event("exit");
  kerno::end_process(status);
}
