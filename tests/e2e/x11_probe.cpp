// What the end-to-end tests ask of an X window beyond xdotool and xwininfo.
//
//   x11_probe close <window id>   asks the window to close the way a window
//       manager's close button does (a WM_DELETE_WINDOW message), so the
//       program runs its normal shut-down. Under a bare X server there is no
//       window manager to do it, and destroying the window outright (xdotool
//       windowclose) kills the program with an X error.
//   x11_probe icon <window id>    prints the width and height of the window's
//       icon (_NET_WM_ICON), or nothing when it has none; xprop cannot print
//       an icon this large.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

int close_window(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return sent ? 0 : 1;
}

int print_icon_size(Display* display, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
  if (XGetWindowProperty(display, window, icon, 0, 2, False, XA_CARDINAL, &type, &format, &count, &remaining,
                         &data) != Success)
    return 1;
  // 32-bit properties arrive as longs.
  if (format == 32 && count == 2) {
    const long* values = reinterpret_cast<const long*>(data);
    std::printf("%ld %ld\n", values[0], values[1]);
  }
  if (data) XFree(data);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "close") != 0 && std::strcmp(argv[1], "icon") != 0)) {
    std::fputs("usage: x11_probe close|icon <window id>\n", stderr);
    return 2;
  }
  const Window window = std::strtoul(argv[2], nullptr, 0);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("x11_probe: cannot open the display\n", stderr);
    return 1;
  }
  const int status =
      std::strcmp(argv[1], "close") == 0 ? close_window(display, window) : print_icon_size(display, window);
  XCloseDisplay(display);
  return status;
}
