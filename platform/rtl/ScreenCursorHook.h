// platform/rtl/ScreenCursorHook.h
//
// The cursor the screen shows, behind a replaceable handler: code without a
// GUI of its own (the Oracle session's busy cursor) reads and sets it
// through ScreenCursor and SetScreenCursor; the control layer's start
// installs the handler that forwards to its Screen (Screen->Cursor(),
// Screen->SetCursor), and its end puts the previous one back. Without a
// handler, or while the handler's Present says there is no screen,
// ScreenPresent is false and the others read crDefault (0) and do nothing.
// Cursors are the control layer's TCursor numbers.
//
// Threads: as the screen, the GUI thread; install the handler before use.
#pragma once

#include <functional>

#include "platform/rtl/Types.h"

struct TScreenCursorHandler {
  std::function<bool()> Present;  // whether there is a screen now
  std::function<SmallInt()> Cursor;
  std::function<void(SmallInt cursor)> SetCursor;
};

// Installs `handler` (empty: none) and returns the one it replaces.
TScreenCursorHandler SetScreenCursorHandler(TScreenCursorHandler handler);

bool ScreenPresent();
SmallInt ScreenCursor();
void SetScreenCursor(SmallInt cursor);
