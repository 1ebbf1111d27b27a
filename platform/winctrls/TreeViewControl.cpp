// platform/winctrls/TreeViewControl.cpp
//
// The tree-view control (TreeView.h). Its state lives in the window's
// control slot; handlers hold a reference to it, because a notification
// sent to the parent may destroy the window while the handler still runs,
// and they look again after every notification.
//
// The rows are those of TTreeItems; the control remembers the item shown
// in the top row rather than a row number, so inserting or deleting above
// it keeps what the user looks at in place.
//
// This file keeps the items, the notifications, expanding and selecting,
// and routes the messages; the other parts of the control (layout,
// scrolling, painting, input, label editing) are in the TreeView*.cpp
// files beside it, around the state of TreeViewState.h.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/rtl/StringUtils.h"
#include "platform/win/ControlWindow.h"
#include "platform/win/Cursor.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Paint.h"
#include "platform/win/Timer.h"
#include "platform/win/Window.h"
#include "platform/win/WindowPos.h"
#include "platform/win/WindowSystemState.h"
#include "platform/winctrls/Edit.h"
#include "platform/winctrls/ScrollBarDrawing.h"
#include "platform/winctrls/TreeViewState.h"

namespace treeview {

namespace {

// What the window system calls when the window lets go of its state.
void ReleaseTreeState(TTreeState* s) {
  if (s->holds > 0)
    s->orphaned = true;
  else
    delete s;
}

}  // namespace

TTreePtr StateOf(HWND hwnd) {
  TWindowEntry* w = Kernel().Find(hwnd);
  return TTreePtr(w ? static_cast<TTreeState*>(w->controlState.get()) : nullptr);
}

DWORD StyleOf(HWND hwnd) {
  return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
}

HTREEITEM HandleOf(const TTreeItem* item) {
  return reinterpret_cast<HTREEITEM>(const_cast<TTreeItem*>(item));
}

namespace {

// The item a handle names, or nullptr for anything that is not a live item.
TTreeItem* ItemOf(TTreeState& s, HTREEITEM h) {
  auto* item = reinterpret_cast<TTreeItem*>(h);
  return s.items.Contains(item) ? item : nullptr;
}

// The children flag as an item keeps it: the two callbacks as they are,
// any other number as whether there are children.
std::int8_t ChildrenFlag(int value) {
  if (value == I_CHILDRENCALLBACK || value == kAutoChildren) return static_cast<std::int8_t>(value);
  return value != 0 ? 1 : 0;
}

}  // namespace

// --- Notifications -------------------------------------------------------------

LRESULT Notify(HWND hwnd, NMHDR& hdr, UINT code) {
  hdr.hwndFrom = hwnd;
  hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
  hdr.code = code;
  HWND parent = GetParent(hwnd);
  if (!parent) return 0;
  return SendMessage(parent, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

LRESULT NotifyCode(HWND hwnd, UINT code) {
  NMHDR hdr;
  return Notify(hwnd, hdr, code);
}

namespace {

void FillNotifyItem(TVITEM& tv, const TTreeItem* item) {
  tv.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  tv.hItem = HandleOf(item);
  if (!item) return;
  tv.state = item->state;
  tv.stateMask = 0xFFFF;
  tv.lParam = item->lParam;
}

}  // namespace

LRESULT NotifyTree(HWND hwnd, UINT code, UINT action, const TTreeItem* oldItem,
                   const TTreeItem* newItem, POINT pt) {
  NMTREEVIEW nm;
  nm.action = action;
  FillNotifyItem(nm.itemOld, oldItem);
  FillNotifyItem(nm.itemNew, newItem);
  nm.ptDrag = pt;
  return Notify(hwnd, nm.hdr, code);
}

void AskDispInfo(HWND hwnd, TTreeItem* item, UINT mask, TVITEM& out, char* buffer) {
  NMTVDISPINFO di;
  di.item.mask = mask;
  di.item.hItem = HandleOf(item);
  di.item.state = item->state;
  di.item.lParam = item->lParam;
  di.item.pszText = buffer;
  di.item.cchTextMax = kDispTextMax;
  if (buffer) buffer[0] = 0;
  Notify(hwnd, di.hdr, TVN_GETDISPINFO);
  out = di.item;
  if ((di.item.mask & TVIF_DI_SETITEM)) {
    TTreePtr s = StateOf(hwnd);
    if (!s || !s->items.Contains(item)) return;
    if ((mask & TVIF_TEXT) && di.item.pszText) {
      s->items.SetText(item, di.item.pszText);
      item->textCallback = false;
      item->textWidth = -1;
    }
    if (mask & TVIF_IMAGE) item->image = di.item.iImage;
    if (mask & TVIF_SELECTEDIMAGE) item->selectedImage = di.item.iSelectedImage;
    if (mask & TVIF_CHILDREN) item->children = ChildrenFlag(di.item.cChildren);
  }
}

String TextOf(HWND hwnd, TTreeItem* item) {
  if (!item->textCallback) return String(TTreeItems::Text(item));
  char buffer[kDispTextMax];
  TVITEM out;
  AskDispInfo(hwnd, item, TVIF_TEXT, out, buffer);
  if (!out.pszText || out.pszText == LPSTR_TEXTCALLBACK) return String();
  return String(out.pszText, strnlen(out.pszText, out.pszText == buffer ? kDispTextMax : SIZE_MAX));
}

bool HasChildren(HWND hwnd, TTreeItem* item) {
  if (item->children == kAutoChildren) return item->first != nullptr;
  if (item->children != I_CHILDRENCALLBACK) return item->children != 0 || item->first;
  if (item->first) return true;
  TVITEM out;
  AskDispInfo(hwnd, item, TVIF_CHILDREN, out, nullptr);
  return out.cChildren != 0;
}

// --- Expanding ---------------------------------------------------------------------

namespace {

void DeleteItem(HWND hwnd, TTreeState& s, TTreeItem* item);

}  // namespace

bool Expand(HWND hwnd, TTreeState& s, TTreeItem* item, UINT code, bool notify) {
  UINT action = code & TVE_ACTIONMASK;
  if (action == TVE_TOGGLE) action = item->Expanded() ? TVE_COLLAPSE : TVE_EXPAND;
  if (action == TVE_EXPAND) {
    if (item->Expanded()) return false;
    if (!HasChildren(hwnd, item)) return false;
    notify = notify || !(item->state & TVIS_EXPANDEDONCE);
    if (notify && NotifyTree(hwnd, TVN_ITEMEXPANDING, TVE_EXPAND, nullptr, item)) return false;
    if (!IsWindow(hwnd) || !s.items.Contains(item)) return false;
    s.items.SetExpanded(item, true);
    item->state |= TVIS_EXPANDEDONCE;
  } else if (action == TVE_COLLAPSE) {
    const bool reset = (code & TVE_COLLAPSERESET) != 0;
    if (!item->Expanded() && !reset) return false;
    if (item->Expanded() && notify &&
        NotifyTree(hwnd, TVN_ITEMEXPANDING, TVE_COLLAPSE, nullptr, item))
      return false;
    if (!IsWindow(hwnd) || !s.items.Contains(item)) return false;
    // The selection and the top row leave the hidden children.
    if (s.selected && s.selected != item && TTreeItems::IsInside(s.selected, item))
      SelectItem(hwnd, s, item, TVC_UNKNOWN);
    if (!IsWindow(hwnd) || !s.items.Contains(item)) return false;
    if (s.top && s.top != item && TTreeItems::IsInside(s.top, item)) s.top = item;
    s.items.SetExpanded(item, false);
    if (reset) {
      while (item->first) DeleteItem(hwnd, s, item->first);
      item->state &= ~TVIS_EXPANDEDONCE;
    }
  } else {
    return false;
  }
  ClampTop(hwnd, s);
  InvalidateRow(hwnd, s, item, true);
  InvalidateBars(hwnd, s);
  if (notify) NotifyTree(hwnd, TVN_ITEMEXPANDED, action, nullptr, item);
  return true;
}

namespace {

void ExpandAncestors(HWND hwnd, TTreeState& s, TTreeItem* item) {
  std::vector<TTreeItem*> chain;
  for (TTreeItem* p = item->parent; p && !s.items.IsRoot(p); p = p->parent)
    if (!p->Expanded()) chain.push_back(p);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!s.items.Contains(*it)) return;
    Expand(hwnd, s, *it, TVE_EXPAND, false);
  }
}

}  // namespace

// --- Selection ---------------------------------------------------------------------

namespace {

void SetSelectedFlag(TTreeItem* item, bool on) {
  if (item) item->state = on ? (item->state | TVIS_SELECTED) : (item->state & ~TVIS_SELECTED);
}

}  // namespace

void SelectItem(HWND hwnd, TTreeState& s, TTreeItem* item, UINT action) {
  TTreeItem* old = s.selected;
  if (item == old) {
    if (item) ScrollIntoView(hwnd, s, item);
    return;
  }
  if (NotifyTree(hwnd, TVN_SELCHANGING, action, old, item)) return;
  if (!IsWindow(hwnd)) return;
  if (old && !s.items.Contains(old)) old = nullptr;
  if (item && !s.items.Contains(item)) return;
  SetSelectedFlag(old, false);
  InvalidateRow(hwnd, s, old);
  s.selected = item;
  SetSelectedFlag(item, true);
  if (item) {
    ExpandAncestors(hwnd, s, item);
    if (!IsWindow(hwnd) || s.selected != item) return;
    ScrollIntoView(hwnd, s, item);
    InvalidateRow(hwnd, s, item);
  }
  NotifyTree(hwnd, TVN_SELCHANGED, action, old, item);
}

void SetDropHighlight(HWND hwnd, TTreeState& s, TTreeItem* item) {
  if (item == s.drop) return;
  if (s.drop) {
    s.drop->state &= ~TVIS_DROPHILITED;
    InvalidateRow(hwnd, s, s.drop);
  }
  s.drop = item;
  if (item) {
    item->state |= TVIS_DROPHILITED;
    InvalidateRow(hwnd, s, item);
  }
  // The selection is drawn plainly while something else is the drop target.
  InvalidateRow(hwnd, s, s.selected);
}

// --- Items ---------------------------------------------------------------------------

namespace {

void ApplyItem(TTreeState& s, TTreeItem* item, const TVITEM& tv) {
  if (tv.mask & TVIF_TEXT) {
    item->textCallback = tv.pszText == LPSTR_TEXTCALLBACK;
    s.items.SetText(item, (tv.pszText && !item->textCallback) ? tv.pszText : "");
    item->textWidth = -1;
  }
  if (tv.mask & TVIF_IMAGE) item->image = tv.iImage;
  if (tv.mask & TVIF_SELECTEDIMAGE) item->selectedImage = tv.iSelectedImage;
  if (tv.mask & TVIF_PARAM) item->lParam = tv.lParam;
  if (tv.mask & TVIF_CHILDREN) item->children = ChildrenFlag(tv.cChildren);
  if (tv.mask & TVIF_STATE) {
    // Expansion, selection and drop highlight have their own bookkeeping.
    const UINT own = TVIS_EXPANDED | TVIS_SELECTED | TVIS_DROPHILITED;
    const UINT mask = tv.stateMask & ~own;
    item->state = (item->state & ~mask) | (tv.state & mask);
    if (tv.stateMask & TVIS_EXPANDED) s.items.SetExpanded(item, (tv.state & TVIS_EXPANDED) != 0);
    if (tv.stateMask & TVIS_SELECTED) SetSelectedFlag(item, (tv.state & TVIS_SELECTED) != 0);
  }
}

int CompareLabels(std::string_view a, std::string_view b) {
  return AnsiCompareText(a, b);
}

TTreeItem* InsertItem(HWND hwnd, TTreeState& s, const TVINSERTSTRUCT* is) {
  if (!is) return nullptr;
  TTreeItem* parent = s.items.Root();
  if (is->hParent && is->hParent != TVI_ROOT) {
    parent = ItemOf(s, is->hParent);
    if (!parent) return nullptr;
  }
  // Nothing new under what is going.
  if (s.deleting && TTreeItems::IsInside(parent, s.deleting)) return nullptr;
  TTreeItem* after = parent->last;
  if (is->hInsertAfter == TVI_FIRST) {
    after = nullptr;
  } else if (is->hInsertAfter == TVI_SORT) {
    const String text =
        (is->item.mask & TVIF_TEXT) && is->item.pszText && is->item.pszText != LPSTR_TEXTCALLBACK
            ? String(is->item.pszText)
            : String();
    // The children are in order when they were all inserted so: a search
    // down the sibling tree finds the place without walking the list.
    after = TTreeItems::LastBefore(parent, [&text](const TTreeItem* c) {
      return CompareLabels(TTreeItems::Text(c), text) <= 0;
    });
  } else if (TTreeItem* sibling = ItemOf(s, is->hInsertAfter);
             sibling && sibling->parent == parent) {
    after = sibling;
  }
  const bool parentHadButton = parent->first != nullptr;
  TTreeItem* item = s.items.Insert(parent, after);
  if (!item) return nullptr;
  item->children = kAutoChildren;
  ApplyItem(s, item, is->item);
  if (is->markParent && !s.items.IsRoot(parent)) parent->children = ChildrenFlag(1);
  if (!s.top) s.top = s.items.ItemAtRow(0);
  // Drawing held back: all is repainted once when it comes back.
  if (!IsRedrawEnabled(hwnd)) return item;
  if (s.items.IsShown(item)) {
    InvalidateRow(hwnd, s, item, true);
    InvalidateBars(hwnd, s);
  } else if (!parentHadButton && !s.items.IsRoot(parent)) {
    InvalidateRow(hwnd, s, parent);  // its button appears
  }
  return item;
}

// Items of the subtree of `item` (or of the whole tree, for the root) in
// the order their deletion is reported: children before their parent.
std::vector<TTreeItem*> DeletionOrder(TTreeItems& items, TTreeItem* item) {
  std::vector<TTreeItem*> order;
  if (items.IsRoot(item)) order.reserve(items.Count());
  std::vector<TTreeItem*> stack{item};
  // Pre-order with the children reversed, then reversed: each parent after its children.
  while (!stack.empty()) {
    TTreeItem* it = stack.back();
    stack.pop_back();
    if (!items.IsRoot(it)) order.push_back(it);
    for (TTreeItem* c = it->first; c; c = c->next) stack.push_back(c);
  }
  std::reverse(order.begin(), order.end());
  return order;
}

// Reports the deletion of the subtree of `item` (the root: every item),
// its items staying in place meanwhile. False when the window went.
bool ReportDeletion(HWND hwnd, TTreeState& s, TTreeItem* item) {
  if (!s.notifyDeletions) return true;
  TTreeItem* const outer = std::exchange(s.deleting, item);
  bool alive = true;
  if (!item->first && !s.items.IsRoot(item)) {  // a leaf, the common case: no list
    NotifyTree(hwnd, TVN_DELETEITEM, 0, item, nullptr);
    s.deleting = outer;
    return IsWindow(hwnd) != FALSE;
  }
  const std::vector<TTreeItem*> order = DeletionOrder(s.items, item);
  for (TTreeItem* it : order) {
    if (!s.items.Contains(it)) continue;
    NotifyTree(hwnd, TVN_DELETEITEM, 0, it, nullptr);
    if (!(alive = IsWindow(hwnd) != FALSE)) break;
  }
  s.deleting = outer;
  return alive;
}

// Forgets every reference into the subtree of `item` before it goes.
void ForgetSubtree(HWND hwnd, TTreeState& s, TTreeItem* item) {
  const auto inside = [item](const TTreeItem* it) { return it && TTreeItems::IsInside(it, item); };
  if (inside(s.selected)) {
    SetSelectedFlag(s.selected, false);
    s.selected = nullptr;
  }
  if (inside(s.top)) s.top = item->next ? item->next : s.items.PrevShown(item);
  if (inside(s.drop)) s.drop = nullptr;
  if (inside(s.hot)) s.hot = nullptr;
  if (inside(s.downItem)) {
    s.downItem = nullptr;
    s.tracking = s.rightTracking = false;
  }
  if (inside(s.tipItem)) HideTip(hwnd, s);
  if (inside(s.tipDismissed)) s.tipDismissed = nullptr;
}

void DeleteDeferred(HWND hwnd, TTreeState& s);

void DeleteItem(HWND hwnd, TTreeState& s, TTreeItem* item) {
  if (!s.items.Contains(item)) return;
  if (s.deleting) {
    // Going already; anything else after the subtree being reported.
    if (!TTreeItems::IsInside(item, s.deleting)) s.deferred.push_back(HandleOf(item));
    return;
  }
  // The selection leaves the subtree once, before anything in it goes, for
  // the next sibling, else the previous one, else the parent.
  if (s.selected && TTreeItems::IsInside(s.selected, item)) {
    TTreeItem* next = item->next ? item->next : item->prev;
    if (!next && !s.items.IsRoot(item->parent)) next = item->parent;
    SelectItem(hwnd, s, next, TVC_UNKNOWN);
    if (!IsWindow(hwnd) || !s.items.Contains(item)) return;
  }
  if (s.editItem && TTreeItems::IsInside(s.editItem, item)) EndEdit(hwnd, s, true);
  if (!IsWindow(hwnd) || !s.items.Contains(item)) return;
  if (!ReportDeletion(hwnd, s, item)) return;
  // An edit a handler started meanwhile ends before its item goes.
  if (s.editItem && s.items.Contains(item) && TTreeItems::IsInside(s.editItem, item))
    EndEdit(hwnd, s, true);
  if (!IsWindow(hwnd) || !s.items.Contains(item)) return;
  const bool shown = s.items.IsShown(item);
  if (shown) InvalidateRow(hwnd, s, item, true);
  // Refused selection changes leave nothing selected rather than a deleted item.
  ForgetSubtree(hwnd, s, item);
  TTreeItem* parent = item->parent;
  s.items.Remove(item);
  if (!s.items.IsRoot(parent) && !parent->first) {
    InvalidateRow(hwnd, s, parent);  // its button goes
  }
  if (!s.top || !s.items.Contains(s.top)) s.top = s.items.ItemAtRow(0);
  if (shown) {
    ClampTop(hwnd, s);
    InvalidateBars(hwnd, s);
  }
  DeleteDeferred(hwnd, s);
}

void DeleteAll(HWND hwnd, TTreeState& s) {
  if (s.deleting) {
    s.deferred.push_back(nullptr);
    return;
  }
  if (s.selected) {
    SelectItem(hwnd, s, nullptr, TVC_UNKNOWN);
    if (!IsWindow(hwnd)) return;
  }
  if (s.editItem) EndEdit(hwnd, s, true);
  if (!IsWindow(hwnd)) return;
  if (!ReportDeletion(hwnd, s, s.items.Root())) return;
  if (s.editItem) EndEdit(hwnd, s, true);
  if (!IsWindow(hwnd)) return;
  ForgetSubtree(hwnd, s, s.items.Root());
  s.top = nullptr;
  s.items.Clear();
  s.deferred.clear();
  s.scrollX = 0;
  s.extent = 0;
  InvalidateRect(hwnd, nullptr, TRUE);
}

void DeleteDeferred(HWND hwnd, TTreeState& s) {
  while (!s.deferred.empty() && IsWindow(hwnd)) {
    const HTREEITEM h = s.deferred.front();
    s.deferred.erase(s.deferred.begin());
    if (!h)
      DeleteAll(hwnd, s);
    else if (TTreeItem* item = ItemOf(s, h))
      DeleteItem(hwnd, s, item);
  }
}

void SortChildren(HWND hwnd, TTreeState& s, TTreeItem* parent, bool recurse,
                  const std::function<bool(const TTreeItem*, const TTreeItem*)>& less) {
  std::vector<TTreeItem*> order;
  order.reserve(static_cast<size_t>(parent->childCount));
  for (TTreeItem* c = parent->first; c; c = c->next) order.push_back(c);
  std::stable_sort(order.begin(), order.end(), less);
  s.items.Arrange(parent, order);
  if (recurse)
    for (TTreeItem* c : order)
      if (c->first) SortChildren(hwnd, s, c, true, less);
}

BOOL GetItem(TTreeState& s, TVITEM* tv) {
  if (!tv) return FALSE;
  TTreeItem* item = ItemOf(s, tv->hItem);
  if (!item) return FALSE;
  if (tv->mask & TVIF_TEXT) {
    if (item->textCallback) {
      tv->pszText = LPSTR_TEXTCALLBACK;
    } else if (tv->pszText && tv->cchTextMax > 0) {
      const std::string_view text = TTreeItems::Text(item);
      const size_t n = std::min(text.size(), static_cast<size_t>(tv->cchTextMax - 1));
      std::memcpy(tv->pszText, text.data(), n);
      tv->pszText[n] = 0;
    }
  }
  if (tv->mask & TVIF_IMAGE) tv->iImage = item->image;
  if (tv->mask & TVIF_SELECTEDIMAGE) tv->iSelectedImage = item->selectedImage;
  if (tv->mask & TVIF_PARAM) tv->lParam = item->lParam;
  if (tv->mask & TVIF_STATE) {
    UINT state = item->state;
    if (item == s.selected && s.focused) state |= TVIS_FOCUSED;
    tv->state = state & (tv->stateMask ? tv->stateMask : 0xFFFFu);
  }
  if (tv->mask & TVIF_CHILDREN)
    tv->cChildren = item->children == kAutoChildren ? (item->first ? 1 : 0) : item->children;
  return TRUE;
}

HTREEITEM GetNextItem(TTreeState& s, UINT code, HTREEITEM h) {
  TTreeItem* item = (h == nullptr || h == TVI_ROOT) ? nullptr : ItemOf(s, h);
  switch (code & 0x0F) {
    case TVGN_ROOT:
      return HandleOf(s.items.Root()->first);
    case TVGN_CARET:
      return HandleOf(s.selected);
    case TVGN_DROPHILITE:
      return HandleOf(s.drop);
    case TVGN_FIRSTVISIBLE:
      return HandleOf(s.top);
    case TVGN_LASTVISIBLE:
      return HandleOf(s.items.LastShown());
    case TVGN_CHILD:
      if (!h || h == TVI_ROOT) return HandleOf(s.items.Root()->first);
      return item ? HandleOf(item->first) : nullptr;
  }
  if (!item) return nullptr;
  switch (code & 0x0F) {
    case TVGN_NEXT:
      return HandleOf(item->next);
    case TVGN_PREVIOUS:
      return HandleOf(item->prev);
    case TVGN_PARENT:
      return s.items.IsRoot(item->parent) ? nullptr : HandleOf(item->parent);
    case TVGN_NEXTVISIBLE:
      return s.items.IsShown(item) ? HandleOf(TTreeItems::NextShown(item)) : nullptr;
    case TVGN_PREVIOUSVISIBLE:
      return s.items.IsShown(item) ? HandleOf(s.items.PrevShown(item)) : nullptr;
  }
  return nullptr;
}

}  // namespace

// --- Message handlers --------------------------------------------------------------------
//
// One per message (or family of messages); TreeMessage below only routes.

namespace {

LRESULT OnCreate(HWND hwnd, TTreeState& s) {
  if (!(StyleOf(hwnd) & TVS_NOTOOLTIPS)) {
    s.ownTips = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               0, 0, 0, 0, hwnd, nullptr, HInstance(), nullptr);
    UseTips(hwnd, s, s.ownTips);
  }
  return 0;
}

LRESULT OnDestroy(HWND hwnd, TTreeState& s) {
  KillTimer(hwnd, kEditTimer);
  EndEdit(hwnd, s, true);
  DeleteAll(hwnd, s);
  HideTip(hwnd, s);
  s.tips = nullptr;
  if (s.ownTips) DestroyWindow(std::exchange(s.ownTips, nullptr));
  return 0;
}

// WM_PAINT: into the DC given in wParam (all of the client area), or
// between BeginPaint and EndPaint.
LRESULT OnPaint(HWND hwnd, WPARAM wParam) {
  if (wParam) {
    RECT all;
    GetClientRect(hwnd, &all);
    Paint(hwnd, reinterpret_cast<HDC>(wParam), all);
    return 0;
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  Paint(hwnd, dc, ps.rcPaint);
  EndPaint(hwnd, &ps);
  return 0;
}

LRESULT OnSetFont(HWND hwnd, TTreeState& s, WPARAM wParam, LPARAM lParam) {
  s.font = reinterpret_cast<HFONT>(wParam);
  ForgetMeasures(s);
  if (LOWORD(static_cast<UINT_PTR>(lParam))) InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

LRESULT OnSetRedraw(HWND hwnd, TTreeState& s, WPARAM wParam, LPARAM lParam) {
  const LRESULT r = DefWindowProc(hwnd, WM_SETREDRAW, wParam, lParam);
  if (wParam) {
    ClampTop(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  return r;
}

// WM_SIZE, WM_STYLECHANGED, WM_ENABLE: everything may look different.
LRESULT OnReshape(HWND hwnd, TTreeState& s) {
  ClampTop(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

LRESULT OnSetFocus(HWND hwnd, TTreeState& s) {
  s.focused = true;
  InvalidateRow(hwnd, s, s.selected);
  NotifyCode(hwnd, NM_SETFOCUS);
  return 0;
}

LRESULT OnKillFocus(HWND hwnd, TTreeState& s) {
  s.focused = false;
  HideTip(hwnd, s);
  if (IsWindow(hwnd)) InvalidateRow(hwnd, s, s.selected);
  NotifyCode(hwnd, NM_KILLFOCUS);
  return 0;
}

LRESULT OnKeyDown(HWND hwnd, TTreeState& s, WPARAM wParam) {
  KeyDown(hwnd, s, static_cast<UINT>(wParam));
  return 0;
}

LRESULT OnChar(HWND hwnd, TTreeState& s, WPARAM wParam) {
  const WPARAM swallow = std::exchange(s.swallowChar, 0);
  if (wParam == swallow) return 0;
  if (wParam >= 0x20 && wParam != 0x7F) TypeAhead(hwnd, s, static_cast<char32_t>(wParam));
  return 0;
}

LRESULT OnButtonDown(HWND hwnd, TTreeState& s, LPARAM lParam, bool right) {
  ButtonDown(hwnd, s, PointFromLParam(lParam), right);
  return 0;
}

LRESULT OnMouseMove(HWND hwnd, TTreeState& s, LPARAM lParam) {
  MouseMove(hwnd, s, PointFromLParam(lParam));
  return 0;
}

LRESULT OnButtonUp(HWND hwnd, TTreeState& s, LPARAM lParam, bool right) {
  ButtonUp(hwnd, s, PointFromLParam(lParam), right);
  return 0;
}

LRESULT OnDoubleClick(HWND hwnd, TTreeState& s, LPARAM lParam) {
  DoubleClick(hwnd, s, PointFromLParam(lParam));
  return 0;
}

LRESULT OnCaptureChanged(HWND hwnd, TTreeState& s, LPARAM lParam) {
  if (reinterpret_cast<HWND>(lParam) != hwnd) {
    s.tracking = s.rightTracking = false;
    StopBar(hwnd, s);
    s.downItem = nullptr;
  }
  return 0;
}

LRESULT OnMouseWheel(HWND hwnd, TTreeState& s, WPARAM wParam) {
  const int lines = -GET_WHEEL_DELTA_WPARAM(wParam) * kWheelLines / 120;
  SetTopRow(hwnd, s, TopRow(s) + lines);
  return 0;
}

// The tip watch: puts the tip away once the pointer is over neither the
// tree nor the tip.
void TipTimer(HWND hwnd, TTreeState& s) {
  POINT pt;
  GetCursorPos(&pt);
  const HWND under = WindowFromPoint(pt);
  if (!s.tipItem)
    KillTimer(hwnd, kTipTimer);
  else if (under != hwnd && under != s.tips)
    HideTip(hwnd, s);
}

LRESULT OnTimer(HWND hwnd, TTreeState& s, WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case kTipTimer:
      TipTimer(hwnd, s);
      return 0;
    case kScrollTimer:
      if (s.barRepeat >= 0)
        BarRepeat(hwnd, s);
      else
        KillTimer(hwnd, kScrollTimer);
      return 0;
    case kEditTimer:
      KillTimer(hwnd, kEditTimer);
      if (s.selected && GetFocus() == hwnd) EditLabel(hwnd, s, s.selected);
      return 0;
  }
  return DefWindowProc(hwnd, WM_TIMER, wParam, lParam);
}

// WM_VSCROLL, WM_HSCROLL: an editor open ends (keeping its text) first.
LRESULT OnScroll(HWND hwnd, TTreeState& s, WPARAM wParam, bool vertical) {
  if (s.edit) EndEdit(hwnd, s, false);
  if (vertical)
    ScrollVert(hwnd, s, LOWORD(wParam), HIWORD(wParam));
  else
    ScrollHorz(hwnd, s, LOWORD(wParam), HIWORD(wParam));
  return 0;
}

LRESULT OnCommand(HWND hwnd, TTreeState& s, WPARAM wParam, LPARAM lParam) {
  if (s.edit && reinterpret_cast<HWND>(lParam) == s.edit) {
    if (HIWORD(wParam) == EN_KILLFOCUS) EndEdit(hwnd, s, false);
    if (HIWORD(wParam) == EN_CHANGE) FitEditor(hwnd, s);
  }
  return 0;
}

LRESULT OnNotify(HWND hwnd, TTreeState& s, LPARAM lParam) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (hdr && s.tips && hdr->hwndFrom == s.tips &&
      (hdr->code == TTN_NEEDTEXTA || hdr->code == TTN_NEEDTEXTW))
    return AnswerTip(hwnd, s, hdr);
  return 0;
}

LRESULT OnInsertItem(HWND hwnd, TTreeState& s, LPARAM lParam) {
  return reinterpret_cast<LRESULT>(
      InsertItem(hwnd, s, reinterpret_cast<const TVINSERTSTRUCT*>(lParam)));
}

LRESULT OnDeleteItem(HWND hwnd, TTreeState& s, LPARAM lParam) {
  const auto h = reinterpret_cast<HTREEITEM>(lParam);
  if (!h || h == TVI_ROOT) {
    DeleteAll(hwnd, s);
    return TRUE;
  }
  TTreeItem* item = ItemOf(s, h);
  if (!item) return FALSE;
  DeleteItem(hwnd, s, item);
  return TRUE;
}

LRESULT OnExpand(HWND hwnd, TTreeState& s, WPARAM wParam, LPARAM lParam) {
  TTreeItem* item = ItemOf(s, reinterpret_cast<HTREEITEM>(lParam));
  if (!item) return FALSE;
  return Expand(hwnd, s, item, static_cast<UINT>(wParam), false) ? TRUE : FALSE;
}

// TVM_GETITEMRECT: the item's handle comes in the rectangle itself.
LRESULT OnGetItemRect(HWND hwnd, TTreeState& s, WPARAM wParam, LPARAM lParam) {
  auto* r = reinterpret_cast<RECT*>(lParam);
  if (!r) return FALSE;
  HTREEITEM h;
  std::memcpy(&h, r, sizeof h);
  TTreeItem* item = ItemOf(s, h);
  if (!item || !s.items.IsShown(item)) return FALSE;
  const TLayout l = LayoutOf(hwnd, s);
  const int y = static_cast<int>((s.items.RowOf(item) - TopRow(s)) * l.rowHeight);
  if (wParam) {
    const TItemGeometry g = GeometryOf(hwnd, s, item);
    *r = RECT{g.labelLeft, y, g.labelRight, y + l.rowHeight};
  } else {
    *r = RECT{0, y, l.view.right, y + l.rowHeight};
  }
  return TRUE;
}

LRESULT OnSetIndent(HWND hwnd, TTreeState& s, WPARAM wParam) {
  s.indent = std::max(kMinIndent, static_cast<int>(wParam));
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

LRESULT OnSetImageList(HWND hwnd, TTreeState& s, WPARAM wParam, LPARAM lParam) {
  HIMAGELIST& slot = wParam == TVSIL_STATE ? s.stateImages : s.images;
  HIMAGELIST old = slot;
  slot = reinterpret_cast<HIMAGELIST>(lParam);
  ForgetMeasures(s);
  ClampTop(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
  return reinterpret_cast<LRESULT>(old);
}

LRESULT OnGetNextItem(TTreeState& s, WPARAM wParam, LPARAM lParam) {
  return reinterpret_cast<LRESULT>(
      GetNextItem(s, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam)));
}

LRESULT OnSelectItem(HWND hwnd, TTreeState& s, WPARAM wParam, LPARAM lParam) {
  const auto h = reinterpret_cast<HTREEITEM>(lParam);
  TTreeItem* item = ItemOf(s, h);
  if (h && !item) return FALSE;
  switch (wParam & 0x0F) {
    case TVGN_CARET:
      SelectItem(hwnd, s, item, TVC_UNKNOWN);
      return IsWindow(hwnd) && s.selected == item;
    case TVGN_DROPHILITE:
      SetDropHighlight(hwnd, s, item);
      return TRUE;
    case TVGN_FIRSTVISIBLE:
      if (!item) return FALSE;
      ExpandAncestors(hwnd, s, item);
      if (!IsWindow(hwnd) || !s.items.Contains(item)) return FALSE;
      SetTopRow(hwnd, s, s.items.RowOf(item));
      return TRUE;
  }
  return FALSE;
}

LRESULT OnSetItem(HWND hwnd, TTreeState& s, LPARAM lParam) {
  const auto* tv = reinterpret_cast<const TVITEM*>(lParam);
  TTreeItem* item = tv ? ItemOf(s, tv->hItem) : nullptr;
  if (!item) return FALSE;
  const bool wasExpanded = item->Expanded();
  ApplyItem(s, item, *tv);
  if (item->Expanded() != wasExpanded) {
    ClampTop(hwnd, s);
    InvalidateRow(hwnd, s, item, true);
    InvalidateBars(hwnd, s);
  } else {
    InvalidateRow(hwnd, s, item);
  }
  return TRUE;
}

LRESULT OnEditLabel(HWND hwnd, TTreeState& s, LPARAM lParam) {
  TTreeItem* item = ItemOf(s, reinterpret_cast<HTREEITEM>(lParam));
  return item ? reinterpret_cast<LRESULT>(EditLabel(hwnd, s, item)) : 0;
}

LRESULT OnEndEditLabelNow(HWND hwnd, TTreeState& s, WPARAM wParam) {
  if (!s.edit) return FALSE;
  EndEdit(hwnd, s, wParam != 0);
  return TRUE;
}

LRESULT OnHitTest(HWND hwnd, TTreeState& s, LPARAM lParam) {
  auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
  if (!info) return 0;
  TTreeItem* item = HitTest(hwnd, s, info->pt, info->flags);
  info->hItem = HandleOf(item);
  return reinterpret_cast<LRESULT>(info->hItem);
}

LRESULT OnCreateDragImage(HWND hwnd, TTreeState& s, LPARAM lParam) {
  return reinterpret_cast<LRESULT>(
      CreateDragImage(hwnd, s, ItemOf(s, reinterpret_cast<HTREEITEM>(lParam))));
}

// TVM_SORTCHILDREN (by label) and TVM_SORTCHILDRENCB (by the caller's
// comparison).
LRESULT OnSortChildren(HWND hwnd, TTreeState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  TTreeItem* parent = nullptr;
  std::function<bool(const TTreeItem*, const TTreeItem*)> less;
  if (msg == TVM_SORTCHILDREN) {
    const auto h = reinterpret_cast<HTREEITEM>(lParam);
    parent = (!h || h == TVI_ROOT) ? s.items.Root() : ItemOf(s, h);
    less = [](const TTreeItem* a, const TTreeItem* b) {
      return CompareLabels(TTreeItems::Text(a), TTreeItems::Text(b)) < 0;
    };
  } else {
    const auto* cb = reinterpret_cast<const TVSORTCB*>(lParam);
    if (!cb || !cb->lpfnCompare) return FALSE;
    parent = (!cb->hParent || cb->hParent == TVI_ROOT) ? s.items.Root() : ItemOf(s, cb->hParent);
    less = [cb](const TTreeItem* a, const TTreeItem* b) {
      return cb->lpfnCompare(a->lParam, b->lParam, cb->lParam) < 0;
    };
  }
  if (!parent) return FALSE;
  SortChildren(hwnd, s, parent, wParam != 0, less);
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

LRESULT OnEnsureVisible(HWND hwnd, TTreeState& s, LPARAM lParam) {
  TTreeItem* item = ItemOf(s, reinterpret_cast<HTREEITEM>(lParam));
  if (!item) return FALSE;
  ExpandAncestors(hwnd, s, item);
  if (!IsWindow(hwnd) || !s.items.Contains(item)) return FALSE;
  ScrollIntoView(hwnd, s, item);
  return TRUE;
}

LRESULT OnGetISearchString(TTreeState& s, LPARAM lParam) {
  if (auto* out = reinterpret_cast<LPSTR>(lParam))
    std::memcpy(out, s.search.c_str(), s.search.size() + 1);
  return static_cast<LRESULT>(s.search.size());
}

LRESULT OnSetToolTips(HWND hwnd, TTreeState& s, WPARAM wParam) {
  HideTip(hwnd, s);
  HWND old = s.tips;
  UseTips(hwnd, s, reinterpret_cast<HWND>(wParam));
  return reinterpret_cast<LRESULT>(old);
}

LRESULT OnSetItemHeight(HWND hwnd, TTreeState& s, WPARAM wParam) {
  const int old = ItemHeight(s);
  const int h = static_cast<int>(static_cast<short>(LOWORD(wParam)));
  s.customHeight = h > 0 ? h : -1;
  ClampTop(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
  return old;
}

// A colour as the TVM_GET...COLOR messages give it: -1 for none.
LRESULT ColorResult(COLORREF c) {
  return c == CLR_NONE ? static_cast<LRESULT>(-1) : static_cast<LRESULT>(c);
}

// TVM_SETBKCOLOR, TVM_SETTEXTCOLOR, TVM_SETLINECOLOR: the old colour.
LRESULT OnSetColor(HWND hwnd, TTreeState& s, UINT msg, LPARAM lParam) {
  COLORREF& slot = msg == TVM_SETBKCOLOR     ? s.bkColor
                   : msg == TVM_SETTEXTCOLOR ? s.textColor
                                             : s.lineColor;
  const COLORREF old = slot;
  slot = static_cast<COLORREF>(lParam);
  InvalidateRect(hwnd, nullptr, TRUE);
  return ColorResult(old);
}

LRESULT OnGetItemState(TTreeState& s, WPARAM wParam, LPARAM lParam) {
  TTreeItem* item = ItemOf(s, reinterpret_cast<HTREEITEM>(wParam));
  return item ? static_cast<LRESULT>(item->state & static_cast<UINT>(lParam)) : 0;
}

}  // namespace

// --- The window procedure ------------------------------------------------------------------

namespace {

// The window's own messages; the rest go on to DefWindowProc.
LRESULT WindowMessage(HWND hwnd, TTreeState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      return OnCreate(hwnd, s);
    case WM_DESTROY:
      return OnDestroy(hwnd, s);
    case WM_PAINT:
      return OnPaint(hwnd, wParam);
    case WM_ERASEBKGND:
      return 1;  // painting covers everything
    case WM_SETFONT:
      return OnSetFont(hwnd, s, wParam, lParam);
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s.font);
    case WM_SETREDRAW:
      return OnSetRedraw(hwnd, s, wParam, lParam);
    case WM_SIZE:
    case WM_STYLECHANGED:
    case WM_ENABLE:
      return OnReshape(hwnd, s);
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      return OnSetFocus(hwnd, s);
    case WM_KILLFOCUS:
      return OnKillFocus(hwnd, s);
    case WM_KEYDOWN:
      return OnKeyDown(hwnd, s, wParam);
    case WM_CHAR:
      return OnChar(hwnd, s, wParam);
    case WM_LBUTTONDOWN:
      return OnButtonDown(hwnd, s, lParam, false);
    case WM_RBUTTONDOWN:
      return OnButtonDown(hwnd, s, lParam, true);
    case WM_MOUSEMOVE:
      return OnMouseMove(hwnd, s, lParam);
    case WM_LBUTTONUP:
      return OnButtonUp(hwnd, s, lParam, false);
    case WM_RBUTTONUP:
      return OnButtonUp(hwnd, s, lParam, true);
    case WM_LBUTTONDBLCLK:
      return OnDoubleClick(hwnd, s, lParam);
    case WM_CAPTURECHANGED:
      return OnCaptureChanged(hwnd, s, lParam);
    case WM_MOUSEWHEEL:
      return OnMouseWheel(hwnd, s, wParam);
    case WM_TIMER:
      return OnTimer(hwnd, s, wParam, lParam);
    case WM_VSCROLL:
      return OnScroll(hwnd, s, wParam, true);
    case WM_HSCROLL:
      return OnScroll(hwnd, s, wParam, false);
    case WM_COMMAND:
      return OnCommand(hwnd, s, wParam, lParam);
    case WM_NOTIFY:
      return OnNotify(hwnd, s, lParam);
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The TVM_ messages, then the window's own.
LRESULT TreeMessage(HWND hwnd, TTreeState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case TVM_INSERTITEM:
      return OnInsertItem(hwnd, s, lParam);
    case TVM_SETDELETENOTIFY:
      return std::exchange(s.notifyDeletions, wParam != 0) ? TRUE : FALSE;
    case TVM_DELETEITEM:
      return OnDeleteItem(hwnd, s, lParam);
    case TVM_EXPAND:
      return OnExpand(hwnd, s, wParam, lParam);
    case TVM_GETITEMRECT:
      return OnGetItemRect(hwnd, s, wParam, lParam);
    case TVM_GETCOUNT:
      return static_cast<LRESULT>(s.items.Count());
    case TVM_GETINDENT:
      return s.indent;
    case TVM_SETINDENT:
      return OnSetIndent(hwnd, s, wParam);
    case TVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? s.stateImages : s.images);
    case TVM_SETIMAGELIST:
      return OnSetImageList(hwnd, s, wParam, lParam);
    case TVM_GETNEXTITEM:
      return OnGetNextItem(s, wParam, lParam);
    case TVM_SELECTITEM:
      return OnSelectItem(hwnd, s, wParam, lParam);
    case TVM_GETITEM:
      return GetItem(s, reinterpret_cast<TVITEM*>(lParam));
    case TVM_SETITEM:
      return OnSetItem(hwnd, s, lParam);
    case TVM_EDITLABEL:
      return OnEditLabel(hwnd, s, lParam);
    case TVM_GETEDITCONTROL:
      return reinterpret_cast<LRESULT>(s.edit);
    case TVM_ENDEDITLABELNOW:
      return OnEndEditLabelNow(hwnd, s, wParam);
    case TVM_GETVISIBLECOUNT:
      return LayoutOf(hwnd, s).fullRows;
    case TVM_HITTEST:
      return OnHitTest(hwnd, s, lParam);
    case TVM_CREATEDRAGIMAGE:
      return OnCreateDragImage(hwnd, s, lParam);
    case TVM_SORTCHILDREN:
    case TVM_SORTCHILDRENCB:
      return OnSortChildren(hwnd, s, msg, wParam, lParam);
    case TVM_ENSUREVISIBLE:
      return OnEnsureVisible(hwnd, s, lParam);
    case TVM_GETISEARCHSTRING:
      return OnGetISearchString(s, lParam);
    case TVM_SETTOOLTIPS:
      return OnSetToolTips(hwnd, s, wParam);
    case TVM_GETTOOLTIPS:
      return reinterpret_cast<LRESULT>(s.tips);
    case TVM_SETITEMHEIGHT:
      return OnSetItemHeight(hwnd, s, wParam);
    case TVM_GETITEMHEIGHT:
      return ItemHeight(s);
    case TVM_SETBKCOLOR:
    case TVM_SETTEXTCOLOR:
    case TVM_SETLINECOLOR:
      return OnSetColor(hwnd, s, msg, lParam);
    case TVM_GETBKCOLOR:
      return ColorResult(s.bkColor);
    case TVM_GETTEXTCOLOR:
      return ColorResult(s.textColor);
    case TVM_GETLINECOLOR:
      return static_cast<LRESULT>(Resolve(s.lineColor, COLOR_BTNSHADOW));
    case TVM_GETITEMSTATE:
      return OnGetItemState(s, wParam, lParam);
  }
  return WindowMessage(hwnd, s, msg, wParam, lParam);
}

LRESULT TreeWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    Kernel().Get(hwnd).controlState =
        std::shared_ptr<TTreeState>(new TTreeState, &ReleaseTreeState);
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  TTreePtr s = StateOf(hwnd);  // held: a notification may destroy the window meanwhile
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  return TreeMessage(hwnd, *s, msg, wParam, lParam);
}

}  // namespace

}  // namespace treeview

void RegisterTreeViewClass() {
  WNDCLASS existing;
  if (GetClassInfo(HInstance(), WC_TREEVIEW, &existing)) return;
  WNDCLASS wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = StaticWndProc(&treeview::TreeWndProc);
  wc.hInstance = HInstance();
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = WC_TREEVIEW;
  RegisterClass(wc);
}
