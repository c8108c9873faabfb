#pragma once
// A key-value store that prints every change it passes on, for the headless
// run's account of what the game saved. A change that did not reach lasting
// storage (an in-memory store, a read-only file, a full disk) is printed as
// "unsaved", never as "saved".

#include <fmt/core.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/store/key_value_store.h"
#include "engine/store/message_text.h"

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
    if (changed) report(key, std::to_string(value));
  }
  void setString(std::string_view key, std::string_view value) override {
    bool changed = inner_->getString(key, "") != value || !inner_->hasKey(key);
    inner_->setString(key, value);
    if (changed) report(key, engine::quoteForMessage(value));
  }
  void beginTransaction() override {
    ++depth_;
    inner_->beginTransaction();
  }
  // The lines wait for the commit: only then is it known what was stored.
  void commitTransaction() override {
    inner_->commitTransaction();
    if (depth_ > 0 && --depth_ == 0) {
      for (const auto& [key, text] : pending_) print(key, text);
      pending_.clear();
    }
  }
  bool isSaved(std::string_view key) const override { return inner_->isSaved(key); }
  uint64_t revision() const override { return inner_->revision(); }

 private:
  void report(std::string_view key, std::string text) {
    if (depth_ > 0)
      pending_.emplace_back(std::string(key), std::move(text));
    else
      print(key, text);
  }
  void print(std::string_view key, const std::string& text) const {
    fmt::print("  {} {} = {}\n", inner_->isSaved(key) ? "saved  " : "unsaved", key, text);
  }

  std::unique_ptr<engine::KeyValueStore> inner_;
  int depth_ = 0;
  std::vector<std::pair<std::string, std::string>> pending_;
};

}  // namespace app
