// The snapshot: a framebuffer written as a PNG and read back with libpng gives the same
// size, the mode's palette and every pixel's colour; a path that cannot be written is
// reported and leaves no file.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#endif

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <feldwerk/display.h>

#include "platform/output/snapshot.h"

namespace feldwerk {
namespace {

namespace fs = std::filesystem;

struct ReadBack {
  int width = 0;
  int height = 0;
  int bitDepth = 0;
  int colourType = 0;
  int paletteSize = 0;
  std::vector<Rgb> pixels;  // expanded to RGB
};

// Reads path with libpng's simplified interface (expanding the palette) and its header.
bool readPng(const fs::path& path, ReadBack& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.string().c_str())) return false;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.paletteSize = static_cast<int>(image.colormap_entries);
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    out.pixels.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});

  std::FILE* file = std::fopen(path.string().c_str(), "rb");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  out.bitDepth = png_get_bit_depth(png, info);
  out.colourType = png_get_color_type(png, info);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

class SnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("feldwerk-snapshot-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

Framebuffer screen(int width, int height, int colours) {
  Framebuffer fb;
  fb.width = width;
  fb.height = height;
  fb.colours = colours;
  fb.palette = colours == 2 ? kPalette2 : kPalette16;
  fb.pixels.resize(static_cast<std::size_t>(width) * height);
  // Every colour in a pattern that tells rows and columns apart.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) fb.row(y)[x] = static_cast<std::uint8_t>((x + 3 * y) % colours);
  return fb;
}

void expectSamePicture(const Framebuffer& fb, const ReadBack& png) {
  ASSERT_EQ(png.width, fb.width);
  ASSERT_EQ(png.height, fb.height);
  ASSERT_EQ(png.pixels.size(), fb.pixels.size());
  int wrong = 0;
  for (int y = 0; y < fb.height; ++y)
    for (int x = 0; x < fb.width; ++x) {
      Rgb want = fb.rgb(x, y);
      Rgb got = png.pixels[static_cast<std::size_t>(y) * fb.width + x];
      if (want.r != got.r || want.g != got.g || want.b != got.b) ++wrong;
    }
  EXPECT_EQ(wrong, 0) << "pixels of another colour";
}

TEST_F(SnapshotTest, SixteenColourScreenReadsBackPixelForPixel) {
  // The sizes of the modes the adapters offer.
  for (auto [width, height] : {std::pair{640, 480}, {640, 350}, {720, 348}}) {
    Framebuffer fb = screen(width, height, 16);
    fs::path path = dir_ / "screen.png";
    std::string why;
    ASSERT_TRUE(WriteSnapshotPng(fb, path.string(), why)) << why;
    ReadBack png;
    ASSERT_TRUE(readPng(path, png));
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_EQ(png.paletteSize, 16);
    expectSamePicture(fb, png);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
        << "a temporary file left behind";
  }
}

TEST_F(SnapshotTest, TwoColourScreenHasATwoColourPalette) {
  Framebuffer fb = screen(640, 200, 2);
  fs::path path = dir_ / "cga.png";
  std::string why;
  ASSERT_TRUE(WriteSnapshotPng(fb, path.string(), why)) << why;
  ReadBack png;
  ASSERT_TRUE(readPng(path, png));
  EXPECT_EQ(png.paletteSize, 2);
  expectSamePicture(fb, png);
}

TEST_F(SnapshotTest, StrayValuesShowAsOnTheScreenAndNeverBreakThePalette) {
  // Values above the mode's highest colour show as palette[value & 15], as the window
  // shows them; the palette keeps the mode's colours first.
  Framebuffer fb = screen(6, 1, 2);
  fb.pixels = {0, 1, 7, 255, 17, 5};
  fb.palette[5] = {0xAA, 0x00, 0x00};
  fs::path path = dir_ / "stray.png";
  std::string why;
  ASSERT_TRUE(WriteSnapshotPng(fb, path.string(), why)) << why;
  ReadBack png;
  ASSERT_TRUE(readPng(path, png));
  EXPECT_EQ(png.paletteSize, 3);
  expectSamePicture(fb, png);
}

TEST_F(SnapshotTest, ReplacesAnOlderSnapshot) {
  const std::string path = (dir_ / "again.png").string();
  std::string why;
  ASSERT_TRUE(WriteSnapshotPng(screen(8, 8, 16), path, why)) << why;
  Framebuffer second = screen(16, 4, 16);
  ASSERT_TRUE(WriteSnapshotPng(second, path, why)) << why;
  ReadBack png;
  ASSERT_TRUE(readPng(path, png));
  expectSamePicture(second, png);
}

TEST_F(SnapshotTest, ReportsAPathThatCannotBeWrittenAndLeavesNoFile) {
  std::string why;
  EXPECT_FALSE(WriteSnapshotPng(screen(8, 8, 16), (dir_ / "missing" / "s.png").string(), why));
  EXPECT_NE(why.find("missing"), std::string::npos) << why;
  why.clear();
  EXPECT_FALSE(WriteSnapshotPng(screen(8, 8, 16), dir_.string(), why)) << "a folder's name";
  EXPECT_FALSE(why.empty());
  EXPECT_TRUE(fs::is_directory(dir_));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 0);
  EXPECT_FALSE(fs::exists(dir_.string() + "." + std::to_string(getpid()) + ".part"))
      << "a temporary file left behind";
}

TEST_F(SnapshotTest, RefusesAScreenWithoutPixels) {
  Framebuffer empty;
  std::string why;
  EXPECT_FALSE(WriteSnapshotPng(empty, (dir_ / "e.png").string(), why));
  Framebuffer short_ = screen(8, 8, 16);
  short_.pixels.resize(10);
  EXPECT_FALSE(WriteSnapshotPng(short_, (dir_ / "e.png").string(), why));
  EXPECT_FALSE(fs::exists(dir_ / "e.png"));
}

// The files in dir, but for the ones named.
int filesBesides(const fs::path& dir, std::initializer_list<const char*> names) {
  int n = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    bool named = false;
    for (const char* name : names) named = named || entry.path().filename() == name;
    n += !named;
  }
  return n;
}

// A device, FIFO, socket or folder at the path is never replaced, and nothing is opened
// there (opening a FIFO for writing would wait for a reader). The device is a copy of
// /dev/null in the test's folder, so that a fault here cannot replace the real one; it
// needs the right to make device nodes, and is left out without it.
TEST_F(SnapshotTest, RefusesEveryPathThatIsNoRegularFileAndLeavesItAsItWas) {
#ifdef _WIN32
  GTEST_SKIP() << "FIFOs, sockets and device nodes are POSIX's; "
                  "RefusesWindowsDevicesFoldersAndReadOnlyFiles has Windows' own";
#else
  struct Case {
    const char* name;
    const char* reason;
    bool (*is)(const fs::path&);
  };
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (dir_ / "socket").c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  fs::create_directory(dir_ / "folder");
  const bool device = mknod((dir_ / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  fs::create_symlink(dir_ / "fifo", dir_ / "link-to-fifo");
  const Case cases[] = {
      {"null", "it is a character device",
       [](const fs::path& p) { return fs::is_character_file(p); }},
      {"fifo", "it is a FIFO", [](const fs::path& p) { return fs::is_fifo(p); }},
      {"socket", "it is a socket", [](const fs::path& p) { return fs::is_socket(p); }},
      {"folder", "it is a folder", [](const fs::path& p) { return fs::is_directory(p); }},
      {"link-to-fifo", "it is a FIFO", [](const fs::path& p) { return fs::is_fifo(p); }},
  };
  for (const Case& c : cases) {
    if (std::string(c.name) == "null" && !device) continue;
    std::string why;
    EXPECT_FALSE(WriteSnapshotPng(screen(8, 8, 16), (dir_ / c.name).string(), why)) << c.name;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    EXPECT_TRUE(c.is(dir_ / c.name)) << c.name << " was replaced";
  }
  EXPECT_TRUE(fs::is_symlink(dir_ / "link-to-fifo"));
  EXPECT_EQ(filesBesides(dir_, {"null", "fifo", "socket", "folder", "link-to-fifo"}), 0)
      << "a temporary file left behind";
  close(sock);
#endif
}

#ifdef _WIN32
// Windows' devices are names in every folder, with any extension; none is opened, and a
// folder or a read-only file stays as it was.
TEST_F(SnapshotTest, RefusesWindowsDevicesFoldersAndReadOnlyFiles) {
  fs::create_directory(dir_ / "folder");
  const fs::path readOnly = dir_ / "kept.png";
  std::string why;
  ASSERT_TRUE(WriteSnapshotPng(screen(8, 8, 16), readOnly.string(), why)) << why;
  ASSERT_TRUE(SetFileAttributesW(readOnly.wstring().c_str(), FILE_ATTRIBUTE_READONLY));
  const auto keptSize = fs::file_size(readOnly);
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {"NUL", "it is a device, not a regular file"},
      {"con.png", "it is a device, not a regular file"},
      {(dir_ / "NUL.png").string(), "it is a device, not a regular file"},
      {(dir_ / "com1 .txt").string(), "it is a device, not a regular file"},
      {(dir_ / "LPT9").string(), "it is a device, not a regular file"},
      {"\\\\.\\COM1", "it is a device, not a regular file"},
      {(dir_ / "folder").string(), "it is a folder, not a regular file"},
      {(dir_ / "folder").string() + "\\", "it is a folder, not a regular file"},
      {readOnly.string(), "the file is read-only"},
      {(dir_ / "missing" / "s.png").string(), "the folder"},
      {(dir_ / "kept.png" / "s.png").string(), "is not a folder"},
  };
  for (const auto& c : cases) {
    why.clear();
    EXPECT_FALSE(WriteSnapshotPng(screen(8, 8, 16), c.path, why)) << c.path;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.path << ": " << why;
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
  EXPECT_EQ(fs::file_size(readOnly), keptSize);
  EXPECT_EQ(filesBesides(dir_, {"folder", "kept.png"}), 0) << "a file left behind";
  SetFileAttributesW(readOnly.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Paths are UTF-8: the file gets the name's own characters, not their bytes in the ANSI
// code page.
TEST_F(SnapshotTest, APathIsUtf8OnWindowsToo) {
  const std::string name = "Bildschirm \xc3\xa4\xc3\xb6\xc3\xbc \xe2\x82\xac.png";  // äöü €
  std::string why;
  ASSERT_TRUE(WriteSnapshotPng(screen(8, 8, 16), (dir_ / "").string() + name, why)) << why;
  EXPECT_TRUE(fs::is_regular_file(dir_ / L"Bildschirm \u00e4\u00f6\u00fc \u20ac.png"));
  EXPECT_EQ(filesBesides(dir_, {}), 1);
}

// A target that another program holds open without sharing cannot be replaced: the write
// is reported, the earlier file stays whole and no temporary is left.
TEST_F(SnapshotTest, AReplacementWindowsRefusesLeavesTheEarlierSnapshotWhole) {
  const fs::path path = dir_ / "screen.png";
  const Framebuffer first = screen(64, 64, 16);
  std::string why;
  ASSERT_TRUE(WriteSnapshotPng(first, path.string(), why)) << why;
  HANDLE held = CreateFileW(path.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const bool written = WriteSnapshotPng(screen(16, 4, 16), path.string(), why);
  CloseHandle(held);
  EXPECT_FALSE(written);
  EXPECT_NE(why.find("cannot rename"), std::string::npos) << why;
  ReadBack png;
  ASSERT_TRUE(readPng(path, png));
  expectSamePicture(first, png);
  EXPECT_EQ(filesBesides(dir_, {"screen.png"}), 0) << "a temporary file left behind";
}
#endif

TEST_F(SnapshotTest, ALinkIsFollowedItsFileReplacedAndTheLinkKept) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a privilege on Windows, and are not followed there";
#else
  fs::create_directory(dir_ / "pictures");
  std::string why;
  ASSERT_TRUE(WriteSnapshotPng(screen(8, 8, 16), (dir_ / "pictures" / "old.png").string(), why));
  fs::create_symlink("pictures/old.png", dir_ / "screen.png");
  fs::create_symlink(dir_ / "pictures" / "new.png", dir_ / "fresh.png");  // to no file yet
  for (const char* link : {"screen.png", "fresh.png"}) {
    const Framebuffer fb = screen(16, 4, 16);
    ASSERT_TRUE(WriteSnapshotPng(fb, (dir_ / link).string(), why)) << link << ": " << why;
    EXPECT_TRUE(fs::is_symlink(dir_ / link)) << link;
    ReadBack png;
    ASSERT_TRUE(readPng(dir_ / link, png)) << link;
    expectSamePicture(fb, png);
  }
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / "pictures" / "new.png")));
  EXPECT_EQ(filesBesides(dir_ / "pictures", {"old.png", "new.png"}), 0);
#endif
}

// A write that fails halfway (here: the file size limit, as a full disk would) is
// reported, and the earlier snapshot stays whole under its name.
TEST_F(SnapshotTest, AWriteThatFailsHalfwayLeavesTheEarlierSnapshotWhole) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no file size limit (RLIMIT_FSIZE) to make a write fail "
                  "halfway; AReplacementWindowsRefusesLeavesTheEarlierSnapshotWhole fails it "
                  "at the rename";
#else
  const fs::path path = dir_ / "screen.png";
  const Framebuffer first = screen(64, 64, 16);
  std::string why;
  ASSERT_TRUE(WriteSnapshotPng(first, path.string(), why)) << why;
  const auto earlierSize = fs::file_size(path);

  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  small.rlim_cur = 200;  // the PNG's header fits, its pixels do not
  auto* const oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Framebuffer second = screen(640, 480, 16);
  for (std::size_t i = 0; i < second.pixels.size(); ++i)
    second.pixels[i] = static_cast<std::uint8_t>(i * 2654435761u >> 28);  // hard to compress
  const bool written = WriteSnapshotPng(second, path.string(), why);
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(written);
  EXPECT_NE(why.find("cannot write"), std::string::npos) << why;
  EXPECT_NE(why.find(std::strerror(EFBIG)), std::string::npos) << why;
  EXPECT_EQ(fs::file_size(path), earlierSize);
  ReadBack png;
  ASSERT_TRUE(readPng(path, png));
  expectSamePicture(first, png);
  EXPECT_EQ(filesBesides(dir_, {"screen.png"}), 0) << "a temporary file left behind";
#endif
}

#ifndef _WIN32
// In a child: writes fb to path under a 200-byte file size limit with SIGXFSZ ignored or at
// its default, tells on standard error what came of it and what the signal's state is
// after, and exits with 0.
[[noreturn]] void writeUnderSizeLimit(const Framebuffer& fb, const fs::path& path, bool ignored) {
  std::signal(SIGXFSZ, ignored ? SIG_IGN : SIG_DFL);
  rlimit small{};
  getrlimit(RLIMIT_FSIZE, &small);
  small.rlim_cur = 200;
  setrlimit(RLIMIT_FSIZE, &small);
  std::string reason;
  const bool written = WriteSnapshotPng(fb, path.string(), reason);
  sigset_t mask;
  sigset_t pending;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  sigpending(&pending);
  struct sigaction now {};
  sigaction(SIGXFSZ, nullptr, &now);
  std::fprintf(stderr, "written %d, blocked %d, pending %d, disposition kept %d: %s\n", written,
               sigismember(&mask, SIGXFSZ), sigismember(&pending, SIGXFSZ),
               now.sa_handler == (ignored ? SIG_IGN : SIG_DFL), reason.c_str());
  std::exit(0);
}
#endif

// The size limit is an error whether its signal is ignored or not: at its default SIGXFSZ
// would end the program. The write runs in a child (a fork, so that a signal that ends it
// ends only the child), which tells what it found; the signal's disposition and the
// thread's mask are left as they were, with no SIGXFSZ pending.
TEST_F(SnapshotTest, TheSizeLimitIsAnErrorWhetherItsSignalIsIgnoredOrNot) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has neither the file size limit nor SIGXFSZ";
#else
  GTEST_FLAG_SET(death_test_style, "fast");
  const fs::path path = dir_ / "screen.png";
  const Framebuffer first = screen(64, 64, 16);
  std::string why;
  ASSERT_TRUE(WriteSnapshotPng(first, path.string(), why)) << why;
  Framebuffer second = screen(640, 480, 16);
  for (std::size_t i = 0; i < second.pixels.size(); ++i)
    second.pixels[i] = static_cast<std::uint8_t>(i * 2654435761u >> 28);  // hard to compress
  for (const bool ignored : {true, false}) {
    SCOPED_TRACE(ignored ? "SIGXFSZ ignored" : "SIGXFSZ at its default");
    EXPECT_EXIT(
        writeUnderSizeLimit(second, path, ignored), ::testing::ExitedWithCode(0),
        std::string("written 0, blocked 0, pending 0, disposition kept 1: cannot write .*") +
            std::strerror(EFBIG));
    ReadBack png;
    ASSERT_TRUE(readPng(path, png));
    expectSamePicture(first, png);
    EXPECT_EQ(filesBesides(dir_, {"screen.png"}), 0) << "a temporary file left behind";
  }
#endif
}

// EncodeSnapshotPng alone: the PNG in memory, the same file WriteSnapshotPng writes.
TEST_F(SnapshotTest, EncodesInMemoryTheFileThatIsWritten) {
  const Framebuffer fb = screen(640, 200, 2);
  std::vector<std::uint8_t> png;
  std::string why;
  ASSERT_TRUE(EncodeSnapshotPng(fb, png, why)) << why;
  ASSERT_TRUE(WriteSnapshotPng(fb, (dir_ / "cga.png").string(), why)) << why;
  std::ifstream in(dir_ / "cga.png", std::ios::binary);
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(file, png);
  EXPECT_FALSE(EncodeSnapshotPng(Framebuffer{}, png, why));
  EXPECT_EQ(why, "the screen has no pixels");
}

}  // namespace
}  // namespace feldwerk
