// The synthetic hi-colour pictures and their films (see iv_film.h).
#include "tests/support/iv_film.h"

#include <filesystem>

#include "tests/support/film_cache.h"
#include "tests/support/iv_encoder.h"
#include "tests/support/iv_model.h"
#include "tests/support/pack_writer.h"

namespace kalder_test {

namespace {

// Picture height. The block sits at (440, 40) and, with its mirrored and flipped copies, covers a
// 64 x 64 area.
constexpr int kRows = 300;
constexpr int kBlock = 32, kBlockX = 440, kBlockY = 40;
// Where each palette band starts: 0 to 127 is the background ramp, 128 to 191 the block, 192 to
// 223 the disc and 224 to 255 the bars.
constexpr uint8_t kBlockColours = 128, kDiscColours = 192, kBarColours = 224;

// The block before any turn: a shaded square with an F in two colours, so that every turn and mirror
// looks different.
uint8_t BlockPixel(int i, int j)
{
    // The three rectangles are the F's stem, top bar and middle bar. Elsewhere the shade (i + 2j)
    // / 3 runs from 0 at (0,0) to 31 at (31,31), so every value stays inside the block band.
    if (j >= 5 && j < 11 && i >= 4 && i < 28) return kBlockColours + 40;
    if (i >= 4 && i < 10 && j >= 5 && j < 27) return kBlockColours + 48;
    if (i >= 14 && i < 19 && j >= 5 && j < 21) return kBlockColours + 56;
    return uint8_t(kBlockColours + (i + 2 * j) / 3);
}

// The block after the picture's quarter turns clockwise.
uint8_t TurnedPixel(int i, int j, int turns)
{
    // Each step sends (i, j) to (31 - j, i). Applying it `turns` times (0 to 3) reads the upright
    // block at the spot a clockwise-turned picture shows there.
    for (int t = 0; t < turns; t++) {
        const int row = kBlock - 1 - j, column = i;
        i = row, j = column;
    }
    return BlockPixel(i, j);
}

} // namespace

PaletteRun IvSyntheticPalette()
{
    PaletteRun run;
    for (int i = 0; i < 256; i++) {
        uint8_t r, g, b;
        if (i < kBlockColours) {
            // Deep blue to orange.
            r = uint8_t(i * 63 / 127), g = uint8_t(16 + i * 30 / 127), b = uint8_t(48 - i * 40 / 127);
        } else if (i < kDiscColours) {
            const int k = i - kBlockColours;
            // k below 40 covers the block's shading ramp. Offsets 40, 48 and 56 are the F's three
            // colours that BlockPixel uses; the rest of the band up to 63 shares the last colour.
            r = uint8_t(k < 40 ? 10 + k / 2 : k < 48 ? 60 : k < 56 ? 63 : 20);
            g = uint8_t(k < 40 ? 30 + k / 2 : k < 48 ? 10 : k < 56 ? 50 : 63);
            b = uint8_t(k < 40 ? 20 : k < 48 ? 10 : k < 56 ? 0 : 30);
        } else if (i < kBarColours) {
            // Disc band: green falls by one per entry. The disc uses offsets 8 (inside) and 24
            // (rim).
            r = 63, g = uint8_t(63 - (i - kDiscColours)), b = uint8_t(40 + (i - kDiscColours) / 2);
        } else {
            // Each bar colour fills 8 entries, so k runs 0 to 3 and gives four colours, matching
            // the bars' step of 8.
            const int k = (i - kBarColours) / 8;
            r = uint8_t(k * 20), g = uint8_t(63 - k * 15), b = uint8_t(10 + k * 17);
        }
        run.colours.push_back({r, g, b});
    }
    return run;
}

// Keeps bits 1 to 5 of each 6-bit channel, except green in 5-6-5, which keeps all six. For
// example, white (63, 63, 63) gives 0xFFFF in 5-6-5 and 0x7FFF in 5-5-5.
uint16_t IvColour(uint32_t r, uint32_t g, uint32_t b, bool rgb555)
{
    return rgb555 ? uint16_t(((r & 0x3F) << 9 & 0x7C00) | ((g & 0x3F) << 4 & 0x03E0) | (b >> 1 & 0x1F))
                  : uint16_t(((r & 0x3F) << 10 & 0xF800) | ((g & 0x3F) << 5 & 0x07E0) | (b >> 1 & 0x1F));
}

// Indices the palette does not reach stay 0. Entries are placed from palette.first on and stop at
// index 256, so a run past the end is cut off.
std::vector<uint32_t> IvPairTable(const PaletteRun &palette, bool rgb555)
{
    std::vector<uint16_t> colours(256, 0);
    for (size_t i = 0; i < palette.colours.size() && palette.first + i < 256; i++) {
        const auto &c = palette.colours[i];
        colours[palette.first + i] = IvColour(c[0], c[1], c[2], rgb555);
    }
    std::vector<uint32_t> pairs(65536);
    // For example, index 0x0201 holds colours[1] in the low half and colours[2] in the high half.
    for (uint32_t i = 0; i < 65536; i++) pairs[i] = colours[i & 255] | uint32_t(colours[i >> 8]) << 16;
    return pairs;
}

std::vector<uint8_t> IvSyntheticPicture(int n)
{
    std::vector<uint8_t> picture(size_t(kIvWidth * kRows));
    // Per picture the disc moves 8 pixels right and 2 down. Every 8 pictures the block turns once
    // more, wrapping after four turns.
    const int cx = 150 + 8 * n, cy = 110 + 2 * n, radius = 36;
    const int turns = (n / 8) % 4;
    for (int y = 0; y < kRows; y++) {
        for (int x = 0; x < kIvWidth; x++) {
            const int u = x - 2 * n + 64, v = y - n + 32;
            // t / 4 and v / 2 make the ramp change every 4 columns and every 2 rows. Folding t at
            // 127 gives a triangle wave from 0 to 126, so the background stays in the ramp band.
            const int t = (u / 4 + v / 2) % 254;
            int value = t < 127 ? t : 253 - t;
            // Rows 232 to 279 are the bars: 16 pixels wide, cycling through four colours, and
            // shifting 3 pixels left per picture through the + 3n term.
            if (y >= 232 && y < 280) {
                value = kBarColours + ((x + 3 * n) / 16) % 4 * 8;
            }
            const int bx = x - kBlockX, by = y - kBlockY;
            // The area is painted after the bars and before the disc, so the disc covers it
            // wherever they overlap.
            if (bx >= 0 && bx < 2 * kBlock && by >= 0 && by < 2 * kBlock) {
                // The block, its mirror image to the right, and the two upside down below.
                const int j = bx < kBlock ? bx : 2 * kBlock - 1 - bx;
                // Rows and columns past 32 count back from 63, which mirrors the block to the
                // right and flips it below.
                const int i = by < kBlock ? by : 2 * kBlock - 1 - by;
                value = TurnedPixel(i, j, turns);
            }
            const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            // The disc is drawn last, over everything else. Points within radius 33 get the inside
            // colour; the 3-pixel ring out to radius 36 gets the rim colour.
            if (d2 < radius * radius) {
                value = d2 < (radius - 3) * (radius - 3) ? kDiscColours + 8 : kDiscColours + 24;
            }
            picture[size_t(y * kIvWidth + x)] = uint8_t(value);
        }
    }
    return picture;
}

std::vector<std::vector<uint8_t>> IvSyntheticPictures(int count)
{
    std::vector<std::vector<uint8_t>> out;
    for (int n = 0; n < count; n++) out.push_back(IvSyntheticPicture(n));
    return out;
}

const IvFilm &IvSyntheticFilm()
{
    // Built on the first call only; C++ static initialisation makes this happen once even with
    // concurrent first calls.
    static const IvFilm film = [] {
        IvFilm f;
        std::vector<uint8_t> reference(size_t(kIvFrame), 0), stale(size_t(kIvFrame), 0);
        for (int n = 0; n < kDemoIvFilmFrames; n++) {
            // Pictures 2, 5, 8 and so on get true.
            IvEncoded e = EncodeIV(IvSyntheticPicture(n).data(), reference.data(), stale.data(), n % 3 == 2);
            // stale must take the old reference before reference is replaced; in the other order
            // both would hold the same picture.
            stale = reference;
            reference = e.picture;
            f.payloads.push_back(std::move(e.payload));
            f.decoded.push_back(std::move(e.picture));
            f.used.insert(e.used.begin(), e.used.end());
        }
        return f;
    }();
    return film;
}

std::vector<uint8_t> IvSyntheticLastPicture()
{
    return CachedFilm("demo-iv-last-picture", [] { return IvSyntheticFilm().decoded.back(); });
}

std::vector<uint8_t> DemoIvFilmImage()
{
    // The lambda runs only when the cache has no bytes under this name. The film is 640 x 300 with
    // the palette only in frame 0, placed before its IV chunk.
    return CachedFilm("demo-iv.hnm", [] {
        const IvFilm &pictures = IvSyntheticFilm();
        // Kept beside the film while its encoding is at hand: the run's fill writes both, and the test
        // programs that compare against the last picture read it instead of encoding the film again.
        IvSyntheticLastPicture();
        FilmWriter film("MIB2");
        film.Size(640, 300);
        for (size_t n = 0; n < pictures.payloads.size(); n++) {
            film.BeginFrame();
            if (n == 0) film.Palette({IvSyntheticPalette()});
            film.Chunk("IV", pictures.payloads[n]).EndFrame();
        }
        return film.Bytes();
    });
}

bool WriteDemoIvFilm(const std::string &disc_host)
{
    std::error_code error;
    // The error-code overload does not throw. The folder matches the directory part of
    // kDemoIvFilmDiscPath; if creating it fails, nothing is written and the function returns
    // false.
    std::filesystem::create_directories(disc_host + "/DATA/HNM", error);
    return !error && WriteHostFile(disc_host + "/" + kDemoIvFilmDiscPath, DemoIvFilmImage());
}

} // namespace kalder_test
