// RunProgram on POSIX: posix_spawnp and waitpid.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "screentest/run_program.h"

namespace feldwerk::screentest {

// Starts the program with posix_spawnp and blocks until it has ended; command must hold at least
// the program's name, since argv[0] is what gets started.
ProgramEnd RunProgram(const std::vector<std::string>& command,
                      const std::vector<std::string>& environment, std::string& why) {
  ProgramEnd end;
  std::vector<std::string> args = command;
  std::vector<std::string> env = environment;
  std::vector<char*> argv, envp;
  // The pointers lead into the local copies, so args and env must not change before the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error number, so errno is not consulted here.
  if (error != 0) {
    why = std::strerror(error);
    return end;
  }
  end.started = true;
  int status = 0;
  // A signal handled by this process can interrupt the wait, which is then simply repeated; any
  // other failure is reported as not started.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      why = std::strerror(errno);
      end.started = false;
      return end;
    }
  }
  if (WIFSIGNALED(status)) {
    end.signalled = true;
    end.code = WTERMSIG(status);
  } else {
    end.code = WEXITSTATUS(status);
  }
  return end;
}

}  // namespace feldwerk::screentest
