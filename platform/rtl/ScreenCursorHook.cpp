// platform/rtl/ScreenCursorHook.cpp
#include "platform/rtl/ScreenCursorHook.h"

#include <utility>

namespace {

TScreenCursorHandler& CurrentHandler() {
  static TScreenCursorHandler handler;
  return handler;
}

}  // namespace

TScreenCursorHandler SetScreenCursorHandler(TScreenCursorHandler handler) {
  std::swap(CurrentHandler(), handler);
  return handler;
}

bool ScreenPresent() {
  const TScreenCursorHandler& handler = CurrentHandler();
  return handler.Present && handler.Present();
}

SmallInt ScreenCursor() {
  const TScreenCursorHandler& handler = CurrentHandler();
  return ScreenPresent() && handler.Cursor ? handler.Cursor() : SmallInt(0);
}

void SetScreenCursor(SmallInt cursor) {
  const TScreenCursorHandler& handler = CurrentHandler();
  if (ScreenPresent() && handler.SetCursor) handler.SetCursor(cursor);
}
