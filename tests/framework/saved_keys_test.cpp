/*
 * Pins the names under which progress and sound switches are stored, and how a stored switch is
 * read.
 */
#include "framework/saved_keys.h"

#include <gtest/gtest.h>

#include "engine/store/memory_store.h"

namespace keys = Orvik::SavedKeys;

TEST(SavedKeys, ShipOwnershipKeysAreThePrefixAndThePlainDecimalIndex) {
  EXPECT_EQ(keys::PlayerLock(0), "PlayerLock0");
  EXPECT_EQ(keys::PlayerLock(7), "PlayerLock7");
  EXPECT_EQ(keys::PlayerLock(12), "PlayerLock12");
}

TEST(SavedKeys, SoundSwitchKeysKeepTheirStoredSpelling) {
  // Saved progress of earlier runs uses these exact names.
  EXPECT_EQ(keys::kIsMusicAuio, "IsMusicAuio");
  EXPECT_EQ(keys::kIsSoundAuio, "IsSoundAuio");
}

TEST(SavedKeys, ASwitchIsOnOnlyAtExactlyOne) {
  engine::MemoryStore store;
  // A key that was never written reads as off.
  EXPECT_FALSE(keys::SwitchIsOn(store, keys::kIsMusicAuio));
  for (auto [value, on] : {std::pair{0, false}, {1, true}, {2, false}, {-1, false}}) {
    store.setInt(keys::kIsMusicAuio, value);
    EXPECT_EQ(keys::SwitchIsOn(store, keys::kIsMusicAuio), on) << value;
  }
  // A string "1" is not the integer 1, so the switch reads as off although the text looks right.
  store.setString(keys::kIsMusicAuio, "1");
  EXPECT_FALSE(keys::SwitchIsOn(store, keys::kIsMusicAuio));
}
