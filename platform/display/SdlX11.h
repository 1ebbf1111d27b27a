// platform/display/SdlX11.h
//
// What the SDL display does about SDL's connection to an X server. Kept apart
// from the rest of the display so that X's headers, whose macros clash with
// the window model's names, reach no other file.
//
// Xlib's own handlers end the process on any error. A protocol error (a
// request about a window that another client, or SDL itself on its second
// connection, still named after it was gone) harms nothing that the program
// holds: it is logged and the program goes on. Losing the connection does
// end the program, since nothing can be shown any more; the action set with
// SetDisplayLostAction runs first, so that what the user did can be kept.
//
// Threads: installed from the GUI thread; the handlers run on whichever
// thread made the failing call (for SDL's requests, the GUI thread).
#pragma once

#include <functional>
#include <string>

struct SDL_Window;

namespace sdl_x11 {

// Installs both handlers when SDL's video runs on X11 (nothing otherwise).
// REQUIRES: SDL's video opened.
void InstallHandlers();

// What runs when the connection is lost, before the process ends (nothing
// when empty). It must not touch the display.
void SetDisplayLostAction(std::function<void()> action);

// How many protocol errors the handler has logged and let pass.
long PassedErrors();

// Sleeps until SDL's X connection has input for the program, `wakeFd` can
// be read, or `timeoutMs` milliseconds have passed (-1: no limit), with
// `window`'s connection. False at once, without waiting, when `window` is
// not on X11: the caller waits through SDL then.
// REQUIRES: everything Xlib had queued handed to SDL (SDL_PumpEvents).
bool WaitForInput(SDL_Window* window, int wakeFd, int timeoutMs);

// Asks the desktop to map `window` (raised) and waits until it is, asking
// again every half second, for at most `timeoutMs` milliseconds. SDL's own
// show and restore wait for the map without a limit, so a window manager
// that drops the request (one still starting, or being replaced) would hang
// the program: once this says true they find the window mapped and do not
// wait. True at once when `window` is not on X11.
bool MapWindow(SDL_Window* window, int timeoutMs);

// The X server's resource database (what xrdb loaded: the desktop's
// Xft.dpi among others) when SDL's video runs on X11; empty otherwise.
std::string ResourceDatabase();

}  // namespace sdl_x11
