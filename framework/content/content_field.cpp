/*
 * Reads a content file and parses its text as JSON, reporting failures as a ContentError that
 * names the file and, where known, the field. A callback follows the parser to track the current
 * path and to refuse repeated keys and excessive nesting.
 */
#include "framework/content/content_field.h"

#include <fstream>
#include <sstream>
#include <system_error>
#include <unordered_set>

namespace content {

namespace {

using nlohmann::json;

// Text from "parse error at line L, column C: ...", without the library's tag.
std::string parseMessage(const std::string& what) {
  if (auto at = what.find("parse error"); at != std::string::npos) return what.substr(at);
  return what;
}

}  // namespace

json parseDocument(std::string_view text, const std::string& file) {
  // Where the reader is: one frame per open object or list, for naming the
  // field of a number that cannot be read and for the nesting limit.
  struct Frame {
    bool object;
    std::string key;
    // Counts the elements already finished, which makes it the zero-based index of the current
    // one.
    size_t index = 0;
    std::unordered_set<std::string> keys;
  };
  std::vector<Frame> frames;
  // Holds the first problem the callback finds; it is thrown only after the parser returns.
  std::string problem;
  // For a second list element's field this gives, for example, levels[1].size: the key, the index,
  // then a dot and the inner key.
  auto where = [&] {
    std::string path;
    for (const Frame& f : frames) {
      if (f.object && !f.key.empty()) {
        if (!path.empty()) path += '.';
        path += f.key;
      } else if (!f.object) {
        path += '[';
        path += std::to_string(f.index);
        path += ']';
      }
    }
    return path;
  };
  auto advance = [&] {
    if (!frames.empty() && !frames.back().object) ++frames.back().index;
  };
  auto check = [&](int, json::parse_event_t event, json& parsed) {
    // Returning false discards a value but does not stop the parser, so this keeps later events
    // from replacing the first problem.
    if (!problem.empty()) return false;
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        // Tested before the push, so exactly kMaxNesting levels may be open and the next one is
        // refused.
        if (frames.size() >= static_cast<size_t>(kMaxNesting)) {
          problem = (frames.empty() ? "" : where() + " ") + "is nested deeper than " +
                    std::to_string(kMaxNesting) + " levels";
          return false;
        }
        frames.push_back({event == json::parse_event_t::object_start, "", 0, {}});
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        // Popped before advancing, because the container just closed counts as an element of the
        // list around it.
        if (!frames.empty()) frames.pop_back();
        advance();
        break;
      case json::parse_event_t::key:
        if (!frames.empty()) {
          Frame& top = frames.back();
          top.key = parsed.get<std::string>();
          if (!top.keys.insert(top.key).second) {
            problem = where() + " is given twice in one object";
            return false;
          }
        }
        break;
      case json::parse_event_t::value:
        advance();
        break;
    }
    return true;
  };
  json document;
  try {
    document = json::parse(text.begin(), text.end(), check);
  } catch (const json::parse_error& e) {
    // A syntax error met after the callback found a problem is dropped here, and the earlier
    // problem is thrown below.
    if (problem.empty()) throw ContentError(file + ": " + parseMessage(e.what()));
  } catch (const json::out_of_range&) {
    // A number beyond the double range, such as 1e400.
    const std::string field = where();
    throw ContentError(file + ": " + (field.empty() ? "" : field + " ") +
                       "holds a number too large to read");
  } catch (const json::exception& e) {
    throw ContentError(file + ": " + parseMessage(e.what()));
  }
  // Comes before the object test: discarded values can leave a document that is no object, and
  // that message would hide the real cause.
  if (!problem.empty()) throw ContentError(file + ": " + problem);
  if (!document.is_object()) throw ContentError(file + ": must hold a JSON object");
  return document;
}

std::string readContentFile(const std::filesystem::path& path) {
  // With an error code, a missing path gives false instead of throwing and is then reported by the
  // failed open below.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw ContentError(path.string() + ": cannot be read (it is a folder, not a file)");
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw ContentError(path.string() + ": cannot be read");
  }
  std::ostringstream out;
  out << in.rdbuf();
  // An empty file is no read error: it returns an empty string, which parseDocument then rejects.
  if (in.bad()) throw ContentError(path.string() + ": cannot be read");
  return out.str();
}

}  // namespace content
