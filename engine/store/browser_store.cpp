/*
 * Serves reads from an in-memory mirror and writes changes through to a string map as tagged text.
 * The constructor fills the mirror and sets undecodable items aside. After that both setters go
 * through put(), which updates the mirror first, then the storage, and remembers refused keys so
 * that a later successful write can retry them.
 */
#include "engine/store/browser_store.h"

#include <charconv>
#include <limits>

#include "engine/core/log.h"

namespace engine {

std::string BrowserStore::encode(const MemoryStore::Value& value) {
  if (const auto* number = std::get_if<int32_t>(&value)) return "i:" + std::to_string(*number);
  return "s:" + std::get<std::string>(value);
}

bool BrowserStore::decode(std::string_view text, MemoryStore::Value& value) {
  // The shortest valid text is "s:", an empty string; an integer needs at least one digit as well.
  if (text.size() < 2 || text[1] != ':') return false;
  const std::string_view body = text.substr(2);
  if (text[0] == 's') {
    value = std::string(body);
    return true;
  }
  if (text[0] != 'i' || body.empty()) return false;
  int32_t number = 0;
  const char* end = body.data() + body.size();
  auto [at, error] = std::from_chars(body.data(), end, number);
  // Both checks are needed: "i:3000000000" is out of range, while "i:12x" parses as 12 but stops
  // before the end.
  if (error != std::errc() || at != end) return false;
  value = number;
  return true;
}

BrowserStore::BrowserStore(std::unique_ptr<StringStorage> storage) : storage_(std::move(storage)) {
  for (const auto& [name, text] : storage_->items(kPrefix)) {
    const std::string key = name.substr(kPrefix.size());
    MemoryStore::Value value;
    if (decode(text, value)) {
      cache_.set(key, std::move(value));
      continue;
    }
    // The damaged prefix does not begin with kPrefix, so the next open does not load this item
    // again.
    const std::string aside = std::string(kDamagedPrefix) + key;
    storage_->setItem(aside, text);
    storage_->removeItem(name);
    log::error("store: the saved value of \"" + key +
               "\" is damaged; it starts again from its default (the old text is kept as \"" +
               aside + "\")");
  }
}

bool BrowserStore::hasKey(std::string_view key) const { return cache_.hasKey(key); }

int32_t BrowserStore::getInt(std::string_view key, int32_t defaultValue) const {
  return cache_.getInt(key, defaultValue);
}

std::string BrowserStore::getString(std::string_view key, std::string_view defaultValue) const {
  return cache_.getString(key, defaultValue);
}

void BrowserStore::setInt(std::string_view key, int32_t value) { put(key, value); }

void BrowserStore::setString(std::string_view key, std::string_view value) {
  put(key, std::string(value));
}

bool BrowserStore::persist(std::string_view key, const MemoryStore::Value& value) {
  return storage_->setItem(std::string(kPrefix) + std::string(key), encode(value));
}

void BrowserStore::put(std::string_view key, MemoryStore::Value value) {
  if (const MemoryStore::Value* held = cache_.find(key); held && *held == value) {
    // An equal value is skipped only if storage already has it; setting it again after a refusal
    // is a new attempt to save.
    if (!unsaved_.count(std::string(key))) return;
  }
  cache_.set(key, value);
  if (!persist(key, value)) {
    unsaved_.insert(std::string(key));
    // One error line per run of failures; the next successful write rearms it.
    if (!reportedFailure_)
      log::error("store: the browser refused to save \"" + std::string(key) +
                 "\" (storage full or switched off); progress is kept for this visit only");
    reportedFailure_ = true;
    return;
  }
  unsaved_.erase(std::string(key));
  reportedFailure_ = false;
  // The storage took a write again: the ones it refused before follow.
  for (auto it = unsaved_.begin(); it != unsaved_.end();) {
    // The set holds only names, so a retry writes the newest value of the key, not the one first
    // refused.
    const MemoryStore::Value* held = cache_.find(*it);
    if (held && persist(*it, *held))
      it = unsaved_.erase(it);
    else
      ++it;
  }
}

}  // namespace engine
