#pragma once
// A display for tests and the benchmark: a private Xvfb server (Mesa draws
// with its software renderer there), or SDL's offscreen driver when Xvfb
// cannot be started. Sets DISPLAY and SDL_VIDEODRIVER for this process.

#include <sys/types.h>

#include <string>

namespace desktop {

class VirtualDisplay {
 public:
  // Starts `Xvfb :N -screen 0 <width>x<height>x24` on a free display number.
  VirtualDisplay(int width = 1280, int height = 720);
  // Stops the server this object started.
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // SDL can open a window on what was set up.
  bool usable() const { return usable_; }
  // "Xvfb :N", "offscreen", or why neither works.
  const std::string& description() const { return description_; }

 private:
  pid_t server_ = -1;
  bool usable_ = false;
  std::string description_;
};

}  // namespace desktop
