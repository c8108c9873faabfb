/*
 * Picks the save folder from the environment or the user's account, then opens the database file
 * there. Every failure to do so ends in a logged error and an in-memory store, so callers get a
 * usable store either way.
 */
#include "engine/store/data_dir.h"

#include <fmt/format.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/memory_store.h"
#include "engine/store/sqlite_store.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> fromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return fs::path(value);
}

std::optional<fs::path> homeDirectory() {
  if (auto home = fromEnvironment("HOME")) return home;
  // Services and some launchers run without HOME; the account still has one.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system states no limit, hence the fixed size. The strings in `entry`
  // point into this buffer, so the path must be built before it goes.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && *found->pw_dir)
    return fs::path(found->pw_dir);
  return std::nullopt;
}

}  // namespace

fs::path defaultDataDirectory() {
  if (auto dir = fromEnvironment("BROADSIDE_DATA_DIR")) return *dir;
  if (auto xdg = fromEnvironment("XDG_DATA_HOME"); xdg && xdg->is_absolute())
    return *xdg / "broadside";
  if (auto home = homeDirectory()) return *home / ".local" / "share" / "broadside";
  // With no home at all the path is relative, so it depends on the working directory.
  return fs::path(".local") / "share" / "broadside";
}

std::unique_ptr<KeyValueStore> openPersistentStore(const fs::path& dataDir) {
  const fs::path file = dataDir / "progress.sqlite";
  std::error_code ec;
  // A folder that already exists is not an error here, so `ec` is set only when the folder cannot
  // be used or made.
  fs::create_directories(dataDir, ec);
  std::string whyNot;
  if (ec)
    whyNot = fmt::format("its folder cannot be created: {}", ec.message());
  else if (auto store = SqliteStore::open(file, &whyNot))
    return store;
  log::error(fmt::format(
      "Saved progress file {} cannot be used ({}); the game runs on an in-memory store and "
      "progress will not be saved.",
      file.string(), whyNot));
  return std::make_unique<MemoryStore>();
}

}  // namespace engine
