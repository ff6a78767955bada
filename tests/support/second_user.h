// A second user for the tests of shared folders: runs a program as the user nobody (group
// nogroup, no other groups) through setpriv, so that a file or link really belongs to
// another user. Needs root; the tests skip without it.
#pragma once

#include <grp.h>
#include <pwd.h>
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

// nobody's user id and nogroup's group id (-1 where there are none).
inline uid_t NobodyUid() {
  const passwd* user = getpwnam("nobody");
  return user == nullptr ? static_cast<uid_t>(-1) : user->pw_uid;
}
inline gid_t NogroupGid() {
  const group* g = getgrnam("nogroup");
  return g == nullptr ? static_cast<gid_t>(-1) : g->gr_gid;
}

// Why a test of a second user cannot run here; empty when it can.
inline std::string WhyNoSecondUser() {
  if (geteuid() != 0) return "needs root, to act as the user nobody";
  if (NobodyUid() == static_cast<uid_t>(-1) || NogroupGid() == static_cast<gid_t>(-1))
    return "there is no user nobody or no group nogroup";
  if (RunAsNobody({"true"}) != 0) return "setpriv cannot run a program as nobody";
  return "";
}

}  // namespace feldwerk
