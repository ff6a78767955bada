// The screen test's verdict for a person: the first lines where two traces part, and the
// HTML report that shows the expected and the actual screen side by side with the picture
// of their difference (files of their own beside the report, so that a CI artifact of the
// folder reads on its own).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "screentest/picture.h"

namespace feldwerk::screentest {

struct TraceDifference {
  bool differs = false;
  std::size_t line = 0;  // the first line that differs, counted from 1
  // The lines around it, from line excerptStart (counted from 1) on, of each trace.
  std::size_t excerptStart = 0;
  std::vector<std::string> expected;
  std::vector<std::string> actual;
};

// Where actual first parts from expected (a trace that ends early parts where it ends).
TraceDifference CompareTraces(const std::vector<std::string>& expected,
                              const std::vector<std::string>& actual);

struct Report {
  std::string name;
  std::string updateCommand;  // what stores the actual files as the expected ones
  int exitCode = 0;           // the program's
  Picture expected;
  Picture actual;
  const Difference* difference = nullptr;  // nullptr when the sizes differ
  const TraceDifference* trace = nullptr;  // nullptr when no trace is compared
};

// The report page; its pictures are expected.png, actual.png and difference.png beside it
// (the last only with a difference).
std::string ReportHtml(const Report& report);

// The changed rectangle in words: "x 10 to 57, y 20 to 31 (48 x 12 pixels)".
std::string RectangleText(const Difference& difference);

}  // namespace feldwerk::screentest
