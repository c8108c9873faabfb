#pragma once
// A key-value store that lives only as long as the object: for tests, as the
// fallback when no file can be written, and as the read mirror of SqliteStore.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "engine/store/key_value_store.h"

namespace engine {

class MemoryStore final : public KeyValueStore {
 public:
  using Value = std::variant<int32_t, std::string>;

  bool hasKey(std::string_view key) const override;
  int32_t getInt(std::string_view key, int32_t defaultValue = 0) const override;
  void setInt(std::string_view key, int32_t value) override;
  std::string getString(std::string_view key, std::string_view defaultValue = "") const override;
  void setString(std::string_view key, std::string_view value) override;

  // The value held under `key`, or nullptr; valid until the next write.
  const Value* find(std::string_view key) const;
  void set(std::string_view key, Value value);
  size_t size() const { return values_.size(); }
  uint64_t revision() const override { return revision_; }

 private:
  // Lets lookups take a string_view without building a std::string.
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const noexcept {
      return std::hash<std::string_view>{}(key);
    }
  };
  std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
  uint64_t revision_ = nextRevision();
};

}  // namespace engine
