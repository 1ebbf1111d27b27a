// tests/app/SdlMainWindowTest.cpp
//
// The program on a real (virtual) screen: started as main starts it, from a
// run folder of the test's own with an ISO image mapped as a CD-ROM drive,
// driven by SDL input as the desktop sends it (the drive picked in the
// list, the scan button pressed), and what reaches the screen compared with
// a reference picture. Without a display every test skips.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <utime.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/DmZorvet.h"
#include "app/MnFrm.h"
#include "app/Startup.h"
#include "memtable/MemTable.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Application.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/DBCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Label.h"
#include "platform/controls/ListView.h"
#include "platform/controls/PageControl.h"
#include "platform/controls/Panel.h"
#include "platform/controls/StatusBar.h"
#include "platform/controls/ToolBar.h"
#include "platform/display/SdlDesktop.h"
#include "platform/display/SdlDisplay.h"
#include "platform/draw/Png.h"
#include "platform/files/Drives.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/win/Message.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "platform/win/WindowPos.h"
#include "tests/display/SdlTestSupport.h"
#include "tests/files/DriveTestSupport.h"
#include "tests/rtl/ScopedEnv.h"
#include "ui/PickButton.h"
#include "ui/ZxSplitter.h"
#include "ui/slDBTree.h"

namespace {

class SdlMainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ZORVET_SKIP_WITHOUT_DISPLAY();
    env_.Set("XDG_CONFIG_HOME", (temp_ / "config").c_str());
    InitDriveMapping();
    display_ = std::make_unique<TSdlDisplay>(1);
    InitializeModules(ZorvetModules());
    Application->SetKeyTranslator(&TSdlDisplay::TranslateKey);
    WireSynchronize();
    // No dialog is expected: one that comes up is noted and closed.
    SetDialogResponder([this](const TDialogInfo& d) {
      dialogs_ += d.Text + "\n";
      return d.Results.empty() ? mrCancel : d.Results.front();
    });
    started_ = true;
  }
  void TearDown() override {
    if (!started_) return;
    program_.reset();
    SetDialogResponder(nullptr);
    EXPECT_EQ(dialogs_, "");
    UnwireSynchronize();
    FinalizeModules();
    display_.reset();
    env_.Restore();
  }

  // The X server maps, exposes and focuses the new window on its own time:
  // handles what it sends until it has been quiet for a while.
  // Bounded, so that a window that never goes quiet fails rather than hangs.
  void Settle(int quietMs = 300) {
    display_->Pump();
    for (int i = 0; i < 50 && SDL_WaitEventTimeout(nullptr, quietMs); ++i) display_->Pump();
  }
  Uint32 WindowId() { return SDL_GetWindowID(display_->WindowOf(window_->WindowHandle())); }
  // The desktop's close button of the main window.
  void PressClose() {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = WindowId();
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    Settle();
  }
  // A click at the middle of `control`'s rectangle (client coordinates of `parent`).
  void Click(HWND parent, const RECT& r, int quietMs = 300) {
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    MapWindowPoints(parent, window_->WindowHandle(), &p, 1);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.windowID = WindowId();
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = p.x;
      e.button.y = p.y;
      ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    Settle(quietMs);
  }
  void Key(SDL_Keycode key, SDL_Scancode code) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.windowID = WindowId();
      e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.sym = key;
      e.key.keysym.scancode = code;
      ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    Settle();
  }

  // Starts the program on the catalogue of the run folder and shows its window.
  void Start() {
    program_ = std::make_unique<TZorvetProgram>(RunFolder());
    ASSERT_TRUE(program_->Start());
    window_ = program_->MainForm();
    window_->Show();
    Settle();
    ASSERT_NE(display_->WindowOf(window_->WindowHandle()), nullptr);
  }
  std::string RunFolder() { return temp_.MakeFolder("run"); }
  // The catalogue file as saved (empty when there is none).
  std::string SavedCatalogue() {
    std::ifstream in(RunFolder() + "/Zorvet.stbl", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Starts the program with a disc "HOLIDAY" (readme.txt, Photos/beach.jpg)
  // mapped as drive R: and scans it as a user does: the drive picked in the
  // list with a click and the keys, then the scan button pressed.
  void StartAndScanHoliday() {
    const std::string disc = temp_.MakeFolder("disc");
    temp_.Write("disc/readme.txt", std::string(1536, 'r'));
    temp_.Write("disc/Photos/beach.jpg", std::string(4096, 'b'));
    for (const char* file : {"readme.txt", "Photos/beach.jpg", "Photos"}) {
      const utimbuf times{1104573600, 1104573600};
      utime((disc + "/" + file).c_str(), &times);
    }
    const std::string image = drive_test::MakeIso(temp_, disc, "HOLIDAY", true, "disc.iso");
    if (image.empty()) GTEST_SKIP() << "xorriso made no image";
    // The image's serial sums its descriptor, whose times change from run to
    // run: the picture is taken with a serial that does not.
    drives_ = std::make_unique<drive_test::DrivesVariable>(
        "R=" + disc + ":cdrom:size=700M:serial=1A2B3C4D:image=" + image);

    Start();
    if (HasFatalFailure()) return;

    Click(window_->Panel2->WindowHandle(), window_->ComboDriv->BoundsRect());
    Key(SDLK_DOWN, SDL_SCANCODE_DOWN);
    Key(SDLK_RETURN, SDL_SCANCODE_RETURN);
    ASSERT_EQ(window_->ComboDriv->Text(), "R:\\");
    EXPECT_EQ(program_->DataModule()->DriveRoot(), "R:\\");
    // The timer's poll, run now rather than waited for.
    window_->PollDrive();
    ASSERT_TRUE(window_->ScanCDA->Enabled());

    Click(window_->ToolBar1->WindowHandle(), window_->ToolButton1->BoundsRect());
    EXPECT_EQ(program_->DataModule()->MTDir->RecordCount(), 4);
    ASSERT_NE(window_->DBTree->Selected(), nullptr);
    EXPECT_EQ(window_->DBTree->Selected()->Text(), "HOLIDAY");
    Settle();
  }

  // Compares what the screen shows of the window with the reference
  // picture `name` (ZORVET_UPDATE_REFERENCES=1 writes it instead).
  void ExpectScreenLike(const std::string& name) {
    TSurface shown = display_->Screenshot(window_->WindowHandle());
    // The time of the scan changes from run to run: its label is left out.
    RECT label = window_->lbLastUpdate->BoundsRect();
    MapWindowPoints(window_->Panel4->WindowHandle(), window_->WindowHandle(),
                    reinterpret_cast<POINT*>(&label), 2);
    for (int y = label.top; y < label.bottom; ++y)
      for (int x = label.left; x < label.right; ++x) shown.SetPixel(x, y, PixelOf(0xFF, 0, 0xFF));
    const std::string reference = std::string(ZORVET_SOURCE_DIR) + "/tests/app/reference/" + name;
    if (const char* update = std::getenv("ZORVET_UPDATE_REFERENCES"); update && *update == '1') {
      ASSERT_TRUE(WritePng(shown, reference));
    }
    const auto expected = ReadPng(reference);
    ASSERT_TRUE(expected.has_value()) << reference;
    ASSERT_EQ(expected->Width(), shown.Width());
    ASSERT_EQ(expected->Height(), shown.Height());
    int differing = 0;
    for (int y = 0; y < shown.Height(); ++y)
      for (int x = 0; x < shown.Width(); ++x) {
        const TPixel p = shown.Pixel(x, y), q = expected->Pixel(x, y);
        if (std::abs(PixelR(p) - PixelR(q)) > 16 || std::abs(PixelG(p) - PixelG(q)) > 16 ||
            std::abs(PixelB(p) - PixelB(q)) > 16) {
          ++differing;
        }
      }
    EXPECT_LE(differing, 200) << "pixels differing from " << reference;
  }

  drive_test::TempFolder temp_;
  ScopedEnv env_;
  std::unique_ptr<drive_test::DrivesVariable> drives_;
  std::unique_ptr<TSdlDisplay> display_;
  std::unique_ptr<TZorvetProgram> program_;
  TMnFrm* window_ = nullptr;
  bool started_ = false;
  String dialogs_;
};

TEST_F(SdlMainWindowTest, AScanDrivenByTheMouseAndKeysShowsTheDisc) {
  StartAndScanHoliday();
  if (HasFatalFailure() || IsSkipped()) return;
  ExpectScreenLike("sdl-main-window.png");
}

TEST_F(SdlMainWindowTest, TheFileListInEachViewStyleAndTheSearchResults) {
  StartAndScanHoliday();
  if (HasFatalFailure() || IsSkipped()) return;
  const struct {
    void (TMnFrm::*click)(TObject*);
    const char* picture;
  } styles[] = {
      {&TMnFrm::TitlesClick, "sdl-files-list.png"},
      {&TMnFrm::IconClick, "sdl-files-icons.png"},
      {&TMnFrm::ReportClick, "sdl-files-report.png"},
      {&TMnFrm::SmallIconClick, "sdl-files-small-icons.png"},
  };
  window_->PageC->SetActivePage(window_->TabFiles);
  for (const auto& style : styles) {
    (window_->*style.click)(nullptr);
    Settle();
    ExpectScreenLike(style.picture);
  }

  window_->PageC->SetActivePage(window_->TabSearch);
  window_->EdF->SetText("*.jpg");
  window_->PickEdit1ButtonsIn0Click(nullptr);
  window_->EdFButtonsIn3Click(nullptr);  // the results as a report
  Settle();
  EXPECT_EQ(window_->ListFound->Items()->Count(), 1);
  ExpectScreenLike("sdl-search-results.png");
}

// A hundred scans in a row, each with the mouse, each followed by a click in
// the tree (whose tips and menus come and go): the program stays, and so
// does the catalogue it is to save at the end.
TEST_F(SdlMainWindowTest, AHundredScansInARowLeaveTheProgramRunning) {
  StartAndScanHoliday();
  if (HasFatalFailure() || IsSkipped()) return;
  for (int scan = 2; scan <= 100; ++scan) {
    SCOPED_TRACE(scan);
    window_->PollDrive();
    ASSERT_TRUE(window_->ScanCDA->Enabled());
    // Quiet for 20 ms is enough between steps here: what the server sends
    // late is handled by the next step's pumping.
    Click(window_->ToolBar1->WindowHandle(), window_->ToolButton1->BoundsRect(), 20);
    ASSERT_EQ(program_->DataModule()->MTDir->RecordCount(), 4);
    Click(window_->DBTree->Parent()->WindowHandle(), window_->DBTree->BoundsRect(), 20);
  }
  Settle();
  EXPECT_TRUE(IsWindowVisible(window_->WindowHandle()));
  ASSERT_NE(window_->DBTree->Selected(), nullptr);
  PressClose();
  EXPECT_NE(SavedCatalogue().find("HOLIDAY"), std::string::npos);
}

TEST_F(SdlMainWindowTest, AskedToEndWhileADialogIsOpenTheProgramClosesAndSaves) {
  Start();
  if (HasFatalFailure()) return;
  ASSERT_EQ(SavedCatalogue(), "");
  // A real dialog on the screen, and the request to end (what logging out
  // sends too) arriving while it waits for its answer.
  SetDialogResponder(nullptr);
  std::raise(SIGTERM);
  const Integer answer = MessageDlg("Delete CD from Zorvet?", mtConfirmation, mbOKCancel);
  EXPECT_EQ(answer, mrCancel) << "the dialog ends as its close button ends it";
  // Then the main window closes as its close button closes it: saved, gone.
  display_->Pump();
  EXPECT_FALSE(IsWindowVisible(window_->WindowHandle()));
  MSG quit;
  EXPECT_TRUE(PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the loop ends";
  EXPECT_NE(SavedCatalogue(), "");
}

TEST_F(SdlMainWindowTest, ACommentConfirmedWithEnterIsSavedWhenTheWindowCloses) {
  StartAndScanHoliday();
  if (HasFatalFailure() || IsSkipped()) return;
  Click(window_->Panel3->WindowHandle(), window_->DBEdit1->BoundsRect());
  ASSERT_TRUE(window_->DBEdit1->Focused());
  for (const char* text : {"summer", "2005"}) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = WindowId();
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  Key(SDLK_RETURN, SDL_SCANCODE_RETURN);
  ASSERT_EQ(window_->DBEdit1->Text(), "summer2005");
  // The desktop's close button, with nothing else clicked first.
  PressClose();
  EXPECT_FALSE(IsWindowVisible(window_->WindowHandle()));
  EXPECT_NE(SavedCatalogue().find("summer2005"), std::string::npos);
}

TEST_F(SdlMainWindowTest, TheSplittersDragLineShowsWhileTheMouseMoves) {
  StartAndScanHoliday();
  if (HasFatalFailure() || IsSkipped()) return;
  const HWND form = window_->WindowHandle();
  RECT r = window_->ZxSplitter1->BoundsRect();
  MapWindowPoints(window_->ZxSplitter1->Parent()->WindowHandle(), form,
                  reinterpret_cast<POINT*>(&r), 2);
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  auto push = [&](Uint32 type, int at) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = WindowId();
      e.motion.state = SDL_BUTTON_LMASK;
      e.motion.x = at;
      e.motion.y = y;
    } else {
      e.button.windowID = WindowId();
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = at;
      e.button.y = y;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    Settle();
  };
  push(SDL_MOUSEBUTTONDOWN, x);
  const TSurface pressed = display_->Screenshot(form);
  push(SDL_MOUSEMOTION, x + 40);
  const TSurface dragged = display_->Screenshot(form);
  // The line, inverted over the tree, stands where the mouse is.
  int line = 0;
  for (int row = r.top; row < r.bottom; ++row)
    if (dragged.Pixel(x + 40, row) != pressed.Pixel(x + 40, row)) ++line;
  EXPECT_GT(line, (r.bottom - r.top) / 2) << "the drag line is on the screen";
  push(SDL_MOUSEBUTTONUP, x + 40);
  EXPECT_GT(window_->ZxSplitter1->Left(), r.left + 30) << "and the panels follow it";
}

// Xvfb has no window manager: nothing there keeps a minimised window, so a
// program closed minimised must come back with its window on the screen.
TEST_F(SdlMainWindowTest, AProgramClosedMinimisedStartsWithItsWindowOnABareScreen) {
  TIniFile ini("tests_app_sdl.INI");
  ini.WriteString("TMnFrm", "ShowCmd", "2");
  ini.WriteString("TMnFrm", "PixelsPerInch", "96");
  ini.WriteString("TMnFrm", "NormPos", "100,100,700,592");
  program_ = std::make_unique<TZorvetProgram>(temp_.MakeFolder("run"));
  ASSERT_TRUE(program_->Start());
  window_ = program_->MainForm();
  window_->Show();
  Settle();
  SDL_Window* shown = display_->WindowOf(window_->WindowHandle());
  if (shown && SdlWindowManagerRuns(shown))
    GTEST_SKIP() << "a window manager keeps minimised windows here";
  EXPECT_FALSE(IsIconic(Application->Handle()));
  EXPECT_TRUE(IsWindowVisible(window_->WindowHandle()));
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(SDL_GetWindowFlags(shown) & SDL_WINDOW_HIDDEN);
  RECT r;
  GetWindowRect(window_->WindowHandle(), &r);
  EXPECT_EQ(r, (RECT{100, 100, 700, 592}));
}

// SIGTERM, SIGINT or the session's end: the main window closes (and saves
// the catalogue) also while it is hidden, or minimised with the program.
TEST_F(SdlMainWindowTest, AQuitRequestClosesTheMainWindowWhenHiddenOrMinimised) {
  for (const bool minimised : {false, true}) {
    SCOPED_TRACE(minimised ? "minimised" : "hidden");
    const std::string run = temp_.MakeFolder(minimised ? "run-minimised" : "run-hidden");
    program_ = std::make_unique<TZorvetProgram>(run);
    ASSERT_TRUE(program_->Start());
    window_ = program_->MainForm();
    window_->Show();
    Settle();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    if (minimised) {
      // Asked before the screen follows (a bare screen gives the window back).
      Application->Minimize();
      ASSERT_FALSE(IsWindowVisible(window_->WindowHandle()));
      SDL_PushEvent(&quit);
    } else {
      window_->Hide();
      Settle();
      SDL_PushEvent(&quit);
    }
    display_->Pump();
    EXPECT_TRUE(std::filesystem::exists(run + "/" + CatalogueFileName));
    program_.reset();
    // The end asked for is still queued: taken, so that the next start runs.
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
}

// The desktop sizes the window (the user drags its edge, or a window
// manager places it): the form lays its controls out again for the new
// size, smaller and back, as the model's own sizing does.
TEST_F(SdlMainWindowTest, SizingTheDesktopWindowLaysTheFormOutAgain) {
  Start();
  if (HasFatalFailure()) return;
  SDL_Window* shown = display_->WindowOf(window_->WindowHandle());
  auto expectLaidOutFor = [&](int w, int h) {
    int sw = 0, sh = 0;
    SDL_GetWindowSize(shown, &sw, &sh);
    ASSERT_EQ(sw, w);
    ASSERT_EQ(sh, h);
    EXPECT_EQ(window_->ClientWidth(), w);
    EXPECT_EQ(window_->ClientHeight(), h);
    const RECT bar = window_->StatusBar->BoundsRect();
    EXPECT_EQ(bar.bottom, h) << "the status bar stays at the bottom";
    EXPECT_EQ(bar.right - bar.left, w);
    const TSurface pixels = display_->Screenshot(window_->WindowHandle());
    ASSERT_EQ(pixels.Width(), w);
    ASSERT_EQ(pixels.Height(), h);
    // What the screen shows is the form as laid out, pixel for pixel: not
    // the old picture cut off or stretched.
    const TSurface drawn = CaptureWindow(window_->WindowHandle());
    ASSERT_EQ(drawn.Width(), w);
    ASSERT_EQ(drawn.Height(), h);
    int differing = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if ((pixels.Pixel(x, y) & 0xFFFFFF) != (drawn.Pixel(x, y) & 0xFFFFFF)) ++differing;
    EXPECT_EQ(differing, 0);
  };
  int w0 = 0, h0 = 0;
  SDL_GetWindowSize(shown, &w0, &h0);
  SDL_SetWindowSize(shown, 640, 480);
  Settle();
  expectLaidOutFor(640, 480);
  SDL_SetWindowSize(shown, w0, h0);
  Settle();
  expectLaidOutFor(w0, h0);
}

// The window as a user sees it on the common screens (the tests run on each
// through their own X server: 1024 x 768, 1280 x 800, 1920 x 1080):
// maximised to the whole screen, then shrunk by the desktop to 640 x 480.
// Nothing may be cut off or stretched, the status bar stays at the bottom.
TEST_F(SdlMainWindowTest, TheWindowMaximisedAndShrunkOnThisScreen) {
  SDL_Rect screen;
  ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0) << SDL_GetError();
  const std::string size = std::to_string(screen.w) + "x" + std::to_string(screen.h);
  const std::string maximised = "sdl-" + size + "-maximised.png";
  const char* update = std::getenv("ZORVET_UPDATE_REFERENCES");
  if (!std::filesystem::exists(std::string(ZORVET_SOURCE_DIR) + "/tests/app/reference/" +
                               maximised) &&
      !(update && *update == '1'))
    GTEST_SKIP() << "no reference pictures for a screen of " << size;
  StartAndScanHoliday();
  if (HasFatalFailure() || IsSkipped()) return;
  SDL_Window* shown = display_->WindowOf(window_->WindowHandle());

  window_->SetWindowState(wsMaximized);
  Settle();
  // The desktop window shows the client area: the screen's width, and its
  // height less the caption the model keeps above it.
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(shown, &x, &y);
  SDL_GetWindowSize(shown, &w, &h);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(w, screen.w);
  EXPECT_EQ(y + h, screen.h);
  EXPECT_GT(h, screen.h - 40);
  EXPECT_EQ(window_->StatusBar->BoundsRect().bottom, h);
  ExpectScreenLike(maximised);

  window_->SetWindowState(wsNormal);
  Settle();
  SDL_SetWindowSize(shown, 640, 480);
  Settle();
  SDL_GetWindowSize(shown, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(window_->StatusBar->BoundsRect().bottom, 480);
  ExpectScreenLike("sdl-shrunk-640x480.png");
}

// A window manager frames the window: what the program saves is where the
// window was, and where it shows the window the next time is that same
// place, not moved by the frame's width and caption on every start.
TEST_F(SdlMainWindowTest, UnderAWindowManagerTheWindowComesBackWhereItWas) {
  // The window manager most often at hand on a bare X server, started on
  // the test's own screen for this test alone.
  char* const argv[] = {const_cast<char*>("openbox"), const_cast<char*>("--sm-disable"), nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t wm = -1;
  const int spawned = posix_spawnp(&wm, "openbox", &quiet, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) GTEST_SKIP() << "no openbox to frame the window";
  TScopeExit stopWm([wm] {
    kill(wm, SIGTERM);
    waitpid(wm, nullptr, 0);
  });
  SDL_Window* probe = SDL_CreateWindow("probe", 0, 0, 10, 10, SDL_WINDOW_HIDDEN);
  ASSERT_NE(probe, nullptr);
  bool managed = false;
  for (int i = 0; i < 100 && !(managed = SdlWindowManagerRuns(probe)); ++i) {
    if (waitpid(wm, nullptr, WNOHANG) == wm) break;
    SDL_Delay(50);
  }
  SDL_DestroyWindow(probe);
  if (!managed) GTEST_SKIP() << "openbox did not take the screen";

  TIniFile ini("tests_app_sdl.INI");
  ini.WriteString("TMnFrm", "ShowCmd", "1");
  ini.WriteString("TMnFrm", "PixelsPerInch", "96");
  ini.WriteString("TMnFrm", "NormPos", "100,100,700,592");
  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    program_ = std::make_unique<TZorvetProgram>(RunFolder());
    ASSERT_TRUE(program_->Start());
    window_ = program_->MainForm();
    window_->Show();
    Settle();
    RECT r;
    GetWindowRect(window_->WindowHandle(), &r);
    EXPECT_EQ(r, (RECT{100, 100, 700, 592}));
    // The desktop shows the client area where the model has it.
    POINT client{0, 0};
    ClientToScreen(window_->WindowHandle(), &client);
    int x = 0, y = 0;
    SDL_GetWindowPosition(display_->WindowOf(window_->WindowHandle()), &x, &y);
    EXPECT_EQ(x, client.x);
    EXPECT_EQ(y, client.y);
    if (start == 1) {
      // Sized through the manager, the form is laid out again too.
      SDL_Window* shown = display_->WindowOf(window_->WindowHandle());
      SDL_SetWindowSize(shown, 640, 480);
      Settle();
      EXPECT_EQ(window_->ClientHeight(), 480);
      EXPECT_EQ(window_->StatusBar->BoundsRect().bottom, 480);
      SDL_SetWindowSize(shown, 592, 465);
      Settle();
      EXPECT_EQ(window_->StatusBar->BoundsRect().bottom, window_->ClientHeight());
    }
    program_.reset();
    Settle();
  }
}

}  // namespace
