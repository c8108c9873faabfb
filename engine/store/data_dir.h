#pragma once
// Where saved progress lives, and the store the game runs with.

#include <filesystem>
#include <memory>

#include "engine/store/key_value_store.h"

namespace engine {

// $BROADSIDE_DATA_DIR if set, else $XDG_DATA_HOME/broadside, else
// $HOME/.local/share/broadside. Empty variables count as unset, and a relative
// $XDG_DATA_HOME is ignored, as the XDG rules ask.
std::filesystem::path defaultDataDirectory();

// The store backed by "progress.sqlite" in `dataDir`, creating the folder as
// needed. Always returns a store: when no file can be used, one error line
// says why and the game runs on an in-memory store that is not saved.
std::unique_ptr<KeyValueStore> openPersistentStore(const std::filesystem::path& dataDir);

}  // namespace engine
