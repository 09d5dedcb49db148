// Uncompressed true-colour TGA pictures: the 16-bit writer and the 16- and 24-bit reader.
#include "tests/support/tga.h"

#include <fstream>
#include <iterator>

namespace kalder_test {

namespace {

void Put16(std::vector<uint8_t> &out, uint16_t v)
{
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t(v >> 8));
}

// The caller must keep at + 1 inside `in`; ParseTga's length checks guarantee this.
uint16_t Get16(const std::vector<uint8_t> &in, size_t at) { return uint16_t(in[at] | (in[at + 1] << 8)); }

} // namespace

uint32_t TgaPicture::At(int x, int y) const
{
    // Bottom-up files store the picture's last row first, so picture row y is stored row height -
    // 1 - y; with height 4, y 0 reads stored row 3.
    const int row = TopLeft() ? y : int(height) - 1 - y;
    // No bounds check: x must be below width and y below height.
    return pixels[size_t(row) * width + size_t(x)];
}

std::vector<uint8_t> Tga16Image(int w, int h, const std::vector<uint16_t> &pixels555, bool topLeft)
{
    std::vector<uint8_t> out;
    // 18 header bytes plus two bytes a pixel; 640 x 480 reserves 614,418 bytes.
    out.reserve(kTgaHeaderBytes + size_t(w) * size_t(h) * 2);
    out.push_back(0); // identifier length
    out.push_back(0); // no colour map
    out.push_back(2); // uncompressed true colour
    for (int i = 0; i < 5; i++) {
        out.push_back(0); // the colour map's first entry, length and entry size
    }
    // Bytes 8 to 11, the picture's x and y origin, both zero.
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, uint16_t(w));
    Put16(out, uint16_t(h));
    out.push_back(16);
    // Bit 5 (0x20) is the top-down flag that TgaPicture::TopLeft reads; the low nibble 1 counts
    // one attribute bit, the top bit of each RGB555 word.
    out.push_back(uint8_t(topLeft ? 0x21 : 0x01)); // one attribute bit
    for (int r = 0; r < h; r++) {
        // pixels555 is always top row first, so a bottom-up file takes its row h - 1 first; At
        // undoes this on reading.
        const int y = topLeft ? r : h - 1 - r;
        for (int x = 0; x < w; x++) {
            Put16(out, pixels555[size_t(y) * size_t(w) + size_t(x)]);
        }
    }
    return out;
}

bool WriteTga16(const std::string &path, int w, int h, const std::vector<uint16_t> &pixels555, bool topLeft)
{
    const std::vector<uint8_t> bytes = Tga16Image(w, h, pixels555, topLeft);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    // The stream state is false if the open or the write failed, so either failure returns false.
    return bool(file);
}

std::optional<TgaPicture> ParseTga(const std::vector<uint8_t> &bytes)
{
    if (bytes.size() < kTgaHeaderBytes) {
        return std::nullopt;
    }
    TgaPicture p;
    p.id_length = bytes[0];
    p.colour_map_type = bytes[1];
    p.image_type = bytes[2];
    p.x_origin = Get16(bytes, 8);
    p.y_origin = Get16(bytes, 10);
    p.width = Get16(bytes, 12);
    p.height = Get16(bytes, 14);
    p.bits = bytes[16];
    p.descriptor = bytes[17];
    // Colour-mapped pictures, compressed pictures and depths other than 16 and 24 are refused
    // before any pixel is read.
    if (p.colour_map_type != 0 || p.image_type != 2 || (p.bits != 16 && p.bits != 24)) {
        return std::nullopt;
    }
    const size_t step = p.bits / 8;
    // The identifier, whose length is byte 0, lies between the header and the pixels.
    const size_t start = kTgaHeaderBytes + p.id_length;
    const size_t count = size_t(p.width) * p.height;
    // A 2 x 2 24-bit picture with no identifier needs 18 + 12 = 30 bytes; anything shorter is
    // refused, so the loop never reads past the end.
    if (bytes.size() < start + count * step) {
        return std::nullopt;
    }
    p.pixels.resize(count);
    for (size_t i = 0; i < count; i++) {
        const size_t at = start + i * step;
        // A 24-bit pixel is stored blue, green, red; putting the first byte lowest gives 0xRRGGBB.
        p.pixels[i] = step == 2 ? Get16(bytes, at) : uint32_t(bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16));
    }
    return p;
}

std::optional<TgaPicture> ReadTga(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return ParseTga(bytes);
}

} // namespace kalder_test
