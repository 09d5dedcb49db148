// Checksums of frames and of the world's state, one line a frame: what the replay's regression run
// compares between a recording and its playback.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kalder_test {

// CRC-32 (polynomial 0xEDB88320, reflected, initial and final 0xFFFFFFFF), continued from crc (0 to
// start).
uint32_t Crc32(const void *bytes, size_t size, uint32_t crc = 0);

// A rectangle of a frame: x, y, width, height.
struct FrameRect {
    int x, y, w, h;
};
// The CRC-32 of a frame's 16-bit pixels row by row, the pixels inside `mask` left out (null: none).
uint32_t FrameCrc(const uint16_t *pixels, int w, int h, const FrameRect *mask = nullptr);

// The CRC-32 of the world: for every object slot in use, its index, position (three doubles as
// bytes), heading, pitch, tilt, current animation, animation frame, life and second gauge; then the
// random generator's state and the current project's name.
uint32_t WorldDigest();

} // namespace kalder_test
