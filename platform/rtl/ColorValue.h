// platform/rtl/ColorValue.h
//
// The colour value the control layer draws with (TColor): an RGB value
// (0x00BBGGRR) or, with the top bit set, a system colour index. Declared
// below the window system so that settings that merely hold a colour (the
// Oracle dataset's QBE colours) need none; the colours themselves and
// ColorToRGB are platform/controls/GraphicsObjects.h's.
#pragma once

#include <cstdint>

using TColor = std::int32_t;

constexpr TColor kSystemColorBit = static_cast<TColor>(0x80000000u);

// No colour at all, and the colour the owner would take by default.
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
