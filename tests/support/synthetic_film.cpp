// Deterministic 640 x 304 RGB565 film frames for the IX encoder: gradient, disc, bars and a still patch.
#include "tests/support/synthetic_film.h"

#include <cstdlib>
#include <map>

#include "tests/support/ix_encoder.h"
#include "tests/support/rgb565.h"

namespace kalder_test {


// A triangle wave 0..255 with the given half period.
static int triangle(int v, int half)
{
    // v must not be negative; the wave is 255 at multiples of 2 * half and 0 half-way between,
    // e.g. triangle(40, 720) = 680 * 255 / 720 = 240.
    int m = v % (2 * half);
    return std::abs(m - half) * 255 / half;
}

// Frame n at a height of H rows (the features stay where they are at 304), with or without the moving grain.
static std::vector<uint16_t> draw(int n, int H, bool busy)
{
    constexpr int W = 640;
    std::vector<uint16_t> frame(size_t(W * H));
    // The disc moves 6 pixels right a frame, and its centre row goes down 3 a frame for 12 frames,
    // then back up: n % 12 in even blocks of twelve, 12 - n % 12 in odd ones, so n = 13 gives 140
    // + 11 * 3 = 173.
    const int cx = 120 + 6 * n, cy = 140 + ((n / 12) % 2 ? 12 - n % 12 : n % 12) * 3, radius = 48, soft = 10;
    // Squared radii: solid out to 38, fading over the last 10 pixels to 48.
    const int inner = (radius - soft) * (radius - soft), outer = radius * radius;
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            int r = triangle(x + 2 * n + 40, 720);
            int b = triangle(y + n + 20, 400);
            int g = (r + b) / 3 + 40;
            // The bars and patch sit at fixed rows, so a height under 232 or 16 leaves them out.
            if (y >= 232 && y < 280) {
                // Bars, constant down each column, scrolling left.
                const bool dark = ((x + 2 * n) / 16) % 2 == 0;
                r = dark ? 30 : 220, g = dark ? 60 : 230, b = dark ? 120 : 90;
            }
            if (x >= 520 && x < 616 && y >= 16 && y < 80) {
                // An 8 x 8 checker that does not depend on n, so inter pictures can skip it.
                const bool on = ((x / 8) + (y / 8)) % 2 == 0;
                r = on ? 200 : 40, g = on ? 40 : 160, b = on ? 40 : 200;
            }
            const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d2 < outer) {
                // Alpha falls linearly in squared distance from 256 at the inner radius to 0 at
                // the outer one, blending towards (240, 200, 60).
                const int alpha = d2 <= inner ? 256 : (outer - d2) * 256 / (outer - inner);
                r = (r * (256 - alpha) + 240 * alpha) >> 8;
                g = (g * (256 - alpha) + 200 * alpha) >> 8;
                b = (b * (256 - alpha) + 60 * alpha) >> 8;
            }
            // Inverts red and blue on alternate 4 x 4 blocks, the pattern shifting 3 right and 1
            // down a frame.
            if (busy && (((x + 3 * n) >> 2) + ((y + n) >> 2)) % 2 == 0) {
                r = 255 - r;
                b = 255 - b;
            }
            frame[size_t(y * W + x)] = Rgb565(r, g, b);
        }
    }
    return frame;
}

std::vector<uint16_t> SyntheticFilmFrame(int n) { return draw(n, 304, false); }

std::vector<uint16_t> SyntheticBusyFrame(int n, int height) { return draw(n, height, true); }

std::vector<std::vector<uint16_t>> SyntheticFilm(int count)
{
    std::vector<std::vector<uint16_t>> frames;
    for (int n = 0; n < count; n++) {
        frames.push_back(SyntheticFilmFrame(n));
    }
    return frames;
}

FilmPictures EncodeFilmPictures(int count, const std::function<std::vector<uint16_t>(int n)> &frame)
{
    FilmPictures e;
    std::vector<uint16_t> previous;
    for (int n = 0; n < count; n++) {
        std::vector<uint16_t> source = frame(n);
        IxEncoded picture =
            n % 15 == 0 ? EncodeIntra(source, 90) : EncodeInter(source, e.decoded.back(), 75, &previous);
        e.pictures.push_back(std::move(picture.payload));
        e.decoded.push_back(std::move(picture.predicted));
        // The source is moved away only after the encoder is done with it, becoming the next
        // frame's previous.
        previous = std::move(source);
    }
    return e;
}

namespace {

const FilmPictures &encoded(int count)
{
    // One encoding per count is kept for the process; map nodes do not move, so the returned
    // references stay valid across later counts.
    static std::map<int, FilmPictures> made;
    auto found = made.find(count);
    if (found == made.end()) {
        found = made.emplace(count, EncodeFilmPictures(count, SyntheticFilmFrame)).first;
    }
    return found->second;
}

} // namespace

const std::vector<std::vector<uint8_t>> &SyntheticFilmPictures(int count) { return encoded(count).pictures; }
const std::vector<std::vector<uint16_t>> &SyntheticFilmDecoded(int count) { return encoded(count).decoded; }

} // namespace kalder_test
