// tests/app/SdlLostDisplayTest.cpp
//
// The program itself (the zorvet binary, started from a run folder of the
// test's own) on an X server of the test's own, which then goes away as a
// desktop session's server does when it crashes or is ended. Nothing can be
// shown any more, but what was scanned since the last save must be kept.
// Skips without Xvfb.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/files/DriveTestSupport.h"

// X's headers last: their macros would rename words of the code above.
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= rest.size();) {
    const size_t end = std::min(rest.find(':', start), rest.size());
    const std::string candidate = rest.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::string();
}

// Starts `argv` with `env` added to the environment, standard error into
// `errors` (when given) and `keep` the one descriptor it inherits besides.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& errors = std::string(), int keep = -1) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
  if (!errors.empty()) {
    const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDERR_FILENO);
    dup2(fd, STDOUT_FILENO);
  }
  for (int fd = 3; fd < 256; ++fd)
    if (fd != keep) close(fd);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

// The exit status of `pid` once it ends within `limit`; -1 when it does not.
int WaitFor(pid_t pid, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) return -1;
    std::this_thread::sleep_for(50ms);
  }
  return status;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether the server of `display` shows a top-level window named `title`.
bool ShowsWindow(Display* display, const std::string& title) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
    return false;
  bool found = false;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      found = title == name;
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

class SdlLostDisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "no Xvfb";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    server_ = Spawn({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                     "-nolisten", "tcp"},
                    {}, temp_ / "xvfb.log", fds[1]);
    close(fds[1]);
    // The server writes the number and its newline apart: the pipe stays
    // open until the newline has come, or the second write would fail and
    // end the server.
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb told no display";
    display_ = ":" + number;
  }
  void TearDown() override {
    if (program_ > 0 && WaitFor(program_, 0s) == -1) {
      kill(program_, SIGKILL);
      WaitFor(program_, 10s);
    }
    if (server_ > 0 && WaitFor(server_, 0s) == -1) {
      kill(server_, SIGTERM);
      WaitFor(server_, 10s);
    }
  }

  // Starts the program from its run folder, as `./build.sh run` does, and
  // waits for its window.
  void StartProgram() {
    const std::string run = temp_.MakeFolder("run");
    std::filesystem::copy_file(ZORVET_PROGRAM, run + "/zorvet");
    program_ = Spawn({run + "/zorvet"},
                     {"DISPLAY=" + display_, "XDG_CONFIG_HOME=" + (temp_ / "config"),
                      "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11", "ZORVET_DRIVES="},
                     temp_ / "zorvet.log");
    // A loaded machine can take a moment between the server naming its
    // display and taking connections.
    Display* x = XOpenDisplay(display_.c_str());
    for (int i = 0; i < 300 && x == nullptr; ++i) {
      std::this_thread::sleep_for(100ms);
      x = XOpenDisplay(display_.c_str());
    }
    ASSERT_NE(x, nullptr) << "display " << display_ << ", server "
                          << (WaitFor(server_, 0s) == -1 ? "running" : "ended") << ":\n"
                          << ReadText(temp_ / "xvfb.log");
    bool shown = false;
    for (int i = 0; i < 300 && !shown; ++i) {
      shown = ShowsWindow(x, "Zorvet");
      if (!shown) std::this_thread::sleep_for(100ms);
    }
    XCloseDisplay(x);
    ASSERT_TRUE(shown) << Log();
    // The window is up; give the loop a moment to settle into its wait.
    std::this_thread::sleep_for(500ms);
  }

  std::string Log() { return ReadText(temp_ / "zorvet.log"); }

  drive_test::TempFolder temp_;
  std::string display_;
  pid_t server_ = -1;
  pid_t program_ = -1;
};

TEST_F(SdlLostDisplayTest, TheCatalogueIsSavedWhenTheDisplayGoesAway) {
  StartProgram();
  if (HasFatalFailure()) return;
  const std::string catalogue = temp_ / "run/Zorvet.stbl";
  ASSERT_FALSE(std::filesystem::exists(catalogue)) << "saved before the end";

  kill(server_, SIGKILL);
  WaitFor(server_, 10s);
  server_ = -1;
  const int status = WaitFor(program_, 30s);
  ASSERT_NE(status, -1) << "the program did not end without its display";
  program_ = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_TRUE(std::filesystem::exists(catalogue)) << Log();
  EXPECT_NE(Log().find("lost"), std::string::npos) << Log();
  EXPECT_NE(Log().find("saved"), std::string::npos) << Log();
}

}  // namespace
