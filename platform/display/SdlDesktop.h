// platform/display/SdlDesktop.h
//
// What the desktop under the SDL display can do for a window, where SDL
// does not tell: asked of the X server directly (through the Xlib that SDL
// itself loaded, so that the display needs no X library of its own).
#pragma once

struct SDL_Window;

// Whether a window manager runs on the desktop of `window`: only then is a
// minimised window kept (a task bar, a dock) and a maximised one sized to
// the screen. On a bare X server nothing does either, and a minimised window
// would be out of the user's reach for good. Other desktops (Wayland) are
// taken to have one.
bool SdlWindowManagerRuns(SDL_Window* window);
