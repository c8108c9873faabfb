#pragma once
// A key-value store that prints every change it passes on, for the headless
// run's account of what the game saved.

#include <fmt/core.h>

#include <memory>

#include "engine/store/key_value_store.h"

namespace app {

class ReportingStore : public engine::KeyValueStore {
 public:
  explicit ReportingStore(std::unique_ptr<engine::KeyValueStore> inner)
      : inner_(std::move(inner)) {}

  bool hasKey(std::string_view key) const override { return inner_->hasKey(key); }
  int32_t getInt(std::string_view key, int32_t defaultValue) const override {
    return inner_->getInt(key, defaultValue);
  }
  std::string getString(std::string_view key, std::string_view defaultValue) const override {
    return inner_->getString(key, defaultValue);
  }
  void setInt(std::string_view key, int32_t value) override {
    bool changed = !inner_->hasKey(key) || inner_->getInt(key, 0) != value;
    inner_->setInt(key, value);
    if (changed) fmt::print("  saved   {} = {}\n", key, value);
  }
  void setString(std::string_view key, std::string_view value) override {
    bool changed = inner_->getString(key, "") != value || !inner_->hasKey(key);
    inner_->setString(key, value);
    if (changed) fmt::print("  saved   {} = \"{}\"\n", key, value);
  }

 private:
  std::unique_ptr<engine::KeyValueStore> inner_;
};

}  // namespace app
