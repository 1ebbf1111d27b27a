// platform/display/SdlX11.cpp
#include "platform/display/SdlX11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace sdl_x11 {
namespace {

std::function<void()>& LostAction() {
  static std::function<void()> action;
  return action;
}

std::atomic<long> passed{0};

void Say(const char* text) {
  [[maybe_unused]] const auto written = write(STDERR_FILENO, text, std::strlen(text));
}

// A refused request: X reports it long after it was made, about a resource
// that is gone by then (a window closed while an event for it was on its
// way). Ending the program for it would throw away the whole session.
int PassProtocolError(Display* display, XErrorEvent* error) {
  char name[128] = "";
  XGetErrorText(display, error->error_code, name, sizeof name);
  char text[320];
  std::snprintf(text, sizeof text,
                "Zorvet: the display refused a request (%s; request %d.%d about 0x%lx); "
                "going on.\n",
                name, error->request_code, error->minor_code, error->resourceid);
  Say(text);
  ++passed;
  return 0;
}

// When the X server goes away, Xlib's default handler calls exit(), whose
// exit handlers (SDL_Quit among them) call into the dead connection and wait
// on it for ever, burning a core. Nothing can be shown any more: keep what
// can be kept, say so and end at once. The handler must not return.
int EndOnLostConnection(Display*) {
  Say("Zorvet: the connection to the display was lost.\n");
  if (const std::function<void()>& action = LostAction()) {
    try {
      action();
    } catch (...) {
      Say("Zorvet: what was done could not be kept.\n");
    }
  }
  _exit(1);
}

}  // namespace

void InstallHandlers() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return;
  XSetErrorHandler(PassProtocolError);
  XSetIOErrorHandler(EndOnLostConnection);
}

void SetDisplayLostAction(std::function<void()> action) {
  LostAction() = std::move(action);
}

long PassedErrors() {
  return passed.load();
}

bool WaitForInput(SDL_Window* window, int wakeFd, int timeoutMs) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  Display* display = info.info.x11.display;
  if (XEventsQueued(display, QueuedAlready) > 0) return true;
  XFlush(display);
  pollfd watched[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd, POLLIN, 0}};
  // A signal (SIGTERM: SDL turns it into its quit event) ends the wait too.
  poll(watched, wakeFd >= 0 ? 2 : 1, timeoutMs);
  return true;
}

bool MapWindow(SDL_Window* window, int timeoutMs) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return true;
  Display* display = info.info.x11.display;
  const Window shown = info.info.x11.window;
  constexpr int kPollMs = 5, kAskAgainMs = 500;
  for (int waited = 0; waited <= timeoutMs; waited += kPollMs) {
    if (waited % kAskAgainMs == 0) XMapRaised(display, shown);
    // A round trip: the answer holds whatever the server did up to now.
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, shown, &attributes) && attributes.map_state != IsUnmapped)
      return true;
    SDL_Delay(kPollMs);
  }
  return false;
}

std::string ResourceDatabase() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return {};
  // A short connection of its own: SDL's is reached only through a window,
  // and the scale is chosen before the first one is made.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return {};
  const char* text = XResourceManagerString(display);
  std::string resources = text ? text : "";
  XCloseDisplay(display);
  return resources;
}

}  // namespace sdl_x11
