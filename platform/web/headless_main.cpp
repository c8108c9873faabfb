// The headless walk (or the random-play tester) compiled to WebAssembly and run by node on the real
// file system: the browser build's engine and game without the page, for
// checking that they play as the desktop build does.

#include <cstdlib>
#include <cstring>

#include "app/headless.h"
#include "app/monkey.h"

int main(int argc, char** argv) {
  app::Options options;
  options.dataDir = argc > 1 ? argv[1] : "/tmp/broadside-wasm-headless";
  // DIR monkey SEED STEPS: the random-play tester instead of the walk.
  if (argc > 4 && !std::strcmp(argv[2], "monkey")) {
    options.seed = std::strtoull(argv[3], nullptr, 10);
    options.steps = std::atoi(argv[4]);
    return app::runMonkey(options);
  }
  return app::runHeadless(options);
}
