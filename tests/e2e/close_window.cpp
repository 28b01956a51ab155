// Asks an X window to close the way a window manager's close button does (a
// WM_DELETE_WINDOW message), so the program runs its normal shut-down. Under a
// bare X server there is no window manager to do it, and destroying the
// window outright (xdotool windowclose) kills the program with an X error.
//
// Usage: close_window <window id>

#include <cstdio>
#include <cstdlib>

#include <X11/Xlib.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: close_window <window id>\n", stderr);
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("close_window: cannot open the display\n", stderr);
    return 1;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return sent ? 0 : 1;
}
