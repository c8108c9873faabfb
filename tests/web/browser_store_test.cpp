// The browser build's store over a stand-in for the browser's local storage.

#include "engine/store/browser_store.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/core/log.h"

namespace {

using engine::BrowserStore;

// What the page's local storage holds, shared between "visits".
struct FakeStorage : engine::StringStorage {
  // Both pointers refer to the fixture's members, so stores made one after another see the same
  // page, and a test can change the refuse flag under a live store.
  std::map<std::string, std::string>* items_;
  bool* refuse_;
  FakeStorage(std::map<std::string, std::string>& items, bool& refuse)
      : items_(&items), refuse_(&refuse) {}
  std::vector<std::pair<std::string, std::string>> items(std::string_view prefix) const override {
    std::vector<std::pair<std::string, std::string>> out;
    // Searching backwards from position 0 can only match at the front, so this is a prefix test.
    for (const auto& [name, value] : *items_)
      if (name.rfind(prefix, 0) == 0) out.emplace_back(name, value);
    return out;
  }
  bool setItem(std::string_view name, std::string_view value) override {
    if (*refuse_) return false;
    (*items_)[std::string(name)] = std::string(value);
    return true;
  }
  // Removing an absent name does nothing, and the refuse flag does not apply here.
  void removeItem(std::string_view name) override { items_->erase(std::string(name)); }
};

class BrowserStoreTest : public testing::Test {
 protected:
  // Each call opens a new store over the same page, as a reload does. The store must be gone
  // before the fixture is, which holds for locals of a test.
  std::unique_ptr<BrowserStore> visit() {
    return std::make_unique<BrowserStore>(std::make_unique<FakeStorage>(page, refuse));
  }
  std::map<std::string, std::string> page;
  bool refuse = false;
};

TEST_F(BrowserStoreTest, EveryWriteIsInTheStorageBeforeItReturns) {
  auto store = visit();
  store->setInt("TotalCash", 1200);
  // Read from the page itself, with no save call in between. The letter before the colon gives the
  // type, i for a number and s for a string.
  EXPECT_EQ(page["broadside/TotalCash"], "i:1200");
  store->setString("Consent", "yes");
  EXPECT_EQ(page["broadside/Consent"], "s:yes");
  store->setString("TotalCash", "x");  // a key changes type
  EXPECT_EQ(page["broadside/TotalCash"], "s:x");
}

TEST_F(BrowserStoreTest, AReloadKeepsEveryKey) {
  {
    auto store = visit();
    store->setInt("TotalCash", -5);
    store->setInt("CurrentLevel", 3);
    // Only the first colon separates the type, so further ones belong to the value.
    store->setString("Name", "a:b: c");
    store->setString("Empty", "");
  }
  auto again = visit();
  EXPECT_EQ(again->getInt("TotalCash"), -5);
  EXPECT_EQ(again->getInt("CurrentLevel"), 3);
  EXPECT_EQ(again->getString("Name"), "a:b: c");
  // An empty string is stored as "s:" and still counts as a key.
  EXPECT_TRUE(again->hasKey("Empty"));
  EXPECT_EQ(again->getInt("Name", 7), 7);  // read as the other type: absent
  EXPECT_EQ(again->keyCount(), 4u);
}

TEST_F(BrowserStoreTest, ADamagedValueResetsThatKeyOnlyAndIsKeptAside) {
  // The digits alone would read as 12; the trailing x makes the whole value damaged.
  page["broadside/TotalCash"] = "i:12x";
  page["broadside/CurrentLevel"] = "i:4";
  page["broadside/Other"] = "garbage";
  // Well formed but too large for a 32-bit int, and treated as damaged as well.
  page["broadside/Huge"] = "i:99999999999";
  page["someone-else"] = "untouched";
  // Set up before the store opens, so that messages from loading are caught too.
  engine::LogCapture log;
  auto store = visit();
  EXPECT_FALSE(store->hasKey("TotalCash"));
  EXPECT_EQ(store->getInt("TotalCash", 100), 100);
  EXPECT_FALSE(store->hasKey("Other"));
  EXPECT_FALSE(store->hasKey("Huge"));
  EXPECT_EQ(store->getInt("CurrentLevel"), 4);
  EXPECT_EQ(page["broadside-damaged/TotalCash"], "i:12x");
  EXPECT_EQ(page["broadside-damaged/Other"], "garbage");
  // Uses count because operator[] would insert the missing entry.
  EXPECT_EQ(page.count("broadside/TotalCash"), 0u);
  EXPECT_EQ(page["someone-else"], "untouched");
  EXPECT_TRUE(log.containsFragment("\"TotalCash\" is damaged"));
  EXPECT_TRUE(log.containsFragment("\"Other\" is damaged"));
}

TEST_F(BrowserStoreTest, ARefusedWriteIsKeptAndRetriedAfterTheNextOneThatWorks) {
  auto store = visit();
  engine::LogCapture log;
  refuse = true;
  store->setInt("TotalCash", 300);
  // Unsaved values count by key, so the repeated write still leaves one.
  store->setInt("TotalCash", 300);
  EXPECT_EQ(store->getInt("TotalCash"), 300);
  EXPECT_EQ(store->unsavedCount(), 1u);
  EXPECT_TRUE(log.containsFragment("refused to save \"TotalCash\""));
  refuse = false;
  // A write to another key succeeds and takes the waiting 300 along.
  store->setInt("CurrentLevel", 2);
  EXPECT_EQ(store->unsavedCount(), 0u);
  EXPECT_EQ(page["broadside/TotalCash"], "i:300");
}

TEST(BrowserStoreCodec, Values) {
  struct Case {
    const char* text;
    bool ok;
  };
  // The lowest 32-bit number passes, while 2147483648 is one above the highest. A number needs at
  // least one digit and no space before it, whereas a string may be empty.
  const Case cases[] = {{"i:0", true},
                        {"i:-2147483648", true},
                        {"i:2147483648", false},
                        {"i:", false},
                        {"i: 1", false},
                        {"s:", true},
                        {"x:1", false},
                        {"", false},
                        {"i", false}};
  for (const Case& c : cases) {
    engine::MemoryStore::Value value;
    EXPECT_EQ(BrowserStore::decode(c.text, value), c.ok) << c.text;
    if (c.ok) {
      // What decodes must encode to the very same text, so a reload and save leaves it unchanged.
      EXPECT_EQ(BrowserStore::encode(value), c.text);
    }
  }
}

}  // namespace
