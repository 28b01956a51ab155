#include "shell/window_shell.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>
#include <imgui_internal.h>

#include "images/image_decode.hpp"
#include "platform/cpu_time.hpp"
#include "platform/termination.hpp"
#include "shell/frame_schedule.hpp"
#include "shell/pending_reveal.hpp"
#include "shell/typed_text.hpp"
#include "util/process_end.hpp"
#include "util/test_report.hpp"

namespace kerno::shell {
namespace {

using Clock = std::chrono::steady_clock;

struct WindowEvents {
  bool input = false;   // the user did something the toolkit reads
  bool redraw = false;  // the window's content was lost or its size changed
};

WindowEvents& events_of(GLFWwindow* window) { return *static_cast<WindowEvents*>(glfwGetWindowUserPointer(window)); }
void note_input(GLFWwindow* window) { events_of(window).input = true; }

// Installed before the toolkit's own callbacks, which call these after theirs.
void install_event_callbacks(GLFWwindow* window) {
  glfwSetCursorPosCallback(window, [](GLFWwindow* w, double, double) { note_input(w); });
  glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int, int, int) { note_input(w); });
  glfwSetScrollCallback(window, [](GLFWwindow* w, double, double) { note_input(w); });
  glfwSetKeyCallback(window, [](GLFWwindow* w, int, int, int, int) { note_input(w); });
  glfwSetCharCallback(window, [](GLFWwindow* w, unsigned int) { note_input(w); });
  glfwSetCursorEnterCallback(window, [](GLFWwindow* w, int) { note_input(w); });
  glfwSetWindowFocusCallback(window, [](GLFWwindow* w, int) { note_input(w); });
  glfwSetWindowRefreshCallback(window, [](GLFWwindow* w) { events_of(w).redraw = true; });
  glfwSetFramebufferSizeCallback(window, [](GLFWwindow* w, int, int) { events_of(w).redraw = true; });
}

void set_window_icon(GLFWwindow* window, std::span<const unsigned char> png) {
  std::optional<DecodedImage> icon = decode_image(png);
  if (!icon) return;
  GLFWimage image{icon->width, icon->height, icon->pixels.data()};
  glfwSetWindowIcon(window, 1, &image);
}

std::optional<Clock::time_point> earliest(std::optional<Clock::time_point> a, std::optional<Clock::time_point> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

void draw_frame(GLFWwindow* window) {
  ImGui::Render();
  int width = 0, height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  glViewport(0, 0, width, height);
  // The page background, so that a frame without panels is not black.
  glClearColor(10.0f / 255.0f, 15.0f / 255.0f, 39.0f / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  glfwSwapBuffers(window);
}

GLFWwindow* open_window(const WindowOptions& options) {
  if (!glfwInit()) {
    // No window, so no other way to say why the program ends at once.
    std::fputs("Kerno: the window system could not be started\n", stderr);
    return nullptr;
  }
  test_report::mark("glfw");
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  GLFWwindow* window = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
  if (!window) {
    std::fputs("Kerno: no window with OpenGL 3.3 could be opened\n", stderr);
    glfwTerminate();
    return nullptr;
  }
  glfwSetWindowSizeLimits(window, options.min_width, options.min_height, GLFW_DONT_CARE, GLFW_DONT_CARE);
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);
  test_report::mark("window");
  return window;
}

void start_toolkit(GLFWwindow* window, FontLibrary& fonts) {
  IMGUI_CHECKVERSION();
  if (test_report::active()) {
    fonts.on_missing_glyph([](char32_t c) {
      char text[32];
      std::snprintf(text, sizeof text, "glyph-missing U+%04X", static_cast<unsigned>(c));
      test_report::event(text);
    });
    fonts.on_script_face_opened([](std::string_view name) { test_report::event("font-face " + std::string(name)); });
  }
  ImGui::CreateContext(fonts.atlas());
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // window positions are not kept between runs
  io.LogFilename = nullptr;
  // A blinking text cursor would need frames while nothing else happens.
  io.ConfigInputTextCursorBlink = false;
  ImGui::StyleColorsDark();
  ImGui_ImplGlfw_InitForOpenGL(window, true);
  ImGui_ImplOpenGL3_Init("#version 330");
  test_report::mark("fonts");
}

class FrameLoop {
 public:
  FrameLoop(GLFWwindow* window, WindowEvents& events, Repainter& repainter, FontLibrary& fonts, Application& app,
            std::span<const unsigned char> icon_png)
      : window_(window),
        events_(events),
        repainter_(repainter),
        fonts_(fonts),
        app_(app),
        icon_png_(icon_png) {}

  void run(const platform::TerminationWatch& termination) {
    // The window's first events (mapping, focus, size) arrive at once: taken now, they don't cut the first wait short.
    glfwPollEvents();
    while (!glfwWindowShouldClose(window_)) {
      if (termination.requested()) {
        glfwSetWindowShouldClose(window_, GLFW_TRUE);
        continue;
      }
      if (!wait_unless_frame_due()) continue;
      // When frames follow without a wait (a playing video), this is input's only way in, and a key release left
      // unread leaves the toolkit thinking the key is held.
      glfwPollEvents();
      if (glfwWindowShouldClose(window_)) break;
      run_frame();
    }
  }

 private:
  void take_input() {
    if (!events_.input) return;
    events_.input = false;
    schedule_.input_arrived();
  }

  bool wait_unless_frame_due() {
    const Clock::time_point now = Clock::now();
    take_input();
    const std::optional<Clock::time_point> next =
        earliest(earliest(app_deadline_, repainter_.deadline()), schedule_.next_frame());
    if (events_.redraw || (next && *next <= now)) return true;
    if (next)
      glfwWaitEventsTimeout(std::max(std::chrono::duration<double>(*next - now).count(), 1e-4));
    else
      glfwWaitEvents();
    return false;
  }

  void run_frame() {
    const Clock::time_point start = Clock::now();
    take_input();
    events_.redraw = false;

    const double cpu_start = platform::thread_cpu_seconds();
    repainter_.begin_frame(start);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    fonts_.begin_frame();
    new_frame_keeping_typed_text();
    FrameContext frame{window_, repainter_, fonts_, ImGui::GetTime()};
    const std::chrono::milliseconds delay = app_.update(frame);
    draw_frame(window_);

    const Clock::time_point end = Clock::now();
    app_deadline_ = end + std::max(delay, std::chrono::milliseconds(0));
    schedule_.frame_done(end, ImGui::GetCurrentContext()->InputEventsQueue.Size > 0, pending_reveal());
    if (test_report::active()) {
      test_report::state("tooltip", tooltip_shown() ? "shown" : "none");
      test_report::frame((platform::thread_cpu_seconds() - cpu_start) * 1e3,
                         std::chrono::duration<double, std::milli>(end - start).count());
    }
    if (!first_frame_shown_) {
      first_frame_shown_ = true;
      test_report::mark("first-frame");
      // Decoding the icon and handing it to the window system takes longer than the first frame can wait.
      set_window_icon(window_, icon_png_);
    }
    app_.frame_shown();
  }

  GLFWwindow* window_;
  WindowEvents& events_;
  Repainter& repainter_;
  FontLibrary& fonts_;
  Application& app_;
  std::span<const unsigned char> icon_png_;
  FrameSchedule schedule_;
  std::optional<Clock::time_point> app_deadline_ = Clock::now();
  bool first_frame_shown_ = false;
};

}  // namespace

void FrameContext::close_window() const { glfwSetWindowShouldClose(window, GLFW_TRUE); }

int run(const WindowOptions& options, const ApplicationFactory& factory) {
  GLFWwindow* window = open_window(options);
  if (!window) return 1;
  // A logout or `kill` leaves the loop through its normal end, as closing the window does.
  platform::TerminationWatch termination([] { glfwPostEmptyEvent(); });
  WindowEvents events;
  glfwSetWindowUserPointer(window, &events);
  install_event_callbacks(window);

  FontLibrary fonts;
  start_toolkit(window, fonts);
  auto repainter = std::make_shared<Repainter>([] { glfwPostEmptyEvent(); });
  CreationContext creation{window, repainter, fonts};
  std::unique_ptr<Application> app = factory(creation);
  test_report::mark("app");

  FrameLoop(window, events, *repainter, fonts, *app, options.icon_png).run(termination);

  test_report::mark("closing");
  app->on_exit();
  test_report::mark("closed");
  // What has to outlast the window is done: the library is saved and the player shut down in its order. Tearing
  // down the rest gives the system nothing it would not take back itself, and it took seconds after many channels
  // (the GL driver's context and threads above all, and the App's catalogue). The window goes with the process.
  test_report::event("exit");
  end_process(0);
}

}  // namespace kerno::shell
