// platform/winctrls/TreeViewPaint.cpp
//
// Painting the tree view: background, dotted lines, buttons, images and
// labels row by row, with the parent's custom drawing at each stage, and
// the scroll bars; and the picture of an item that a drag shows.
#include <algorithm>

#include "platform/draw/Font.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/ImageList.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/win/ControlWindow.h"
#include "platform/win/Window.h"
#include "platform/win/WindowPos.h"
#include "platform/winctrls/ScrollBarDrawing.h"
#include "platform/winctrls/TreeViewState.h"

namespace treeview {

// --- Painting ---------------------------------------------------------------------------

COLORREF Resolve(COLORREF c, int sysColor) {
  return (c == CLR_NONE || c == CLR_DEFAULT) ? GetSysColor(sysColor) : c;
}

namespace {

// The dotted lines are drawn with a pen that sets every other pixel, in the
// transparent background mode: one stroke per line instead of a call per
// pixel (each call works out the window's visible region again). Pixels lie
// where x + y is even, so the dots of neighbouring rows and columns meet.
void DottedVLine(HDC dc, int x, int y0, int y1) {
  const int first = y0 + ((y0 + x) & 1);
  if (first >= y1) return;
  MoveToEx(dc, x, first, nullptr);
  LineTo(dc, x, y1);
}

void DottedHLine(HDC dc, int x0, int x1, int y) {
  const int first = x0 + ((x0 + y) & 1);
  if (first >= x1) return;
  MoveToEx(dc, first, y, nullptr);
  LineTo(dc, x1, y);
}

void DrawButton(HDC dc, HPEN signPen, int cx, int cy, bool expanded) {
  const int half = kButtonSize / 2;
  RECT box{cx - half, cy - half, cx + half + 1, cy + half + 1};
  FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
  FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
  const HGDIOBJ old = SelectObject(dc, signPen);
  MoveToEx(dc, cx - 2, cy, nullptr);
  LineTo(dc, cx + 3, cy);
  if (!expanded) {
    MoveToEx(dc, cx, cy - 2, nullptr);
    LineTo(dc, cx, cy + 3);
  }
  SelectObject(dc, old);
}

struct TPaintContext {
  HDC dc;
  TLayout layout;
  bool itemNotify = false;
  bool itemPostNotify = false;
  COLORREF back, text, line;
  HPEN linePen = nullptr;  // every other pixel, in the line colour
  HPEN signPen = nullptr;  // the buttons' plus and minus
};

void DrawLinesAndButton(HWND hwnd, TTreeState& s, const TPaintContext& pc, TTreeItem* item, int y,
                        const TItemGeometry& g) {
  const DWORD style = StyleOf(hwnd);
  const int h = pc.layout.rowHeight;
  const bool rootColumn = HasRootColumn(hwnd);
  const int mid = y + h / 2;
  const int minLevel = rootColumn ? 0 : 1;  // levels that have a column of their own
  if (style & TVS_HASLINES) {
    const HGDIOBJ oldPen = SelectObject(pc.dc, pc.linePen);
    const int oldMode = SetBkMode(pc.dc, TRANSPARENT);
    // Ancestors' columns: a line through the row where an ancestor has siblings below.
    int column = g.buttonLeft;
    for (TTreeItem* a = item->parent; a && a->level >= minLevel; a = a->parent) {
      column -= s.indent;
      if (a->next) DottedVLine(pc.dc, column + s.indent / 2, y, y + h);
    }
    if (item->level >= minLevel) {
      const int cx = g.buttonLeft + s.indent / 2;
      const bool above = item->prev || item->level > 0;
      DottedVLine(pc.dc, cx, above ? y : mid, item->next ? y + h : mid + 1);
      DottedHLine(pc.dc, cx, g.start, mid);
    }
    SetBkMode(pc.dc, oldMode);
    SelectObject(pc.dc, oldPen);
  }
  if ((style & TVS_HASBUTTONS) && item->level >= minLevel && HasChildren(hwnd, item))
    DrawButton(pc.dc, pc.signPen, g.buttonLeft + s.indent / 2, mid,
               item->Expanded() && item->first);
}

void DrawItem(HWND hwnd, TTreeState& s, TPaintContext& pc, TTreeItem* item, int y) {
  const DWORD style = StyleOf(hwnd);
  const int h = pc.layout.rowHeight;
  HDC dc = pc.dc;
  HGDIOBJ font = SelectObject(dc, FontOf(s));
  TItemGeometry g = GeometryOf(hwnd, s, item, dc);
  const bool showSel = s.focused || (style & TVS_SHOWSELALWAYS);
  const bool asSelected = item == s.drop || (item == s.selected && !s.drop && showSel);
  const bool highlighted = asSelected && (s.focused || item == s.drop);

  NMTVCUSTOMDRAW cd;
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = RECT{0, y, pc.layout.view.right, y + h};
  cd.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(item);
  cd.nmcd.uItemState = (asSelected ? CDIS_SELECTED : 0) |
                       (item == s.selected && s.focused ? CDIS_FOCUS : 0) |
                       (item == s.hot ? CDIS_HOT : 0);
  cd.nmcd.lItemlParam = item->lParam;
  cd.iLevel = item->level;
  cd.clrText = highlighted ? GetSysColor(COLOR_HIGHLIGHTTEXT) : pc.text;
  cd.clrTextBk = highlighted  ? GetSysColor(COLOR_HIGHLIGHT)
                 : asSelected ? GetSysColor(COLOR_BTNFACE)
                              : pc.back;
  LRESULT answer = CDRF_DODEFAULT;
  if (pc.itemNotify) {
    cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    answer = Notify(hwnd, cd.nmcd.hdr, NM_CUSTOMDRAW);
    if (!IsWindow(hwnd) || !s.items.Contains(item)) return;
  }
  if (!(answer & CDRF_SKIPDEFAULT)) {
    if (answer & CDRF_NEWFONT)
      g = GeometryOf(hwnd, s, item, dc);  // measured in the font given
    else if (pc.itemNotify)
      SelectObject(dc, FontOf(s));  // a font selected without saying so is not used
    DrawLinesAndButton(hwnd, s, pc, item, y, g);
    if (s.stateImages && STATEIMAGEMASKTOINDEX(item->state) > 0)
      ImageList_Draw(s.stateImages, STATEIMAGEMASKTOINDEX(item->state), dc, g.stateLeft,
                     y + (h - ImageSize(s.stateImages).cy) / 2, ILD_TRANSPARENT);
    if (s.images) {
      const bool selImage = item == s.selected;
      int index = selImage ? item->selectedImage : item->image;
      if (index == I_IMAGECALLBACK) {
        TVITEM out;
        AskDispInfo(hwnd, item, selImage ? TVIF_SELECTEDIMAGE : TVIF_IMAGE, out, nullptr);
        if (!IsWindow(hwnd) || !s.items.Contains(item)) return;
        index = selImage ? out.iSelectedImage : out.iImage;
      }
      if (index >= 0)
        ImageList_Draw(
            s.images, index, dc, g.imageLeft, y + (h - ImageSize(s.images).cy) / 2,
            ILD_TRANSPARENT | (item == s.drop || (item->state & TVIS_CUT) ? ILD_SELECTED : 0));
    }
    RECT label{g.labelLeft, y, g.labelRight, y + h};
    if ((style & TVS_FULLROWSELECT) && !(style & TVS_HASLINES)) label.right = pc.layout.view.right;
    if (cd.clrTextBk != pc.back && cd.clrTextBk != CLR_NONE) {
      HBRUSH b = CreateSolidBrush(cd.clrTextBk);
      FillRect(dc, &label, b);
      DeleteObject(b);
    }
    const String text = TextOf(hwnd, item);
    if (!IsWindow(hwnd) || !s.items.Contains(item)) return;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, item == s.hot && (style & TVS_TRACKSELECT) && !asSelected
                         ? GetSysColor(COLOR_HOTLIGHT)
                         : cd.clrText);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    const int ty = y + (h - tm.tmHeight) / 2;
    TextOut(dc, g.labelLeft + kLabelPad, ty, text.data(), static_cast<int>(text.size()));
    if (item == s.hot && (style & TVS_TRACKSELECT)) {
      RECT underline{g.labelLeft + kLabelPad, ty + tm.tmAscent + 1, g.labelRight - kLabelPad,
                     ty + tm.tmAscent + 2};
      HBRUSH b = CreateSolidBrush(GetSysColor(COLOR_HOTLIGHT));
      FillRect(dc, &underline, b);
      DeleteObject(b);
    }
    if (item == s.selected && s.focused && !s.drop) DrawFocusRect(dc, &label);
  }
  if (pc.itemNotify && (answer & CDRF_NOTIFYPOSTPAINT)) {
    cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
    Notify(hwnd, cd.nmcd.hdr, NM_CUSTOMDRAW);
  }
  if (IsWindow(hwnd)) SelectObject(dc, font);
}

// The widest label among the rows on screen: the horizontal bar's extent.
void MeasureExtent(HWND hwnd, TTreeState& s) {
  RECT client;
  GetClientRect(hwnd, &client);
  const int h = ItemHeight(s);
  TMeasureDC m(s.font);
  int extent = 0;
  TTreeItem* item = s.top;
  for (int y = 0; item && y < client.bottom; y += h, item = TTreeItems::NextShown(item))
    extent = std::max(extent, GeometryOf(hwnd, s, item, m.Dc()).labelRight);
  s.extent = extent;
}

}  // namespace

void Paint(HWND hwnd, HDC dc, const RECT& area) {
  TTreePtr sp = StateOf(hwnd);
  if (!sp) return;
  TTreeState& s = *sp;
  ClampTop(hwnd, s);
  MeasureExtent(hwnd, s);
  TPaintContext pc;
  pc.dc = dc;
  pc.layout = LayoutOf(hwnd, s);
  const bool enabled = IsWindowEnabled(hwnd);
  pc.back = enabled ? Resolve(s.bkColor, COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE);
  pc.text = enabled ? Resolve(s.textColor, COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
  pc.line = Resolve(s.lineColor, COLOR_BTNSHADOW);
  pc.linePen = CreatePen(PS_ALTERNATE, 1, pc.line);
  pc.signPen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
  TScopeExit freePens([&] {
    DeleteObject(pc.linePen);
    DeleteObject(pc.signPen);
  });

  // The background goes down first, so that whatever the parent paints at
  // the pre-paint stage (a picture behind the items, say) stays visible.
  RECT view = pc.layout.view;
  HBRUSH back = CreateSolidBrush(pc.back);
  FillRect(dc, &view, back);
  DeleteObject(back);

  NMTVCUSTOMDRAW cd;
  cd.nmcd.hdc = dc;
  GetClientRect(hwnd, &cd.nmcd.rc);
  cd.nmcd.dwDrawStage = CDDS_PREPAINT;
  const LRESULT answer = Notify(hwnd, cd.nmcd.hdr, NM_CUSTOMDRAW);
  if (!IsWindow(hwnd)) return;
  pc.itemNotify = (answer & CDRF_NOTIFYITEMDRAW) != 0;
  if (!(answer & CDRF_SKIPDEFAULT) && s.top) {
    const int h = pc.layout.rowHeight;
    const int firstRow = std::max(0, static_cast<int>(area.top) / h);
    const int lastRow = std::min<int>(static_cast<int>(view.bottom) - 1, area.bottom - 1) / h;
    TTreeItem* item = s.items.ItemAtRow(TopRow(s) + firstRow);
    const int save = SaveDC(dc);
    IntersectClipRect(dc, view.left, view.top, view.right, view.bottom);
    for (int row = firstRow; item && row <= lastRow; ++row) {
      DrawItem(hwnd, s, pc, item, row * h);
      if (!IsWindow(hwnd) || !s.items.Contains(item)) break;
      item = TTreeItems::NextShown(item);
    }
    if (IsWindow(hwnd)) RestoreDC(dc, save);
  }
  if (!IsWindow(hwnd)) return;
  // The bars in the standard scroll-bar colours (not the lighter track of
  // TControlScrollBar::Paint), like the window system's own.
  UpdateBars(s, pc.layout);
  if (pc.layout.vbar) DrawScrollBar(dc, s.vbar.Rect(), true, s.vbar.Info());
  if (pc.layout.hbar) DrawScrollBar(dc, s.hbar.Rect(), false, s.hbar.Info());
  if (pc.layout.vbar && pc.layout.hbar) {
    RECT corner{pc.layout.view.right, pc.layout.view.bottom, cd.nmcd.rc.right, cd.nmcd.rc.bottom};
    FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
  }
  if (answer & CDRF_NOTIFYPOSTPAINT) {
    cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
    Notify(hwnd, cd.nmcd.hdr, NM_CUSTOMDRAW);
  }
}

// --- Drag image -------------------------------------------------------------------------

HIMAGELIST CreateDragImage(HWND hwnd, TTreeState& s, TTreeItem* item) {
  if (!item) return nullptr;
  const String text = TextOf(hwnd, item);
  TMeasureDC m(s.font);
  SIZE size{0, 0};
  if (!text.empty())
    GetTextExtentPoint32(m.Dc(), text.data(), static_cast<int>(text.size()), &size);
  const SIZE image = ImageSize(s.images);
  const int h = std::max<int>(ItemHeight(s), image.cy);
  const int imageWidth = s.images ? image.cx + kImageGap : 0;
  const int w = imageWidth + size.cx + 2 * kLabelPad;
  // The mask colour: a colour no label is drawn in.
  const COLORREF key = RGB(255, 0, 255);
  BITMAPINFO bi;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HGDIOBJ oldFont = SelectObject(dc, FontOf(s));
  RECT all{0, 0, w, h};
  HBRUSH keyBrush = CreateSolidBrush(key);
  FillRect(dc, &all, keyBrush);
  DeleteObject(keyBrush);
  if (s.images && item->image >= 0)
    ImageList_Draw(s.images, item->image, dc, 0, (h - image.cy) / 2, ILD_TRANSPARENT);
  RECT label{imageWidth, 0, w, h};
  FillRect(dc, &label, GetSysColorBrush(COLOR_WINDOW));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  TextOut(dc, imageWidth + kLabelPad, (h - tm.tmHeight) / 2, text.data(),
          static_cast<int>(text.size()));
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteDC(dc);
  HIMAGELIST list = ImageList_Create(w, h, ILC_COLOR32 | ILC_MASK, 1, 0);
  ImageList_AddMasked(list, bitmap, key);
  DeleteObject(bitmap);
  return list;
}

}  // namespace treeview
