// Fuzzes the CD player's track decoding on the SDL back-end: the input is a track file (a WAV of any
// format), read from memory through the same decode, conversion to 22,050 Hz stereo and cut to the
// track's length as a file on the disc. A track that decodes is whole stereo frames; one that does not
// leaves nothing decoded.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/sdl/internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<int16_t> frames;
    const bool good = SDLC_DecodeWav(SDL_RWFromConstMem(data, int(size)), &frames);
    if (good ? frames.empty() || frames.size() % 2 != 0 : !frames.empty()) {
        std::abort();
    }
    return 0;
}
