#pragma once
// Persistent key-value store for everything the game remembers between runs.
// Each key holds one typed value, a 32-bit signed integer or a string; a key
// read as the other type reads as absent. Keys are never deleted.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;

  // True when the key holds a value of either type.
  virtual bool hasKey(std::string_view key) const = 0;

  virtual int32_t getInt(std::string_view key, int32_t defaultValue = 0) const = 0;
  // Replaces whatever the key held, a string included.
  virtual void setInt(std::string_view key, int32_t value) = 0;

  virtual std::string getString(std::string_view key, std::string_view defaultValue = "") const = 0;
  // Replaces whatever the key held, an integer included.
  virtual void setString(std::string_view key, std::string_view value) = 0;

  // Writes that belong together (a purchase: cash, ownership, count). Between
  // beginTransaction and the matching commitTransaction reads see each write
  // at once, but the disk receives all of them in one commit or none of them.
  // Transactions nest: only the outermost commit writes. Use StoreTransaction.
  virtual void beginTransaction() {}
  virtual void commitTransaction() {}

  // True when the latest value of `key` is in lasting storage (false for a
  // store in memory, a read-only file, or a write the disk refused).
  virtual bool isSaved(std::string_view /*key*/) const { return false; }

  // Changes whenever what the reads return may have changed, and is never
  // the same for two stores, so a reader that asks every frame may keep what
  // it read while store and number stay the same. A store that cannot tell
  // gives a new number at every ask.
  virtual uint64_t revision() const { return nextRevision(); }

 protected:
  static uint64_t nextRevision() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
  }
};

// Commits its store's writes together when it goes out of scope.
class StoreTransaction {
 public:
  explicit StoreTransaction(KeyValueStore& store) : store_(store) { store_.beginTransaction(); }
  ~StoreTransaction() { store_.commitTransaction(); }
  StoreTransaction(const StoreTransaction&) = delete;
  StoreTransaction& operator=(const StoreTransaction&) = delete;

 private:
  KeyValueStore& store_;
};

}  // namespace engine
