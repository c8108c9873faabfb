// A write the store has acknowledged survives the process being killed at
// any moment: a child writes in a loop and reports each acknowledged write,
// the parent kills it mid-stream and reopens the file.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "engine/core/log.h"
#include "engine/store/sqlite_store.h"
#include "store/temp_dir.h"

namespace {

using engine::SqliteStore;

constexpr int32_t kAcksBeforeKill = 300;
constexpr int32_t kChildGivesUpAfter = 100000;  // if the parent never kills it

[[noreturn]] void writeUntilKilled(const std::filesystem::path& file, int ackFd) {
  signal(SIGPIPE, SIG_IGN);
  auto store = SqliteStore::open(file);
  if (!store) _exit(2);
  for (int32_t i = 0; i < kChildGivesUpAfter; ++i) {
    store->setInt("k" + std::to_string(i), i);
    store->setString("s" + std::to_string(i), "v" + std::to_string(i));
    if (write(ackFd, &i, sizeof i) != sizeof i) _exit(3);
  }
  _exit(4);
}

// Next acknowledgement, or -1 once the child's end is closed.
int32_t readAck(int fd) {
  int32_t ack = 0;
  size_t got = 0;
  while (got < sizeof ack) {
    const ssize_t n = read(fd, reinterpret_cast<char*>(&ack) + got, sizeof ack - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    got += static_cast<size_t>(n);
  }
  return ack;
}

TEST(SqliteStoreDurability, EveryAcknowledgedWriteSurvivesSigkill) {
  store_test::TempDir dir;
  const auto file = dir / "progress.sqlite";
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    writeUntilKilled(file, fds[1]);
  }
  close(fds[1]);

  int32_t lastAck = -1;
  for (int32_t ack; lastAck + 1 < kAcksBeforeKill && (ack = readAck(fds[0])) >= 0;) lastAck = ack;
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  // Acknowledgements already in the pipe count too.
  for (int32_t ack; (ack = readAck(fds[0])) >= 0;) lastAck = ack;
  close(fds[0]);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "child ended on its own with status " << status;
  ASSERT_GE(lastAck + 1, kAcksBeforeKill);

  engine::LogCapture log;
  auto store = SqliteStore::open(file);
  ASSERT_TRUE(store);
  EXPECT_TRUE(log.lines().empty());
  int32_t firstMissing = -1;
  for (int32_t i = 0; i <= lastAck && firstMissing < 0; ++i)
    if (store->getInt("k" + std::to_string(i), -1) != i ||
        store->getString("s" + std::to_string(i)) != "v" + std::to_string(i))
      firstMissing = i;
  EXPECT_EQ(firstMissing, -1) << "of " << lastAck + 1 << " acknowledged writes";
  // At most the write in flight when the kill landed is there beyond them.
  EXPECT_LE(store->keyCount(), static_cast<size_t>(2 * (lastAck + 1) + 2));
  EXPECT_FALSE(store->hasKey("k" + std::to_string(lastAck + 2)));
}

}  // namespace
