/*
 * Sets up a display by trying two ways in turn. The constructor starts Xvfb on a number that looks
 * free, waits for its socket and lets displayAvailable() confirm it; if any step fails, it stops
 * the server and tries SDL's offscreen driver. The choice is passed on through environment
 * variables, so the object has to exist before SDL's video is started. server_ is above 0 only
 * while there is a child to stop.
 */
#include "platform/desktop/virtual_display.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/desktop/desktop.h"

extern char** environ;

namespace desktop {

namespace {

// An X server leaves a lock file and a socket under its number; either one marks it as taken.
bool displayTaken(int n) {
  std::error_code ec;
  return std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock", ec) ||
         std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n), ec);
}

// Mesa's libraries stay loaded to the end, so that a leak report names
// them (an unloaded library's frames show as "<unknown module>").
void keepDriversLoaded() {
  const char* libraries[] = {"libGLX_mesa.so.0", "libEGL_mesa.so.0", "libglapi.so.0",
                             "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                             "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"};
  // A library that is not installed just fails to load, and the result is ignored.
  for (const char* library : libraries) dlopen(library, RTLD_LAZY | RTLD_NODELETE);
}

}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height) {
  keepDriversLoaded();
  // Mesa's software renderer, whatever GPU the machine has.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  // Keeps programs that prefer Wayland from going to the desktop's own session.
  unsetenv("WAYLAND_DISPLAY");
  int n = 90 + static_cast<int>(getpid() % 200);
  // The process id spreads parallel runs over 90 to 289. The search then goes up by one and wraps
  // from 489 to 90.
  for (int tries = 0; tries < 400 && displayTaken(n); ++tries) n = 90 + (n - 89) % 400;
  const std::string display = ":" + std::to_string(n);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::vector<std::string> args = {"Xvfb", display,     "-screen", "0",
                                   screen, "-nolisten", "tcp",     "-noreset"};
  std::vector<char*> argv;
  // The pointers lead into the strings of `args`, which must stay unchanged until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ) == 0) {
    server_ = pid;
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    bool up = false;
    // Waiting for the server's socket to appear; bounded.
    while (std::chrono::steady_clock::now() < deadline) {
      std::error_code ec;
      if (std::filesystem::exists(socket, ec)) {
        up = true;
        break;
      }
      int status = 0;
      // A server that quits early ends the wait at once. It has been reaped here, so its pid is
      // forgotten and never signalled later.
      if (waitpid(server_, &status, WNOHANG) == server_) {
        server_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (up) {
      setenv("DISPLAY", display.c_str(), 1);
      setenv("SDL_VIDEODRIVER", "x11", 1);
      if (displayAvailable()) {
        usable_ = true;
        description_ = "Xvfb " + display;
      }
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  if (usable_) return;
  if (server_ > 0) {
    kill(server_, SIGTERM);
    int status = 0;
    // Waits for the end, so that no zombie process remains.
    waitpid(server_, &status, 0);
    server_ = -1;
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (displayAvailable()) {
    usable_ = true;
    description_ = "offscreen";
  } else {
    description_ = "neither Xvfb nor SDL's offscreen driver gives a display";
  }
}

VirtualDisplay::~VirtualDisplay() {
  if (server_ <= 0) return;
  kill(server_, SIGTERM);
  int status = 0;
  waitpid(server_, &status, 0);
}

}  // namespace desktop
