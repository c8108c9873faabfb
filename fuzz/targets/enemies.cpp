// content/enemies.json under the fuzzer.
#include "content_target.h"

// The path given here is the prefix every error message must start with.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzContent(data, size, "content/enemies.json", content::parseEnemies);
}
