#pragma once
// One content loader under the fuzzer: any bytes either load or give a
// ContentError that names the file; nothing else may escape.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/content/game_content.h"

template <class Parse>
int fuzzContent(const uint8_t* data, size_t size, const char* file, Parse parse) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    parse(text, std::string(file));
  } catch (const content::ContentError& e) {
    const std::string_view message = e.what();
    // Every message names the file and stays short.
    if (message.substr(0, std::string_view(file).size()) != file || message.size() > 4096)
      std::abort();
  }
  return 0;
}
