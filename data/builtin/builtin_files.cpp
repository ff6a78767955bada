// feldwerk::data: the driver and font files built into the program, the last place the
// graphics library looks for them when InitGraph's path is empty (see
// platform/graph/data_files.h).
//
// The bytes are those of the run folder's files, written out at build time into
// builtin_files.inc (embed_files.cmake beside this file). This file becomes one object file
// that every program linking feldwerk::data (feldwerk::feldwerk does, and so do the Libs of
// pkg-config feldwerk) has on its link line as an object, not as a member of an archive: a
// linker always takes in an object named on its command line, so the registration below
// runs before main with any linker and no linker option. A program that does not link it,
// such as the demo program, has no built-in copy and finds its files only in folders.
#include <cstdint>

#include "platform/graph/data_files.h"

namespace feldwerk::graph {
namespace {

#include "builtin_files.inc"

struct Registration {
  Registration() { RegisterBuiltInDataFiles(kFiles); }
} registration;

}  // namespace
}  // namespace feldwerk::graph
