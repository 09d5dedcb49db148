// Frame and world checksums for the replay's regression run and kdev replay --sums.
#include "tests/support/frame_digest.h"

#include <cstring>

#include "core/rand.h"
#include "world/actor.h"
#include "world/prj.h"

namespace kalder_test {

namespace {

// The byte table and seven more, entries[k][i] the CRC of byte i followed by k zero bytes, so that
// eight bytes take one step: a frame is 600 KB, summed twice a frame in the replay's runs.
struct CrcTable {
    // entries[0] is the plain byte table; entries[k] carries a byte through k further zero bytes.
    uint32_t entries[8][256];
    CrcTable()
    {
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i;
            for (int k = 0; k < 8; k++) {
                // Each bit is shifted out low end first, and 0xEDB88320 is folded in whenever a 1
                // drops out.
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            entries[0][i] = c;
        }
        for (uint32_t i = 0; i < 256; i++) {
            for (int k = 1; k < 8; k++) {
                // One more zero byte is a single plain table step applied to the previous column,
                // which builds columns 1 to 7 from column 0.
                entries[k][i] = entries[0][entries[k - 1][i] & 0xFF] ^ (entries[k - 1][i] >> 8);
            }
        }
    }
};

// This sums the value's object bytes as they lie in memory, padding included.
template <typename T> uint32_t add(uint32_t crc, const T &value) { return Crc32(&value, sizeof value, crc); }

} // namespace

uint32_t Crc32(const void *bytes, size_t size, uint32_t crc)
{
    static const CrcTable table;
    const auto &t = table.entries;
    const uint8_t *p = static_cast<const uint8_t *>(bytes);
    // The inversion at entry undoes the one at exit, so a result passed back in as `crc` continues
    // the same sum as one longer call.
    crc = ~crc;
    // The running CRC is folded into the first four bytes, then all eight bytes are looked up at
    // once, the first byte in the table for seven bytes still to follow.
    for (; size >= 8; size -= 8, p += 8) {
        uint32_t low, high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + 4, 4);
        low ^= crc;
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
              t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    }
    // Any remaining bytes, up to seven, go through one byte at a time.
    for (; size > 0; size--, p++) {
        crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

uint32_t FrameCrc(const uint16_t *pixels, int w, int h, const FrameRect *mask)
{
    uint32_t crc = 0;
    for (int y = 0; y < h; y++) {
        const uint16_t *row = pixels + size_t(y) * size_t(w);
        if (mask == nullptr || y < mask->y || y >= mask->y + mask->h) {
            crc = Crc32(row, size_t(w) * 2, crc);
            continue;
        }
        // The mask's columns are clamped to the frame: left lies in [0, w] and right in [left, w].
        // For a mask with x = -5 and w = 10 on a 320-wide frame, left is 0 and right is 5, so
        // columns 5 to 319 are summed.
        const int left = mask->x < 0 ? 0 : mask->x > w ? w : mask->x;
        const int right = mask->x + mask->w > w ? w : mask->x + mask->w < left ? left : mask->x + mask->w;
        crc = Crc32(row, size_t(left) * 2, crc);
        crc = Crc32(row + right, size_t(w - right) * 2, crc);
    }
    return crc;
}

uint32_t WorldDigest()
{
    uint32_t crc = 0;
    // The slot index is summed along with each actor, so the same actor state held in another slot
    // gives another digest.
    for (int32_t i = 0; i < ACTOR_SLOT_COUNT; i++) {
        const ActorRecord &a = ACTOR_Slots[i];
        if ((a.flags[0] & ACTOR_F0_IN_USE) == 0) {
            continue;
        }
        crc = add(crc, i);
        crc = Crc32(a.position, sizeof a.position, crc);
        crc = add(crc, a.heading);
        crc = add(crc, a.pitch);
        crc = add(crc, a.tilt);
        crc = add(crc, a.current_anim);
        crc = add(crc, a.frame_position);
        crc = add(crc, a.life);
        crc = add(crc, a.second_gauge);
    }
    crc = add(crc, SYS_RandState());
    if (PRJ_Current != nullptr) {
        // Only the name up to its terminating zero is summed, or the whole field when it has none.
        crc = Crc32(PRJ_Current->name, strnlen(PRJ_Current->name, sizeof PRJ_Current->name), crc);
    }
    return crc;
}

} // namespace kalder_test
