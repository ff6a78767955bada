// Where the snapshot and the trace may be written: a path is usable only where a regular
// file is or may be created, links are followed, and the reason for a refusal names what
// is wrong.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/output/output_path.h"

namespace feldwerk {
namespace {

namespace fs = std::filesystem;

// Checks which paths are accepted for output, using a scratch folder that holds one of each kind
// of thing a path can meet: a file, a FIFO, a socket, and links that lead to a file, a new name, a
// device, a missing folder or each other. SetUp builds the folder anew for each test and TearDown
// removes it, so the tests share no state. One test compares the verdict and its reason, the other
// the place where a chain of links ends.
class OutputPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("feldwerk-output-" + std::to_string(getpid()));
    // A folder left by a run that broke off would make mkfifo, bind and create_symlink fail, since
    // none of them replaces an existing name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "file") << "x";
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0) << std::strerror(errno);
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (dir_ / "socket").c_str());
    // Binding is what puts the socket's name into the folder. Closing the descriptor does not take
    // it out again; remove_all in TearDown does.
    ASSERT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    fs::create_symlink(dir_ / "file", dir_ / "to-file");
    fs::create_symlink("to-file", dir_ / "to-to-file");  // relative, through a second link
    fs::create_symlink(dir_ / "new.png", dir_ / "to-new");
    fs::create_symlink("/dev/null", dir_ / "to-device");
    fs::create_symlink(dir_ / "fifo", dir_ / "to-fifo");
    fs::create_symlink(dir_ / "missing" / "x", dir_ / "to-missing-folder");
    // The two links point at each other, so following them never reaches a file. Creating the
    // first works although its target does not exist yet.
    fs::create_symlink("loop-b", dir_ / "loop-a");
    fs::create_symlink("loop-a", dir_ / "loop-b");
  }
  void TearDown() override {
    ::close(socket_);
    // Links are removed as links, not followed, so /dev/null is left alone.
    fs::remove_all(dir_);
  }
  fs::path dir_;
  int socket_ = -1;
};

TEST_F(OutputPathTest, AcceptsOnlyWhereARegularFileIsOrMayBeCreated) {
  struct Case {
    std::string path;
    std::string reason;  // empty: usable
  };
  const std::string d = dir_.string();
  const Case cases[] = {
      {d + "/file", ""},
      {d + "/new.png", ""},
      {d + "/to-file", ""},
      {d + "/to-to-file", ""},
      {d + "/to-new", ""},
      {"relative-name-in-the-current-folder.png", ""},
      {d + "/missing/s.png", "the folder \"" + d + "/missing\" does not exist"},
      {d, "it is a directory, not a regular file"},
      {d + "/", "it is a directory, not a regular file"},
      {"/dev/null", "it is a character device, not a regular file"},
      {d + "/fifo", "it is a FIFO, not a regular file"},
      {d + "/socket", "it is a socket, not a regular file"},
      {d + "/to-device",
       "it is a character device, not a regular file (the link leads to \"/dev/null\")"},
      {d + "/to-fifo", "it is a FIFO, not a regular file (the link leads to"},
      {d + "/to-missing-folder", "the folder \"" + d + "/missing\" does not exist"},
      {d + "/file/s.png", "\"" + d + "/file\" is not a folder"},
      {d + "/loop-a", "more than 40 symbolic links"},
  };
  const fs::path before = fs::current_path();
  // The one relative path in the table is looked up from the current folder, so the scratch folder
  // is made current for the loop and the former one restored afterwards.
  fs::current_path(dir_);
  for (const Case& c : cases) {
    std::string why;
    const bool usable = CheckOutputPath(c.path, why);
    if (c.reason.empty()) {
      EXPECT_TRUE(usable) << c.path << ": " << why;
    } else {
      EXPECT_FALSE(usable) << c.path;
      // A reason needs only to be contained in the message, which lets the linked FIFO's row stop
      // before the path that the message goes on to name.
      EXPECT_NE(why.find(c.reason), std::string::npos) << c.path << ": " << why;
    }
  }
  fs::current_path(before);
  // Checking creates nothing and leaves everything as it was.
  EXPECT_FALSE(fs::exists(dir_ / "new.png"));
  EXPECT_TRUE(fs::is_fifo(dir_ / "fifo"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "to-file"));
}

TEST_F(OutputPathTest, FollowsLinksToTheFileTheyLeadTo) {
  const std::pair<std::string, std::string> cases[] = {
      {(dir_ / "file").string(), (dir_ / "file").string()},
      {(dir_ / "to-file").string(), (dir_ / "file").string()},
      {(dir_ / "to-to-file").string(), (dir_ / "to-file").string()},  // then on to file
      {(dir_ / "to-new").string(), (dir_ / "new.png").string()},
      {(dir_ / "to-device").string(), "/dev/null"},
  };
  for (const auto& [path, through] : cases) {
    std::string target, why, direct;
    ASSERT_TRUE(ResolveOutputPath(path, target, why)) << path << ": " << why;
    // The expected path is resolved as well, so the test does not depend on how a result is
    // spelled. The rows build on each other: to-to-file must end where to-file ends, and the row
    // before shows that this is file. The device resolves successfully here although
    // CheckOutputPath refuses it, so finding the target and judging it are separate steps.
    ASSERT_TRUE(ResolveOutputPath(through, direct, why));
    EXPECT_EQ(target, direct) << path;
    EXPECT_FALSE(fs::is_symlink(target)) << target;
  }
}

}  // namespace
}  // namespace feldwerk
