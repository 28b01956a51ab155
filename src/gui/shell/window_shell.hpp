#pragma once
// Knows nothing of the program's screens: builds the application through a factory once the window and its context
// exist. Frames come only when needed: at the delay each frame asks for, on a Repainter request, on input (plus the
// frames the toolkit needs after it) and when the window must be redrawn.

#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "typeset/fonts.hpp"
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

// The context is current on this (the interface) thread, and the toolkit is set up.
struct CreationContext {
  GLFWwindow* window = nullptr;
  RepaintHandle repainter;  // clone it into jobs and workers
  FontLibrary& fonts;       // the faces the toolkit draws with
};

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
  // The next frame comes after the returned delay at the latest; Repainter requests can only make it sooner.
  virtual std::chrono::milliseconds update(FrameContext& frame) = 0;
  // After each frame: work the first frames do not need starts here rather than delaying them.
  virtual void frame_shown() {}
  // The window is closing; the OpenGL context is still current.
  virtual void on_exit() = 0;
};

using ApplicationFactory = std::function<std::unique_ptr<Application>(CreationContext&)>;

// Returns 1 when no window with an OpenGL 3.3 context can be made (the reason goes to standard error). Otherwise the
// process ends with status 0 once the window has closed and `Application::on_exit` has run: nothing else is torn down.
int run(const WindowOptions& options, const ApplicationFactory& factory);

}  // namespace kerno::shell
