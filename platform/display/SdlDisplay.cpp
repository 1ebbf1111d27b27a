// platform/display/SdlDisplay.cpp
#include "platform/display/SdlDisplay.h"

#include <SDL.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/SdlDesktop.h"
#include "platform/display/SdlKeys.h"
#include "platform/display/SdlScale.h"
#include "platform/display/SdlX11.h"
#include "platform/draw/Metrics.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Cursor.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Paint.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"
#include "platform/win/Window.h"
#include "platform/win/WindowPos.h"

namespace {

constexpr int kWheelDelta = 120;

// Shows or restores `window` through SDL once the desktop has mapped it, so
// that SDL's unbounded wait for the map cannot hang the program. A window
// the desktop would not map in time stays as it is; if it is mapped later,
// SDL hears of it as of any other map.
void ShowMapped(SDL_Window* window, void (*show)(SDL_Window*)) {
  constexpr int kMapTimeoutMs = 5000;
  if (sdl_x11::MapWindow(window, kMapTimeoutMs))
    show(window);
  else
    std::fputs("Zorvet: the desktop did not show a window in time.\n", stderr);
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

int ScaleFromScreen() {
  TDesktopScale desktop;
  if (const char* s = std::getenv("ZORVET_SCALE")) desktop.zorvetScale = s;
  if (const char* s = std::getenv("GDK_SCALE")) desktop.gdkScale = s;
  const std::string resources = sdl_x11::ResourceDatabase();
  desktop.resources = resources;
  float dpi = 0;
  if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0) desktop.screenDpi = dpi;
  // The room the windows have: the work area where the desktop tells it.
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 || SDL_GetDisplayBounds(0, &usable) == 0) {
    desktop.screenWidth = usable.w;
    desktop.screenHeight = usable.h;
  }
  return ChooseScale(desktop);
}

// The desktop's cursor standing for a system cursor of the model.
SDL_SystemCursor SystemCursorOf(int id) {
  switch (id) {
    case 32513:
      return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514:
      return SDL_SYSTEM_CURSOR_WAIT;
    case 32515:
      return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32642:
      return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643:
      return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644:
      return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645:
      return SDL_SYSTEM_CURSOR_SIZENS;
    case 32646:
      return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32648:
      return SDL_SYSTEM_CURSOR_NO;
    case 32649:
      return SDL_SYSTEM_CURSOR_HAND;
    case 32650:
      return SDL_SYSTEM_CURSOR_WAITARROW;
    default:
      return SDL_SYSTEM_CURSOR_ARROW;
  }
}

// A drawn cursor ('.' clear, '#' black, 'o' white) as a colour cursor.
SDL_Cursor* PictureCursor(const TCursorShape& shape, int scale) {
  const int h = static_cast<int>(shape.picture.size());
  int w = 0;
  for (const String& row : shape.picture) w = std::max(w, static_cast<int>(row.size()));
  if (w == 0 || h == 0) return nullptr;
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, w * scale, h * scale, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  for (int y = 0; y < h * scale; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    const String& line = shape.picture[static_cast<size_t>(y / scale)];
    for (int x = 0; x < w * scale; ++x) {
      const size_t i = static_cast<size_t>(x / scale);
      const char c = i < line.size() ? line[i] : '.';
      row[x] = c == '#' ? 0xFF000000u : c == 'o' ? 0xFFFFFFFFu : 0u;
    }
  }
  SDL_Cursor* cursor = SDL_CreateColorCursor(s, shape.hotSpot.x * scale, shape.hotSpot.y * scale);
  SDL_FreeSurface(s);
  return cursor;
}

// Whether a request to end the program closes `hwnd`: every window on the
// screen, and a program's hidden main window too (one with a caption that
// is no tool window), which is hidden while the program is minimised. The
// application's own window, a tool window shown only as the program's icon,
// closes its main window itself: the hidden main window is not closed twice.
bool ClosedOnQuit(HWND hwnd) {
  const DWORD style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_EXSTYLE));
  if (exStyle & WS_EX_TOOLWINDOW) return IsWindowVisible(hwnd) && !IsIconic(hwnd);
  return IsWindowVisible(hwnd) || (style & WS_CAPTION) == WS_CAPTION;
}

}  // namespace

// The model's clock and sleep: SDL's ticks, and a wait for the X server's
// input, which also brings the screen up to date first and translates what
// arrives. The wait is ours, not SDL's: while SDL waits, each event it reads
// makes it send a wake-up event, on a second connection, to its newest
// window, and that is often a menu, tooltip or message box about to close.
// The server may read the close first; the event then goes to a window that
// no longer exists, which the server refuses (ending the program, before
// there was a handler for it). Waking the wait is ours as well, with a
// descriptor that other threads write to; SDL's wait serves only where
// there is no X connection to watch.
class TSdlDisplay::TEvents : public TEventSource {
 public:
  TEvents(TSdlDisplay& display)
      : display_(display), wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~TEvents() override {
    if (wake_ >= 0) close(wake_);
  }
  TEvents(const TEvents&) = delete;
  TEvents& operator=(const TEvents&) = delete;

  DWORD Now() override { return SDL_GetTicks(); }
  bool Wait(DWORD timeout) override {
    display_.Update();
    SDL_PumpEvents();
    const int limit =
        timeout == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(timeout, INT_MAX));
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 ||
        sdl_x11::WaitForInput(display_.AnyWindow(), wake_, limit)) {
      if (wake_ >= 0) {
        std::uint64_t woken = 0;
        [[maybe_unused]] const auto read_ = read(wake_, &woken, sizeof woken);
      }
      display_.HandlePending();
      return true;
    }
    SDL_Event e;
    const int got = limit < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, limit);
    if (got) {
      display_.Handle(e);
      display_.HandlePending();
    }
    return true;
  }
  void Wake() override {
    if (wake_ >= 0) {
      const std::uint64_t one = 1;
      [[maybe_unused]] const auto written = write(wake_, &one, sizeof one);
    }
    SDL_Event e{};
    e.type = display_.wakeEvent_;
    SDL_PushEvent(&e);
  }
  // A long task polls at every step, thousands of times a second: the
  // screen follows at most every kPollInterval, which a person sees as
  // steady progress and which leaves the task's own time untouched.
  // The steady clock is read without entering the kernel, SDL's is not.
  bool Poll() override {
    const auto now = std::chrono::steady_clock::now();
    if (polled_ && now - lastPoll_ < kPollInterval) return false;
    polled_ = true;
    lastPoll_ = now;
    const bool input = display_.HandlePending();
    display_.Update();
    return input;
  }

 private:
  static constexpr std::chrono::milliseconds kPollInterval{50};
  TSdlDisplay& display_;
  int wake_;
  std::chrono::steady_clock::time_point lastPoll_;
  bool polled_ = false;
};

namespace {

// SDL falls back to a screen in memory when there is no display; nobody
// would see it, so that counts as no display unless asked for by name.
bool OpenVideo() {
  // A request to end the program (SIGINT, SIGTERM, the session ending) comes
  // as SDL_QUIT; a window's close button stays that window's own business.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  sdl_x11::InstallHandlers();
  const String driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_SetError("no display (DISPLAY or WAYLAND_DISPLAY is not set)");
    return false;
  }
  return true;
}

}  // namespace

void TSdlDisplay::SetOnDisplayLost(std::function<void()> action) {
  sdl_x11::SetDisplayLostAction(std::move(action));
}

bool TSdlDisplay::Available() {
  // The answer keeps the video open (SDL counts the openings): closing and
  // reopening the connection to the X server at once fails now and then.
  static const bool available = [] {
    if (!OpenVideo()) return false;
    std::atexit(SDL_Quit);
    return true;
  }();
  return available;
}

TSdlDisplay::TSdlDisplay(int scale) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // A click that activates a window is also a click, as the model expects.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (!OpenVideo()) {
    throw EInvalidOperation(String("No display: ") + SDL_GetError());
  }
  scale_ = scale > 0 ? scale : ScaleFromScreen();
  wakeEvent_ = SDL_RegisterEvents(1);
  system_ = std::make_unique<TWindowSystem>(std::make_unique<TEvents>(*this));
  FollowScreen();
  SetDisplay(this);
  SDL_StartTextInput();
  // Copying and pasting between this program and the others on the desktop
  // goes through the desktop's clipboard; when it holds no text (or cannot
  // be read) the process's own text still pastes.
  SetClipboardLink({[](const String& text) { SDL_SetClipboardText(text.c_str()); },
                    []() -> std::optional<String> {
                      if (!SDL_HasClipboardText()) return std::nullopt;
                      char* text = SDL_GetClipboardText();
                      if (!text) return std::nullopt;
                      String result(text);
                      SDL_free(text);
                      return result;
                    }});
}

TSdlDisplay::~TSdlDisplay() {
  SetScreenMetrics(TScreenMetrics{});
  SetClipboardLink({});
  SetDisplay(nullptr);
  system_.reset();
  for (auto& [hwnd, s] : shown_) {
    SDL_DestroyTexture(s.texture);
    SDL_DestroyRenderer(s.renderer);
    SDL_DestroyWindow(s.window);
  }
  for (auto& [handle, cursor] : cursors_) SDL_FreeCursor(cursor);
  SDL_StopTextInput();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

BOOL TSdlDisplay::TranslateKey(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  const SDL_Keymod mod = SDL_GetModState();
  const bool ctrl = (mod & KMOD_CTRL) != 0 && (mod & (KMOD_RALT | KMOD_MODE)) == 0;
  const bool alt = (mod & KMOD_LALT) != 0;
  if (SdlKeyTypesText(static_cast<UINT>(msg->wParam)) && !ctrl && !alt) return FALSE;
  return TranslateMessage(msg);
}

int TSdlDisplay::Run() {
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0)) {
    TranslateKey(&m);
    DispatchMessage(&m);
  }
  Update();
  return static_cast<int>(m.wParam);
}

bool TSdlDisplay::HandlePending() {
  // Taken straight from the queue: SDL_PollEvent stops at the marker an
  // earlier pump left, which would leave events behind until the next wait.
  SDL_PumpEvents();
  SDL_Event e;
  bool any = false;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    Handle(e);
    any = true;
  }
  return any;
}

int TSdlDisplay::Pump() {
  int handled = 0;
  for (;;) {
    bool any = HandlePending();
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(m.wParam));
        Update();
        return handled;
      }
      TranslateKey(&m);
      DispatchMessage(&m);
      ++handled;
      any = true;
    }
    Update();
    if (!any) return handled;
  }
}

void TSdlDisplay::SurfaceChanged(HWND topLevel, const RECT& area) {
  auto it = shown_.find(topLevel);
  if (it == shown_.end()) {
    // Not on the screen yet: Update shows it, and copies it whole.
    shown_[topLevel];
    return;
  }
  TShown& s = it->second;
  if (!s.window) return;
  TRect r = TRect::From(area);
  if (s.decorated) {
    RECT wr;
    GetWindowRect(topLevel, &wr);
    POINT origin{0, 0};
    ClientToScreen(topLevel, &origin);
    r = r.Translated(wr.left - origin.x, wr.top - origin.y);
  }
  s.damage = s.damage ? s.damage->United(r) : r;
}

RECT TSdlDisplay::ShownRect(HWND hwnd, bool decorated) {
  RECT r;
  if (!decorated) {
    GetWindowRect(hwnd, &r);
    return r;
  }
  GetClientRect(hwnd, &r);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  return RECT{origin.x, origin.y, origin.x + r.right, origin.y + r.bottom};
}

RECT TSdlDisplay::LastCopied(HWND topLevel) const {
  auto it = shown_.find(topLevel);
  return it == shown_.end() ? RECT{} : it->second.lastCopied.ToRECT();
}

SDL_Window* TSdlDisplay::WindowOf(HWND topLevel) const {
  auto it = shown_.find(topLevel);
  return it == shown_.end() ? nullptr : it->second.window;
}

SDL_Window* TSdlDisplay::AnyWindow() const {
  for (const auto& [hwnd, s] : shown_)
    if (s.window) return s.window;
  return nullptr;
}

HWND TSdlDisplay::WindowOfId(unsigned id) const {
  SDL_Window* w = SDL_GetWindowFromID(id);
  if (!w) return nullptr;
  for (const auto& [hwnd, s] : shown_) {
    if (s.window == w) return hwnd;
  }
  return nullptr;
}

POINT TSdlDisplay::ScreenPoint(HWND hwnd, int x, int y) const {
  auto it = shown_.find(hwnd);
  if (it == shown_.end()) return POINT{x, y};
  return POINT{it->second.rect.left + x / scale_, it->second.rect.top + y / scale_};
}

void TSdlDisplay::Show(HWND hwnd) {
  TShown& s = shown_[hwnd];
  const DWORD style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_EXSTYLE));
  s.decorated = (style & WS_CAPTION) == WS_CAPTION;
  s.rect = ShownRect(hwnd, s.decorated);
  const int w = std::max<int>(1, s.rect.right - s.rect.left);
  const int h = std::max<int>(1, s.rect.bottom - s.rect.top);
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (s.decorated) {
    if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  } else {
    flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
    if (exStyle & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW)) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    // A window that never takes the activation (an open menu, a dropped
    // list) must not take the desktop's keyboard focus either: the keys
    // stay with the window the user works in, and the model routes them.
    if (exStyle & WS_EX_NOACTIVATE) flags |= SDL_WINDOW_POPUP_MENU;
  }
  s.window = SDL_CreateWindow(GetWindowText(hwnd).c_str(), s.rect.left * scale_,
                              s.rect.top * scale_, w * scale_, h * scale_, flags);
  if (!s.window) {
    shown_.erase(hwnd);
    return;
  }
  s.renderer = SDL_CreateRenderer(s.window, -1, 0);
  if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  if (s.renderer) {
    s.texture =
        SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
  }
  HWND above = GetWindow(hwnd, GW_OWNER);
  if (!above && s.decorated) above = DisabledUnder(hwnd);
  if (above && WindowOf(above)) {
    SDL_SetWindowModalFor(s.window, WindowOf(above));
    s.modalFor = above;
  }
  s.damage = TRect{0, 0, w, h};
  ShowMapped(s.window, SDL_ShowWindow);
  if (s.decorated && SdlWindowManagerRuns(s.window)) PlaceInFrame(s);
}

void TSdlDisplay::PlaceInFrame(TShown& s) {
  // A window manager takes the position a new window asks for as its
  // frame's, so the client area lands lower and further right by the
  // caption and border: the program would read that back, save it, and
  // start one frame lower every time. Once the frame is known (the manager
  // tells it shortly after mapping), the client area is put where the model
  // has it; SDL moves the frame accordingly.
  int top = 0, left = 0;
  for (int i = 0; i < 50; ++i) {
    SDL_PumpEvents();
    if (SDL_GetWindowBordersSize(s.window, &top, &left, nullptr, nullptr) == 0 && (top || left))
      break;
    SDL_Delay(4);
  }
  SDL_SetWindowPosition(s.window, s.rect.left * scale_, s.rect.top * scale_);
}

void TSdlDisplay::Hide(HWND hwnd) {
  auto it = shown_.find(hwnd);
  if (it == shown_.end()) return;
  const bool hadKeys = SDL_GetKeyboardFocus() == it->second.window;
  SDL_DestroyTexture(it->second.texture);
  SDL_DestroyRenderer(it->second.renderer);
  SDL_DestroyWindow(it->second.window);
  shown_.erase(it);
  // A dropped list or menu can hold the desktop's keyboard focus while it is
  // open; when it goes, the desktop may hand the keys to no window at all
  // (always so without a window manager), and typing would be lost. Give
  // them back to the window the user works in.
  if (hadKeys) {
    if (SDL_Window* w = WindowOf(GetActiveWindow())) {
      SDL_RaiseWindow(w);
      SDL_SetWindowInputFocus(w);
    }
  }
}

void TSdlDisplay::Present(HWND hwnd, TShown& s) {
  if (!s.renderer || !s.texture || !s.damage) return;
  int tw = 0, th = 0;
  SDL_QueryTexture(s.texture, nullptr, nullptr, &tw, &th);
  const TRect area = s.damage->Intersected(TRect{0, 0, tw, th});
  s.damage.reset();
  if (!area.Empty()) {
    // The surface has no per-window accessor outside the model; its copy is
    // cheap next to the upload, and only the drawn part goes to the screen.
    const TSurface pixels = CaptureWindow(hwnd, !s.decorated);
    if (pixels.Width() < area.x1 || pixels.Height() < area.y1) return;
    const SDL_Rect r{area.x0, area.y0, area.Width(), area.Height()};
    SDL_UpdateTexture(s.texture, &r, pixels.Row(area.y0) + area.x0,
                      static_cast<int>(pixels.Width() * sizeof(TPixel)));
    s.lastCopied = area;
    copiedPixels_ += static_cast<long long>(area.Width()) * area.Height();
  }
  SDL_RenderClear(s.renderer);
  SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
  SDL_RenderPresent(s.renderer);
}

HWND TSdlDisplay::DisabledUnder(HWND hwnd) const {
  if (!IsWindowEnabled(hwnd)) return nullptr;
  // A modal form has no owner in the model; the forms under it are disabled
  // while it is up. It stays above the topmost of them, so that a click on
  // that one (which a window manager answers by raising it) cannot hide it.
  for (HWND h : TopLevelWindows()) {
    if (h == hwnd || IsWindowEnabled(h) || !IsWindowVisible(h)) continue;
    const auto it = shown_.find(h);
    if (it != shown_.end() && it->second.decorated) return h;
  }
  return nullptr;
}

HWND TSdlDisplay::ModalOver(HWND hwnd) const {
  if (IsWindowEnabled(hwnd)) return nullptr;
  for (const auto& [h, s] : shown_) {
    if (s.modalFor != hwnd || !IsWindowVisible(h)) continue;
    if (IsWindowEnabled(h)) return h;
    if (HWND above = ModalOver(h)) return above;
  }
  return nullptr;
}

bool TSdlDisplay::BringModalForward(HWND hwnd) {
  const HWND dialog = ModalOver(hwnd);
  SDL_Window* w = dialog ? WindowOf(dialog) : nullptr;
  if (!w) return false;
  SDL_RaiseWindow(w);
  SDL_SetWindowInputFocus(w);
  return true;
}

std::vector<HWND> TSdlDisplay::TopLevelWindows() {
  // Drawn or not: the application's window, shown only as the program's
  // icon, never draws.
  std::vector<HWND> all;
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) all.push_back(h);
  return all;
}

void TSdlDisplay::Update() {
  if (!system_) return;
  // The visible top-level windows, topmost first.
  std::vector<HWND> visible;
  for (HWND h : TopLevelWindows()) {
    if (IsWindowVisible(h)) visible.push_back(h);
  }
  // Gone or hidden windows leave the screen.
  std::vector<HWND> gone;
  for (const auto& [hwnd, s] : shown_) {
    if (std::find(visible.begin(), visible.end(), hwnd) == visible.end()) gone.push_back(hwnd);
  }
  for (HWND h : gone) Hide(h);
  // Bottom up, so that a window made later lies above one made earlier.
  for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
    const HWND h = *it;
    if (!WindowOf(h)) Show(h);
    auto found = shown_.find(h);
    if (found == shown_.end()) continue;
    TShown& s = found->second;
    const bool iconic = IsIconic(h) != FALSE;
    const bool zoomed = IsZoomed(h) != FALSE;
    if (iconic != s.iconic) {
      if (!iconic)
        ShowMapped(s.window, SDL_RestoreWindow);
      else if (SdlWindowManagerRuns(s.window))
        SDL_MinimizeWindow(s.window);
      else
        // Nothing on this desktop would give the window back: it stays, and
        // the program hears that it was restored.
        PostMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);
      s.iconic = iconic;
    }
    if (iconic) continue;
    if (zoomed != s.zoomed) {
      // Without a window manager the window is simply sized as the model's
      // (below): SDL would take it as maximised and keep its old size.
      if (SdlWindowManagerRuns(s.window)) {
        if (zoomed)
          SDL_MaximizeWindow(s.window);
        else
          ShowMapped(s.window, SDL_RestoreWindow);
      }
      s.zoomed = zoomed;
    }
    const RECT now = ShownRect(h, s.decorated);
    const int w = std::max<int>(1, now.right - now.left),
              hh = std::max<int>(1, now.bottom - now.top);
    if (!SameRect(now, s.rect)) {
      const int oldW = s.rect.right - s.rect.left, oldH = s.rect.bottom - s.rect.top;
      s.rect = now;
      SDL_SetWindowPosition(s.window, now.left * scale_, now.top * scale_);
      if (w != oldW || hh != oldH) SDL_SetWindowSize(s.window, w * scale_, hh * scale_);
    }
    // The picture has the size the model laid the window out at, whoever
    // sized it: a size the desktop gave (and s.rect already holds) needs a
    // new picture just as one the program set does, or the old one would be
    // shown cut off or stretched.
    int tw = 0, th = 0;
    if (s.texture) SDL_QueryTexture(s.texture, nullptr, nullptr, &tw, &th);
    if (s.renderer && (tw != w || th != hh)) {
      SDL_DestroyTexture(s.texture);
      s.texture =
          SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, hh);
      s.damage = TRect{0, 0, w, hh};
    }
    Present(h, s);
  }
  // Keyboard focus follows the model's activation.
  const HWND active = GetActiveWindow();
  if (active != active_) {
    active_ = active;
    if (SDL_Window* w = WindowOf(active)) SDL_RaiseWindow(w);
  }
  if (deactivationDue_) {
    deactivationDue_ = false;
    if (!SDL_GetKeyboardFocus()) InjectAppActivation(false);
  }
  FollowCursor();
}

void TSdlDisplay::FollowScreen() {
  // The screen the windows are on (the first), in the model's pixels.
  SDL_Rect bounds, usable;
  if (SDL_GetDisplayBounds(0, &bounds) != 0) return;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = bounds;
  TScreenMetrics m;
  m.width = bounds.w / scale_;
  m.height = bounds.h / scale_;
  m.workArea =
      RECT{(usable.x - bounds.x) / scale_, (usable.y - bounds.y) / scale_,
           (usable.x - bounds.x + usable.w) / scale_, (usable.y - bounds.y + usable.h) / scale_};
  float dpi = 0;
  if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0 && dpi > 0)
    m.pixelsPerInch = std::max(1, static_cast<int>(dpi / static_cast<float>(scale_) + 0.5f));
  const TScreenMetrics& was = ScreenMetrics();
  if (m.width == was.width && m.height == was.height && m.pixelsPerInch == was.pixelsPerInch &&
      SameRect(m.workArea, was.workArea))
    return;
  SetScreenMetrics(m);
  // Maximised windows fill the new work area.
  for (HWND h : TopLevelWindows())
    if (IsZoomed(h)) ShowWindow(h, SW_SHOWMAXIMIZED);
}

void TSdlDisplay::FollowCursor() {
  const HCURSOR c = GetCursor();
  if (c == cursor_) return;
  cursor_ = c;
  const TCursorShape* shape = c ? CursorShape(c) : nullptr;
  if (!shape) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  auto it = cursors_.find(c);
  if (it == cursors_.end()) {
    SDL_Cursor* made = shape->picture.empty()
                           ? SDL_CreateSystemCursor(SystemCursorOf(shape->systemId))
                           : PictureCursor(*shape, scale_);
    if (!made) made = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    it = cursors_.emplace(c, made).first;
  }
  SDL_SetCursor(it->second);
  SDL_ShowCursor(SDL_ENABLE);
}

namespace {

// The model's button for an SDL one; false for buttons it has none for.
bool InputButtonOf(Uint8 button, TInputButton& out) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      out = TInputButton::Left;
      return true;
    case SDL_BUTTON_RIGHT:
      out = TInputButton::Right;
      return true;
    case SDL_BUTTON_MIDDLE:
      out = TInputButton::Middle;
      return true;
  }
  return false;
}

void HandleWheel(const SDL_Event& e) {
  if (e.wheel.y == 0) return;
  POINT pt;
  GetCursorPos(&pt);
  const int turns = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
  InjectWheel(turns * kWheelDelta, pt);
}

void HandleKey(const SDL_Event& e) {
  const UINT vk = VirtualKeyOfSdl(e.key.keysym.sym, e.key.keysym.scancode);
  if (!vk) return;
  if (e.type == SDL_KEYDOWN)
    InjectKeyDown(vk);
  else
    InjectKeyUp(vk);
}

void HandleText(const SDL_Event& e) {
  // Ctrl and Alt chords are keys, translated from the key press.
  const SDL_Keymod mod = SDL_GetModState();
  if (((mod & KMOD_CTRL) && !(mod & (KMOD_RALT | KMOD_MODE))) || (mod & KMOD_LALT)) return;
  const std::string_view text(e.text.text);
  for (size_t pos = 0; pos < text.size();) InjectChar(NextCodePoint(text, pos));
}

// The desktop's close button, or its menu's Close.
void AskToClose(HWND h) {
  PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
}

}  // namespace

void TSdlDisplay::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      return HandleMotion(e);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return HandleButton(e);
    case SDL_MOUSEWHEEL:
      return HandleWheel(e);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return HandleKey(e);
    case SDL_TEXTINPUT:
      return HandleText(e);
    case SDL_DISPLAYEVENT:
      return FollowScreen();
    case SDL_WINDOWEVENT:
      return HandleWindowEvent(e);
    case SDL_QUIT:
      return HandleQuit();
    default:
      return;
  }
}

void TSdlDisplay::HandleMotion(const SDL_Event& e) {
  const HWND h = WindowOfId(e.motion.windowID);
  if (!h) return;
  InjectMouseMove(ScreenPoint(h, e.motion.x, e.motion.y));
}

void TSdlDisplay::HandleButton(const SDL_Event& e) {
  const HWND h = WindowOfId(e.button.windowID);
  if (!h) return;
  TInputButton b;
  if (!InputButtonOf(e.button.button, b)) return;
  if (e.type == SDL_MOUSEBUTTONDOWN && BringModalForward(h)) return;
  const POINT pt = ScreenPoint(h, e.button.x, e.button.y);
  InjectMouseMove(pt);
  if (e.type == SDL_MOUSEBUTTONDOWN)
    InjectButtonDown(b, pt);
  else
    InjectButtonUp(b, pt);
}

// The program is asked to end: its top-level windows are closed as if by
// their close buttons, so a main window saves what it must, hidden or
// minimised main windows too. A modal dialog is closed first (its cancel
// answer), and the windows disabled under it after: their close waits in
// the queue behind the dialog's, so it comes once the dialog's loop has
// ended and they are enabled.
void TSdlDisplay::HandleQuit() {
  for (HWND hwnd : TopLevelWindows())
    if (!GetWindow(hwnd, GW_OWNER) && IsWindowEnabled(hwnd) && ClosedOnQuit(hwnd))
      PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  for (const auto& [hwnd, shown] : shown_)
    if (!GetWindow(hwnd, GW_OWNER) && !IsWindowEnabled(hwnd) && IsWindowVisible(hwnd))
      PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void TSdlDisplay::HandleWindowEvent(const SDL_Event& e) {
  const auto event = e.window.event;
  // A screen's mode or work area may have changed under the window.
  if (event == SDL_WINDOWEVENT_DISPLAY_CHANGED || event == SDL_WINDOWEVENT_SIZE_CHANGED)
    FollowScreen();
  const HWND h = WindowOfId(e.window.windowID);
  if (!h) return;
  TShown& s = shown_[h];
  switch (event) {
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      return FollowDesktopRect(h, s);
    case SDL_WINDOWEVENT_MINIMIZED:
      return FollowMinimized(h, s);
    case SDL_WINDOWEVENT_MAXIMIZED:
      return FollowMaximized(h, s);
    case SDL_WINDOWEVENT_RESTORED:
      return FollowRestored(h, s);
    case SDL_WINDOWEVENT_CLOSE:
      return AskToClose(h);
    case SDL_WINDOWEVENT_EXPOSED:
      return Expose(s);
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      return FocusGained(h, s);
    case SDL_WINDOWEVENT_FOCUS_LOST:
      return FocusLost();
    default:
      return;
  }
}

// The desktop moved or sized the window: the model follows.
void TSdlDisplay::FollowDesktopRect(HWND h, TShown& s) {
  if (IsIconic(h)) return;
  int x = 0, y = 0, w = 0, hh = 0;
  SDL_GetWindowPosition(s.window, &x, &y);
  SDL_GetWindowSize(s.window, &w, &hh);
  const RECT want{x / scale_, y / scale_, x / scale_ + w / scale_, y / scale_ + hh / scale_};
  if (SameRect(want, s.rect)) return;
  // The model places the window rectangle; the desktop's is the shown one.
  RECT wr;
  GetWindowRect(h, &wr);
  const RECT cur = s.rect;
  const int left = want.left - (cur.left - wr.left), top = want.top - (cur.top - wr.top);
  const int width = (want.right - want.left) + (wr.right - wr.left) - (cur.right - cur.left);
  const int height = (want.bottom - want.top) + (wr.bottom - wr.top) - (cur.bottom - cur.top);
  // What the desktop has now; Update puts the window back if the
  // program refused it (a minimum size).
  s.rect = want;
  SetWindowPos(h, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TSdlDisplay::FollowMinimized(HWND h, TShown& s) {
  s.iconic = true;
  if (!IsIconic(h)) PostMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void TSdlDisplay::FollowMaximized(HWND h, TShown& s) {
  s.zoomed = true;
  if (!IsZoomed(h)) PostMessage(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
}

void TSdlDisplay::FollowRestored(HWND h, TShown& s) {
  s.iconic = false;
  s.zoomed = false;
  if (IsIconic(h) || IsZoomed(h)) PostMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);
}

void TSdlDisplay::Expose(TShown& s) {
  s.damage = TRect{0, 0, s.rect.right - s.rect.left, s.rect.bottom - s.rect.top};
}

void TSdlDisplay::FocusGained(HWND h, const TShown& s) {
  deactivationDue_ = false;
  InjectAppActivation(true);
  // The desktop gave the focus to a window a modal dialog keeps disabled
  // (a click on it, a task bar entry): the dialog comes forward, as it
  // would over its owner.
  if (BringModalForward(h)) {
    active_ = GetActiveWindow();
    return;
  }
  if (GetActiveWindow() != h) {
    // Borderless windows (menus, tooltips) do not take activation from the
    // window they belong to.
    if (s.decorated) SetActiveWindow(h);
  }
  active_ = GetActiveWindow();
}

// Focus may be passing to another of our windows: decided in Update.
void TSdlDisplay::FocusLost() {
  deactivationDue_ = true;
}

TSurface TSdlDisplay::Screenshot(HWND topLevel) const {
  auto it = shown_.find(topLevel);
  if (it == shown_.end() || !it->second.renderer) return TSurface(0, 0);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(it->second.renderer, &w, &h);
  // What the last present showed, drawn again: the back buffer is not
  // kept after a present.
  SDL_RenderClear(it->second.renderer);
  SDL_RenderCopy(it->second.renderer, it->second.texture, nullptr, nullptr);
  TSurface out(w, h);
  SDL_RenderReadPixels(it->second.renderer, nullptr, SDL_PIXELFORMAT_RGB888, out.Bits(),
                       static_cast<int>(w * sizeof(TPixel)));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) out.Row(y)[x] &= 0x00FFFFFFu;
  }
  return out;
}
