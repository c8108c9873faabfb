/*
 * Gives the engine's string storage an implementation on the browser's local storage. Opening it
 * first tries a write, and yields null if that fails. Reading crosses from JavaScript as one JSON
 * text that is parsed here into names and values, while writing and removing pass one item at a
 * time. Exceptions from writes stay on the JavaScript side, and a failed write comes back as
 * false.
 */
#include "platform/web/local_storage.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

namespace web {

namespace {

// clang-format off
EM_JS(int, js_storage_usable, (), {
  try {
    const probe = "broadside-probe";
    // A real write is tried because a browser can offer the object and still throw when it is
    // used.
    window.localStorage.setItem(probe, "1");
    window.localStorage.removeItem(probe);
    return 1;
  } catch (e) {
    return 0;
  }
});

// Names and values of every item under the prefix, as one JSON array of
// pairs (freed by the caller).
EM_JS(char*, js_storage_items, (const char* prefix), {
  const p = UTF8ToString(prefix);
  const out = [];
  for (let i = 0; i < window.localStorage.length; ++i) {
    const name = window.localStorage.key(i);
    if (name !== null && name.startsWith(p)) out.push([name, window.localStorage.getItem(name)]);
  }
  const text = JSON.stringify(out);
  const size = lengthBytesUTF8(text) + 1;
  const buffer = _malloc(size);
  stringToUTF8(text, buffer, size);
  return buffer;
});

EM_JS(int, js_storage_set, (const char* name, const char* value, int length), {
  try {
    // The value comes with its length because a string_view need not end in a zero byte. A full
    // store throws here, which the caller sees as 0.
    window.localStorage.setItem(UTF8ToString(name), UTF8ToString(value, length));
    return 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(void, js_storage_remove, (const char* name), {
  try { window.localStorage.removeItem(UTF8ToString(name)); } catch (e) {}
});
// clang-format on

// Reads the JSON string at `at` (just after its opening quote).
std::string readJsonString(const std::string& text, size_t& at) {
  // Undoes the JSON escapes and leaves `at` just past the closing quote, where the caller goes on
  // looking for the next string.
  std::string out;
  while (at < text.size() && text[at] != '"') {
    char c = text[at++];
    if (c != '\\' || at >= text.size()) {
      out += c;
      continue;
    }
    char e = text[at++];
    switch (e) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'u': {
        unsigned code =
            static_cast<unsigned>(std::strtoul(text.substr(at, 4).c_str(), nullptr, 16));
        at += 4;
        // Surrogate pairs: the store writes UTF-8 text, so they come in twos.
        if (code >= 0xD800 && code < 0xDC00 && text.compare(at, 2, "\\u") == 0) {
          unsigned low =
              static_cast<unsigned>(std::strtoul(text.substr(at + 2, 4).c_str(), nullptr, 16));
          at += 6;
          // Each half carries 10 bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        // Writes the code point as one to four UTF-8 bytes. For E9 the second case applies: C0 | 3
        // and 80 | 29 give C3 A9.
        if (code < 0x80) {
          out += static_cast<char>(code);
        } else if (code < 0x800) {
          out += static_cast<char>(0xC0 | (code >> 6));
          out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
          out += static_cast<char>(0xE0 | (code >> 12));
          out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
          out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
          out += static_cast<char>(0xF0 | (code >> 18));
          out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
          out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
          out += static_cast<char>(0x80 | (code & 0x3F));
        }
        break;
      }
      // The quote, the backslash and the slash stand for themselves after a backslash.
      default:
        out += e;
        break;
    }
  }
  ++at;  // the closing quote
  return out;
}

class LocalStorage final : public engine::StringStorage {
 public:
  std::vector<std::pair<std::string, std::string>> items(std::string_view prefix) const override {
    char* raw = js_storage_items(std::string(prefix).c_str());
    // Copied first, so the buffer allocated by the script can be freed at once; a null one reads
    // as an empty list.
    const std::string text = raw ? raw : "[]";
    std::free(raw);
    std::vector<std::pair<std::string, std::string>> out;
    // [["name","value"],...]: strings only, so each pair is two quoted runs.
    std::vector<std::string> strings;
    for (size_t at = 0; at < text.size();) {
      // Skips brackets and commas between strings. Those inside a string are consumed by
      // readJsonString, so they are not taken for structure.
      if (text[at++] != '"') continue;
      strings.push_back(readJsonString(text, at));
    }
    for (size_t i = 0; i + 1 < strings.size(); i += 2)
      out.emplace_back(std::move(strings[i]), std::move(strings[i + 1]));
    return out;
  }
  bool setItem(std::string_view name, std::string_view value) override {
    // The name is copied to gain the zero byte at its end that the script reads up to.
    return js_storage_set(std::string(name).c_str(), value.data(),
                          static_cast<int>(value.size())) != 0;
  }
  void removeItem(std::string_view name) override { js_storage_remove(std::string(name).c_str()); }
};

}  // namespace

std::unique_ptr<engine::StringStorage> openLocalStorage() {
  if (!js_storage_usable()) return nullptr;
  return std::make_unique<LocalStorage>();
}

}  // namespace web
