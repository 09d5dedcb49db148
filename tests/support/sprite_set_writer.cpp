// Builds sprite-set file images for the loader's tests, the fonts, the demo files and the fuzz seeds.
#include "tests/support/sprite_set_writer.h"
#include "tests/support/le_bytes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kalder_test {

namespace {

// The image is laid out as a 512-byte palette of 256 RGB555 words, then the pixel blocks of the
// non-empty entries in index order, then a 256-entry directory of 28 bytes (seven 32-bit fields)
// each, then a 32-bit trailer.
constexpr size_t Palette_Bytes = 512, Directory_Bytes = 256 * 28;

} // namespace

SpriteSetWriter &SpriteSetWriter::Put(int i, const SpriteFrame &frame)
{
    return Put(i, frame.entry.width, frame.entry.height, frame.entry.hot_x, frame.entry.hot_y, frame.pixels);
}

SpriteSetWriter &SpriteSetWriter::Put(int i, int32_t width, int32_t height, int32_t hot_x, int32_t hot_y,
                                      std::vector<uint8_t> pixels)
{
    // at() throws std::out_of_range for an index past the entries instead of writing out of
    // bounds.
    SpriteSetEntry &e = entries.at(size_t(i));
    e.width = width;
    e.height = height;
    e.hot_x = hot_x;
    e.hot_y = hot_y;
    e.pixels = std::move(pixels);
    return *this;
}

SpriteSetWriter &SpriteSetWriter::PaletteFrom565(const uint16_t *colours)
{
    for (size_t i = 0; i < 256; i++) {
        // Red and the top five bits of green move down one bit and blue stays, so the low green
        // bit is dropped: 0xFFFF becomes 0x7FFF, and pure green 0x07E0 becomes 0x03E0.
        palette[i] = uint16_t((colours[i] >> 1 & 0x7FE0) | (colours[i] & 0x1F));
    }
    return *this;
}

// Walks the blocks the same way Image() places them, so a non-empty entry's answer is where its
// pixels really land, whatever its offset knob writes; e.g. with only entries 1 (512 bytes) and 3
// filled, OffsetOf(3) is 512 + 512 = 1024. An empty or out-of-range entry gives 0.
int64_t SpriteSetWriter::OffsetOf(int i) const
{
    int64_t at = Palette_Bytes;
    for (int k = 0; k < 256; k++) {
        if (entries[size_t(k)].pixels.empty()) {
            continue;
        }
        if (k == i) {
            return at;
        }
        at += int64_t(entries[size_t(k)].pixels.size());
    }
    return 0;
}

size_t SpriteSetWriter::Size() const
{
    // The uncut size; cut_at is applied only by Image().
    size_t size = Palette_Bytes + Directory_Bytes + 4;
    for (const SpriteSetEntry &e : entries) {
        size += e.pixels.size();
    }
    return size;
}

std::vector<uint8_t> SpriteSetWriter::Image() const
{
    std::vector<uint8_t> out(Size());
    for (size_t i = 0; i < 256; i++) {
        out[2 * i] = uint8_t(palette[i]);
        out[2 * i + 1] = uint8_t(palette[i] >> 8);
    }
    size_t at = Palette_Bytes;
    // The directory is found back from the end, so it always follows every pixel block.
    const size_t directory = out.size() - Directory_Bytes - 4;
    for (size_t i = 0; i < 256; i++) {
        const SpriteSetEntry &e = entries[i];
        const size_t d = directory + i * 28;
        int64_t offset = 0;
        if (!e.pixels.empty()) {
            std::copy(e.pixels.begin(), e.pixels.end(), out.begin() + std::ptrdiff_t(at));
            offset = int64_t(at);
            at += e.pixels.size();
        }
        Put32At(out, d, palette_word);
        Put32At(out, d + 4, uint32_t(e.written_width.value_or(e.width)));
        Put32At(out, d + 8, uint32_t(e.written_height.value_or(e.height)));
        Put32At(out, d + 12, uint32_t(e.hot_x));
        Put32At(out, d + 16, uint32_t(e.hot_y));
        Put32At(out, d + 20, uint32_t(e.spare));
        // A set offset knob replaces only the written field; the block itself still goes at its
        // packed place.
        Put32At(out, d + 24, uint32_t(e.offset.value_or(offset)));
    }
    Put32At(out, out.size() - 4, trailer);
    // A cut at or beyond the full size leaves the image whole.
    if (cut_at && *cut_at < out.size()) {
        out.resize(*cut_at);
    }
    return out;
}

SpriteSetWriter CursorSet()
{
    SpriteSetWriter w;
    w.PaletteFrom565(TestPalette());
    w.trailer = 0x52554F53;
    std::vector<uint8_t> cross;
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 16; x++) {
            // dx and dy are doubled distances from the centre 7.5, odd from 1 to 15, so dx <= 1
            // picks columns 7 and 8; the arms' alpha falls from 63 at reach 3 to 3 at reach 15,
            // and the centre 2 x 2 is red at 63.
            const int dx = std::abs(2 * x - 15), dy = std::abs(2 * y - 15);
            const bool arm = (dx <= 1 && dy >= 3) || (dy <= 1 && dx >= 3);
            const int reach = std::max(dx, dy);
            cross.push_back(arm ? kPalWhite : dx <= 1 && dy <= 1 ? kPalRed : 0);
            cross.push_back(arm ? uint8_t(63 - (reach - 3) * 5) : dx <= 1 && dy <= 1 ? 63 : 0);
        }
    }
    w.Put(1, 16, 16, 8, 8, cross);
    w.Put(2, MakeAlphaIcon());
    // Set after Put, which copied the icon frame's own hot spot.
    w.entries[2].hot_x = w.entries[2].hot_y = 12;
    std::vector<uint8_t> bar;
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 32; x++) {
            bar.push_back(y < 2 || y > 13 ? kPalGrey : kPalCyan);
            // Each pixel is two bytes, colour then alpha; the alpha rises from 1 at x 0 to 63 at x
            // 31, and rows 0, 1, 14 and 15 are grey.
            bar.push_back(uint8_t(x * 2 + 1));
        }
    }
    w.Put(3, 32, 16, 0, 0, bar);
    std::vector<uint8_t> ring;
    for (int y = 0; y < 12; y++) {
        for (int x = 0; x < 12; x++) {
            const double r = std::hypot(x - 5.5, y - 5.5);
            // Pixels whose centre lies between 3.5 and 5.9 from the middle (5.5, 5.5) form the
            // ring; all others are colour 0 and alpha 0.
            const bool on = r > 3.5 && r < 5.9;
            ring.push_back(on ? kPalGreen : 0);
            ring.push_back(on ? 63 : 0);
        }
    }
    w.Put(5, 12, 12, 6, 6, ring);
    return w;
}

} // namespace kalder_test

namespace kalder_test {

SpriteSetWriter ParticleSet()
{
    SpriteSetWriter w;
    w.PaletteFrom565(TestPalette());
    for (int i = 0; i < 4; i++) {
        const int side = 3 + 2 * i;
        std::vector<uint8_t> dot;
        for (int y = 0; y < side; y++) {
            for (int x = 0; x < side; x++) {
                // In doubled coordinates the test is distance <= side / 2, one byte a pixel, with
                // the hot spot at the middle pixel (1, 2, 3 and 4 for sides 3, 5, 7 and 9).
                const int dx = 2 * x - (side - 1), dy = 2 * y - (side - 1);
                dot.push_back(dx * dx + dy * dy <= side * side ? kPalWhite : 0);
            }
        }
        w.Put(i, side, side, side / 2, side / 2, dot);
    }
    return w;
}

} // namespace kalder_test
