// The CD tracks' decoding: a ripped track's WAV file, of any format SDL reads, turned into 22,050 Hz
// stereo frames cut to the track's length. Apart from the CD device so that the fuzz build's track
// harness links only this and SDL.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "../common/cd_internal.h"
#include "internal.h"

namespace {

constexpr int kLowestRate = 4000, kHighestRate = 192000;

// A track file is a RIFF WAVE file whose every chunk lies within it. A damaged size would have the WAV
// reader take gigabytes for a chunk the file does not hold; such a track is refused, as a cut one is.
bool Chunks_Fit(const std::vector<uint8_t> &file)
{
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
        return false;
    }
    size_t at = 12;
    while (at + 8 <= file.size()) {
        uint32_t size;
        std::memcpy(&size, file.data() + at + 4, 4);
        if (size > file.size() - at - 8) {
            return false;
        }
        at += 8 + size_t(size) + (size & 1);
    }
    return true;
}

} // namespace

bool SDLC_DecodeWav(SDL_RWops *source, std::vector<int16_t> *out)
{
    out->clear();
    if (source == nullptr) {
        return false;
    }
    // The whole file is read first, so that its chunks can be checked against its length.
    std::vector<uint8_t> file;
    const Sint64 length = SDL_RWsize(source);
    if (length >= 0 && length <= Sint64(INT32_MAX)) {
        file.resize(size_t(length));
        if (length > 0 && SDL_RWread(source, file.data(), 1, file.size()) != file.size()) {
            file.clear();
        }
    }
    SDL_RWclose(source);
    if (file.empty() || !Chunks_Fit(file)) {
        return false;
    }
    SDL_AudioSpec wav;
    Uint8 *buffer = nullptr;
    Uint32 bytes = 0;
    if (SDL_LoadWAV_RW(SDL_RWFromConstMem(file.data(), int(file.size())), 1, &wav, &buffer, &bytes) == nullptr) {
        return false;
    }
    // Rates far outside what any disc was mastered at are damage; the converter cannot take them.
    if (wav.freq < kLowestRate || wav.freq > kHighestRate) {
        SDL_FreeWAV(buffer);
        return false;
    }
    bool good = false;
    SDL_AudioStream *stream = SDL_NewAudioStream(wav.format, wav.channels, wav.freq, AUDIO_S16SYS, 2, int(CDM_RATE));
    // The resampler keeps back the last frames it was given: silence after the track brings them out,
    // and the output is cut to the track's own length.
    const uint32_t frame_bytes = uint32_t(SDL_AUDIO_BITSIZE(wav.format) / 8) * wav.channels;
    const uint64_t source_frames = frame_bytes != 0 ? bytes / frame_bytes : 0;
    const size_t wanted = size_t((source_frames * CDM_RATE + uint64_t(wav.freq) / 2) / uint64_t(std::max(wav.freq, 1)));
    const std::vector<Uint8> tail(size_t(frame_bytes) * 4096, Uint8(wav.format == AUDIO_U8 ? 0x80 : 0));
    if (stream != nullptr && source_frames > 0 && SDL_AudioStreamPut(stream, buffer, int(bytes)) == 0 &&
        SDL_AudioStreamPut(stream, tail.data(), int(tail.size())) == 0 && SDL_AudioStreamFlush(stream) == 0) {
        // The converter hands its frames out in pieces: take until it has none left.
        int16_t chunk[4096];
        int got;
        while ((got = SDL_AudioStreamGet(stream, chunk, int(sizeof chunk))) > 0) {
            out->insert(out->end(), chunk, chunk + got / 4 * 2);
        }
        out->resize(std::min(out->size(), wanted * 2));
        good = got == 0 && !out->empty();
    }
    if (!good) {
        out->clear();
    }
    SDL_FreeAudioStream(stream);
    SDL_FreeWAV(buffer);
    return good;
}
