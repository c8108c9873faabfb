// Opening a progress file: the first bytes are the main file, the rest (after
// a 0xFF 0xFE marker, when there is one) its -wal. Any file either opens as a
// store that writes and reads back, or is refused; nothing crashes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/store/sqlite_store.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("broadside-fuzz-store-" + std::to_string(getpid()));
    return d;
  }();
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t marker = bytes.find("\xff\xfe");
  const fs::path file = dir / "progress.sqlite";
  std::ofstream(file, std::ios::binary) << bytes.substr(0, marker);
  if (marker != std::string_view::npos)
    std::ofstream(dir / "progress.sqlite-wal", std::ios::binary) << bytes.substr(marker + 2);
  {
    engine::LogCapture quiet;
    auto store = engine::SqliteStore::open(file);
    if (store) {
      store->setInt("TotalCash", 123);
      if (store->getInt("TotalCash") != 123) std::abort();
      {
        engine::StoreTransaction both(*store);
        store->setString("LastDateTime", "2026-12-22T19:21:25");
        store->setInt("UnlockLevel", 2);
      }
      if (store->getInt("UnlockLevel") != 2) std::abort();
    }
  }
  fs::remove_all(dir);
  return 0;
}
