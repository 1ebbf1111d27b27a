// platform/display/SdlDesktop.cpp
#include "platform/display/SdlDesktop.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

bool SdlWindowManagerRuns(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info)) return true;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem != SDL_SYSWM_X11) return true;
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!xlib) return true;
  using TGetAttributes = Status (*)(Display*, Window, XWindowAttributes*);
  auto getAttributes = reinterpret_cast<TGetAttributes>(dlsym(xlib, "XGetWindowAttributes"));
  bool managed = true;
  // A window manager is the one client that redirects the root window's
  // substructure: it is how it hears of windows to frame and to iconify.
  XWindowAttributes root{};
  Display* display = info.info.x11.display;
  if (getAttributes && getAttributes(display, DefaultRootWindow(display), &root))
    managed = (root.all_event_masks & SubstructureRedirectMask) != 0;
  dlclose(xlib);
  return managed;
#else
  return true;
#endif
}
