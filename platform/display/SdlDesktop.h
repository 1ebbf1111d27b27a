// platform/display/SdlDesktop.h
//
// What the desktop under the SDL display can do for a window, where SDL
// does not tell: asked of the X server directly (through the Xlib that SDL
// itself loaded, so that the display needs no X library of its own).
#pragma once

struct SDL_Window;

// Whether minimising `window` leaves a way back to it: a window manager
// keeps the icon (a task bar, a dock). On a bare X server nothing does, and
// a minimised window would be out of the user's reach for good. Other
// desktops (Wayland) are taken to have one.
bool SdlDesktopKeepsMinimisedWindows(SDL_Window* window);
