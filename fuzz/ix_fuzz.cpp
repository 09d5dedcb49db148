// Fuzzes the IX picture decoder: byte 0 picks 5-6-5 or 5-5-5 tables (bit 0) and a zero or patterned
// reference (bit 1); the rest is the payload. Payload, reference and output are heap blocks of exactly
// their size, so an overrun either way is caught; decoding twice must give the same picture.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "films/ix.h"

namespace {

// A reference picture: zero, or a pattern.
std::unique_ptr<uint16_t[]> new_picture(bool patterned)
{
    std::unique_ptr<uint16_t[]> picture(new uint16_t[IX_PIXELS]);
    for (int32_t i = 0; i < IX_PIXELS; i++) {
        picture[size_t(i)] = patterned ? uint16_t(i * 40503u >> 3) : 0;
    }
    return picture;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    // The decoder's tables are built once a process; only the pixel layout's colour table changes
    // from one input to the next, as the screen output changes it when the display's format differs.
    static const bool built = (HNM_InitIX565(), true);
    (void)built;
    (data[0] & 1) ? HNM_IXBuild555Table() : HNM_IXBuild565Table();
    const uint32_t length = uint32_t(size - 1);
    std::unique_ptr<uint8_t[]> payload(new uint8_t[length]);
    std::memcpy(payload.get(), data + 1, length);
    // The pictures are heap blocks of exactly one frame, made once a process: fresh ones for every
    // input cost more in page faults than the decoding.
    static const std::unique_ptr<uint16_t[]> references[2] = {new_picture(false), new_picture(true)};
    static const std::unique_ptr<uint16_t[]> first(new uint16_t[IX_PIXELS]);
    static const std::unique_ptr<uint16_t[]> second(new uint16_t[IX_PIXELS]);
    const uint16_t *reference = references[(data[0] >> 1) & 1].get();
    std::memset(first.get(), 0x11, size_t(IX_PIXELS) * 2);
    std::memset(second.get(), 0x11, size_t(IX_PIXELS) * 2);
    HNM_DecodeIXFrame(payload.get(), length, reference, first.get(), nullptr);
    HNM_DecodeIXFrame(payload.get(), length, reference, second.get(), nullptr);
    if (std::memcmp(first.get(), second.get(), size_t(IX_PIXELS) * 2) != 0) {
        std::abort();
    }
    return 0;
}
