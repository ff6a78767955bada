// A second user for the tests of shared folders: runs a program as the user nobody (group
// nogroup, no other groups) through setpriv, so that a file or link really belongs to
// another user. Needs root; the tests skip without it.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace feldwerk {

// The exit code of argv run as nobody; -1 when it cannot run.
inline int RunAsNobody(std::vector<std::string> argv) {
  argv.insert(argv.begin(), {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "setpriv", nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Why a test of a second user cannot run here; empty when it can.
inline std::string WhyNoSecondUser() {
  if (geteuid() != 0) return "needs root, to act as the user nobody";
  if (RunAsNobody({"true"}) != 0) return "setpriv cannot run a program as nobody";
  return "";
}

constexpr unsigned kNobody = 65534;  // nobody's user and nogroup's group id

}  // namespace feldwerk
