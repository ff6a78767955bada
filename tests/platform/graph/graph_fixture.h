// The test fixture of the graphics library's tests: the library on a headless display
// with a chosen adapter (and trace), scratch directories of run-time files, and pixel
// access to the screen.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include <feldwerk/display.h>
#include <feldwerk/graph.h>
#include <feldwerk/settings.h>

#include "platform/graph/graph_state.h"
#include "platform/output/trace.h"

namespace feldwerk {

class GraphLibrary : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(chdir(FELDWERK_RUN_DIR), 0);  // the empty path means the run directory
    use(AdapterSetting::Vga);
  }
  void TearDown() override {
    InitGraphLibrary();
    trace::close();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // Starts the display layer afresh with an adapter (and a trace file).
  void use(AdapterSetting adapter, const std::string& tracePath = "") {
    InitGraphLibrary();
    DisplaySettings s;
    s.display = &kHeadlessDisplay;
    s.adapter = adapter;
    s.tracePath = tracePath;
    std::string why;
    ASSERT_TRUE(display::configure(s, why)) << why;
  }

  std::int16_t start(std::int16_t driver, std::int16_t mode, const std::string& path = "") {
    InitGraph(driver, mode, path);
    return driver;
  }

  // A scratch directory holding copies of the named run-time files.
  std::string scratch(std::initializer_list<const char*> files) {
    dir_ = (std::filesystem::temp_directory_path() / ("feldwerk-graph-" + std::to_string(getpid())))
               .string();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    for (const char* f : files)
      std::filesystem::copy_file(std::filesystem::path(FELDWERK_RUN_DIR) / f,
                                 std::filesystem::path(dir_) / f);
    return dir_;
  }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(std::filesystem::path(dir_) / name, std::ios::binary) << bytes;
  }

  static const Framebuffer& fb() { return graph::state().fb; }
  static int pixel(int x, int y) { return fb().row(y)[x]; }
  static int countColour(int colour) {
    int n = 0;
    for (auto v : fb().pixels) n += v == colour;
    return n;
  }

  std::string dir_;
};

}  // namespace feldwerk
