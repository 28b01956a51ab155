#pragma once
// The window shell: a GLFW window with an OpenGL 3.3 core context, Dear ImGui
// drawn into it, and the frame loop. It knows nothing of the program's
// screens: it builds the application through a factory once the window and
// its context exist, calls it once per frame, and hands it to on_exit when the
// window closes.
//
// Frames come only when needed: at the delay each frame asks for, when any
// thread asks the Repainter, on input (plus the few frames the toolkit needs
// after it) and when the window must be redrawn. In between the loop sleeps in
// glfwWaitEventsTimeout.

#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "theme/fonts.hpp"
#include "util/repaint.hpp"

struct GLFWwindow;

namespace kerno::shell {

struct WindowOptions {
  std::string title;
  int width = 1280;  // inner size, in screen coordinates
  int height = 740;
  int min_width = 960;
  int min_height = 600;
  std::span<const unsigned char> icon_png;  // no icon when empty or undecodable
};

// Handed to the factory: the window and its OpenGL context exist, the context
// is current on this (the interface) thread, and the toolkit is set up.
struct CreationContext {
  GLFWwindow* window = nullptr;
  RepaintHandle repainter;  // clone it into jobs and workers
  FontLibrary& fonts;       // the faces the toolkit draws with
};

// Handed to every frame, between the toolkit's NewFrame and Render.
struct FrameContext {
  GLFWwindow* window = nullptr;  // full screen, always on top, closing
  Repainter& repainter;          // request_repaint_after for frames of a page's own
  FontLibrary& fonts;            // the faces the toolkit draws with
  double time = 0.0;             // the toolkit's input time, seconds

  void close_window() const;
};

class Application {
 public:
  virtual ~Application() = default;
  // One frame. Returns the delay after which the next frame is needed at the
  // latest; requests made through the Repainter can only make it sooner.
  virtual std::chrono::milliseconds update(FrameContext& frame) = 0;
  // Once, right after the first frame went to the screen: work that the first
  // frame does not need starts here rather than delaying it.
  virtual void first_frame_shown() {}
  // The window is closing; the OpenGL context is still current.
  virtual void on_exit() = 0;
};

using ApplicationFactory = std::function<std::unique_ptr<Application>(CreationContext&)>;

// Opens the window, runs frames until it is closed, then calls on_exit,
// destroys the application and closes the window. Returns the process exit
// status: 0, or 1 when no window with an OpenGL 3.3 context can be made (the
// reason is written to standard error).
int run(const WindowOptions& options, const ApplicationFactory& factory);

}  // namespace kerno::shell
