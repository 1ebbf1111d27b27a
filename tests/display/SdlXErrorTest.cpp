// tests/display/SdlXErrorTest.cpp
//
// The display's connection to an X server when the server refuses a request:
// a request about a window that is gone (what the desktop sees when an event
// is sent to a window closed meanwhile) must not end the program. Without a
// display, or on another video driver than X11, every test skips.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "demo/DemoWindow.h"
#include "platform/display/SdlDesktop.h"
#include "platform/display/SdlDisplay.h"
#include "platform/win/Message.h"
#include "platform/win/Paint.h"
#include "platform/win/Timer.h"
#include "platform/win/Window.h"
#include "tests/display/SdlTestSupport.h"

// X's headers last: their macros would rename the window model's words.
#include <SDL_syswm.h>
#include <poll.h>

namespace {

class SdlXErrorTest : public testing::Test {
 protected:
  void SetUp() override {
    ZORVET_SKIP_WITHOUT_DISPLAY();
    display_ = std::make_unique<TSdlDisplay>(1);
    demo_ = CreateDemoWindow(60, 60);
    display_->Pump();
    SDL_Window* window = display_->WindowOf(demo_);
    ASSERT_NE(window, nullptr);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info)) << SDL_GetError();
    if (info.subsystem != SDL_SYSWM_X11) GTEST_SKIP() << "not on X11";
    x_ = info.info.x11.display;
    own_ = info.info.x11.window;
  }
  void TearDown() override {
    if (demo_ && IsWindow(demo_)) DestroyWindow(demo_);
    display_.reset();
  }

  // An event sent to a window that no longer exists, waited for until the
  // server has answered (with its error).
  void SendToAGoneWindow() {
    // A window of the server's made and destroyed at once: its id is valid
    // in form and surely gone.
    const Window gone = XCreateSimpleWindow(x_, own_, 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(x_, gone);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = gone;
    e.xclient.format = 32;
    e.xclient.message_type = XInternAtom(x_, "ZORVET_TEST", False);
    XSendEvent(x_, gone, False, NoEventMask, &e);
    XSync(x_, False);
  }

  std::unique_ptr<TSdlDisplay> display_;
  HWND demo_ = nullptr;
  Display* x_ = nullptr;
  Window own_ = 0;
};

TEST_F(SdlXErrorTest, AnEventSentToAGoneWindowIsLoggedAndTheProgramGoesOn) {
  testing::internal::CaptureStderr();
  SendToAGoneWindow();
  SendToAGoneWindow();
  const std::string said = testing::internal::GetCapturedStderr();
  // Still here, and the display still works: the window repaints and shows.
  EXPECT_NE(said.find("BadWindow"), std::string::npos) << said;
  EXPECT_NE(said.find("going on"), std::string::npos) << said;
  InvalidateRect(demo_, nullptr, TRUE);
  display_->Pump();
  EXPECT_GT(display_->Screenshot(demo_).Width(), 0);
  EXPECT_NE(display_->WindowOf(demo_), nullptr);
}

// Counts SDL's wake-up events reaching the program's windows.
struct TWakeUps {
  Atom atom = 0;
  int count = 0;
};

int CountWakeUp(void* data, SDL_Event* e) {
  auto* wakeUps = static_cast<TWakeUps*>(data);
  if (e->type == SDL_SYSWMEVENT && e->syswm.msg->subsystem == SDL_SYSWM_X11) {
    const XEvent& x = e->syswm.msg->msg.x11.event;
    if (x.type == ClientMessage && x.xclient.message_type == wakeUps->atom) ++wakeUps->count;
  }
  return 1;
}

TEST_F(SdlXErrorTest, TheLoopsWaitSendsNoEventsToItsOwnWindows) {
  // A wait that sends an event to one of the program's windows whenever the
  // server's input wakes it races that window's close: the event may reach
  // the server after the window is gone. Another client makes the server
  // send input while the loop sleeps between its timers.
  TWakeUps wakeUps;
  wakeUps.atom = XInternAtom(x_, "_SDL_WAKEUP", False);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  SDL_AddEventWatch(CountWakeUp, &wakeUps);
  Display* other = XOpenDisplay(DisplayString(x_));
  ASSERT_NE(other, nullptr);
  std::atomic<bool> stop{false};
  std::thread sender([&] {
    while (!stop) {
      XEvent e{};
      e.xexpose.type = Expose;
      e.xexpose.window = own_;
      e.xexpose.width = 4;
      e.xexpose.height = 4;
      XSendEvent(other, own_, False, ExposureMask, &e);
      XFlush(other);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  int ticks = 0;
  HWND timer = AllocateUtilityWindow([&](HWND hwnd, UINT msg, WPARAM id, LPARAM) -> LRESULT {
    if (msg == WM_TIMER && ++ticks == 20) {
      KillTimer(hwnd, id);
      PostQuitMessage(0);
    }
    return 0;
  });
  SetTimer(timer, 1, 20);
  display_->Run();
  stop = true;
  sender.join();
  XCloseDisplay(other);
  DeallocateUtilityWindow(timer);
  SDL_DelEventWatch(CountWakeUp, &wakeUps);
  SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
  EXPECT_EQ(ticks, 20);
  EXPECT_EQ(wakeUps.count, 0);
}

// A window manager of the test's own, on a connection of its own, that drops
// the first request to map a window (as one still starting up, or being
// replaced, does) and maps the window on every later one.
class TDroppingWindowManager {
 public:
  explicit TDroppingWindowManager(const char* name) : x_(XOpenDisplay(name)) {
    if (!x_) return;
    XSelectInput(x_, DefaultRootWindow(x_), SubstructureRedirectMask);
    XSync(x_, False);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TDroppingWindowManager() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (x_) XCloseDisplay(x_);
  }
  int Requests() const { return requests_; }

 private:
  void Serve() {
    while (!stop_) {
      if (XPending(x_) == 0) {
        pollfd wait{ConnectionNumber(x_), POLLIN, 0};
        poll(&wait, 1, 20);
        continue;
      }
      XEvent e;
      XNextEvent(x_, &e);
      if (e.type == MapRequest && ++requests_ > 1) {
        XMapWindow(x_, e.xmaprequest.window);
        XFlush(x_);
      }
    }
  }

  Display* x_;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

TEST_F(SdlXErrorTest, AWindowManagerThatDropsAMapRequestDoesNotHangTheShow) {
  SDL_Window* shown = display_->WindowOf(demo_);
  if (SdlWindowManagerRuns(shown)) GTEST_SKIP() << "a window manager runs already";
  TDroppingWindowManager manager(DisplayString(x_));
  ASSERT_TRUE(SdlWindowManagerRuns(shown));
  // SDL itself would wait for ever for the map that the manager dropped.
  HWND second = CreateDemoWindow(120, 120);
  display_->Pump();
  SDL_Window* window = display_->WindowOf(second);
  ASSERT_NE(window, nullptr);
  XWindowAttributes attributes{};
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
  XGetWindowAttributes(x_, info.info.x11.window, &attributes);
  EXPECT_NE(attributes.map_state, IsUnmapped);
  EXPECT_GE(manager.Requests(), 2);
  DestroyWindow(second);
  display_->Pump();
}

}  // namespace
