/*
 * Holds typed values in one hash map that both setters write through set() and both getters read
 * through find(). Each write also takes a fresh revision number, which tells readers that their
 * copies may be stale.
 */
#include "engine/store/memory_store.h"

#include <utility>

namespace engine {

bool MemoryStore::hasKey(std::string_view key) const { return find(key) != nullptr; }

int32_t MemoryStore::getInt(std::string_view key, int32_t defaultValue) const {
  const Value* value = find(key);
  // get_if gives null for the other type, so getInt on a key holding "42" as text returns the
  // default.
  const int32_t* number = value ? std::get_if<int32_t>(value) : nullptr;
  return number ? *number : defaultValue;
}

void MemoryStore::setInt(std::string_view key, int32_t value) { set(key, value); }

std::string MemoryStore::getString(std::string_view key, std::string_view defaultValue) const {
  const Value* value = find(key);
  const std::string* text = value ? std::get_if<std::string>(value) : nullptr;
  return text ? *text : std::string(defaultValue);
}

void MemoryStore::setString(std::string_view key, std::string_view value) {
  set(key, std::string(value));
}

const MemoryStore::Value* MemoryStore::find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

void MemoryStore::set(std::string_view key, Value value) {
  // Taken even when the value is unchanged; callers wanting a stable number must compare first.
  revision_ = nextRevision();
  if (auto it = values_.find(key); it != values_.end())
    it->second = std::move(value);
  else
    values_.emplace(std::string(key), std::move(value));
}

}  // namespace engine
