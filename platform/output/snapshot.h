// The snapshot: the screen as an 8-bit palette PNG, written as a whole. snapshot.cpp
// encodes it with libpng; the web build, which has no PNG library, has
// snapshot_unavailable.cpp in its place, whose functions fail and say so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <feldwerk/framebuffer.h>

namespace feldwerk {

// Encodes fb as an 8-bit palette PNG at its own size into png, every pixel in the colour
// the screen shows for it (Framebuffer::rgb); the PNG's palette holds the mode's colours
// (two for a two-colour mode). False with a reason for a screen without pixels or when
// libpng fails.
bool EncodeSnapshotPng(const Framebuffer& fb, std::vector<std::uint8_t>& png, std::string& why);

// EncodeSnapshotPng, then WriteFileAtomically (platform/system/atomic_write.h): only a
// regular file is written, a link at path is followed only where the system would follow
// it (the file it leads to replaced, the link kept), a device, FIFO, socket or folder
// there is refused, and a failed write leaves neither a half file nor a damaged earlier
// snapshot. Returns false with a reason on failure.
bool WriteSnapshotPng(const Framebuffer& fb, const std::string& path, std::string& why);

}  // namespace feldwerk
