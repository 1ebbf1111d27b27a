// tests/display/SdlModalTest.cpp
//
// A modal dialog on the desktop: its window stays above the window it
// disabled (transient for it, so a window manager keeps it in front), and a
// press on that window, or the desktop's focus reaching it, brings the
// dialog forward instead of leaving it behind a window that takes no input.
// Without a display, or on another video driver than X11, every test skips.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "demo/DemoWindow.h"
#include "platform/display/SdlDisplay.h"
#include "platform/win/Window.h"
#include "tests/display/SdlTestSupport.h"

// X's headers last: their macros would rename the window model's words.
#include <SDL_syswm.h>

namespace {

class SdlModalTest : public testing::Test {
 protected:
  void SetUp() override {
    ZORVET_SKIP_WITHOUT_DISPLAY();
    display_ = std::make_unique<TSdlDisplay>(1);
    owner_ = CreateDemoWindow(40, 40);
    display_->Pump();
    if (!XWindowOf(owner_)) GTEST_SKIP() << "not on X11";
    // What ShowModal does: the forms under the dialog are disabled, then
    // the dialog (a form without an owner) is shown.
    EnableWindow(owner_, FALSE);
    dialog_ = CreateDemoWindow(120, 120);
    display_->Pump();
  }
  void TearDown() override {
    for (HWND h : {dialog_, owner_})
      if (h && IsWindow(h)) DestroyWindow(h);
    display_.reset();
  }

  Window XWindowOf(HWND hwnd) {
    SDL_Window* window = display_->WindowOf(hwnd);
    if (!window) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    x_ = info.info.x11.display;
    return info.info.x11.window;
  }
  // Whether `upper` lies above `lower` among the screen's windows.
  bool IsAbove(Window upper, Window lower) {
    XSync(x_, False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &count)) return false;
    int up = -1, low = -1;
    for (unsigned i = 0; i < count; ++i) {
      if (children[i] == upper) up = static_cast<int>(i);
      if (children[i] == lower) low = static_cast<int>(i);
    }
    XFree(children);
    return up > low && low >= 0;
  }
  void Push(Uint32 window_event, HWND to) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(window_event);
    e.window.windowID = SDL_GetWindowID(display_->WindowOf(to));
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    display_->Pump();
  }

  std::unique_ptr<TSdlDisplay> display_;
  HWND owner_ = nullptr;
  HWND dialog_ = nullptr;
  Display* x_ = nullptr;
};

TEST_F(SdlModalTest, TheDialogIsTransientForTheFormItDisabled) {
  Window transientFor = 0;
  ASSERT_TRUE(XGetTransientForHint(x_, XWindowOf(dialog_), &transientFor));
  EXPECT_EQ(transientFor, XWindowOf(owner_));
}

TEST_F(SdlModalTest, FocusOrAPressOnTheDisabledFormBringsTheDialogForward) {
  const Window owner = XWindowOf(owner_), dialog = XWindowOf(dialog_);
  // What a window manager does with a click on the owner: raises it.
  XRaiseWindow(x_, owner);
  ASSERT_TRUE(IsAbove(owner, dialog));
  Push(SDL_WINDOWEVENT_FOCUS_GAINED, owner_);
  EXPECT_TRUE(IsAbove(dialog, owner)) << "the desktop's focus on the owner";

  XRaiseWindow(x_, owner);
  ASSERT_TRUE(IsAbove(owner, dialog));
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.windowID = SDL_GetWindowID(display_->WindowOf(owner_));
  press.button.button = SDL_BUTTON_LEFT;
  press.button.state = SDL_PRESSED;
  press.button.clicks = 1;
  press.button.x = press.button.y = 10;
  ASSERT_EQ(SDL_PushEvent(&press), 1);
  display_->Pump();
  EXPECT_TRUE(IsAbove(dialog, owner)) << "a press on the owner";
}

}  // namespace
