// platform/winctrls/TreeViewLabelEdit.cpp
//
// Editing an item's label in place: an edit control over the label that
// grows with its text, and ends on Enter, Escape or the focus leaving,
// asking the parent whether to keep the new text.
#include <algorithm>

#include "platform/draw/Font.h"
#include "platform/win/ControlWindow.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/Window.h"
#include "platform/win/WindowPos.h"
#include "platform/winctrls/Edit.h"
#include "platform/winctrls/TreeViewState.h"

namespace treeview {

// --- Label editing -------------------------------------------------------------------

void EndEdit(HWND hwnd, TTreeState& s, bool cancel) {
  if (!s.edit || s.endingEdit) return;
  s.endingEdit = true;
  HWND edit = s.edit;
  TTreeItem* item = s.editItem;
  const String text = GetWindowText(edit);
  NMTVDISPINFO di;
  di.item.mask = TVIF_TEXT | TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  di.item.hItem = HandleOf(item);
  di.item.state = item ? item->state : 0;
  di.item.lParam = item ? item->lParam : 0;
  String buffer = text;
  di.item.pszText = cancel ? nullptr : buffer.data();
  di.item.cchTextMax = static_cast<int>(buffer.size() + 1);
  const LRESULT accept = Notify(hwnd, di.hdr, TVN_ENDLABELEDIT);
  if (!IsWindow(hwnd)) return;
  if (accept && !cancel && item && s.items.Contains(item) && !item->textCallback) {
    s.items.SetText(item, text);
    item->textWidth = -1;
  }
  const bool hadFocus = GetFocus() == edit;
  s.edit = nullptr;
  s.editItem = nullptr;
  DestroyWindow(edit);
  if (!IsWindow(hwnd)) return;
  if (hadFocus) SetFocus(hwnd);
  s.endingEdit = false;
  if (item && s.items.Contains(item)) InvalidateRow(hwnd, s, item);
}

namespace {

// The editor sends Enter and Escape to the tree instead of its dialog.
LRESULT EditSubclass(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam, HWND tree, WNDPROC old) {
  if (msg == WM_GETDLGCODE)
    return DLGC_WANTALLKEYS | CallWindowProc(old, edit, msg, wParam, lParam);
  if (msg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    if (TTreePtr s = StateOf(tree)) EndEdit(tree, *s, wParam == VK_ESCAPE);
    return 0;
  }
  if (msg == WM_CHAR && (wParam == '\r' || wParam == 0x1B)) return 0;
  return CallWindowProc(old, edit, msg, wParam, lParam);
}

}  // namespace

void FitEditor(HWND hwnd, TTreeState& s) {
  const String text = GetWindowText(s.edit);
  SIZE size{0, 0};
  {
    TMeasureDC m(s.font);
    if (!text.empty())
      GetTextExtentPoint32(m.Dc(), text.data(), static_cast<int>(text.size()), &size);
  }
  RECT r;
  GetWindowRect(s.edit, &r);
  POINT at{r.left, r.top};
  ScreenToClient(hwnd, &at);
  const TLayout l = LayoutOf(hwnd, s);
  const int wanted = std::max<int>(s.editMinWidth, size.cx + 2 * s.indent);
  const int width = std::max<int>(s.editMinWidth, std::min<int>(wanted, l.view.right - at.x));
  if (width != r.right - r.left)
    SetWindowPos(s.edit, nullptr, 0, 0, width, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND EditLabel(HWND hwnd, TTreeState& s, TTreeItem* item) {
  EndEdit(hwnd, s, false);
  if (!IsWindow(hwnd) || !s.items.Contains(item)) return nullptr;
  if (GetFocus() != hwnd) SetFocus(hwnd);
  NMTVDISPINFO di;
  String text = TextOf(hwnd, item);
  di.item.mask = TVIF_TEXT | TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  di.item.hItem = HandleOf(item);
  di.item.state = item->state;
  di.item.lParam = item->lParam;
  di.item.pszText = text.data();
  di.item.cchTextMax = static_cast<int>(text.size() + 1);
  if (Notify(hwnd, di.hdr, TVN_BEGINLABELEDIT)) return nullptr;
  if (!IsWindow(hwnd) || !s.items.Contains(item)) return nullptr;
  ScrollIntoView(hwnd, s, item);
  const TLayout l = LayoutOf(hwnd, s);
  const TItemGeometry g = GeometryOf(hwnd, s, item);
  const int y = static_cast<int>((s.items.RowOf(item) - TopRow(s)) * l.rowHeight);
  const int width = std::max(g.labelRight - g.labelLeft + 2 * s.indent, 4 * s.indent);
  HWND edit = CreateWindowEx(
      0, WC_EDIT, text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, g.labelLeft - 1, y,
      std::min<int>(width, std::max<int>(l.view.right - g.labelLeft + 1, 4 * s.indent)),
      l.rowHeight, hwnd, nullptr, HInstance(), nullptr);
  if (!edit) return nullptr;
  s.editMinWidth =
      std::min<int>(width, std::max<int>(l.view.right - g.labelLeft + 1, 4 * s.indent));
  SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(s)), FALSE);
  WNDPROC old = GetWindowProc(edit);
  SetWindowProc(edit, MakeWndProc([hwnd, old](HWND e, UINT m, WPARAM w, LPARAM p) {
                  return EditSubclass(e, m, w, p, hwnd, old);
                }));
  s.edit = edit;
  s.editItem = item;
  SendMessage(edit, EM_SETSEL, 0, -1);
  ShowWindow(edit, SW_SHOW);
  SetFocus(edit);
  return edit;
}

}  // namespace treeview
