// The notifications file: any bytes load as a list or are set aside with a
// message; scheduling and listing go on either way.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/log.h"
#include "engine/math/color.h"
#include "platform/notifications/local_notifications.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path dir =
      fs::temp_directory_path() / ("broadside-fuzz-notes-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "notifications.json", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  {
    engine::LogCapture quiet;
    platform::LocalNotifications notes(dir, [] { return int64_t{1766431285}; });
    notes.schedule(86400, "Daily reward", "Come back", engine::Color::white(), "bell", false);
    std::ostringstream out;
    notes.print(out);
    (void)notes.takeDue(int64_t{1766431285} + 90000);
  }
  fs::remove_all(dir);
  return 0;
}
