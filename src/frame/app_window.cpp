/*
 * Runs the application inside the window the shell made. Each frame it reads the shortcut keys,
 * starts the App's frame, and draws either the full-window player or the panels and dialogs. It
 * then ends the App's frame, draws notices over everything and carries out the App's window
 * requests. Dialog bodies come from the library screens; modal_dialog only reports a close
 * request, and the App decides what it means. Playback is libmpv wrapped as a BuiltinPlayer, built
 * by a callback that the App's environment holds.
 */
#include "frame/app_window.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "app/app.hpp"
#include "app/environment.hpp"
#include "mpv/mpv.hpp"
#include "pages/pages.hpp"
#include "ui/shell_look.hpp"

namespace kerno {

namespace {

// Alpha defaults to 255, fully opaque.
ImU32 rgb(int r, int g, int b, int a = 255) { return IM_COL32(r, g, b, a); }

// Given to mpv so it can look up GL functions through GLFW; this needs the window's GL context
// current.
void* gl_proc_address(const char* name) { return reinterpret_cast<void*>(glfwGetProcAddress(name)); }

// The libmpv player behind the shell's player interface.
class MpvPlayer final : public BuiltinPlayer {
 public:
  // The Mpv is moved in, so this wrapper is its only owner, and each override forwards to it.
  explicit MpvPlayer(Mpv mpv) : mpv_(std::move(mpv)) {}
  void command(const std::vector<std::string>& words) override { mpv_.command(words); }
  void set_pause(bool paused) override { mpv_.set_pause(paused); }
  void shutdown(bool gl_context_current) override { mpv_.shutdown(gl_context_current); }
  const Mpv& mpv() const { return mpv_; }

 private:
  Mpv mpv_;
};

// IsKeyPressed repeats while a key is held, so holding an arrow keeps stepping through the list.
ShortcutKeys read_shortcut_keys() {
  const ImGuiIO& io = ImGui::GetIO();
  ShortcutKeys keys;
  keys.search = io.KeyCtrl && ImGui::IsKeyPressed(ImGuiKey_F);
  keys.refresh = ImGui::IsKeyPressed(ImGuiKey_F5) || (io.KeyCtrl && ImGui::IsKeyPressed(ImGuiKey_R));
  keys.escape = ImGui::IsKeyPressed(ImGuiKey_Escape);
  keys.up = ImGui::IsKeyPressed(ImGuiKey_UpArrow);
  keys.down = ImGui::IsKeyPressed(ImGuiKey_DownArrow);
  keys.enter = ImGui::IsKeyPressed(ImGuiKey_Enter);
  return keys;
}

// NoBringToFrontOnFocus keeps a clicked panel behind the dialogs and notices; the dialog backdrop
// removes this flag.
constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;

// A fixed panel of the window; its content belongs to the pages.
void panel(const char* id, ImVec2 position, ImVec2 size, ImU32 fill, ImVec4 margin) {
  // The position is an offset from the main viewport's origin.
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + position.x, viewport->Pos.y + position.y));
  ImGui::SetNextWindowSize(size);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, fill);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(margin.x, margin.y));
  // The window is opened and closed at once because only its fill is drawn here; the style pushes
  // must come before Begin, since Begin reads them.
  ImGui::Begin(id, nullptr, kPanelFlags);
  ImGui::End();
  // Three vars and one colour, matching the pushes above.
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor();
}

// margin is the padding on every side and rounding is the corner radius.
struct DialogStyle {
  float margin;
  float rounding;
  float width;  // 0: set by the body
};

// A modal window over a dimmed page, with `body` drawn inside. True when the
// user asked to close it: a click that began and ended outside it, or Escape
// while it is on top.
bool modal_dialog(const char* id, const DialogStyle& style, const std::function<void()>& body) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, rgb(0, 0, 0, 170));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  // Each dialog gets its own backdrop window named after its id, so their press flags below stay
  // apart.
  ImGui::Begin((std::string(id) + "##backdrop").c_str(), nullptr,
               kPanelFlags & ~ImGuiWindowFlags_NoBringToFrontOnFocus);
  // Pressed and released on the backdrop, not a drag that began in the dialog.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  // The ID is taken inside the backdrop window, so the flag is stored per backdrop across frames.
  const ImGuiID pressed_key = ImGui::GetID("pressed");
  const bool hovered = ImGui::IsWindowHovered();
  if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) storage->SetBool(pressed_key, true);
  const bool released = ImGui::IsMouseReleased(ImGuiMouseButton_Left);
  // Example: a press inside the dialog and a release on the backdrop leaves the flag false, so the
  // dialog stays open.
  const bool backdrop_clicked = released && hovered && storage->GetBool(pressed_key);
  // Cleared on every release, so a later release without a new press on the backdrop never counts.
  if (released) storage->SetBool(pressed_key, false);
  ImGui::End();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();

  ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.5f),
                          ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  // Height 0 with AlwaysAutoResize lets the content decide the height; width 0 skips this, so the
  // content sets both.
  if (style.width > 0) ImGui::SetNextWindowSize(ImVec2(style.width, 0));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, rgb(21, 29, 69));
  ImGui::PushStyleColor(ImGuiCol_Border, rgb(41, 51, 106));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(style.margin, style.margin));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, style.rounding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
  ImGui::Begin(id, nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
                   ImGuiWindowFlags_NoMove);
  // Focus is taken again each frame, so the Escape test below sees this dialog as focused.
  ImGui::SetWindowFocus();
  if (body) body();
  const bool escape = ImGui::IsWindowFocused() && ImGui::IsKeyPressed(ImGuiKey_Escape);
  ImGui::End();
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);
  // Only reports the request; the caller decides whether the dialog closes.
  return backdrop_clicked || escape;
}

ImU32 toast_colour(ToastKind kind) {
  switch (kind) {
    case ToastKind::Info: return rgb(154, 144, 255);
    case ToastKind::Success: return rgb(31, 201, 147);
    case ToastKind::Error: return rgb(255, 90, 103);
  }
  // Reached only by a value outside the three listed cases, which gets the Info colour.
  return rgb(154, 144, 255);
}

void toast_area(const std::vector<Toast>& toasts, float lift) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  // The pivot (1, 1) anchors the bottom-right corner 22 px from the window's corner, raised by
  // lift.
  ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x - 22.0f,
                                 viewport->Pos.y + viewport->Size.y - 22.0f - lift),
                          ImGuiCond_Always, ImVec2(1.0f, 1.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 6));
  ImGui::Begin("##notices", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoInputs |
                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
  // Brought to the front each frame so notices sit above dialogs and backdrops; NoInputs lets
  // clicks pass through them.
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  int index = 0;
  for (const Toast& toast : toasts) {
    // A per-index ID keeps every child named "toast" distinct.
    ImGui::PushID(index++);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, rgb(32, 42, 94));
    ImGui::PushStyleColor(ImGuiCol_Border, rgb(41, 51, 106));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 10.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(16, 11));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 4));
    // Fixed 380 px wide; AutoResizeY lets the wrapped text set the height.
    ImGui::BeginChild("toast", ImVec2(380, 0),
                      ImGuiChildFlags_Borders | ImGuiChildFlags_AutoResizeY | ImGuiChildFlags_AlwaysUseWindowPadding);
    const ImVec2 dot = ImGui::GetCursorScreenPos();
    // The dummy reserves 8x16 px, and the dot is centred in it at (4, 8) with radius 3.5.
    ImGui::Dummy(ImVec2(8, 16));
    ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(dot.x + 4, dot.y + 8), 3.5f, toast_colour(toast.kind));
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Text, rgb(245, 247, 255));
    // A wrap position of 0 wraps at the child's right edge.
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(toast.text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::EndChild();
    // Four vars and two colours per notice, matching the pushes at the top of the loop.
    ImGui::PopStyleVar(4);
    ImGui::PopStyleColor(2);
    ImGui::PopID();
  }
  ImGui::End();
  ImGui::PopStyleVar(2);
}

class AppWindow final : public shell::Application {
 public:
  // Members start in declaration order, window_ then look_ then app_, which matches this list.
  explicit AppWindow(shell::CreationContext& context) : window_(context.window), look_(context) {
    RepaintHandle repainter = context.repainter;
    // Creates Mpv with a host that asks for a repaint on wakeup and looks up GL functions; a
    // failure is passed on as fail(error), and a success is returned as a shared BuiltinPlayer.
    auto start_player = [repainter](const MpvInit& init) -> Result<std::shared_ptr<BuiltinPlayer>> {
      auto created = Mpv::create(init, MpvHost{[repainter] { repainter->request_repaint(); }, &gl_proc_address});
      if (!created.ok()) return fail(created.error());
      return std::shared_ptr<BuiltinPlayer>(std::make_shared<MpvPlayer>(std::move(created).value()));
    };
    app_ = std::make_unique<App>(
        system_environment([repainter] { repainter->request_repaint(); }, std::move(start_player)));
    // The pages are installed only after the App exists.
    install_library_pages(look_.screens(), PageContext{look_.images(), look_.brand()});
  }

  std::chrono::milliseconds update(shell::FrameContext& frame) override {
    App& app = *app_;
    app.begin_frame(frame.time, read_shortcut_keys());
    look_.begin_frame(app);
    layout(app);
    // While something plays and the player screen is not shown, notices are raised by 253.25 px;
    // otherwise they stay at the corner.
    const float lift = app.now_playing && app.screen.kind != Screen::Kind::Player ? 253.25f : 0.0f;
    // The returned wait is the App's own; notices and window requests below do not change it.
    const std::chrono::milliseconds next = app.end_frame(frame.time);
    // Drawn after end_frame and last of all, so they sit over this frame's panels and dialogs.
    if (!app.toasts.empty()) toast_area(app.toasts, lift);
    apply_window_requests(app, frame);
    return next;
  }

  // Passes true to the App's on_exit.
  void on_exit() override { app_->on_exit(true); }

 private:
  void layout(App& app) {
    const ImVec2 size = ImGui::GetMainViewport()->Size;
    // The player screen draws only a black full-window panel, and only while something plays; no
    // dialogs open there.
    if (app.screen.kind == Screen::Kind::Player) {
      if (app.now_playing) panel("##player", ImVec2(0, 0), size, rgb(0, 0, 0), ImVec4(0, 0, 0, 0));
      return;
    }
    look_.draw_panels(app);
    dialogs(app, size);
  }

  // The dialogs' bodies belong to the library screens; the frame and its
  // closing rules are the same for all.
  void dialogs(App& app, ImVec2 size) {
    const LibraryScreens& screens = look_.screens();
    if (app.details_item) {
      // Example: a 1280 px window gives 1280 - 408 = 872, clamped to 860; a 900 px window gives
      // 492, raised to 520.
      const float width = std::clamp(size.x - 240 - 48 - 120, 520.0f, 860.0f);
      const bool asked_to_close = modal_dialog("##details", {26, 18, width}, [&] {
        if (screens.details_dialog) screens.details_dialog(app);
      });
      if (asked_to_close) app.details_item.reset();
    }
    if (app.playlist_form) {
      // The editor body sets these, and the App gets them together with the close request.
      bool submit = false;
      bool cancel = false;
      const bool asked_to_close = modal_dialog("##playlist-editor", {26, 18, 480}, [&] {
        if (screens.playlist_editor_dialog) screens.playlist_editor_dialog(app, submit, cancel);
      });
      app.playlist_editor_result(submit, cancel, asked_to_close);
    }
    if (app.pending_delete) {
      // Stays None when no delete dialog body is installed, so only a close request can reach the
      // App.
      DeleteChoice choice = DeleteChoice::None;
      const bool asked_to_close = modal_dialog("##delete-playlist", {24, 16, 0}, [&] {
        if (screens.delete_dialog) choice = screens.delete_dialog(app);
      });
      app.delete_dialog_result(choice, asked_to_close);
    }
    if (app.update) {
      UpdateChoice choice = UpdateChoice::None;
      const bool asked_to_close = modal_dialog("##update", {24, 16, 0}, [&] {
        if (screens.update_dialog) choice = screens.update_dialog(app);
      });
      app.update_dialog_result(choice, asked_to_close);
    }
  }

  void apply_window_requests(App& app, shell::FrameContext& frame) {
    // Each request is cleared once handled, so it acts once.
    if (app.window_requests.clipboard) {
      ImGui::SetClipboardText(app.window_requests.clipboard->c_str());
      app.window_requests.clipboard.reset();
    }
    if (app.window_requests.leave_fullscreen) {
      app.window_requests.leave_fullscreen = false;
      if (glfwGetWindowMonitor(window_)) {
        // Leaves fullscreen only when the window is on a monitor, and returns it to 1280x740 at
        // (100, 100).
        glfwSetWindowMonitor(window_, nullptr, 100, 100, 1280, 740, GLFW_DONT_CARE);
      }
    }
    if (app.window_requests.close) {
      app.window_requests.close = false;
      frame.close_window();
    }
  }

  GLFWwindow* window_;
  ShellLook look_;
  // Held by pointer and created in the constructor body, after the environment's callbacks exist.
  std::unique_ptr<App> app_;
};

}  // namespace

// The shell calls this factory once its window and context exist.
std::unique_ptr<shell::Application> create_app(shell::CreationContext& context) {
  return std::make_unique<AppWindow>(context);
}

}  // namespace kerno
