// The headless run's account of saved keys: "saved" only for what reached the
// file, and a transaction's lines once it has committed.

#include "app/reporting_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/store/memory_store.h"
#include "engine/store/sqlite_store.h"
#include "support/temp_dir.h"

namespace {

// The same class wraps a database file and a memory store, so the differing labels must come from
// the store underneath.
TEST(ReportingStore, OnlyWhatReachedTheFileIsReportedSaved) {
  test_support::TempDir dir;
  app::ReportingStore onFile(engine::SqliteStore::open(dir / "progress.sqlite"));
  app::ReportingStore inMemory(std::make_unique<engine::MemoryStore>());

  testing::internal::CaptureStdout();
  onFile.setInt("TotalCash", 300);
  inMemory.setInt("TotalCash", 300);
  // 5000 characters against a limit of 300 for all three lines together, so the value has to be
  // cut.
  inMemory.setString("LastDateTime", std::string(5000, '9'));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("  saved   TotalCash = 300\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  unsaved TotalCash = 300\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  unsaved LastDateTime = \"999"), std::string::npos) << out;
  EXPECT_LT(out.size(), 300u) << "a long value was printed whole";
}

TEST(ReportingStore, ATransactionIsReportedWhenItCommits) {
  test_support::TempDir dir;
  app::ReportingStore store(engine::SqliteStore::open(dir / "progress.sqlite"));
  testing::internal::CaptureStdout();
  {
    // There is no explicit commit: the transaction commits when this object is destroyed at the
    // closing brace.
    engine::StoreTransaction purchase(store);
    store.setInt("TotalCash", 0);
    store.setInt("PlayerLock1", 1);
    // Reading the captured text also ends the capture, so a new one is started for the lines of
    // the commit.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
  }
  // An exact comparison, so the lines must come in the order of the writes, with nothing besides.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "  saved   TotalCash = 0\n  saved   PlayerLock1 = 1\n");
}

}  // namespace
