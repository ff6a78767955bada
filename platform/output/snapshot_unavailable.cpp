// The snapshot writer of the browser build, which has no PNG library: it writes nothing
// and says so. The page's canvas shows the screen instead.
#include "platform/display/display_layer.h"

namespace feldwerk {

bool WriteSnapshotPng(const Framebuffer&, const std::string&, std::string& why) {
  why = "this build writes no PNG files (it has no PNG library)";
  return false;
}

}  // namespace feldwerk
