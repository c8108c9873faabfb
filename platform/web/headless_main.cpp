// The headless walk compiled to WebAssembly and run by node on the real
// file system: the browser build's engine and game without the page, for
// checking that they play as the desktop build does.

#include "app/headless.h"

int main(int argc, char** argv) {
  app::Options options;
  options.dataDir = argc > 1 ? argv[1] : "/tmp/broadside-wasm-headless";
  return app::runHeadless(options);
}
