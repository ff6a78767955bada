// The snapshot of the browser build, which has no PNG library: it encodes and writes
// nothing and says so. The page's canvas shows the screen instead.
#include "platform/output/snapshot.h"

namespace feldwerk {

bool EncodeSnapshotPng(const Framebuffer&, std::vector<std::uint8_t>& png, std::string& why) {
  png.clear();
  why = "this build writes no PNG files (it has no PNG library)";
  return false;
}

bool WriteSnapshotPng(const Framebuffer& fb, const std::string&, std::string& why) {
  std::vector<std::uint8_t> png;
  return EncodeSnapshotPng(fb, png, why);
}

}  // namespace feldwerk
