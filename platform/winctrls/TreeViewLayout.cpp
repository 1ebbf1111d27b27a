// platform/winctrls/TreeViewLayout.cpp
//
// The tree view's measures: row height, label widths (measured lazily and
// kept while the font and image lists stay), where an item's parts lie in
// its row, which scroll bars the content needs, and what lies under a point.
#include <algorithm>
#include <cstdint>

#include "platform/draw/Font.h"
#include "platform/draw/ImageList.h"
#include "platform/win/ControlWindow.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "platform/win/WindowPos.h"
#include "platform/winctrls/ScrollBarDrawing.h"
#include "platform/winctrls/TreeViewState.h"

namespace treeview {

// --- Measures and layout -------------------------------------------------------

HFONT FontOf(const TTreeState& s) {
  return ControlFont(s.font);
}

SIZE ImageSize(HIMAGELIST list) {
  int cx = 0, cy = 0;
  if (list) ImageList_GetIconSize(list, &cx, &cy);
  return SIZE{cx, cy};
}

int ItemHeight(TTreeState& s) {
  if (s.customHeight > 0) return s.customHeight;
  if (s.rowHeight > 0) return s.rowHeight;
  TMeasureDC m(s.font);
  TEXTMETRIC tm;
  GetTextMetrics(m.Dc(), &tm);
  int h = std::max<int>(
      {tm.tmHeight + 3, ImageSize(s.images).cy + 1, ImageSize(s.stateImages).cy + 1, 1});
  s.rowHeight = h + (h & 1);  // even, so the dotted lines meet from row to row
  return s.rowHeight;
}

void ForgetMeasures(TTreeState& s) {
  s.rowHeight = 0;
  ++s.measureStamp;
}

bool HasRootColumn(HWND hwnd) {
  const DWORD style = StyleOf(hwnd);
  return (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
}

namespace {

int TextWidth(HWND hwnd, TTreeState& s, TTreeItem* item, HDC dc) {
  if (item->textWidth >= 0 && item->widthStamp == s.measureStamp && !item->textCallback)
    return item->textWidth;
  const String text = TextOf(hwnd, item);
  SIZE size{0, 0};
  if (!text.empty()) {
    if (dc) {
      GetTextExtentPoint32(dc, text.data(), static_cast<int>(text.size()), &size);
    } else {
      TMeasureDC m(s.font);
      GetTextExtentPoint32(m.Dc(), text.data(), static_cast<int>(text.size()), &size);
    }
  }
  if (!item->textCallback) {
    item->textWidth = size.cx;
    item->widthStamp = s.measureStamp;
  }
  return size.cx;
}

}  // namespace

TItemGeometry GeometryOf(HWND hwnd, TTreeState& s, TTreeItem* item, HDC measure) {
  TItemGeometry g;
  const int columns = item->level + (HasRootColumn(hwnd) ? 1 : 0);
  g.start = columns * s.indent - s.scrollX;
  g.buttonLeft = g.start - s.indent;
  g.stateLeft = g.start;
  int x = g.start;
  if (s.stateImages && STATEIMAGEMASKTOINDEX(item->state) > 0) x += ImageSize(s.stateImages).cx;
  g.imageLeft = x;
  if (s.images) x += ImageSize(s.images).cx + kImageGap;
  g.labelLeft = x;
  g.labelRight = x + TextWidth(hwnd, s, item, measure) + 2 * kLabelPad;
  return g;
}

TLayout LayoutOf(HWND hwnd, TTreeState& s) {
  TLayout l;
  RECT client;
  GetClientRect(hwnd, &client);
  l.rowHeight = ItemHeight(s);
  const DWORD style = StyleOf(hwnd);
  const std::int64_t rows = s.items.RowCount();
  const int bar = ScrollBarSize();
  l.view = client;
  if (!(style & TVS_NOSCROLL)) {
    for (int pass = 0; pass < 2; ++pass) {
      const int height = client.bottom - (l.hbar ? bar : 0);
      l.vbar = rows * l.rowHeight > height;
      const int width = client.right - (l.vbar ? bar : 0);
      l.hbar = !(style & TVS_NOHSCROLL) && (s.extent + s.scrollX > width || s.scrollX > 0);
    }
  }
  if (l.vbar) l.view.right = std::max<LONG>(0, client.right - bar);
  if (l.hbar) l.view.bottom = std::max<LONG>(0, client.bottom - bar);
  l.vbarRect = RECT{l.view.right, 0, client.right, l.view.bottom};
  l.hbarRect = RECT{0, l.view.bottom, l.view.right, client.bottom};
  l.fullRows = std::max(0, static_cast<int>(l.view.bottom / l.rowHeight));
  return l;
}

std::int64_t TopRow(TTreeState& s) {
  return s.top ? s.items.RowOf(s.top) : 0;
}

void InvalidateRow(HWND hwnd, TTreeState& s, TTreeItem* item, bool toBottom) {
  if (!item || !IsRedrawEnabled(hwnd) || !s.items.IsShown(item)) return;
  const TLayout l = LayoutOf(hwnd, s);
  const std::int64_t y = (s.items.RowOf(item) - TopRow(s)) * l.rowHeight;
  if (y >= l.view.bottom) return;
  if (!toBottom && y + l.rowHeight <= 0) return;
  RECT r{0, static_cast<LONG>(std::max<std::int64_t>(y, 0)), l.view.right,
         toBottom ? l.view.bottom : static_cast<LONG>(y + l.rowHeight)};
  InvalidateRect(hwnd, &r, TRUE);
}

void InvalidateBars(HWND hwnd, TTreeState& s) {
  if (!IsRedrawEnabled(hwnd)) return;
  const TLayout l = LayoutOf(hwnd, s);
  if (l.vbar) InvalidateRect(hwnd, &l.vbarRect, TRUE);
  if (l.hbar) InvalidateRect(hwnd, &l.hbarRect, TRUE);
}

// --- Hit testing ------------------------------------------------------------------------

TTreeItem* HitTest(HWND hwnd, TTreeState& s, POINT pt, UINT& flags) {
  const TLayout l = LayoutOf(hwnd, s);
  flags = 0;
  if (pt.y < 0) flags |= TVHT_ABOVE;
  if (pt.y >= l.view.bottom) flags |= TVHT_BELOW;
  if (pt.x < 0) flags |= TVHT_TOLEFT;
  if (pt.x >= l.view.right) flags |= TVHT_TORIGHT;
  if (flags) return nullptr;
  TTreeItem* item = s.items.ItemAtRow(TopRow(s) + pt.y / l.rowHeight);
  if (!item) {
    flags = TVHT_NOWHERE;
    return nullptr;
  }
  const TItemGeometry g = GeometryOf(hwnd, s, item);
  const bool hasColumn = item->level > 0 || HasRootColumn(hwnd);
  if (pt.x < g.buttonLeft || (!hasColumn && pt.x < g.start))
    flags = TVHT_ONITEMINDENT;
  else if (pt.x < g.start)
    flags = (StyleOf(hwnd) & TVS_HASBUTTONS) && HasChildren(hwnd, item) ? TVHT_ONITEMBUTTON
                                                                        : TVHT_ONITEMINDENT;
  else if (pt.x < g.imageLeft)
    flags = TVHT_ONITEMSTATEICON;
  else if (pt.x < g.labelLeft)
    flags = TVHT_ONITEMICON;
  else if (pt.x < g.labelRight)
    flags = TVHT_ONITEMLABEL;
  else
    flags = TVHT_ONITEMRIGHT;
  return item;
}

}  // namespace treeview
