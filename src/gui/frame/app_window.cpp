#include "frame/app_window.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "app/app.hpp"
#include "app/environment.hpp"
#include "app/intents.hpp"
#include "app/library_views.hpp"
#include "mpv/mpv.hpp"
#include "mpv/mpv_player.hpp"
#include "pages/pages.hpp"
#include "platform/library_logs.hpp"
#include "player_ui/player_keys.hpp"
#include "player_ui/player_ui.hpp"
#include "player_ui/player_widgets.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "ui/notices.hpp"
#include "ui/panels.hpp"
#include "ui/window_resources.hpp"
#include "widgets/style_scope.hpp"

#if KERNO_TEST_REPORT
#include "test_driver/test_driver.hpp"
#endif

namespace kerno {

namespace {

void* gl_proc_address(const char* name) { return reinterpret_cast<void*>(glfwGetProcAddress(name)); }

// A held key (or a release read late) must not act again and again: only the channel list's arrows repeat, and on
// the player screen the volume and seek keys (player_keys.hpp).
bool pressed_once(ImGuiKey key) { return ImGui::IsKeyPressed(key, false); }

ShortcutKeys read_shortcut_keys() {
  const ImGuiIO& io = ImGui::GetIO();
  ShortcutKeys keys;
  keys.search = io.KeyCtrl && pressed_once(ImGuiKey_F);
  keys.refresh = pressed_once(ImGuiKey_F5) || (io.KeyCtrl && pressed_once(ImGuiKey_R));
  // An open menu keeps Escape (which closes it) and the arrows (the switcher scrolls) from the page under it.
  if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopup)) return keys;
  keys.escape = pressed_once(ImGuiKey_Escape);
  keys.up = ImGui::IsKeyPressed(ImGuiKey_UpArrow);
  keys.down = ImGui::IsKeyPressed(ImGuiKey_DownArrow);
  keys.enter = pressed_once(ImGuiKey_Enter);
  return keys;
}

struct DialogStyle {
  float margin;
  float rounding;
  float width;  // 0: set by the body
};

// The body is told to close on a click that began and ended outside it, or Escape while on top. `unsettled` is set
// while the window still fits itself to its content, which needs frames of its own.
void modal_dialog(const char* id, const DialogStyle& style, const std::function<void(DialogClose)>& body,
                  bool& unsettled) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  StyleColors backdrop_colours;
  backdrop_colours.set(ImGuiCol_WindowBg, palette::rgb(0, 0, 0, 170));
  StyleVars backdrop_vars;
  // No frame: the dimmed page reaches the window's edges.
  backdrop_vars.set(ImGuiStyleVar_WindowRounding, 0.0f).set(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::Begin((std::string(id) + "##backdrop").c_str(), nullptr,
               kPanelFlags & ~ImGuiWindowFlags_NoBringToFrontOnFocus);
  // Over everything (the mini player comes forward each frame), so any click beside the dialog is the backdrop's.
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  // Pressed and released on the backdrop, not a drag that began in the dialog.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID pressed_key = ImGui::GetID("pressed");
  const bool hovered = ImGui::IsWindowHovered();
  if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) storage->SetBool(pressed_key, true);
  const bool released = ImGui::IsMouseReleased(ImGuiMouseButton_Left);
  const bool backdrop_clicked = released && hovered && storage->GetBool(pressed_key);
  if (released) storage->SetBool(pressed_key, false);
  ImGui::End();
  backdrop_vars.pop();
  backdrop_colours.pop();

  ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.5f),
                          ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  if (style.width > 0) ImGui::SetNextWindowSize(ImVec2(style.width, 0));
  StyleColors colours;
  colours.set(ImGuiCol_WindowBg, palette::SURFACE).set(ImGuiCol_Border, palette::BORDER);
  StyleVars vars;
  vars.set(ImGuiStyleVar_WindowPadding, ImVec2(style.margin, style.margin))
      .set(ImGuiStyleVar_WindowRounding, style.rounding)
      .set(ImGuiStyleVar_WindowBorderSize, 1.0f);
  ImGui::Begin(id, nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
                   ImGuiWindowFlags_NoMove);
  ImGui::SetWindowFocus();
  // Its size follows the frame before's content: while it changes, or the window is new, the next frame differs.
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  ImGuiStorage* sizes = ImGui::GetStateStorage();
  const ImGuiID width_key = ImGui::GetID("shown-width");
  const ImGuiID height_key = ImGui::GetID("shown-height");
  const bool resized =
      sizes->GetFloat(width_key, -1.0f) != window->Size.x || sizes->GetFloat(height_key, -1.0f) != window->Size.y;
  sizes->SetFloat(width_key, window->Size.x);
  sizes->SetFloat(height_key, window->Size.y);
  unsettled = unsettled || ImGui::IsWindowAppearing() || resized || window->HiddenFramesCannotSkipItems > 0;
  const bool escape = ImGui::IsWindowFocused() && ImGui::IsKeyPressed(ImGuiKey_Escape);
  body(backdrop_clicked || escape ? DialogClose::Close : DialogClose::Stay);
  ImGui::End();
}

class AppWindow final : public shell::Application {
 public:
  AppWindow(shell::CreationContext& context, std::shared_ptr<StartupRead> startup, std::future<BrandImages> brand)
      : window_(context.window), resources_(context, brand.get()) {
    RepaintHandle repainter = context.repainter;
    // libmpv starts on the job's thread; the wakeup callback and render context are added here, with GL current.
    PlayerStart start_player = [repainter](const MpvInit& init) -> Result<PlayerAttach> {
      // The start looks for a sound output, which the sound library would report on the terminal.
      platform::quiet_sound_library();
      Result<MpvCore> core = Mpv::start_core(init);
      if (!core.ok()) return fail(core.error());
      return PlayerAttach([core = std::move(core).value(), repainter]() -> std::shared_ptr<BuiltinPlayer> {
        MpvHost host{[repainter] { repainter->request_repaint(); }, &gl_proc_address};
        return std::make_shared<MpvPlayer>(Mpv::attach(core, std::move(host)));
      });
    };
    AppEnv env = system_environment([repainter] { repainter->request_repaint(); }, std::move(start_player));
    env.startup = std::move(startup);
#if KERNO_TEST_REPORT
    test_driver::adjust_environment(env);
    test_driver::on_window_created();
#endif
    app_ = std::make_unique<App>(std::move(env));
  }

  std::chrono::milliseconds update(shell::FrameContext& frame) override {
    App& app = *app_;
    app.begin_frame(frame.time, read_shortcut_keys());
    bool key_repeating = false;
    if (app.screen.kind == Screen::Kind::Player && app.now_playing) {
      PlayerKeys keys = read_player_keys();
      if (app.any_dialog_open()) keys = PlayerKeys{.activity = keys.activity};
      // Escape in a text field over the player hands the keyboard back first.
      if (keys.text_focus && keys.escape) ImGui::ClearActiveID();
      app.player_keys(keys);
      key_repeating = !keys.text_focus && player_key_held();
    }
#if KERNO_TEST_REPORT
    test_driver::before_frame(app, intents_);
#endif
    resources_.begin_frame(app, intents_);
    const bool controls_shown = layout(app, intents_);
    // What the pages, the dialogs and the player asked for, now that nothing draws from the App.
    intents_.apply_to(app);
    std::chrono::milliseconds next = app.end_frame(frame.time);
    // The controls' idle test and clock texts advance without input.
    if (controls_shown) next = std::min(next, kControlsFrame);
    if (key_repeating) next = std::min(next, kKeyRepeatFrame);
    // Notices come last, over everything, with this frame's intents; a dismissal they ask for applies at once.
    if (!app.toasts.empty()) {
      notice_area(app.toasts, notice_offset(app, mini_player_width(ImGui::GetIO().DisplaySize.x)), intents_);
      intents_.apply_to(app);
    }
    apply_window_requests(app, frame);
    return next;
  }

  void frame_shown() override { app_->frame_shown(); }

  void on_exit() override { app_->on_exit(true); }

 private:
  bool layout(App& app, Intents& intents) {
    const ImVec2 size = ImGui::GetMainViewport()->Size;
    if (app.screen.kind == Screen::Kind::Player) {
      if (!app.now_playing) return false;
      const ImGuiViewport* viewport = ImGui::GetMainViewport();
      ImGui::SetNextWindowPos(viewport->Pos);
      ImGui::SetNextWindowSize(size);
      StyleColors colours;
      colours.set(ImGuiCol_WindowBg, palette::rgb(0, 0, 0));
      StyleVars vars;
      vars.set(ImGuiStyleVar_WindowBorderSize, 0.0f)
          .set(ImGuiStyleVar_WindowRounding, 0.0f)
          .set(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
      ImGui::Begin("##player", nullptr, kPanelFlags | ImGuiWindowFlags_NoScrollWithMouse);
      const PlayerScreenResult result = player_screen(app, resources_.images(), intents);
      ImGui::End();
      vars.pop();
      colours.pop();
      show_player_overlays(app, resources_.images(), intents);
      report_state("mini-player", "hidden");
      report_state("stats", app.show_stats ? "shown" : "hidden");
      return result.controls_shown;
    }
    resources_.draw_panels(app, intents);
    if (app.now_playing) {
      mini_player(app, resources_.images(), mini_player_width(size.x), intents);
    } else {
      report_state("mini-player", "hidden");
    }
    dialogs(app, size, intents);
    report_state("menu", ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopup) ? "open" : "none");
    return false;
  }

  // The dialogs' bodies belong to the library screens; the frame and closing rules are shared.
  void dialogs(App& app, ImVec2 size, Intents& intents) {
    bool unsettled = false;
    if (app.details_item) {
      const float width = details_body_width(size.x) + 2.0f * kDetailsMargin;
      modal_dialog("##details", {kDetailsMargin, 18, width},
                   [&](DialogClose close) { details_dialog(app, resources_.images(), close, intents); }, unsettled);
    }
    if (app.playlist_form) {
      modal_dialog("##playlist-editor", {26, 18, 480},
                   [&](DialogClose close) { playlist_editor_dialog(*app.playlist_form, close, intents); }, unsettled);
    }
    if (app.pending_delete) {
      modal_dialog("##delete-playlist", {24, 16, 0}, [&](DialogClose close) { delete_dialog(app, close, intents); },
                   unsettled);
    }
    if (app.confirm_clear_history) {
      modal_dialog("##clear-history", {24, 16, 0}, [&](DialogClose close) { clear_history_dialog(close, intents); },
                   unsettled);
    }
    if (app.update) {
      modal_dialog("##update", {24, 16, 0}, [&](DialogClose close) { update_dialog(app, close, intents); },
                   unsettled);
    }
    if (unsettled) app.request_frame_after(std::chrono::milliseconds(16));
  }

  void apply_window_requests(App& app, shell::FrameContext& frame) {
    if (app.window_requests.enter_fullscreen) {
      app.window_requests.enter_fullscreen = false;
      if (!glfwGetWindowMonitor(window_)) {
        if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) {
          if (const GLFWvidmode* mode = glfwGetVideoMode(monitor)) {
            glfwGetWindowPos(window_, &windowed_.x, &windowed_.y);
            glfwGetWindowSize(window_, &windowed_.width, &windowed_.height);
            glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
          }
        }
      }
    }
    if (app.window_requests.clipboard) {
      ImGui::SetClipboardText(app.window_requests.clipboard->c_str());
      app.window_requests.clipboard.reset();
    }
    if (app.window_requests.leave_fullscreen) {
      app.window_requests.leave_fullscreen = false;
      if (glfwGetWindowMonitor(window_)) {
        glfwSetWindowMonitor(window_, nullptr, windowed_.x, windowed_.y, windowed_.width, windowed_.height,
                             GLFW_DONT_CARE);
      }
    }
    const bool floating = glfwGetWindowAttrib(window_, GLFW_FLOATING) == GLFW_TRUE;
    if (floating != app.always_on_top) glfwSetWindowAttrib(window_, GLFW_FLOATING, app.always_on_top ? GLFW_TRUE : GLFW_FALSE);
    report_state("always-on-top", glfwGetWindowAttrib(window_, GLFW_FLOATING) == GLFW_TRUE ? "on" : "off");
    if (app.window_requests.close) {
      app.window_requests.close = false;
      frame.close_window();
    }
  }

  struct WindowedPlace {
    int x = 100, y = 100, width = 1280, height = 740;
  };

  GLFWwindow* window_;
  WindowedPlace windowed_;
  // What the frame asked for; kept to reuse its room.
  Intents intents_;
  WindowResources resources_;
  std::unique_ptr<App> app_;
};

}  // namespace

std::unique_ptr<shell::Application> create_app(shell::CreationContext& context, std::shared_ptr<StartupRead> startup,
                                               std::future<BrandImages> brand) {
  return std::make_unique<AppWindow>(context, std::move(startup), std::move(brand));
}

}  // namespace kerno
