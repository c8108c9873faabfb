// Files the store meets on a hostile machine: ones it may read but not write,
// rows that break the table's rules, and two copies of the game starting at
// the same moment.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/message_text.h"
#include "engine/store/sqlite_store.h"
#include "store/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::SqliteStore;

// A file that cannot be opened gives an empty string and no failure, so callers that need the file
// check for it separately.
std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Goes through plain SQLite, past the store's own checks, to plant content the store would not
// write. On success `error` stays null, which sqlite3_free accepts.
void runSql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
  sqlite3_free(error);
  sqlite3_close(db);
}

std::vector<fs::path> filesNamed(const fs::path& dir, std::string_view prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
  return found;
}

// The store closes on return, leaving the file free for the next open. A failed ASSERT leaves just
// this helper, so callers that rely on these rows check HasFatalFailure() themselves.
void writeStartingProgress(const fs::path& file) {
  auto store = SqliteStore::open(file);
  ASSERT_TRUE(store);
  store->setInt("TotalCash", 4200);
  store->setInt("UnlockLevel", 3);
  store->setString("LastDateTime", "2026-12-22T19:21:25");
}

// Runs `body` in a child that cannot write `dir`: as root, under the unused
// account 65534 (root writes through any mode); otherwise with the folder and
// file made read-only. The child's exit code is the result, 0 meaning passed.
int inChildThatCannotWrite(const fs::path& dir, const std::function<int()>& body) {
  // The folder keeps its execute bits so that files in it can still be reached, but without write
  // permission SQLite cannot create companion files there.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  for (const auto& entry : fs::directory_iterator(dir))
    fs::permissions(entry.path(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const pid_t child = fork();
  if (child == 0) {
    // The group has to change first, since after setuid the process may no longer do so. Exit code
    // 90 keeps a failure here apart from the results of `body`.
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    // _exit skips the destructors of objects copied from the parent, among them the temporary
    // folder, which belongs to the parent.
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Write permission on the folder is enough for its files to be deleted later, even though they
  // stay read-only themselves.
  fs::permissions(dir, fs::perms::owner_all);
  // A child ended by a signal gives 100 plus its number, for example 111 for signal 11, which none
  // of the bodies here returns.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(HostileStoreFile, AFileThatCannotBeWrittenIsUsedReadOnlyAndLeftInPlace) {
  store_test::TempDir dir;
  const fs::path file = dir / "progress.sqlite";
  writeStartingProgress(file);
  ASSERT_FALSE(HasFatalFailure());
  const std::string original = readBytes(file);

  // Assertions that fail in a forked child do not reach the parent's test result, so each check
  // has its own exit code instead.
  const int result = inChildThatCannotWrite(dir.path(), [&] {
    engine::LogCapture log;
    std::string whyNot;
    auto store = SqliteStore::open(file, &whyNot);
    if (!store) {
      fprintf(stderr, "refused: %s\n", whyNot.c_str());
      return 1;
    }
    if (!store->readOnly()) return 2;
    if (store->getInt("TotalCash") != 4200 || store->getInt("UnlockLevel") != 3) return 3;
    store->setInt("TotalCash", 4300);  // the session goes on with it
    if (store->getInt("TotalCash") != 4300 || store->isSaved("TotalCash")) return 4;
    if (log.lines().size() != 1) return 5;
    if (log.lines()[0].text.find("changes cannot be saved") == std::string::npos) return 6;
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(readBytes(file), original);
  EXPECT_TRUE(filesNamed(dir.path(), "progress.sqlite.damaged").empty());
  auto again = SqliteStore::open(file);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->getInt("TotalCash"), 4200);
}

// A copy of the game killed mid-session leaves its last writes in the -wal;
// a later copy that may not write still reads them.
TEST(HostileStoreFile, AReadOnlyFileWithALeftoverWalIsReadWhole) {
  store_test::TempDir dir;
  const fs::path file = dir / "progress.sqlite";
  // The writer is a separate process because it must die without closing the store: the last clean
  // close in SQLite normally folds the -wal into the main file and deletes it.
  const pid_t writer = fork();
  if (writer == 0) {
    auto store = SqliteStore::open(file);
    if (!store) _exit(1);
    store->setInt("TotalCash", 777);
    raise(SIGKILL);
  }
  waitpid(writer, nullptr, 0);
  ASSERT_TRUE(fs::exists(file.string() + "-wal"));
  const std::string original = readBytes(file);
  const std::string originalWal = readBytes(file.string() + "-wal");

  const int result = inChildThatCannotWrite(dir.path(), [&] {
    engine::LogCapture log;
    auto store = SqliteStore::open(file);
    if (!store) return 1;
    if (!store->readOnly()) return 2;
    if (store->getInt("TotalCash") != 777) return 3;
    return 0;
  });
  EXPECT_EQ(result, 0);
  // The reader must neither fold the -wal into the file nor shorten it, so both are compared byte
  // for byte.
  EXPECT_EQ(readBytes(file), original);
  EXPECT_EQ(readBytes(file.string() + "-wal"), originalWal);
  EXPECT_TRUE(filesNamed(dir.path(), "progress.sqlite.damaged").empty());
}

TEST(HostileStoreFile, BadRowsAreResetOneByOneAndTheOriginalIsKept) {
  store_test::TempDir dir;
  const fs::path file = dir / "progress.sqlite";
  writeStartingProgress(file);
  ASSERT_FALSE(HasFatalFailure());
  runSql(file,
         "PRAGMA ignore_check_constraints = ON;"
         "INSERT INTO entries VALUES ('PlayerLock1', 5000000000), ('SelectedPlayer', 1.5),"
         "('IsMusicAuio', x'01')");

  engine::LogCapture log;
  auto store = SqliteStore::open(file);
  ASSERT_TRUE(store);
  EXPECT_FALSE(store->readOnly());
  EXPECT_EQ(store->getInt("TotalCash"), 4200);
  EXPECT_EQ(store->getInt("UnlockLevel"), 3);
  EXPECT_EQ(store->getString("LastDateTime"), "2026-12-22T19:21:25");
  EXPECT_FALSE(store->hasKey("PlayerLock1"));
  EXPECT_FALSE(store->hasKey("SelectedPlayer"));
  EXPECT_FALSE(store->hasKey("IsMusicAuio"));
  ASSERT_EQ(log.lines().size(), 1u);
  const std::string& line = log.lines()[0].text;
  for (const char* key : {"\"PlayerLock1\"", "\"SelectedPlayer\"", "\"IsMusicAuio\""})
    EXPECT_NE(line.find(key), std::string::npos) << line;
  EXPECT_EQ(line.find("\"TotalCash\""), std::string::npos) << line;

  // The copy holds every row as found, the bad ones included.
  const auto copies = filesNamed(dir.path(), "progress.sqlite.damaged-");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_NE(line.find(copies[0].string()), std::string::npos) << line;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(copies[0].c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* count = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM entries", -1, &count, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
  // Three rows from writeStartingProgress plus the three planted ones.
  EXPECT_EQ(sqlite3_column_int(count, 0), 6);
  sqlite3_finalize(count);
  sqlite3_close(db);

  // The repaired file opens clean from now on and keeps new writes.
  store->setInt("SelectedPlayer", 2);
  // Needed before the next open. Assigning directly would call open() while the old store still
  // held the file.
  store.reset();
  engine::LogCapture later;
  store = SqliteStore::open(file);
  ASSERT_TRUE(store);
  EXPECT_TRUE(later.lines().empty());
  EXPECT_EQ(store->getInt("SelectedPlayer"), 2);
}

TEST(HostileStoreFile, ARefusedNewerFileGetsNoCompanionFiles) {
  store_test::TempDir dir;
  const fs::path file = dir / "progress.sqlite";
  writeStartingProgress(file);
  ASSERT_FALSE(HasFatalFailure());
  runSql(file, "PRAGMA user_version = 7");
  // Confirms that the earlier closes left no companions behind, so one found after the refusal
  // must come from the refused open.
  for (const char* companion : {"-wal", "-shm", "-journal"})
    ASSERT_FALSE(fs::exists(file.string() + companion)) << companion;
  const std::string original = readBytes(file);

  std::string whyNot;
  EXPECT_FALSE(SqliteStore::open(file, &whyNot));
  EXPECT_NE(whyNot.find("newer version"), std::string::npos) << whyNot;
  EXPECT_EQ(readBytes(file), original);
  for (const char* companion : {"-wal", "-shm", "-journal"})
    EXPECT_FALSE(fs::exists(file.string() + companion)) << companion;
}

// Both copies wait at a pipe, then open at once; exactly one may have the
// file. A copy that got it holds it until both have answered, as a running
// game holds it, so a late starter cannot take it after the first has gone.
TEST(HostileStoreFile, OfTwoCopiesStartedTogetherExactlyOneGetsTheFile) {
  constexpr int kPairs = 24;
  for (int pair = 0; pair < kPairs; ++pair) {
    store_test::TempDir dir;
    const fs::path file = dir / "progress.sqlite";
    if (pair % 2 == 1) writeStartingProgress(file);  // an existing file, then a first start
    // `go` starts both children, `results` carries one byte back from each, and `release` keeps
    // the winner alive. The first and last signal by being closed, so no byte is ever written to
    // them.
    int go[2];
    int results[2];
    int release[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(results), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t children[2];
    for (pid_t& child : children) {
      child = fork();
      if (child == 0) {
        // A child that kept its own copy of this write end would never see end-of-file on `go` and
        // would wait forever. The same holds for `release` below.
        close(go[1]);
        close(results[0]);
        close(release[1]);
        char byte = 0;
        if (read(go[0], &byte, 1) != 0) _exit(3);
        auto store = SqliteStore::open(file);
        const char got = store ? 'y' : 'n';
        if (write(results[1], &got, 1) != 1) _exit(4);
        close(results[1]);
        if (store && read(release[0], &byte, 1) != 0) _exit(5);
        _exit(0);
      }
    }
    close(go[0]);
    // With the parent's copy closed, the reading loop ends even if a child dies without answering,
    // and the answer count then reports it.
    close(results[1]);
    close(release[0]);
    close(go[1]);  // both children read end-of-file together
    int winners = 0;
    int answers = 0;
    char got = 0;
    while (answers < 2 && read(results[0], &got, 1) == 1) {
      ++answers;
      winners += got == 'y';
    }
    close(results[0]);
    // Has to come before waitpid, or the parent would wait for a winner that is itself waiting for
    // this close.
    close(release[1]);
    for (pid_t child : children) waitpid(child, nullptr, 0);
    ASSERT_EQ(answers, 2) << "pair " << pair;
    ASSERT_EQ(winners, 1) << "pair " << pair;
    // The loser must not mistake a file in use for a damaged one and set it aside.
    EXPECT_TRUE(filesNamed(dir.path(), "progress.sqlite.damaged").empty());
  }
}

TEST(HostileStoreFile, ATransactionReachesTheDiskInOneCommit) {
  store_test::TempDir dir;
  const fs::path file = dir / "progress.sqlite";
  auto store = SqliteStore::open(file);
  ASSERT_TRUE(store);
  {
    engine::StoreTransaction purchase(*store);
    store->setInt("TotalCash", 100);
    store->setInt("PlayerLock2", 1);
    {
      engine::StoreTransaction inner(*store);  // joins the outer one
      store->setInt("UnlockedElements", 2);
    }
    // The inner transaction has ended by now, but the commit waits for the outer one.
    EXPECT_FALSE(store->isSaved("UnlockedElements"));
    EXPECT_EQ(store->getInt("PlayerLock2"), 1);  // reads see it at once
  }
  EXPECT_TRUE(store->isSaved("TotalCash"));
  EXPECT_TRUE(store->isSaved("UnlockedElements"));
  store.reset();
  store = SqliteStore::open(file);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->getInt("TotalCash"), 100);
  EXPECT_EQ(store->getInt("PlayerLock2"), 1);
  EXPECT_EQ(store->getInt("UnlockedElements"), 2);
}

TEST(MessageText, LongValuesAreCutAndControlBytesHidden) {
  EXPECT_EQ(engine::quoteForMessage("abc"), "\"abc\"");
  EXPECT_EQ(engine::quoteForMessage("a\nb"), "\"a?b\"");
  // 1 << 20 is 1048576, the length the shortened text must still report while staying under 100
  // characters itself.
  const std::string cut = engine::quoteForMessage(std::string(1 << 20, 'x'));
  EXPECT_LT(cut.size(), 100u);
  EXPECT_NE(cut.find("(1048576 bytes)"), std::string::npos) << cut;
}

}  // namespace
