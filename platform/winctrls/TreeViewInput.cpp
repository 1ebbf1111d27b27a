// platform/winctrls/TreeViewInput.cpp
//
// The tree view's keyboard and mouse: moving and expanding by keys,
// type-ahead, clicks, drags and hot tracking, and the tips that show a
// label the row cuts off.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/draw/Metrics.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/win/Cursor.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Timer.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/Window.h"
#include "platform/win/WindowPos.h"
#include "platform/winctrls/ScrollBarDrawing.h"
#include "platform/winctrls/TreeViewState.h"

namespace treeview {

// --- Tooltips --------------------------------------------------------------------------

void HideTip(HWND hwnd, TTreeState& s) {
  if (s.tips && s.tipItem) {
    SendMessage(s.tips, TTM_TRACKACTIVATE, FALSE, 0);
    KillTimer(hwnd, kTipTimer);
  }
  s.tipItem = nullptr;
}

namespace {

// Shows the item's text in a tip over its label when the label does not
// fit (or, with TVS_INFOTIP, whenever the parent gives a tip), asking the
// text through TTN_NEEDTEXT so that a window subclassing the tree can
// change or suppress it.
void UpdateTip(HWND hwnd, TTreeState& s, TTreeItem* item, UINT hit) {
  if (!s.tips || s.edit) return;
  if (!(hit & (TVHT_ONITEMLABEL | TVHT_ONITEMICON))) item = nullptr;
  if (s.tipDismissed) {
    if (item == s.tipDismissed) return;
    s.tipDismissed = nullptr;
  }
  if (item == s.tipItem) return;
  HideTip(hwnd, s);
  if (!item) return;
  const TLayout l = LayoutOf(hwnd, s);
  const TItemGeometry g = GeometryOf(hwnd, s, item);
  const bool clipped = g.labelRight > l.view.right || g.labelLeft < 0;
  if (!clipped && !(StyleOf(hwnd) & TVS_INFOTIP)) return;
  s.tipItem = item;
  NMTTDISPINFOA info;
  info.hdr.hwndFrom = s.tips;
  info.hdr.idFrom = 0;
  info.hdr.code = TTN_NEEDTEXTA;
  SendMessage(hwnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
  if (!IsWindow(hwnd) || s.tipItem != item) return;
  String text = info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKA
                    ? String(info.lpszText)
                    : String(info.szText, strnlen(info.szText, sizeof info.szText));
  if (text.empty()) {
    s.tipItem = nullptr;
    return;
  }
  TOOLINFOA tool;
  tool.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT;
  tool.hwnd = hwnd;
  tool.uId = 0;
  tool.lpszText = text.data();
  SendMessage(s.tips, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
  POINT pt{g.labelLeft, static_cast<LONG>((s.items.RowOf(item) - TopRow(s)) * l.rowHeight)};
  ClientToScreen(hwnd, &pt);
  SendMessage(s.tips, TTM_TRACKPOSITION, 0, MAKELPARAM(pt.x, pt.y));
  SendMessage(s.tips, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
  // The window hears of no pointer leaving it: a timer looks.
  SetTimer(hwnd, kTipTimer, kTipWatch);
}

}  // namespace

void UseTips(HWND hwnd, TTreeState& s, HWND tips) {
  s.tips = tips;
  s.tipItem = nullptr;
  if (!tips) return;
  TOOLINFOA tool;
  tool.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT;
  tool.hwnd = hwnd;
  tool.uId = 0;
  tool.lpszText = const_cast<LPSTR>("");
  SendMessage(tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

LRESULT AnswerTip(HWND hwnd, TTreeState& s, NMHDR* hdr) {
  TTreeItem* item = s.tipItem;
  if (!item || !s.items.Contains(item)) return 0;
  String text = TextOf(hwnd, item);
  if (StyleOf(hwnd) & TVS_INFOTIP) {
    std::vector<char> buffer(kDispTextMax, 0);
    std::memcpy(buffer.data(), text.data(), std::min<size_t>(text.size(), kDispTextMax - 1));
    NMTVGETINFOTIP tip;
    tip.pszText = buffer.data();
    tip.cchTextMax = kDispTextMax;
    tip.hItem = HandleOf(item);
    tip.lParam = item->lParam;
    Notify(hwnd, tip.hdr, TVN_GETINFOTIP);
    text = String(buffer.data(), strnlen(buffer.data(), kDispTextMax));
  }
  if (hdr->code == TTN_NEEDTEXTA) {
    s.tipText = text;
    reinterpret_cast<NMTTDISPINFOA*>(hdr)->lpszText = s.tipText.data();
  } else {
    s.tipTextW = Utf8ToUtf16(text);
    reinterpret_cast<NMTTDISPINFOW*>(hdr)->lpszText = s.tipTextW.data();
  }
  return 0;
}

// --- Keyboard ------------------------------------------------------------------------------

namespace {

void SelectByKeyboard(HWND hwnd, TTreeState& s, TTreeItem* item) {
  if (item) SelectItem(hwnd, s, item, TVC_BYKEYBOARD);
}

void ExpandAll(HWND hwnd, TTreeState& s, TTreeItem* item) {
  std::vector<TTreeItem*> pending{item};
  while (!pending.empty()) {
    TTreeItem* it = pending.back();
    pending.pop_back();
    if (!s.items.Contains(it)) continue;
    Expand(hwnd, s, it, TVE_EXPAND, true);
    if (!IsWindow(hwnd)) return;
    for (TTreeItem* c = it->last; c; c = c->prev) pending.push_back(c);
  }
}

// Ctrl with the movement keys scrolls without moving the selection;
// false for the other keys.
bool ScrollByKey(HWND hwnd, UINT vk) {
  UINT msg = WM_VSCROLL;
  WPARAM code = 0;
  switch (vk) {
    case VK_UP:
      code = SB_LINEUP;
      break;
    case VK_DOWN:
      code = SB_LINEDOWN;
      break;
    case VK_PRIOR:
      code = SB_PAGEUP;
      break;
    case VK_NEXT:
      code = SB_PAGEDOWN;
      break;
    case VK_HOME:
      code = SB_TOP;
      break;
    case VK_END:
      code = SB_BOTTOM;
      break;
    case VK_LEFT:
      msg = WM_HSCROLL;
      code = SB_LINELEFT;
      break;
    case VK_RIGHT:
      msg = WM_HSCROLL;
      code = SB_LINERIGHT;
      break;
    default:
      return false;
  }
  SendMessage(hwnd, msg, code, 0);
  return true;
}

// The keys without Ctrl: moving the selection (`page` rows for Page Up and
// Page Down), expanding and collapsing, editing.
void MoveByKey(HWND hwnd, TTreeState& s, UINT vk, int page) {
  TTreeItem* sel = s.selected;
  const std::int64_t row = sel && s.items.IsShown(sel) ? s.items.RowOf(sel) : -1;
  switch (vk) {
    case VK_UP:
      SelectByKeyboard(hwnd, s, sel ? s.items.PrevShown(sel) : s.top);
      break;
    case VK_DOWN:
      SelectByKeyboard(hwnd, s, sel ? TTreeItems::NextShown(sel) : s.top);
      break;
    case VK_HOME:
      SelectByKeyboard(hwnd, s, s.items.Root()->first);
      break;
    case VK_END:
      SelectByKeyboard(hwnd, s, s.items.LastShown());
      break;
    case VK_PRIOR:
      SelectByKeyboard(hwnd, s, s.items.ItemAtRow(std::max<std::int64_t>(0, row - page)));
      break;
    case VK_NEXT:
      SelectByKeyboard(
          hwnd, s, s.items.ItemAtRow(std::min(s.items.RowCount() - 1, row < 0 ? 0 : row + page)));
      break;
    case VK_LEFT:
      if (!sel) break;
      if (sel->Expanded() && sel->first)
        Expand(hwnd, s, sel, TVE_COLLAPSE, true);
      else if (!s.items.IsRoot(sel->parent))
        SelectByKeyboard(hwnd, s, sel->parent);
      break;
    case VK_RIGHT:
      if (!sel) break;
      if (!sel->Expanded())
        Expand(hwnd, s, sel, TVE_EXPAND, true);
      else if (sel->first)
        SelectByKeyboard(hwnd, s, sel->first);
      break;
    case VK_BACK:
      if (sel && !s.items.IsRoot(sel->parent)) SelectByKeyboard(hwnd, s, sel->parent);
      break;
    case VK_ADD:
      if (sel) Expand(hwnd, s, sel, TVE_EXPAND, true);
      s.swallowChar = '+';
      break;
    case VK_SUBTRACT:
      if (sel) Expand(hwnd, s, sel, TVE_COLLAPSE, true);
      s.swallowChar = '-';
      break;
    case VK_MULTIPLY:
      if (sel) ExpandAll(hwnd, s, sel);
      s.swallowChar = '*';
      break;
    case VK_RETURN:
      NotifyCode(hwnd, NM_RETURN);
      break;
    case VK_F2:
      if (sel && (StyleOf(hwnd) & TVS_EDITLABELS)) EditLabel(hwnd, s, sel);
      break;
    default:
      break;
  }
}

}  // namespace

void KeyDown(HWND hwnd, TTreeState& s, UINT vk) {
  NMTVKEYDOWN kd;
  kd.wVKey = static_cast<WORD>(vk);
  Notify(hwnd, kd.hdr, TVN_KEYDOWN);
  if (!IsWindow(hwnd)) return;
  const TLayout l = LayoutOf(hwnd, s);
  if (GetKeyState(VK_CONTROL) < 0 && ScrollByKey(hwnd, vk)) return;
  MoveByKey(hwnd, s, vk, std::max(1, l.fullRows - 1));
}

void TypeAhead(HWND hwnd, TTreeState& s, char32_t ch) {
  const DWORD now = GetTickCount();
  if (now - s.searchTime > kTypeAheadPause) s.search.clear();
  s.searchTime = now;
  String typed;
  AppendUtf8(typed, ch);
  const bool repeat = s.search == typed;
  if (!repeat) s.search += typed;
  if (!s.items.RowCount()) return;
  TTreeItem* start = s.selected ? s.selected : s.top;
  if (!start || !s.items.IsShown(start)) start = s.items.ItemAtRow(0);
  const bool fromNext = repeat || s.search.size() == typed.size();
  TTreeItem* item = fromNext ? TTreeItems::NextShown(start) : start;
  const String& want = repeat ? typed : s.search;
  for (std::int64_t n = 0; n < s.items.RowCount(); ++n) {
    if (!item) item = s.items.ItemAtRow(0);
    const String text = TextOf(hwnd, item);
    if (!IsWindow(hwnd)) return;
    if (text.size() >= want.size() && AnsiCompareText(text.substr(0, want.size()), want) == 0) {
      SelectByKeyboard(hwnd, s, item);
      return;
    }
    item = TTreeItems::NextShown(item);
  }
}

// --- Mouse ---------------------------------------------------------------------------------

namespace {

bool OnItem(HWND hwnd, UINT hit) {
  if (hit & TVHT_ONITEM) return true;
  return (StyleOf(hwnd) & TVS_FULLROWSELECT) && (hit & (TVHT_ONITEMINDENT | TVHT_ONITEMRIGHT));
}

}  // namespace

void ButtonDown(HWND hwnd, TTreeState& s, POINT pt, bool right) {
  s.tipDismissed = s.tipItem;
  HideTip(hwnd, s);
  KillTimer(hwnd, kEditTimer);
  if (s.edit) EndEdit(hwnd, s, false);
  if (!IsWindow(hwnd)) return;
  if (GetFocus() != hwnd) SetFocus(hwnd);
  if (!IsWindow(hwnd)) return;
  if (!right && BarButtonDown(hwnd, s, pt)) return;
  UINT hit = 0;
  TTreeItem* item = HitTest(hwnd, s, pt, hit);
  if (!right && (hit & TVHT_ONITEMBUTTON)) {
    Expand(hwnd, s, item, TVE_TOGGLE, true);
    if (!IsWindow(hwnd)) return;
    item = nullptr;  // the release is a click, but selects nothing
  }
  s.downPt = pt;
  s.downHit = hit;
  s.downItem = item && OnItem(hwnd, hit) ? item : nullptr;
  s.downWasSelected = item && item == s.selected;
  (right ? s.rightTracking : s.tracking) = true;
  SetCapture(hwnd);
  if (right && s.downItem) SetDropHighlight(hwnd, s, s.downItem);  // shows what the menu is for
}

void MouseMove(HWND hwnd, TTreeState& s, POINT pt) {
  if (s.barDrag >= 0) {
    BarDrag(hwnd, s, pt);
    return;
  }
  if (s.barRepeat >= 0) {
    s.barPoint = pt;
    return;
  }
  UINT hit = 0;
  TTreeItem* item = HitTest(hwnd, s, pt, hit);
  if ((s.tracking || s.rightTracking) && s.downItem) {
    const int dx = std::abs(static_cast<int>(pt.x - s.downPt.x));
    const int dy = std::abs(static_cast<int>(pt.y - s.downPt.y));
    if (dx > GetSystemMetrics(SM_CXDRAG) || dy > GetSystemMetrics(SM_CYDRAG)) {
      const bool right = s.rightTracking;
      TTreeItem* dragged = s.downItem;
      s.tracking = s.rightTracking = false;
      s.downItem = nullptr;
      ReleaseCapture();
      if (right) SetDropHighlight(hwnd, s, nullptr);
      if (!(StyleOf(hwnd) & TVS_DISABLEDRAGDROP))
        NotifyTree(hwnd, right ? TVN_BEGINRDRAG : TVN_BEGINDRAG, 0, nullptr, dragged, s.downPt);
      return;
    }
  }
  if (StyleOf(hwnd) & TVS_TRACKSELECT) {
    TTreeItem* hot = item && OnItem(hwnd, hit) ? item : nullptr;
    if (hot != s.hot) {
      InvalidateRow(hwnd, s, s.hot);
      s.hot = hot;
      InvalidateRow(hwnd, s, hot);
      SetCursor(LoadCursor(nullptr, hot ? IDC_HAND : IDC_ARROW));
    }
  }
  if (!s.tracking && !s.rightTracking) UpdateTip(hwnd, s, item, hit);
}

void ButtonUp(HWND hwnd, TTreeState& s, POINT pt, bool right) {
  if (!right && (s.barDrag >= 0 || s.barRepeat >= 0)) {
    StopBar(hwnd, s);
    ReleaseCapture();
    return;
  }
  bool& tracking = right ? s.rightTracking : s.tracking;
  if (!tracking) return;
  tracking = false;
  TTreeItem* item = s.downItem;
  s.downItem = nullptr;
  ReleaseCapture();
  if (right) {
    SetDropHighlight(hwnd, s, nullptr);
    if (!NotifyCode(hwnd, NM_RCLICK) && IsWindow(hwnd)) {
      POINT screen = pt;
      ClientToScreen(hwnd, &screen);
      SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), PointToLParam(screen));
    }
    return;
  }
  if (item && s.items.Contains(item)) {
    SelectItem(hwnd, s, item, TVC_BYMOUSE);
    if (!IsWindow(hwnd)) return;
  }
  if (NotifyCode(hwnd, NM_CLICK) || !IsWindow(hwnd)) return;
  // A click on the label of the item that was already selected edits it,
  // once a double click can no longer follow.
  if (item && s.downWasSelected && (s.downHit & TVHT_ONITEMLABEL) &&
      (StyleOf(hwnd) & TVS_EDITLABELS) && s.selected == item)
    SetTimer(hwnd, kEditTimer, GetDoubleClickTime());
}

void DoubleClick(HWND hwnd, TTreeState& s, POINT pt) {
  KillTimer(hwnd, kEditTimer);
  UINT hit = 0;
  TTreeItem* item = HitTest(hwnd, s, pt, hit);
  if (hit & TVHT_ONITEMBUTTON) {
    Expand(hwnd, s, item, TVE_TOGGLE, true);
    return;
  }
  if (NotifyCode(hwnd, NM_DBLCLK) || !IsWindow(hwnd)) return;
  if (item && s.items.Contains(item) && OnItem(hwnd, hit)) Expand(hwnd, s, item, TVE_TOGGLE, true);
}

}  // namespace treeview
