// Runs the program under test: its file and arguments as a list, never through a shell,
// with an environment given as a whole, standard input from nothing and its output passed
// through.
#pragma once

#include <string>
#include <vector>

namespace feldwerk::screentest {

struct ProgramEnd {
  bool started = false;
  bool signalled = false;  // ended by a signal (a crash), whose number is code
  int code = 0;            // the exit code
};

// command[0] is the program (looked for on PATH when it holds no "/"). why tells why it
// could not start.
ProgramEnd RunProgram(const std::vector<std::string>& command,
                      const std::vector<std::string>& environment, std::string& why);

}  // namespace feldwerk::screentest
