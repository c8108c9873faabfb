#pragma once
// Persistent key-value store for everything the game remembers between runs.
// Each key holds one typed value, a 32-bit signed integer or a string; a key
// read as the other type reads as absent. Keys are never deleted.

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
};

}  // namespace engine
