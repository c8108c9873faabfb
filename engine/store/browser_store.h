#pragma once
// The key-value store of the browser build, over a synchronous string map
// that outlives the page (the browser's local storage; the web front end
// supplies it). Every write goes to that map before it returns, so a reload
// or a closed tab loses nothing. Reads come from a mirror loaded at open.
//
// Each key is kept under "broadside/<key>" as "i:<decimal>" or "s:<text>".
// A value that is neither is damaged: at open it is moved to
// "broadside-damaged/<key>" (never dropped), one error line names the key,
// and the key reads as unset, so the game starts that key from its default.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/store/key_value_store.h"
#include "engine/store/memory_store.h"

namespace engine {

class StringStorage {
 public:
  virtual ~StringStorage() = default;
  // Every item whose name starts with `prefix`.
  virtual std::vector<std::pair<std::string, std::string>> items(std::string_view prefix) const = 0;
  // False when the browser refused the write (storage full or switched off).
  virtual bool setItem(std::string_view name, std::string_view value) = 0;
  virtual void removeItem(std::string_view name) = 0;
};

class BrowserStore final : public KeyValueStore {
 public:
  static constexpr std::string_view kPrefix = "broadside/";
  static constexpr std::string_view kDamagedPrefix = "broadside-damaged/";

  explicit BrowserStore(std::unique_ptr<StringStorage> storage);

  bool hasKey(std::string_view key) const override;
  int32_t getInt(std::string_view key, int32_t defaultValue = 0) const override;
  void setInt(std::string_view key, int32_t value) override;
  std::string getString(std::string_view key, std::string_view defaultValue = "") const override;
  void setString(std::string_view key, std::string_view value) override;

  size_t keyCount() const { return cache_.size(); }
  uint64_t revision() const override { return cache_.revision(); }  // reads come from there
  // Keys whose latest value could not be written yet.
  size_t unsavedCount() const { return unsaved_.size(); }

  // "i:<n>" or "s:<text>"; decode is false for anything else.
  static std::string encode(const MemoryStore::Value& value);
  static bool decode(std::string_view text, MemoryStore::Value& value);

 private:
  void put(std::string_view key, MemoryStore::Value value);
  bool persist(std::string_view key, const MemoryStore::Value& value);

  std::unique_ptr<StringStorage> storage_;
  MemoryStore cache_;
  std::unordered_set<std::string> unsaved_;
  bool reportedFailure_ = false;
};

}  // namespace engine
