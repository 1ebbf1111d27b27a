// platform/rtl/WinTypes.h
//
// The scalar and handle types of the Windows model, with the widths the
// program's code expects of them on a 64-bit build, and the small helpers of
// its points and rectangles. Drawing, windows and controls all speak in these
// types, so they live below all of them; the ones the runtime layer's own
// services need are declared in WinApiTypes.h.
#pragma once

#include "platform/rtl/WinApiTypes.h"

using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using ATOM = WORD;
using COLORREF = DWORD;

ZORVET_DECLARE_HANDLE(HWND);
ZORVET_DECLARE_HANDLE(HMENU);
ZORVET_DECLARE_HANDLE(HCURSOR);
ZORVET_DECLARE_HANDLE(HICON);
ZORVET_DECLARE_HANDLE(HHOOK);
ZORVET_DECLARE_HANDLE(HDC);
ZORVET_DECLARE_HANDLE(HBITMAP);
ZORVET_DECLARE_HANDLE(HFONT);
ZORVET_DECLARE_HANDLE(HBRUSH);
ZORVET_DECLARE_HANDLE(HPEN);
ZORVET_DECLARE_HANDLE(HRGN);
ZORVET_DECLARE_HANDLE(HIMAGELIST);
ZORVET_DECLARE_HANDLE(HTREEITEM);
// A window procedure's identity (see Window.h: MakeWndProc, CallWindowProc).
ZORVET_DECLARE_HANDLE(WNDPROC);
using HGDIOBJ = void*;

struct POINT {
  LONG x = 0;
  LONG y = 0;
};
struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};
struct SIZE {
  LONG cx = 0;
  LONG cy = 0;
};

// Rectangle and point helpers.
inline LONG RectWidth(const RECT& r) {
  return r.right - r.left;
}
inline LONG RectHeight(const RECT& r) {
  return r.bottom - r.top;
}
inline bool PtInRect(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
inline RECT MakeRect(LONG left, LONG top, LONG right, LONG bottom) {
  return RECT{left, top, right, bottom};
}
inline void OffsetRect(RECT& r, LONG dx, LONG dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
}
inline bool operator==(const POINT& a, const POINT& b) {
  return a.x == b.x && a.y == b.y;
}
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
