// The snapshot: the framebuffer as an 8-bit palette PNG, written with libpng.
//
// Relies on libpng's classic interface, whose errors arrive by longjmp: everything that
// runs under setjmp is plain C data, prepared beforehand, so no destructor is skipped.
// The image goes to a temporary file beside the target (a new file, never opened through a
// link), is written to the disk (fsync) and then renamed over the target, so a failed
// write never leaves a half PNG under the asked-for name nor in place of an earlier one.
// A symbolic link at the path is followed: the file it leads to is replaced, the link kept.
// Only a regular file is replaced; a device, FIFO, socket or folder is refused before
// anything is opened.
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <feldwerk/display.h>

#include "platform/display/display_layer.h"
#include "platform/output/output_path.h"
#include "platform/output/windows_files.h"

namespace feldwerk {
namespace {

struct PngJob {
  int fd;                             // where the PNG goes, or -1 for memory
  std::vector<std::uint8_t>* memory;  // the PNG's bytes where fd is -1
  int width;
  int height;
  const png_color* palette;
  int paletteSize;
  png_bytep* rows;
  char message[256];
  int writeError;  // errno of a write that failed, 0 if none
};

void pngError(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  std::snprintf(job->message, sizeof job->message, "%s", message);
  png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Writes straight to the file descriptor, so that a failed or short write (a full disk, a
// size limit) is seen with its errno at the write that meets it.
void pngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (job->fd < 0) {
    job->memory->insert(job->memory->end(), data, data + length);
    return;
  }
  while (length > 0) {
    const ssize_t n = write(job->fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      job->writeError = n < 0 ? errno : EIO;
      png_error(png, "write failed");
    }
    data += n;
    length -= static_cast<png_size_t>(n);
  }
}

void pngFlush(png_structp) {}

// Plain C under setjmp: returns false with job.message set on failure.
bool writePng(PngJob& job) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, pngError, pngWarning);
  if (png == nullptr) {
    std::snprintf(job.message, sizeof job.message, "libpng could not start");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (job.message[0] == '\0') std::snprintf(job.message, sizeof job.message, "libpng failed");
    return false;
  }
  png_set_write_fn(png, &job, pngWrite, pngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(job.width), static_cast<png_uint_32>(job.height),
               8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, job.palette, job.paletteSize);
  png_write_info(png, info);
  png_write_image(png, job.rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

#ifndef _WIN32
// Creates the temporary file beside target: a new file (O_EXCL), never through a link
// (O_NOFOLLOW), named after the process so that two programs writing one snapshot never
// share it, with the permissions of the file it replaces (a new one: 0666 less the umask).
// Returns the descriptor, or -1 with why.
int createTemporary(const std::string& target, std::string& temporary, std::string& why) {
  struct stat st {};
  const bool replacing = stat(target.c_str(), &st) == 0;
  const mode_t mode = replacing ? (st.st_mode & 0777) : 0666;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = target + "." + std::to_string(getpid()) +
                (attempt == 0 ? "" : "-" + std::to_string(attempt)) + ".part";
    const int fd =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      if (replacing) fchmod(fd, mode);  // the umask would narrow them
      return fd;
    }
    if (errno != EEXIST) break;  // a file of that name: left by an earlier run, try the next
  }
  why = "cannot create " + temporary + ": " + std::strerror(errno);
  return -1;
}

// Makes the rename itself last through a crash. Best effort: a folder that cannot be
// synced leaves the snapshot written all the same.
void syncFolder(const std::string& target) {
  const int fd = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}
#endif

}  // namespace

bool WriteSnapshotPng(const Framebuffer& fb, const std::string& path, std::string& why) {
  if (fb.width <= 0 || fb.height <= 0 ||
      fb.pixels.size() < static_cast<std::size_t>(fb.width) * fb.height) {
    why = "the screen has no pixels";
    return false;
  }
  // Each pixel shows as the screen shows it, palette[value & 15]. The PNG's palette holds
  // the mode's colours, then any other colour a stray value shows, so a two-colour mode
  // gives a two-colour PNG.
  int colours = std::clamp(fb.colours, 1, 16);
  std::array<bool, 16> shown{};
  for (std::uint8_t v : fb.pixels) shown[v & 15] = true;
  png_color palette[16];
  int paletteSize = 0;
  std::array<png_byte, 16> entryOfValue{};
  for (int value = 0; value < 16; ++value) {
    if (value >= colours && !shown[value]) continue;
    const Rgb& c = fb.palette[value];
    int entry = 0;
    while (entry < paletteSize &&
           (palette[entry].red != c.r || palette[entry].green != c.g || palette[entry].blue != c.b))
      ++entry;
    if (entry == paletteSize) palette[paletteSize++] = {c.r, c.g, c.b};
    entryOfValue[value] = static_cast<png_byte>(entry);
  }
  std::vector<png_byte> indices(fb.pixels.size());
  std::transform(fb.pixels.begin(), fb.pixels.end(), indices.begin(),
                 [&](std::uint8_t v) { return entryOfValue[v & 15]; });
  std::vector<png_bytep> rows(fb.height);
  for (int y = 0; y < fb.height; ++y)
    rows[y] = indices.data() + static_cast<std::size_t>(y) * fb.width;

#ifdef _WIN32
  // The PNG is made in memory (writing it cannot fail but for memory), then written as a
  // whole through a temporary beside the target (windows_files.h).
  std::vector<std::uint8_t> bytes;
  PngJob job{-1, &bytes, fb.width, fb.height, palette, paletteSize, rows.data(), {}, 0};
  if (!windows_files::CheckOutputPath(path, why)) return false;
  if (!writePng(job)) {
    why = job.message;
    return false;
  }
  return windows_files::WriteFileReplacing(path, bytes, why);
#else
  std::string target;
  if (!ResolveOutputPath(path, target, why) || !CheckOutputPath(target, why)) return false;
  std::string temporary;
  const int fd = createTemporary(target, temporary, why);
  if (fd < 0) return false;
  PngJob job{fd, nullptr, fb.width, fb.height, palette, paletteSize, rows.data(), {}, 0};
  std::string failure;
  if (!writePng(job)) {
    failure = job.writeError != 0
                  ? "cannot write " + temporary + ": " + std::strerror(job.writeError)
                  : std::string(job.message);
  } else if (fsync(fd) != 0) {
    failure = "cannot write " + temporary + " to the disk: " + std::strerror(errno);
  }
  if (close(fd) != 0 && failure.empty())
    failure = "cannot write " + temporary + ": " + std::strerror(errno);
  if (!failure.empty()) {
    unlink(temporary.c_str());
    why = failure;
    return false;
  }
  // The target may have changed while the image was written.
  struct stat st {};
  if (lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    why = target + " is no longer a regular file";
    unlink(temporary.c_str());
    return false;
  }
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    why = "cannot rename " + temporary + " to " + target + ": " + std::strerror(errno);
    unlink(temporary.c_str());
    return false;
  }
  syncFolder(target);
  return true;
#endif
}

}  // namespace feldwerk
