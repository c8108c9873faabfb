#pragma once
// Runs the built program as a player's machine would, and reads what it
// prints and the records it writes.

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace app_test {

struct ProgramRun {
  int status = -1;
  std::string output;
};

// `environment` goes in front of the command ("NAME=value ...").
inline ProgramRun runBroadside(const std::string& arguments, const std::string& environment = "") {
  std::string command = environment + (environment.empty() ? "" : " ") +
                        std::string(BROADSIDE_BINARY_DIR) + "/app/broadside " + arguments + " 2>&1";
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines of a record that start with `prefix` ("= " for the frame hashes).
inline std::vector<std::string> recordLines(const std::string& path, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& line : lines(readFile(path)))
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

}  // namespace app_test
