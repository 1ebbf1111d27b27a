// platform/winctrls/TreeViewScroll.cpp
//
// Scrolling the tree view: the top row and the horizontal offset, kept in
// range, and the scroll bars the control draws in its client area (a press
// on an arrow or the track steps and repeats while held; the thumb drags).
#include <algorithm>
#include <cstdint>

#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Paint.h"
#include "platform/win/Timer.h"
#include "platform/win/Window.h"
#include "platform/winctrls/ControlScrollBar.h"
#include "platform/winctrls/ScrollBarDrawing.h"
#include "platform/winctrls/TreeViewState.h"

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

void UpdateBars(TTreeState& s, const TLayout& l) {
  const std::int64_t rows = s.items.RowCount();
  s.vbar.SetRange(0, static_cast<int>(std::min<std::int64_t>(rows - 1, INT32_MAX)),
                  std::max(1, l.fullRows));
  s.vbar.SetPos(static_cast<int>(std::min<std::int64_t>(TopRow(s), INT32_MAX)));
  s.vbar.SetRect(l.vbar ? l.vbarRect : RECT{});
  s.hbar.SetRange(0, std::max(s.extent + s.scrollX, static_cast<int>(l.view.right)) - 1,
                  std::max<int>(1, l.view.right));
  s.hbar.SetPos(s.scrollX);
  s.hbar.SetRect(l.hbar ? l.hbarRect : RECT{});
}

namespace {

// Sends the scroll code a press on `bar` stands for to the tree.
void BarStep(HWND hwnd, const TControlScrollBar& bar, int code) {
  SendMessage(hwnd, bar.Vertical() ? WM_VSCROLL : WM_HSCROLL, static_cast<WPARAM>(code), 0);
}

}  // namespace

void BarRepeat(HWND hwnd, TTreeState& s) {
  UpdateBars(s, LayoutOf(hwnd, s));
  const TControlScrollBar& bar = s.barRepeat == SB_VERT ? s.vbar : s.hbar;
  const int code = bar.Shown() ? bar.HitTest(s.barPoint) : kScrollNone;
  if (code != kScrollNone && code != kScrollThumb) BarStep(hwnd, bar, code);
  SetTimer(hwnd, kScrollTimer, kScrollRepeat);
}

bool BarButtonDown(HWND hwnd, TTreeState& s, POINT pt) {
  UpdateBars(s, LayoutOf(hwnd, s));
  for (TControlScrollBar* bar : {&s.vbar, &s.hbar}) {
    if (!bar->Shown()) continue;
    const int code = bar->HitTest(pt);
    if (code == kScrollNone) {
      const RECT& area = bar->Rect();
      if (pt.x >= area.left && pt.x < area.right && pt.y >= area.top && pt.y < area.bottom)
        return true;
      continue;
    }
    const int which = bar->Vertical() ? SB_VERT : SB_HORZ;
    if (code == kScrollThumb) {
      bar->BeginThumbDrag(pt);
      s.barDrag = which;
      SetCapture(hwnd);
    } else {
      BarStep(hwnd, *bar, code);
      if (!IsWindow(hwnd)) return true;
      s.barRepeat = which;
      s.barPoint = pt;
      SetCapture(hwnd);
      SetTimer(hwnd, kScrollTimer, kScrollFirstDelay);
    }
    return true;
  }
  return false;
}

void BarDrag(HWND hwnd, TTreeState& s, POINT pt) {
  UpdateBars(s, LayoutOf(hwnd, s));
  if (s.barDrag == SB_VERT)
    ScrollVert(hwnd, s, SB_THUMBTRACK, s.vbar.PosFromThumbDrag(pt));
  else
    ScrollHorz(hwnd, s, SB_THUMBTRACK, s.hbar.PosFromThumbDrag(pt));
}

void StopBar(HWND hwnd, TTreeState& s) {
  if (s.barRepeat >= 0) KillTimer(hwnd, kScrollTimer);
  s.barDrag = s.barRepeat = -1;
}

}  // namespace treeview
