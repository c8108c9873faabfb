#pragma once
// What both the window and the headless run do before the first frame: open
// the saved progress, start the SDK stand-ins, read the content files,
// register the scenes and load the first one.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "engine/core/engine.h"
#include "engine/store/key_value_store.h"
#include "framework/content/game_content.h"

namespace app {

struct GameSetup {
  std::filesystem::path dataDir;
  std::shared_ptr<const content::GameContent> content;
  // Print every change to the saved progress as it is written.
  bool reportSaves = false;
  // The progress file in use; empty when progress lives in memory only.
  std::filesystem::path progressFile;
  bool progressReadOnly = false;
  // When set, the saved progress lives here instead of in the data directory
  // (the browser's local storage).
  std::unique_ptr<engine::KeyValueStore> store;
};

// Parses "always", "never", "after-load" or "fill:<rate>"; nullopt otherwise.
std::optional<int> parseAdsOption(const std::string& text, double& fillRate);

// Returns an error message (naming the file and field) when the game cannot
// start; the engine then holds no scene.
std::optional<std::string> setUpGame(engine::Engine& engine, const Options& options,
                                     GameSetup& setup);

}  // namespace app
