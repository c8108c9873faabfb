// Read and write rules every backend must share. The file-backed store is
// checked as written and again after reopening, so each case also covers what
// comes back from disk.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/memory_store.h"
#include "engine/store/sqlite_store.h"
#include "store/temp_dir.h"

namespace {

using engine::KeyValueStore;

// Wraps one store so that the same tests run on each kind. A reference from store() must not be
// kept across reopen(), which may destroy the store behind it. The default reopen() does nothing,
// which suits a store with no file to come back from.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual KeyValueStore& store() = 0;
  virtual void reopen() {}
};

class MemoryBackend : public Backend {
 public:
  KeyValueStore& store() override { return store_; }

 private:
  engine::MemoryStore store_;
};

class SqliteBackend : public Backend {
 public:
  // A virtual call in a constructor runs this class's own version, which is the one wanted here.
  SqliteBackend() { reopen(); }
  KeyValueStore& store() override { return *store_; }
  void reopen() override {
    // Must come first: the assignment below calls open before it drops the old store, and the old
    // store would still hold the file.
    store_.reset();
    store_ = engine::SqliteStore::open(dir_ / "progress.sqlite");
    // A constructor cannot use ASSERT, so failure is thrown, and GoogleTest reports it as a failed
    // test.
    if (!store_) throw std::runtime_error("store did not open");
  }

 private:
  // Declared before store_, so on destruction the store closes its file before the folder is
  // removed.
  store_test::TempDir dir_;
  std::unique_ptr<engine::SqliteStore> store_;
};

struct BackendKind {
  std::string name;
  std::function<std::unique_ptr<Backend>()> make;
};

class StoreSemantics : public ::testing::TestWithParam<BackendKind> {
 protected:
  void SetUp() override { backend_ = GetParam().make(); }
  // An error logged during any of these tests fails it, even when the values read back are right.
  // The backend is still alive here, so what it logs while closing is not covered.
  void TearDown() override {
    for (const auto& line : log_.lines())
      EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
  }

  KeyValueStore& store() { return backend_->store(); }
  void backend_reopen() { backend_->reopen(); }

  // The check runs twice and gets the store as an argument, because reopening can put a different
  // object in its place. It must therefore hold for both runs and not rely on a saved reference.
  template <class Check>
  void checkBeforeAndAfterReopen(Check check) {
    {
      SCOPED_TRACE("as written");
      check(store());
    }
    backend_->reopen();
    {
      SCOPED_TRACE("after reopening");
      check(store());
    }
  }

 private:
  // Declared before backend_, so it captures from before the backend is made until after it is
  // gone.
  engine::LogCapture log_;
  std::unique_ptr<Backend> backend_;
};

TEST_P(StoreSemantics, AbsentKeyReadsAsDefault) {
  // One key is present, so absence is tested in a store that is not empty.
  store().setInt("present", 5);
  checkBeforeAndAfterReopen([](KeyValueStore& s) {
    EXPECT_FALSE(s.hasKey("absent"));
    EXPECT_EQ(s.getInt("absent"), 0);
    EXPECT_EQ(s.getInt("absent", -7), -7);
    EXPECT_EQ(s.getString("absent"), "");
    EXPECT_EQ(s.getString("absent", "fallback"), "fallback");
    EXPECT_FALSE(s.hasKey("absent"));  // reading writes nothing
  });
}

TEST_P(StoreSemantics, IntegersRoundTrip) {
  const std::vector<int32_t> values = {0, 1, -1, 100, 2147483647, INT32_MIN};
  for (size_t i = 0; i < values.size(); ++i) store().setInt("int" + std::to_string(i), values[i]);
  checkBeforeAndAfterReopen([&](KeyValueStore& s) {
    for (size_t i = 0; i < values.size(); ++i) {
      EXPECT_TRUE(s.hasKey("int" + std::to_string(i)));
      // The default 12345 is not among the values, so a lost key cannot pass for a stored 0.
      EXPECT_EQ(s.getInt("int" + std::to_string(i), 12345), values[i]);
    }
  });
}

TEST_P(StoreSemantics, StringsRoundTripByteForByte) {
  // The string with a zero byte needs its length spelled out (3 + 1 + 6 = 10); without it the
  // constructor would stop after "nul".
  const std::vector<std::string> values = {
      "",
      "12/22/2024 7:25:03 PM",
      "  padded  ",
      "\xc3\x85lesund \xe2\x9a\x93 \xe6\xb8\xaf",  // Ålesund ⚓ 港
      "it's \"quoted\"; DROP TABLE entries; --",
      std::string("nul\0inside", 10),
      "\xff\xfe not UTF-8",
      "42",  // looks like a number, stays text
      std::string(100000, 'x'),
  };
  for (size_t i = 0; i < values.size(); ++i)
    store().setString("text" + std::to_string(i), values[i]);
  checkBeforeAndAfterReopen([&](KeyValueStore& s) {
    for (size_t i = 0; i < values.size(); ++i) {
      const std::string key = "text" + std::to_string(i);
      EXPECT_TRUE(s.hasKey(key));
      // A non-empty default tells a stored empty string from an absent key.
      EXPECT_EQ(s.getString(key, "default"), values[i]) << key;
      // Text never converts to a number, not even "42".
      EXPECT_EQ(s.getInt(key, -1), -1) << key;
    }
  });
}

TEST_P(StoreSemantics, KeysAreExactAndCaseSensitive) {
  const std::vector<std::string> keys = {
      "IsMusicAuio",
      "ismusicauio",
      "ISMUSICAUIO",
      "PlayerLock0",
      "PlayerLock00",
      "'; DROP TABLE entries; --",
      "%",
      "_",
      "?1",
      "a key with spaces",
      "",
      "\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87",  // ключ
      std::string("nul\0key", 7),
  };
  // Values start at 1, so none equals the default 0. If case were ignored, the first three keys
  // would share one entry, and the first would read 3 instead of 1.
  for (size_t i = 0; i < keys.size(); ++i) store().setInt(keys[i], static_cast<int32_t>(i) + 1);
  checkBeforeAndAfterReopen([&](KeyValueStore& s) {
    for (size_t i = 0; i < keys.size(); ++i)
      EXPECT_EQ(s.getInt(keys[i]), static_cast<int32_t>(i) + 1) << "key \"" << keys[i] << "\"";
    // Near misses of stored keys: "nul" would be found if a key were cut at its zero byte, and
    // "PlayerLock" if prefixes matched.
    for (const char* near : {"IsMusicAudio", "PlayerLock", "nul", "a key", " "})
      EXPECT_FALSE(s.hasKey(near)) << near;
  });
}

TEST_P(StoreSemantics, OtherTypeReadsAsAbsent) {
  store().setString("text", "7");
  store().setInt("number", 7);
  checkBeforeAndAfterReopen([](KeyValueStore& s) {
    EXPECT_TRUE(s.hasKey("text"));
    EXPECT_TRUE(s.hasKey("number"));
    EXPECT_EQ(s.getInt("text", -1), -1);
    EXPECT_EQ(s.getString("number", "none"), "none");
  });
}

TEST_P(StoreSemantics, WriteReplacesValueAndType) {
  struct Step {
    bool asInt;
    int32_t number;
    const char* text;
  };
  // The steps cover a new number, the same number again, number to text, the same text again, text
  // back to number, and finally the empty text and 0, which must still count as present.
  const Step steps[] = {{true, 1, ""},     {true, 2, ""}, {true, 2, ""},  {false, 0, "two"},
                        {false, 0, "two"}, {true, 3, ""}, {false, 0, ""}, {true, 0, ""}};
  for (const Step& step : steps) {
    if (step.asInt)
      store().setInt("k", step.number);
    else
      store().setString("k", step.text);
    // This reopens after each step, so the next write replaces an entry that was loaded from disk
    // in the file-backed case.
    checkBeforeAndAfterReopen([&](KeyValueStore& s) {
      if (step.asInt) {
        EXPECT_EQ(s.getInt("k", -1), step.number);
        // The old type must be gone: after a number is written, the earlier text may not show
        // through.
        EXPECT_EQ(s.getString("k", "absent"), "absent");
      } else {
        EXPECT_EQ(s.getString("k", "absent"), step.text);
        EXPECT_EQ(s.getInt("k", -1), -1);
      }
    });
  }
}

// A reader that asks every frame keeps what it read while the number stays:
// every write that changes a value must move it, reads must not, and no
// other store (a reopened one included) may show a number this one showed.
TEST_P(StoreSemantics, EveryChangeGivesANumberNoOtherStoreShows) {
  // Collects the numbers that must all differ: one at the start, six from the loop, one from the
  // other store, and one more if reopening changed it.
  std::vector<uint64_t> seen = {store().revision()};
  store().getInt("k");
  store().getString("s");
  EXPECT_EQ(store().revision(), seen.back()) << "a read moved it";
  for (int i = 1; i <= 3; ++i) {
    store().setInt("k", i);
    seen.push_back(store().revision());
    store().setString("s", std::to_string(i));
    seen.push_back(store().revision());
  }
  // A second store living beside the first; counting from a fixed start in each store would make
  // their numbers collide.
  engine::MemoryStore other;
  other.setInt("k", 1);
  seen.push_back(other.revision());
  const uint64_t last = store().revision();
  backend_reopen();
  // The memory backend does not reopen anything, so its number stays the same; adding it again
  // would look like a duplicate.
  if (store().revision() != last) seen.push_back(store().revision());  // a new store
  // Sorting puts equal numbers side by side, so adjacent_find reaches the end only if there are
  // none.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

INSTANTIATE_TEST_SUITE_P(
    Backends, StoreSemantics,
    ::testing::Values(
        BackendKind{"Memory", [] { return std::unique_ptr<Backend>(new MemoryBackend); }},
        BackendKind{"Sqlite", [] { return std::unique_ptr<Backend>(new SqliteBackend); }}),
    [](const ::testing::TestParamInfo<BackendKind>& info) { return info.param.name; });

}  // namespace
