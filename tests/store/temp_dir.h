/*
 * Gives a test a private directory that lives as long as one object; operator/ only names a path
 * inside it and creates nothing.
 */
#pragma once

#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace store_test {

// A new folder under the system temp folder, removed with its contents.
class TempDir {
 public:
  TempDir() {
    static int counter = 0;
    std::random_device random;
    // The process id separates test programs running at once, and the counter separates objects
    // within one of them.
    path_ = std::filesystem::temp_directory_path() /
            ("broadside-store-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + "-" +
             std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    // With an error_code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the same folder a second time, while the other object still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace store_test
