#pragma once
// The browser's local storage (window.localStorage) as the string map under
// the browser build's key-value store. Synchronous: an item is stored when
// setItem returns.

#include <memory>

#include "engine/store/browser_store.h"

namespace web {

// Null when the page has no usable local storage (switched off, or a
// private window that refuses it).
std::unique_ptr<engine::StringStorage> openLocalStorage();

}  // namespace web
