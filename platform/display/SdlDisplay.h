// platform/display/SdlDisplay.h
//
// The SDL2 display: the window model on a real screen. Every visible
// top-level window gets a window of the desktop. A window with a caption is
// decorated by the desktop and shows its client area (the desktop draws the
// frame, so moving, sizing, minimising, maximising and closing are the
// desktop's gestures, turned into the model's messages); any other window
// (popup menus, tooltips, balloons) is a borderless window showing the whole
// surface above its owner. A window the program minimises is minimised on
// the desktop only where a window manager keeps it; on a bare X server it
// stays and the program is told it was restored. A request to end the
// program (SDL_QUIT: SIGTERM, SIGINT, the session ending) closes every
// window on the screen and hidden main windows too, after any modal dialog.
// Only the parts of a surface drawn since the last update are copied to the
// screen, just before the loop goes to sleep, and at most every 50 ms while
// a long task polls (PollEvents in Message.h).
//
// Input: SDL mouse, wheel and key events become the model's input events
// (Input.h); typed text comes from SDL's text input, so that every keyboard
// layout and input method types what the user sees on the keys. Key presses
// that type text are therefore not translated again: a message loop calls
// TranslateKey instead of TranslateMessage (Run does).
//
// Clipboard: while the display lives, the process clipboard (Clipboard.h)
// is the desktop's, so text copies and pastes between this program and
// others.
//
// Time: the model's clock is SDL's millisecond clock and an empty queue
// sleeps until the next timer is due or the X server has input for the
// program (in SDL_WaitEventTimeout where there is no X connection), so an
// idle program uses no processor time.
//
// Screen: the model's screen size, work area and dots per inch are the
// first screen's (divided by the scale below), and follow it when it
// changes (a new mode, a task bar that comes or goes); the display's end
// gives the model its fixed screen back.
//
// A high-DPI screen scales every window by a whole factor (nearest pixel),
// so drawing stays crisp and pixel-exact: `ZORVET_SCALE` chooses it, else
// the desktop's `GDK_SCALE` or Xft.dpi, lowered when the screen could not
// hold the program's window at it (SdlScale.h).
//
// Threads: made, used and freed on the GUI thread; other threads may post
// messages (the wait wakes up).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/draw/Surface.h"
#include "platform/rtl/Types.h"
#include "platform/win/Display.h"
#include "platform/win/WinStructs.h"
#include "platform/win/WindowSystem.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;
union SDL_Event;

class TSdlDisplay : public TDisplay {
 public:
  // Opens SDL's video and makes the window system on SDL's clock.
  // Raises EInvalidOperation when there is no display to open.
  // REQUIRES: no window system exists.
  explicit TSdlDisplay(int scale = 0);  // 0: as the desktop asks (SdlScale.h)
  ~TSdlDisplay() override;
  TSdlDisplay(const TSdlDisplay&) = delete;
  TSdlDisplay& operator=(const TSdlDisplay&) = delete;

  // Whether a display can be opened at all (for the tests and the program's
  // message when there is none).
  static bool Available();

  // What to do when the connection to the display is lost, just before the
  // process ends (it cannot go on without a screen): keep what the user did.
  // The action must not touch the display. An error the display reports
  // about a single request (a window gone meanwhile) is logged and passed.
  static void SetOnDisplayLost(std::function<void()> action);

  TWindowSystem& System() { return *system_; }
  int Scale() const { return scale_; }

  // The program's message loop: runs until WM_QUIT and returns its code.
  int Run();
  // Handles everything that waits now (SDL events, messages, paints, due
  // timers) without sleeping, then brings the screen up to date. Returns how
  // many messages it dispatched.
  int Pump();
  // TranslateMessage for the keys that SDL's text input does not type: keys
  // with Ctrl or the left Alt held, and keys that type no text (Enter,
  // Escape, Backspace, Tab). TRUE when a character was posted.
  static BOOL TranslateKey(const MSG* msg);

  // The SDL window showing a top-level window (nullptr when none is shown),
  // and what that window shows on the screen now, read back from the
  // renderer at the window's own resolution.
  SDL_Window* WindowOf(HWND topLevel) const;
  TSurface Screenshot(HWND topLevel) const;

  // Brings the desktop's windows in line with the model's (shown, hidden,
  // moved, sized, stacked, activated) and copies what was drawn.
  void Update();

  // The pixels copied to the screen since the display began: how many, and
  // the bounds of the last copy (shown-area coordinates) per window.
  long long CopiedPixels() const { return copiedPixels_; }
  RECT LastCopied(HWND topLevel) const;

  void SurfaceChanged(HWND topLevel, const RECT& area) override;

 private:
  class TEvents;
  struct TShown {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool decorated = false;  // the desktop draws the frame; the client area is shown
    RECT rect;               // the model rectangle shown (screen coordinates)
    bool iconic = false;
    bool zoomed = false;
    std::optional<TRect> damage;  // shown-area coordinates
    TRect lastCopied;
    HWND modalFor = nullptr;  // the window this one stays above (transient for)
  };

  // Handles every SDL event waiting now; whether there was any.
  bool HandlePending();
  // Translates one SDL event into the model's input or window changes.
  void Handle(const SDL_Event& e);
  // Its parts for the events that concern one of the desktop's windows.
  void HandleMotion(const SDL_Event& e);
  void HandleButton(const SDL_Event& e);
  void HandleWindowEvent(const SDL_Event& e);
  void HandleQuit();
  // What the desktop did to a window, taken into the model.
  void FollowDesktopRect(HWND h, TShown& s);
  static void FollowMinimized(HWND h, TShown& s);
  static void FollowMaximized(HWND h, TShown& s);
  static void FollowRestored(HWND h, TShown& s);
  static void Expose(TShown& s);
  void FocusGained(HWND h, const TShown& s);
  void FocusLost();
  HWND WindowOfId(unsigned id) const;
  // One of the desktop's windows shown (nullptr when none), for reaching
  // SDL's connection to the desktop.
  SDL_Window* AnyWindow() const;
  // Puts a just-shown window's client area where the model has it, once a
  // window manager has framed it.
  void PlaceInFrame(TShown& s);
  // Every top-level window of the model, shown or not, topmost first.
  static std::vector<HWND> TopLevelWindows();
  // For a form shown modally, which has no owner in the model: the form
  // disabled under it, which its desktop window stays above (nullptr when
  // none).
  HWND DisabledUnder(HWND hwnd) const;
  // The enabled window shown above `hwnd` while `hwnd` is disabled under
  // it (a modal dialog, or the dialog of that dialog), or nullptr.
  HWND ModalOver(HWND hwnd) const;
  // A press or the desktop's focus reaching a window disabled under a modal
  // dialog brings the dialog forward instead; whether it did.
  bool BringModalForward(HWND hwnd);
  // The screen rectangle a window's desktop window shows.
  static RECT ShownRect(HWND hwnd, bool decorated);
  void Show(HWND hwnd);
  void Hide(HWND hwnd);
  void Present(HWND hwnd, TShown& s);
  void FollowCursor();
  // Takes the screen's size, work area and dots per inch (divided by the
  // scale) into the model's metrics; maximised windows follow a change.
  void FollowScreen();
  POINT ScreenPoint(HWND hwnd, int x, int y) const;

  int scale_ = 1;
  unsigned wakeEvent_ = 0;
  std::unique_ptr<TWindowSystem> system_;
  std::map<HWND, TShown> shown_;
  std::map<HCURSOR, SDL_Cursor*> cursors_;
  HCURSOR cursor_ = nullptr;
  HWND active_ = nullptr;
  bool deactivationDue_ = false;
  long long copiedPixels_ = 0;
};
