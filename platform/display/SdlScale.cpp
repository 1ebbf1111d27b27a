// platform/display/SdlScale.cpp
#include "platform/display/SdlScale.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr int kMaxScale = 8;
// The smallest screen the main window is laid out for without losing a part.
constexpr int kSmallestWidth = 640, kSmallestHeight = 480;

// A whole factor written as text ("2", " 2 "), 0 when it is none.
int FactorOf(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  return v >= 1 && v <= kMaxScale ? v : 0;
}

// The nearest whole factor to `dpi` / 96, halves rounded down: a desktop at
// 144 dpi (1.5) keeps whole-pixel drawing at 1 rather than overflowing its
// screen at 2.
int FactorOfDpi(double dpi) {
  if (dpi < 96) return 1;
  return std::clamp(static_cast<int>((dpi + 47) / 96), 1, 4);
}

}  // namespace

int XftDpiOf(std::string_view resources) {
  constexpr std::string_view kKey = "Xft.dpi:";
  for (size_t pos = 0; pos < resources.size();) {
    size_t end = resources.find('\n', pos);
    if (end == std::string_view::npos) end = resources.size();
    std::string_view line = resources.substr(pos, end - pos);
    pos = end + 1;
    if (!line.starts_with(kKey)) continue;
    line.remove_prefix(kKey.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // Written as a whole number by most desktops, with a fraction by some.
    int v = 0;
    const auto [stop, ec] = std::from_chars(line.data(), line.data() + line.size(), v);
    if (ec != std::errc() || stop == line.data()) return 0;
    return v > 0 ? v : 0;
  }
  return 0;
}

int ChooseScale(const TDesktopScale& desktop) {
  int scale = FactorOf(desktop.zorvetScale);
  if (!scale) scale = FactorOf(desktop.gdkScale);
  if (!scale) {
    if (const int dpi = XftDpiOf(desktop.resources))
      scale = FactorOfDpi(dpi);
    else
      scale = FactorOfDpi(desktop.screenDpi);
  }
  if (desktop.screenWidth > 0 && desktop.screenHeight > 0) {
    while (scale > 1 && (desktop.screenWidth / scale < kSmallestWidth ||
                         desktop.screenHeight / scale < kSmallestHeight))
      --scale;
  }
  return scale;
}
