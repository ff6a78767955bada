// The recording of the keys read (FELDWERK_RECORD), in the program's own process: which
// keys a session's calls make part of it, the file written when the layer is configured
// anew, and a path where no file can be written refused at the start.
#include "platform/output/recording.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <feldwerk/console.h>
#include <feldwerk/display.h>
#include <feldwerk/settings.h>

#include "platform/keyboard/key_script.h"

namespace feldwerk {
namespace {

namespace fs = std::filesystem;

class Recording : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("feldwerk-recording-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    DisplaySettings none;
    std::string why;
    display::configure(none, why);
    fs::remove_all(dir_);
  }
  // Starts the layer headless with script's keys, recording into file.
  void start(const std::string& script, const std::string& file) {
    DisplaySettings settings;
    KeyScriptError error;
    ASSERT_TRUE(ParseKeyScript(script, settings.scriptKeys, error)) << error.reason;
    settings.recordPath = (dir_ / file).string();
    std::string why;
    ASSERT_TRUE(display::configure(settings, why)) << why;
  }
  // The recording as written once the layer is configured anew (as at the program's end).
  std::string written(const std::string& file) {
    DisplaySettings none;
    std::string why;
    EXPECT_TRUE(display::configure(none, why)) << why;
    std::ifstream in(dir_ / file, std::ios::binary);
    EXPECT_TRUE(in.good()) << file << " was not written";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path dir_;
};

// calls: r for ReadKeyChar, w for KeyWaiting (which finds a key in every case).
TEST_F(Recording, HoldsTheKeysReadAndTheOneLastSeenWaiting) {
  const struct {
    const char* script;
    const char* calls;
    const char* recorded;
  } cases[] = {
      {"ab", "rr", "ab"},
      {"abc", "r", "a"},                    // keys typed ahead and never looked at
      {"abc", "rw", "ab"},                  // the key an "any key" wait looked at
      {"abc", "rwww", "ab"},                // looked at again: still one key
      {"abc", "rwr", "ab"},                 // looked at, then read: once
      {"{f1}{down}", "r", "{f1}"},          // the scan code is part of the key read
      {"{f1}{down}", "rr", "{f1}"},         // read after all: not twice
      {"{f1}{down}", "rrw", "{f1}{down}"},  // an extended key looked at
      {"{f1}{down}", "rw", "{f1}"},         // between 0 and its scan code
      {"ä{{{ctrl-a}", "rrr", "ä{{{ctrl-a}"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.script) + " " + c.calls);
    start(c.script, "keys.txt");
    for (const char* call = c.calls; *call != '\0'; ++call) {
      if (*call == 'r') {
        ReadKeyChar();
      } else {
        ASSERT_TRUE(KeyWaiting());
      }
    }
    EXPECT_EQ(written("keys.txt"), c.recorded);
  }
}

// A display that offers the session itself (the page) follows it key by key, without a file.
TEST_F(Recording, AFollowerLearnsTheSessionAsItGrows) {
  static std::string session;
  static std::vector<std::string> told;  // the session's script after each call
  session.clear();
  told.clear();
  DisplaySettings settings;
  KeyScriptError error;
  ASSERT_TRUE(ParseKeyScript("a{f1}b", settings.scriptKeys, error));
  std::string why;
  ASSERT_TRUE(display::configure(settings, why)) << why;
  recording::follow([](std::string_view added, std::string_view pending) {
    session += added;
    told.push_back(session + std::string(pending));
  });
  ReadKeyChar();
  ReadKeyChar();
  ReadKeyChar();
  ASSERT_TRUE(KeyWaiting());
  ASSERT_TRUE(KeyWaiting());  // the same key seen again: nothing new to tell
  recording::follow(nullptr);
  EXPECT_EQ(told, (std::vector<std::string>{"a", "a{f1}", "a{f1}b"}));
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(Recording, APathWhereNoFileCanBeWrittenIsRefusedAtTheStart) {
  DisplaySettings settings;
  settings.recordPath = (dir_ / "missing" / "keys.txt").string();
  std::string why;
  EXPECT_FALSE(display::configure(settings, why));
  EXPECT_NE(why.find("FELDWERK_RECORD: cannot write"), std::string::npos) << why;
  EXPECT_NE(why.find("does not exist"), std::string::npos) << why;
  settings.recordPath = dir_.string();
  EXPECT_FALSE(display::configure(settings, why));
  EXPECT_NE(why.find("it is a folder, not a regular file"), std::string::npos) << why;
}

TEST_F(Recording, IsASettingOfItsOwn) {
  DisplaySettings settings;
  std::string why;
  ASSERT_TRUE(ReadDisplaySettings(
      [](const char* name) -> const char* {
        return std::string_view(name) == "FELDWERK_RECORD" ? "session.keys" : nullptr;
      },
      settings, why))
      << why;
  EXPECT_EQ(settings.recordPath, "session.keys");
}

}  // namespace
}  // namespace feldwerk
