// platform/win/TreeViewScroll.cpp
//
// Scrolling the tree view: the top row and the horizontal offset, kept in
// range, and the scroll bars the control draws in its client area (a press
// on an arrow or the track steps and repeats while held; the thumb drags).
#include <algorithm>
#include <cstdint>

#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Paint.h"
#include "platform/win/ScrollBar.h"
#include "platform/win/Timer.h"
#include "platform/win/TreeViewState.h"
#include "platform/win/Window.h"

namespace treeview {

// --- Top row and horizontal offset ---------------------------------------------

void ClampTop(HWND hwnd, TTreeState& s) {
  if (!s.items.RowCount()) {
    s.top = nullptr;
    return;
  }
  if (!s.top || !s.items.IsShown(s.top)) s.top = s.items.ItemAtRow(0);
  const TLayout l = LayoutOf(hwnd, s);
  const std::int64_t maxTop =
      std::max<std::int64_t>(0, s.items.RowCount() - std::max(1, l.fullRows));
  if (s.items.RowOf(s.top) > maxTop) s.top = s.items.ItemAtRow(maxTop);
}

void SetTopRow(HWND hwnd, TTreeState& s, std::int64_t row) {
  const TLayout l = LayoutOf(hwnd, s);
  const std::int64_t maxTop =
      std::max<std::int64_t>(0, s.items.RowCount() - std::max(1, l.fullRows));
  row = std::clamp<std::int64_t>(row, 0, maxTop);
  TTreeItem* top = s.items.ItemAtRow(row);
  if (top == s.top) return;
  s.top = top;
  HideTip(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
}

namespace {

void SetScrollX(HWND hwnd, TTreeState& s, int x) {
  const TLayout l = LayoutOf(hwnd, s);
  x = std::clamp(x, 0, std::max(0, s.extent + s.scrollX - static_cast<int>(l.view.right)));
  if (x == s.scrollX) return;
  s.extent += s.scrollX - x;
  s.scrollX = x;
  InvalidateRect(hwnd, nullptr, TRUE);
}

}  // namespace

void ScrollIntoView(HWND hwnd, TTreeState& s, TTreeItem* item) {
  if (!item || !s.items.IsShown(item)) return;
  const TLayout l = LayoutOf(hwnd, s);
  const std::int64_t row = s.items.RowOf(item), top = TopRow(s);
  if (row < top)
    SetTopRow(hwnd, s, row);
  else if (row >= top + std::max(1, l.fullRows))
    SetTopRow(hwnd, s, row - std::max(1, l.fullRows) + 1);
}

// --- The drawn scroll bars -----------------------------------------------------

void ScrollVert(HWND hwnd, TTreeState& s, WORD code, int thumb) {
  const TLayout l = LayoutOf(hwnd, s);
  const std::int64_t top = TopRow(s);
  const int page = std::max(1, l.fullRows);
  switch (code) {
    case SB_LINEUP:
      SetTopRow(hwnd, s, top - 1);
      break;
    case SB_LINEDOWN:
      SetTopRow(hwnd, s, top + 1);
      break;
    case SB_PAGEUP:
      SetTopRow(hwnd, s, top - page);
      break;
    case SB_PAGEDOWN:
      SetTopRow(hwnd, s, top + page);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      SetTopRow(hwnd, s, thumb);
      break;
    case SB_TOP:
      SetTopRow(hwnd, s, 0);
      break;
    case SB_BOTTOM:
      SetTopRow(hwnd, s, s.items.RowCount());
      break;
    default:
      break;
  }
}

void ScrollHorz(HWND hwnd, TTreeState& s, WORD code, int thumb) {
  const TLayout l = LayoutOf(hwnd, s);
  const int page = std::max<int>(kHScrollStep, l.view.right - kHScrollStep);
  switch (code) {
    case SB_LINELEFT:
      SetScrollX(hwnd, s, s.scrollX - kHScrollStep);
      break;
    case SB_LINERIGHT:
      SetScrollX(hwnd, s, s.scrollX + kHScrollStep);
      break;
    case SB_PAGELEFT:
      SetScrollX(hwnd, s, s.scrollX - page);
      break;
    case SB_PAGERIGHT:
      SetScrollX(hwnd, s, s.scrollX + page);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      SetScrollX(hwnd, s, thumb);
      break;
    case SB_LEFT:
      SetScrollX(hwnd, s, 0);
      break;
    case SB_RIGHT:
      SetScrollX(hwnd, s, INT32_MAX / 2);
      break;
    default:
      break;
  }
}

namespace {

// The part of a drawn bar under `pt` (None when outside), with the bar.
TScrollBarPart BarPartAt(HWND hwnd, TTreeState& s, POINT pt, bool only, bool onlyVertical,
                         bool& vertical) {
  const TLayout l = LayoutOf(hwnd, s);
  for (const bool v : {true, false}) {
    if ((v ? !l.vbar : !l.hbar) || (only && v != onlyVertical)) continue;
    const TScrollBarPart part =
        ScrollBarHitTest(v ? l.vbarRect : l.hbarRect, v, v ? VertInfo(s, l) : HorzInfo(s, l), pt);
    if (part != TScrollBarPart::None) {
      vertical = v;
      return part;
    }
  }
  return TScrollBarPart::None;
}

void BarStep(HWND hwnd, bool vertical, TScrollBarPart part) {
  static constexpr WORD codes[] = {0, SB_LINEUP, SB_PAGEUP, 0, SB_PAGEDOWN, SB_LINEDOWN};
  SendMessage(hwnd, vertical ? WM_VSCROLL : WM_HSCROLL, codes[static_cast<int>(part)], 0);
}

}  // namespace

void BarRepeat(HWND hwnd, TTreeState& s) {
  bool vertical = false;
  const TScrollBarPart part =
      BarPartAt(hwnd, s, s.barPoint, true, s.barRepeat == SB_VERT, vertical);
  if (part != TScrollBarPart::None && part != TScrollBarPart::Thumb) BarStep(hwnd, vertical, part);
  SetTimer(hwnd, kScrollTimer, kScrollRepeat);
}

bool BarButtonDown(HWND hwnd, TTreeState& s, POINT pt) {
  const TLayout l = LayoutOf(hwnd, s);
  for (const bool vertical : {true, false}) {
    if (vertical ? !l.vbar : !l.hbar) continue;
    const RECT& area = vertical ? l.vbarRect : l.hbarRect;
    const SCROLLINFO info = vertical ? VertInfo(s, l) : HorzInfo(s, l);
    const TScrollBarPart part = ScrollBarHitTest(area, vertical, info, pt);
    if (part == TScrollBarPart::None) {
      if (pt.x >= area.left && pt.x < area.right && pt.y >= area.top && pt.y < area.bottom)
        return true;
      continue;
    }
    if (part == TScrollBarPart::Thumb) {
      const RECT thumb = ScrollBarThumbRect(area, vertical, info);
      s.barDrag = vertical ? SB_VERT : SB_HORZ;
      s.grabOffset = vertical ? pt.y - thumb.top : pt.x - thumb.left;
      SetCapture(hwnd);
    } else {
      BarStep(hwnd, vertical, part);
      if (!IsWindow(hwnd)) return true;
      s.barRepeat = vertical ? SB_VERT : SB_HORZ;
      s.barPoint = pt;
      SetCapture(hwnd);
      SetTimer(hwnd, kScrollTimer, kScrollFirstDelay);
    }
    return true;
  }
  return false;
}

void BarDrag(HWND hwnd, TTreeState& s, POINT pt) {
  const TLayout l = LayoutOf(hwnd, s);
  const bool vertical = s.barDrag == SB_VERT;
  const SCROLLINFO info = vertical ? VertInfo(s, l) : HorzInfo(s, l);
  const int pos =
      ScrollBarThumbPosition(vertical ? l.vbarRect : l.hbarRect, vertical, info, pt, s.grabOffset);
  if (vertical)
    ScrollVert(hwnd, s, SB_THUMBTRACK, pos);
  else
    ScrollHorz(hwnd, s, SB_THUMBTRACK, pos);
}

void StopBar(HWND hwnd, TTreeState& s) {
  if (s.barRepeat >= 0) KillTimer(hwnd, kScrollTimer);
  s.barDrag = s.barRepeat = -1;
}

}  // namespace treeview
