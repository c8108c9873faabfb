#pragma once
// Every key of saved progress in the engine's key-value store, in one place.
// Keys are case-sensitive; the two sound switches really end in "Auio".
// Integer keys hold 32-bit signed values and read as 0 when absent unless the
// component that owns the key has written its default.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "engine/store/key_value_store.h"

namespace Orvik::SavedKeys {

// Number of the level to play, from 1.
inline constexpr std::string_view kCurrentLevel = "CurrentLevel";
// Highest unlocked level number; levels 1 to this value are playable.
inline constexpr std::string_view kUnlockLevel = "UnlockLevel";
// The player's cash.
inline constexpr std::string_view kTotalCash = "TotalCash";
// Index, from 0, of the ship to play with in the store's ship list.
inline constexpr std::string_view kSelectedPlayer = "SelectedPlayer";
// Prefix of the per-ship ownership keys; see `PlayerLock`.
inline constexpr std::string_view kPlayerLockPrefix = "PlayerLock";
// Number of ships owned.
inline constexpr std::string_view kUnlockedElements = "UnlockedElements";
// 1: open the menu scene on the level selection, once.
inline constexpr std::string_view kIsLevelSelection = "isLevelSelection";
// Background music switch: 1 on, anything else off.
inline constexpr std::string_view kIsMusicAuio = "IsMusicAuio";
// Sound-effects switch: 1 on, anything else off.
inline constexpr std::string_view kIsSoundAuio = "IsSoundAuio";
// String: local date and time of the last daily-reward event.
inline constexpr std::string_view kLastDateTime = "LastDateTime";
// The consent question has been answered.
inline constexpr std::string_view kTermsShown = "TermsShown";
// Consent to personalised ads: 1 yes, 0 no.
inline constexpr std::string_view kUserConsent = "userConsent";

// Ownership key of ship `index`: the prefix and the index in plain decimal
// ("PlayerLock0"); the value is 1 for owned, 0 otherwise.
inline std::string PlayerLock(int index) {
  return std::string(kPlayerLockPrefix) + std::to_string(index);
}

// A 0/1 switch (the sound keys): on only when it reads exactly 1, so an absent
// key or a stray value such as 2 is off.
inline bool SwitchIsOn(const engine::KeyValueStore& store, std::string_view key) {
  return store.getInt(key) == 1;
}

// Adds a credit (cash, a count) that stops at the largest value instead of
// wrapping to a negative one; a debit stops at the smallest.
inline int32_t SaturatingAdd(int32_t value, int64_t amount) {
  const int64_t sum = int64_t{value} + amount;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// A level number key ("UnlockLevel", "CurrentLevel") as the game uses it:
// 0 and below read as 1, anything past the last level as the last level.
inline int32_t ReadLevelNumber(const engine::KeyValueStore& store, std::string_view key,
                               int32_t lastLevel) {
  return std::clamp(store.getInt(key), int32_t{1}, lastLevel);
}

}  // namespace Orvik::SavedKeys
