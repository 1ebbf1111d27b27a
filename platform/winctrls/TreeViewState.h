// platform/winctrls/TreeViewState.h
//
// Inside the tree-view control: what one window keeps (TTreeState), the
// hold that keeps it alive while a message is handled (TTreePtr), and what
// the control's files share: items and notifications, layout and hit
// testing, scrolling, painting, keyboard and mouse, and label editing.
// Internal to the window layer; programs use the messages of TreeView.h.
//
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/draw/Gdi.h"
#include "platform/draw/ImageList.h"
#include "platform/rtl/Types.h"
#include "platform/win/Window.h"
#include "platform/winctrls/ControlScrollBar.h"
#include "platform/winctrls/ScrollBarDrawing.h"
#include "platform/winctrls/TreeItems.h"
#include "platform/winctrls/TreeView.h"

namespace treeview {

constexpr int kAutoChildren = -2;   // the children flag follows the real children
constexpr int kDefaultIndent = 19;  // pixels per level
constexpr int kMinIndent = 12;
constexpr int kLabelPad = 2;      // between a label's frame and its text
constexpr int kImageGap = 3;      // after an image
constexpr int kButtonSize = 9;    // the plus/minus box
constexpr int kHScrollStep = 10;  // pixels per horizontal line
constexpr int kWheelLines = 3;
constexpr UINT_PTR kEditTimer = 1;  // a click on the selected label starts editing after it
constexpr UINT_PTR kTipTimer = 2;   // watches for the pointer leaving while a tip shows
constexpr UINT kTipWatch = 100;
constexpr UINT_PTR kScrollTimer = 3;  // repeats a held scroll-bar arrow or page
constexpr UINT kScrollFirstDelay = 400;
constexpr UINT kScrollRepeat = 50;
constexpr DWORD kTypeAheadPause = 1000;
constexpr int kDispTextMax = 1024;

struct TTreeState {
  TTreeItems items;
  HFONT font = nullptr;
  HIMAGELIST images = nullptr;
  HIMAGELIST stateImages = nullptr;
  int indent = kDefaultIndent;
  int customHeight = -1;
  COLORREF bkColor = CLR_NONE, textColor = CLR_NONE, lineColor = CLR_DEFAULT;

  TTreeItem* selected = nullptr;
  TTreeItem* drop = nullptr;
  TTreeItem* top = nullptr;
  TTreeItem* hot = nullptr;
  int scrollX = 0;
  int extent = 0;  // widest row seen on screen, for the horizontal bar
  bool focused = false;

  // Label editing.
  HWND edit = nullptr;
  TTreeItem* editItem = nullptr;
  int editMinWidth = 0;
  bool endingEdit = false;

  // Mouse.
  bool tracking = false;  // the left button is down over an item
  bool rightTracking = false;
  POINT downPt;
  TTreeItem* downItem = nullptr;
  bool downWasSelected = false;
  UINT downHit = 0;
  int barDrag = -1;    // SB_VERT or SB_HORZ while a thumb is dragged
  int barRepeat = -1;  // SB_VERT or SB_HORZ while an arrow or the track is held
  POINT barPoint;      // where the pointer holds it
  // The drawn bars' range, page, position and place, as UpdateBars last
  // set them from the layout.
  TControlScrollBar vbar{true};
  TControlScrollBar hbar{false};

  // Type-ahead and keys.
  String search;
  DWORD searchTime = 0;
  WPARAM swallowChar = 0;  // the character a numeric-pad key sends after acting

  // Measures: the row height (0 until measured) and the stamp that label
  // widths must carry to be current (a new font or list changes it, so
  // widths are measured again lazily, as rows come into view).
  int rowHeight = 0;
  std::uint32_t measureStamp = 1;

  // Deletion: whether TVN_DELETEITEM goes out, the subtree being reported
  // (the root while all items go), and deletions asked for meanwhile of
  // items that hold it (nullptr: all).
  bool notifyDeletions = true;
  TTreeItem* deleting = nullptr;
  std::vector<HTREEITEM> deferred;

  // Item tooltips.
  HWND tips = nullptr;
  HWND ownTips = nullptr;  // the one the tree made, destroyed with it
  TTreeItem* tipItem = nullptr;
  // The item whose tip a press put away: it shows again only once the
  // pointer has been elsewhere, not at the next move over the same label.
  TTreeItem* tipDismissed = nullptr;
  String tipText;
  WideString tipTextW;

  // The holds on the state (TTreePtr) and whether the window let go of it
  // meanwhile: the last hold then frees it.
  int holds = 0;
  bool orphaned = false;
};

// A hold on a tree's state while a message is handled: a notification the
// tree sends may destroy its window, and the state must outlive the
// handling. Every message takes one, so it is a plain count rather than a
// copy of the window's shared pointer (two atomic operations a message);
// states live and die on the GUI thread.
class TTreePtr {
 public:
  explicit TTreePtr(TTreeState* s) : s_(s) {
    if (s_) ++s_->holds;
  }
  TTreePtr(const TTreePtr&) = delete;
  TTreePtr& operator=(const TTreePtr&) = delete;
  ~TTreePtr() {
    if (s_ && --s_->holds == 0 && s_->orphaned) delete s_;
  }
  explicit operator bool() const { return s_ != nullptr; }
  TTreeState& operator*() const { return *s_; }
  TTreeState* operator->() const { return s_; }

 private:
  TTreeState* s_;
};

struct TLayout {
  RECT view;  // where rows are drawn
  bool vbar = false, hbar = false;
  RECT vbarRect, hbarRect;
  int rowHeight = 16;
  int fullRows = 0;  // rows that fit wholly
};

// Where an item's parts lie in a row, in client x coordinates.
struct TItemGeometry {
  int buttonLeft;  // the column of the item's button and lines (= start - indent)
  int start;       // where the state image, image and label begin
  int stateLeft, imageLeft, labelLeft, labelRight;
};

// --- Items, notifications, expanding and selection (TreeViewControl.cpp).

// The state of a tree's window, held (nullptr when it has none).
TTreePtr StateOf(HWND hwnd);
DWORD StyleOf(HWND hwnd);
HTREEITEM HandleOf(const TTreeItem* item);

// Notifications to the parent: the answer, 0 when there is no parent.
LRESULT Notify(HWND hwnd, NMHDR& hdr, UINT code);
LRESULT NotifyCode(HWND hwnd, UINT code);
LRESULT NotifyTree(HWND hwnd, UINT code, UINT action, const TTreeItem* oldItem,
                   const TTreeItem* newItem, POINT pt = {});
// Asks the parent for the callback parts of an item; keeps the answer when
// it says so.
void AskDispInfo(HWND hwnd, TTreeItem* item, UINT mask, TVITEM& out, char* buffer);
// An item's text and whether it has children, asking the parent for those
// it keeps.
String TextOf(HWND hwnd, TTreeItem* item);
bool HasChildren(HWND hwnd, TTreeItem* item);

// `notify`: send TVN_ITEMEXPANDING/ED (user actions always; TVM_EXPAND only
// the first time an item expands). Returns whether anything changed.
bool Expand(HWND hwnd, TTreeState& s, TTreeItem* item, UINT code, bool notify);
// Selects `item` (nullptr: none), asking the parent first; `action` is the
// TVC_ cause reported.
void SelectItem(HWND hwnd, TTreeState& s, TTreeItem* item, UINT action);
void SetDropHighlight(HWND hwnd, TTreeState& s, TTreeItem* item);

// --- Measures, row layout and hit testing (TreeViewLayout.cpp).

HFONT FontOf(const TTreeState& s);
SIZE ImageSize(HIMAGELIST list);
// The row height: the one set by TVM_SETITEMHEIGHT, else measured (once
// until ForgetMeasures) from the font and image lists.
int ItemHeight(TTreeState& s);
void ForgetMeasures(TTreeState& s);
// Whether top-level items have a column of lines and buttons.
bool HasRootColumn(HWND hwnd);
// Where the item's parts lie in its row; `measure`, when given, is a DC
// with the tree's font selected, to measure the label with.
TItemGeometry GeometryOf(HWND hwnd, TTreeState& s, TTreeItem* item, HDC measure = nullptr);
// The row layout, with the scroll bars the content needs.
TLayout LayoutOf(HWND hwnd, TTreeState& s);
// The row of the item shown at the top.
std::int64_t TopRow(TTreeState& s);
// While drawing is off (WM_SETREDRAW), nothing is invalidated piecemeal:
// switching it on repaints everything once.
void InvalidateRow(HWND hwnd, TTreeState& s, TTreeItem* item, bool toBottom = false);
void InvalidateBars(HWND hwnd, TTreeState& s);
// The item at `pt` (nullptr when none) and the TVHT_ flags of the spot.
TTreeItem* HitTest(HWND hwnd, TTreeState& s, POINT pt, UINT& flags);

// --- Scrolling and the drawn scroll bars (TreeViewScroll.cpp).

// Keeps the top row inside the tree: no empty rows below the last one
// while there are rows above the top.
void ClampTop(HWND hwnd, TTreeState& s);
void SetTopRow(HWND hwnd, TTreeState& s, std::int64_t row);
// Scrolls as little as needed to show the item's row whole.
void ScrollIntoView(HWND hwnd, TTreeState& s, TTreeItem* item);
// WM_VSCROLL and WM_HSCROLL: `thumb` is the position of SB_THUMBTRACK and
// SB_THUMBPOSITION.
void ScrollVert(HWND hwnd, TTreeState& s, WORD code, int thumb);
void ScrollHorz(HWND hwnd, TTreeState& s, WORD code, int thumb);
// Brings the bars of the state up to date with the layout `l`: rows and
// the top row for the vertical one, pixels and the offset for the other;
// a bar the layout does not show gets an empty place.
void UpdateBars(TTreeState& s, const TLayout& l);
// While an arrow or the track stays held, the bar steps on, until the
// thumb has come to the pointer.
void BarRepeat(HWND hwnd, TTreeState& s);
// A press on one of the drawn scroll bars. True when it was on one.
bool BarButtonDown(HWND hwnd, TTreeState& s, POINT pt);
// The pointer at `pt` while the thumb is dragged.
void BarDrag(HWND hwnd, TTreeState& s, POINT pt);
// Ends a drag or a held arrow or track.
void StopBar(HWND hwnd, TTreeState& s);

// --- Painting and the drag image (TreeViewPaint.cpp).

// `c`, or the system colour for CLR_NONE and CLR_DEFAULT.
COLORREF Resolve(COLORREF c, int sysColor);
void Paint(HWND hwnd, HDC dc, const RECT& area);
// The picture a drag of `item` shows: its image and label (nullptr for none).
HIMAGELIST CreateDragImage(HWND hwnd, TTreeState& s, TTreeItem* item);

// --- Keyboard, mouse and item tips (TreeViewInput.cpp).

void HideTip(HWND hwnd, TTreeState& s);
// Makes `tips` the tree's tooltip control, with the tree as its one tool.
// The tool is transparent: the tip covers the label it completes, and a
// click there is meant for the item.
void UseTips(HWND hwnd, TTreeState& s, HWND tips);
// The tree's own answer to its tip's question: the item's text (or, with
// TVS_INFOTIP, what the parent gives through TVN_GETINFOTIP).
LRESULT AnswerTip(HWND hwnd, TTreeState& s, NMHDR* hdr);
void KeyDown(HWND hwnd, TTreeState& s, UINT vk);
// Type-ahead: the next shown item whose label starts with what was typed
// (a pause starts a new search; one letter typed again steps through the
// items that start with it).
void TypeAhead(HWND hwnd, TTreeState& s, char32_t ch);
void ButtonDown(HWND hwnd, TTreeState& s, POINT pt, bool right);
void MouseMove(HWND hwnd, TTreeState& s, POINT pt);
void ButtonUp(HWND hwnd, TTreeState& s, POINT pt, bool right);
void DoubleClick(HWND hwnd, TTreeState& s, POINT pt);

// --- Label editing (TreeViewLabelEdit.cpp).

// Ends the editing under way, if any; the new text is offered to the
// parent unless `cancel`.
void EndEdit(HWND hwnd, TTreeState& s, bool cancel);
// The editor grows with its text (and shrinks back to its first width),
// as far as the tree's right edge.
void FitEditor(HWND hwnd, TTreeState& s);
// Starts editing the item's label, when the parent agrees: the editor, or
// nullptr.
HWND EditLabel(HWND hwnd, TTreeState& s, TTreeItem* item);

}  // namespace treeview
