// Uncompressed true-colour TGA pictures: a writer of 16-bit (RGB555) files for fixtures and the demo's
// menu picture, and a reader of 16- and 24-bit files for tests that check a picture a program wrote.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kalder_test {

inline constexpr size_t kTgaHeaderBytes = 18;

// The header fields of a TGA file and its pixels as stored (rows in file order). A 16-bit pixel is its
// little-endian word (RGB555, the top bit the attribute); a 24-bit pixel is 0xRRGGBB.
struct TgaPicture {
    uint8_t id_length = 0;
    uint8_t colour_map_type = 0;
    uint8_t image_type = 0;     // 2: uncompressed true colour, the only kind the reader takes
    uint16_t x_origin = 0, y_origin = 0;
    uint16_t width = 0, height = 0;
    uint8_t bits = 0;           // 16 or 24
    uint8_t descriptor = 0;     // bit 5: the first row stored is the top one
    std::vector<uint32_t> pixels;

    bool TopLeft() const { return (descriptor & 0x20) != 0; }
    // The pixel at (x, y) counted from the picture's top-left, whichever way its rows are stored.
    uint32_t At(int x, int y) const;
};

// The bytes of a 16-bit uncompressed TGA: the 18-byte header (no identifier, no colour map), then the
// w x h RGB555 pixels, given top row first. topLeft marks the rows as stored top-down; otherwise they
// are stored bottom-up, as most painting programs write them.
std::vector<uint8_t> Tga16Image(int w, int h, const std::vector<uint16_t> &pixels555, bool topLeft);
bool WriteTga16(const std::string &path, int w, int h, const std::vector<uint16_t> &pixels555, bool topLeft);

// Reads an uncompressed 16- or 24-bit TGA (identifier skipped); nothing when the file is missing, of
// another kind or shorter than its pixels.
std::optional<TgaPicture> ReadTga(const std::string &path);
std::optional<TgaPicture> ParseTga(const std::vector<uint8_t> &bytes);

} // namespace kalder_test
