/*
 * Checks what the application service promises the game: a quit flag that the loop polls, and web
 * addresses handed to an opener program. The fixture builds an engine and takes the service from
 * it, with a log capture beside it for the failure messages. In headless mode an accepted address
 * is only recorded. Otherwise a child process is started, and a test has to wait for it before it
 * reads the result.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/app/application.h"
#include "engine/core/log.h"

using engine::Application;

namespace {

// A folder of its own under the temp folder, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    // mkdtemp overwrites the X's in place, so it needs this writable string and not a literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "broadside-app-XXXXXX");
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

class AppServices : public ::testing::Test {
 protected:
  // Must stay above app, whose initializer uses it: members are built in the order of declaration.
  engine::Engine engine;
  Application& app = engine::application(engine);
  engine::LogCapture log;
};

TEST_F(AppServices, QuitIsARequestForTheLoop) {
  EXPECT_FALSE(app.quitRequested());
  app.quit();
  EXPECT_TRUE(app.quitRequested());
}

TEST_F(AppServices, HeadlessRecordsWebAddressesAndRefusesTheRest) {
  const std::string accepted[] = {
      "https://example.com/privacy",
      "HTTP://Example.com",
      "http://example.com/a b",
      "https://example.com/?q=1\n; rm -rf ~ $(id)",
  };
  const std::string refused[] = {
      "javascript:alert(1)",
      "file:///etc/passwd",
      "ftp://example.com",
      "",
      "http://",
      "https:///path",
      " https://example.com",
      "-https://x",
      std::string("https://a\0b", 11),
  };
  for (const std::string& url : accepted) EXPECT_TRUE(app.openUrl(url)) << url;
  for (const std::string& url : refused) EXPECT_FALSE(app.openUrl(url)) << url;
  EXPECT_EQ(app.openedUrls(), std::vector<std::string>(std::begin(accepted), std::end(accepted)));
  EXPECT_TRUE(log.containsFragment("Refused to open \"javascript:alert(1)\""));
  EXPECT_EQ(app.runningOpeners(), 0);
}

TEST_F(AppServices, OpenerGetsTheAddressAsItsOnlyArgument) {
  ScratchDir dir;
  const auto out = dir.path() / "argv.txt";
  const auto script = dir.path() / "opener.sh";
  {
    // The inner block closes the script before it is run. Its text would otherwise still be
    // buffered, and Linux refuses to execute a file that is open for writing.
    std::ofstream s(script);
    s << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out.string() << "'\n";
  }
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  app.setHeadless(false);
  app.setOpener(script.string());

  // Had a shell parsed this address, the quote, the semicolon or the $( ) could split it or create
  // one of the two files.
  const std::string url = "https://example.com/?q=a b;touch '" + (dir.path() / "pwned").string() +
                          "'\n$(touch " + (dir.path() / "pwned2").string() + ")";
  ASSERT_TRUE(app.openUrl(url));
  app.waitForOpeners();
  EXPECT_EQ(readFile(out), "1|" + url);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "pwned"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "pwned2"));
  EXPECT_EQ(app.runningOpeners(), 0);
}

TEST_F(AppServices, MissingOpenerIsLogged) {
  app.setHeadless(false);
  app.setOpener("/nonexistent/broadside-opener");
  // True although nothing starts: the result tells that the address was accepted, and the failed
  // start shows only in the log.
  EXPECT_TRUE(app.openUrl("https://example.com"));
  EXPECT_TRUE(log.containsFragment("Could not start /nonexistent/broadside-opener"));
  EXPECT_EQ(app.runningOpeners(), 0);
}
