/*
 * Checks where saved progress goes and what happens when that place cannot be used. The first half
 * sets three environment variables per case and compares the folder chosen; these are shared by
 * the whole process, so the fixture puts them back after each case. The second half opens stores
 * in temporary folders and reads the log to tell a normal start from the in-memory fallback.
 */
#include "engine/store/data_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/store/memory_store.h"
#include "engine/store/sqlite_store.h"
#include "store/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kVariables[] = {"BROADSIDE_DATA_DIR", "XDG_DATA_HOME", "HOME"};

// An input of nullopt removes the variable from the environment, while a text sets it to that
// text.
struct EnvironmentCase {
  std::string name;
  std::optional<std::string> own, xdg, home;
  std::string expected;
};

class DefaultDataDirectory : public ::testing::TestWithParam<EnvironmentCase> {
 protected:
  void SetUp() override {
    // The value is copied because a later setenv may invalidate the pointer from getenv. A
    // variable that was not set leaves its slot without a value, and TearDown then unsets it
    // again.
    for (size_t i = 0; i < std::size(kVariables); ++i)
      if (const char* value = getenv(kVariables[i])) saved_[i] = value;
  }
  void TearDown() override {
    for (size_t i = 0; i < std::size(kVariables); ++i) set(kVariables[i], saved_[i]);
  }
  static void set(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }

 private:
  std::optional<std::string> saved_[std::size(kVariables)];
};

TEST_P(DefaultDataDirectory, FollowsTheEnvironment) {
  set("BROADSIDE_DATA_DIR", GetParam().own);
  set("XDG_DATA_HOME", GetParam().xdg);
  set("HOME", GetParam().home);
  EXPECT_EQ(engine::defaultDataDirectory(), fs::path(GetParam().expected));
}

// The program's own variable is used as it stands, while the other two get a subfolder: "/xdg"
// becomes "/xdg/broadside". The relative "data" is passed over and HOME decides.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultDataDirectory,
    ::testing::Values(
        EnvironmentCase{"OwnVariableFirst", "/games/saves", "/xdg", "/home/p", "/games/saves"},
        EnvironmentCase{"ThenXdg", std::nullopt, "/xdg", "/home/p", "/xdg/broadside"},
        EnvironmentCase{"ThenHome", std::nullopt, std::nullopt, "/home/p",
                        "/home/p/.local/share/broadside"},
        EnvironmentCase{"EmptyCountsAsUnset", "", "", "/home/p", "/home/p/.local/share/broadside"},
        EnvironmentCase{"RelativeXdgIgnored", std::nullopt, "data", "/home/p",
                        "/home/p/.local/share/broadside"}),
    [](const ::testing::TestParamInfo<EnvironmentCase>& info) { return info.param.name; });

TEST(OpenPersistentStore, CreatesTheFolderAndKeepsProgress) {
  store_test::TempDir dir;
  const fs::path data = dir / "nested" / "broadside";
  engine::LogCapture log;
  // The temporary store is destroyed at the end of this statement, which frees the file for the
  // second open below.
  engine::openPersistentStore(data)->setInt("UnlockLevel", 4);
  EXPECT_TRUE(fs::is_regular_file(data / "progress.sqlite"));
  EXPECT_EQ(engine::openPersistentStore(data)->getInt("UnlockLevel"), 4);
  EXPECT_TRUE(log.lines().empty());
}

// The game must still run; the one error line says progress is not saved.
TEST(OpenPersistentStore, FallsBackToMemoryWhenNoFileCanBeUsed) {
  store_test::TempDir dir;
  std::ofstream(dir / "plain-file") << "in the way";
  // Must stay open through the loop, because the second case depends on the file being in use.
  auto held = engine::SqliteStore::open(dir / "progress.sqlite");
  ASSERT_TRUE(held);
  const struct {
    const char* name;
    fs::path data;
    const char* reason;
  } cases[] = {
      {"folder cannot be created", dir / "plain-file" / "data", "cannot be created"},
      {"file held by another store", dir.path(), "in use"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::LogCapture log;
    auto store = engine::openPersistentStore(c.data);
    ASSERT_NE(dynamic_cast<engine::MemoryStore*>(store.get()), nullptr);
    store->setInt("TotalCash", 100);
    EXPECT_EQ(store->getInt("TotalCash"), 100);
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0].text;
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
    EXPECT_NE(line.find((c.data / "progress.sqlite").string()), std::string::npos) << line;
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    EXPECT_NE(line.find("in-memory"), std::string::npos) << line;
  }
}

}  // namespace
