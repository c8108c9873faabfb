// What the file-backed store does with files it did not write, or cannot
// have: a bad file is kept under a new name and an empty store takes over.

#include "engine/store/sqlite_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "store/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::SqliteStore;

// The extra pair of braces builds the string from an iterator range, so zero bytes and line ends
// come through unchanged. A file that cannot be opened reads as an empty string.
std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement, and the
// bytes are in place before the caller opens the file.
void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Builds a database by hand, as some other program would.
void runSql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  // A failed ASSERT leaves only this helper, not the test that called it; the parameterised test
  // therefore asks HasFatalFailure after building its file.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
  sqlite3_free(error);
  sqlite3_close(db);
}

// The store closes when this function returns, so callers may then cut, edit or read the file
// without an open handle on it. Each value is 500 bytes: 200 keys make 100,000 bytes of values.
void writeProgress(const fs::path& file, int keys) {
  auto store = SqliteStore::open(file);
  ASSERT_TRUE(store);
  for (int i = 0; i < keys; ++i) store->setString("key" + std::to_string(i), std::string(500, 'v'));
}

int errorCount(const engine::LogCapture& log) {
  int count = 0;
  for (const auto& line : log.lines()) count += line.level == engine::LogLevel::Error;
  return count;
}

class SqliteStoreFile : public ::testing::Test {
 protected:
  // Copies moved aside, without their -wal/-shm companions.
  std::vector<fs::path> movedCopies() const {
    // A database moved together with its companions must count once, hence the two suffix tests.
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("progress.sqlite.damaged-") && !name.ends_with("-wal") &&
          !name.ends_with("-shm"))
        found.push_back(entry.path());
    }
    return found;
  }

  // Takes ownership so that it can close the store before opening the file again; a second opener
  // is refused while the first still holds it.
  void expectUsableAfterReopen(std::unique_ptr<SqliteStore> store) {
    store->setInt("TotalCash", 300);
    store.reset();
    store = SqliteStore::open(file_);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("TotalCash"), 300);
  }

  // Declared before file_, whose initialiser uses it.
  store_test::TempDir dir_;
  fs::path file_ = dir_ / "progress.sqlite";
  engine::LogCapture log_;
};

struct DamageCase {
  // Becomes the suffix of the test name, so it may hold only letters, digits and underscores.
  std::string name;
  std::function<void(const fs::path& file)> make;
};

class DamagedFile : public SqliteStoreFile, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFile, IsMovedAsideAndAnEmptyStoreStarts) {
  GetParam().make(file_);
  if (HasFatalFailure()) return;
  const bool folder = fs::is_directory(file_);
  // The bytes are taken before opening, because afterwards a new database stands under the same
  // path. A folder has no bytes to compare, so its inner file is checked instead.
  const std::string original = folder ? "" : readBytes(file_);
  const bool hadWal = fs::exists(file_.string() + "-wal");
  const std::string originalWal = hadWal ? readBytes(file_.string() + "-wal") : "";

  auto store = SqliteStore::open(file_);

  ASSERT_TRUE(store);
  EXPECT_EQ(store->keyCount(), 0u);
  const std::vector<fs::path> moved = movedCopies();
  // Fatal, since moved[0] is read below; the error count is fatal for the same reason, as back()
  // needs at least one line.
  ASSERT_EQ(moved.size(), 1u);
  ASSERT_EQ(errorCount(log_), 1);
  const std::string& line = log_.lines().back().text;
  // The match stops after "is " because the reason that follows may differ from case to case.
  EXPECT_NE(line.find("Saved progress file " + file_.string() + " is "), std::string::npos) << line;
  EXPECT_NE(line.find("moved to " + moved[0].string()), std::string::npos) << line;
  if (folder) {
    EXPECT_TRUE(fs::exists(moved[0] / "inside.txt"));
  } else {
    EXPECT_EQ(readBytes(moved[0]), original);
  }
  // SQLite looks for a -wal next to the database by name. One left behind would be paired with the
  // new file, so it must move along under the matching name.
  if (hadWal) {
    EXPECT_EQ(readBytes(moved[0].string() + "-wal"), originalWal);
  }

  expectUsableAfterReopen(std::move(store));
  // Still one error: reopening the replacement must not report damage again.
  EXPECT_EQ(errorCount(log_), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    ::testing::Values(
        DamageCase{"GarbageBytes",
                   [](const fs::path& file) {
                     // 200 lines of 22 bytes give 4,400 bytes, well past the 100 bytes of a SQLite
                     // header, so the content is wrong rather than too short.
                     std::string bytes;
                     for (int i = 0; i < 200; ++i) bytes += "not a database at all\n";
                     writeBytes(file, bytes);
                   }},
        DamageCase{"GarbageWithLeftoverWal",
                   [](const fs::path& file) {
                     writeBytes(file, std::string(8192, '\x5a'));
                     writeBytes(file.string() + "-wal", std::string(4096, '\x17'));
                   }},
        DamageCase{"TruncatedInsideHeader",
                   [](const fs::path& file) {
                     writeProgress(file, 50);
                     // A SQLite header is 100 bytes long, so 60 cuts through it.
                     fs::resize_file(file, 60);
                   }},
        DamageCase{"TruncatedBody",
                   [](const fs::path& file) {
                     writeProgress(file, 200);
                     // Here the header survives, but it describes pages that are no longer there.
                     fs::resize_file(file, fs::file_size(file) / 2);
                   }},
        DamageCase{"ForeignDatabase",
                   [](const fs::path& file) {
                     // A sound SQLite file, but with another program's table; it must be kept like
                     // a broken one.
                     runSql(file, "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('x')");
                   }},
        DamageCase{"WrongTableLayout",
                   [](const fs::path& file) {
                     // The table has a name the store could expect but only plain key and value
                     // columns, and 1e12 is beyond what the 32-bit getInt can return.
                     runSql(file,
                            "PRAGMA application_id = 1112691524; PRAGMA user_version = 1;"
                            "CREATE TABLE entries (key TEXT, value INTEGER);"
                            "INSERT INTO entries VALUES ('TotalCash', 1e12)");
                   }},
        DamageCase{"FolderInPlace",
                   [](const fs::path& file) {
                     fs::create_directory(file);
                     writeBytes(file / "inside.txt", "kept");
                   }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST_F(SqliteStoreFile, EmptyFileIsAFreshStore) {
  // SQLite takes a file of zero bytes for a new database, so nothing is logged and nothing is
  // moved.
  writeBytes(file_, "");
  auto store = SqliteStore::open(file_);
  ASSERT_TRUE(store);
  EXPECT_TRUE(log_.lines().empty());
  EXPECT_TRUE(movedCopies().empty());
  expectUsableAfterReopen(std::move(store));
}

TEST_F(SqliteStoreFile, FileFromANewerVersionIsLeftUntouched) {
  writeProgress(file_, 3);
  // The file is valid and only its version number is raised, so open must refuse with a reason
  // instead of moving it aside as damaged.
  runSql(file_, "PRAGMA user_version = 2");
  const std::string original = readBytes(file_);

  std::string whyNot;
  EXPECT_FALSE(SqliteStore::open(file_, &whyNot));

  EXPECT_NE(whyNot.find("newer version"), std::string::npos) << whyNot;
  EXPECT_TRUE(movedCopies().empty());
  // Comparing bytes shows that the refused open did not write to the database file either.
  EXPECT_EQ(readBytes(file_), original);
}

TEST_F(SqliteStoreFile, SecondOpenerIsRefusedWhileTheFileIsHeld) {
  auto first = SqliteStore::open(file_);
  ASSERT_TRUE(first);
  first->setInt("TotalCash", 100);

  std::string whyNot;
  // A held file is not a damaged one: the second open returns null with a reason, and the file
  // stays where it is for its holder.
  EXPECT_FALSE(SqliteStore::open(file_, &whyNot));
  EXPECT_NE(whyNot.find("in use"), std::string::npos) << whyNot;
  EXPECT_TRUE(movedCopies().empty());

  first->setInt("TotalCash", 200);  // the holder is unaffected
  // Releasing the first store is what lets the next open succeed, and it must find 200, the value
  // written after the refusal.
  first.reset();
  auto second = SqliteStore::open(file_);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->getInt("TotalCash"), 200);
  EXPECT_TRUE(log_.lines().empty());
}

}  // namespace
