// platform/display/SdlScale.h
//
// The whole factor by which the SDL display enlarges every window, chosen
// the way the desktop asks for it: `ZORVET_SCALE` first (the user's choice
// for this program), then `GDK_SCALE` (the desktop's window scale), then the
// X resource Xft.dpi (the desktop's font resolution; 192 is twice 96), then
// the dots per inch the screen reports. Whatever asked, the factor is
// lowered until the screen, in the model's pixels, still holds the smallest
// window the program is laid out for (640 x 480): a larger factor would
// leave windows that cannot be shown whole.
//
// Threads: pure functions.
#pragma once

#include <string_view>

struct TDesktopScale {
  std::string_view zorvetScale;           // ZORVET_SCALE, empty when unset
  std::string_view gdkScale;              // GDK_SCALE, empty when unset
  std::string_view resources;             // the X resource database, empty when none
  float screenDpi = 0;                    // what the screen reports, 0 when unknown
  int screenWidth = 0, screenHeight = 0;  // the screen in the desktop's pixels
};

// The factor for `desktop` (at least 1).
int ChooseScale(const TDesktopScale& desktop);

// The Xft.dpi entry of an X resource database ("Xft.dpi:\t192" on a line
// of its own); 0 when absent or not a number.
int XftDpiOf(std::string_view resources);
