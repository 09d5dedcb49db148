// Writes RIFF WAVE images with the canonical 44-byte header, from sample generators.
#include "tests/support/wav_writer.h"
#include "tests/support/le_bytes.h"

#include <cmath>
#include <cstring>

namespace kalder_test {

namespace {

// A four-letter chunk name.
void put_text(std::vector<uint8_t> &out, const char *text)
{
    // Exactly four bytes are copied and no terminator, so text needs at least four characters.
    for (int i = 0; i < 4; i++) {
        out.push_back(uint8_t(text[i]));
    }
}

} // namespace

std::vector<uint8_t> WavSamples(const WavFormat &format, Wave wave, uint32_t frames, double frequency,
                                double amplitude)
{
    const double pi = 3.14159265358979323846;
    std::vector<uint8_t> out;
    uint32_t noise = 12345;
    for (uint32_t i = 0; i < frames; i++) {
        // phase is the position within the current cycle, 0 to 1. At rate 8000 and frequency 1000,
        // frame 3 has phase 0.375.
        double phase = std::fmod(double(i) * frequency / format.rate, 1.0);
        double v = 0.0; // -1..1
        switch (wave) {
        case Wave::Silence:
            break;
        case Wave::Ramp:
            // Ramp ignores frequency: it is a saw with a 256-frame period, from -1 up to 127/128.
            v = double(int32_t(i % 256) - 128) / 128.0;
            break;
        case Wave::Sine:
            v = std::sin(2.0 * pi * phase);
            break;
        case Wave::Square:
            v = phase < 0.5 ? 1.0 : -1.0;
            break;
        case Wave::Noise:
            // A linear congruential step with a fixed seed, so every call gives the same noise.
            // Its high 16 bits, centred, fall in -1..1.
            noise = noise * 1103515245u + 12345u;
            v = double(int32_t(noise >> 16) - 32768) / 32768.0;
            break;
        }
        // Every channel of a frame gets the same value, interleaved.
        for (int c = 0; c < format.channels; c++) {
            if (format.bits == 16) {
                Append16(out, uint16_t(int16_t(std::lround(v * amplitude * 32767.0))));
            } else {
                // 8-bit samples are unsigned and centred on 128. At amplitude 1, v = -1 gives 1
                // and v = 1 gives 255.
                out.push_back(uint8_t(128 + std::lround(v * amplitude * 127.0)));
            }
        }
    }
    return out;
}

std::vector<uint8_t> WavImage(const WavFormat &format, const std::vector<uint8_t> &samples, const WavDamage &damage)
{
    const uint32_t data = uint32_t(samples.size());
    // Bytes per frame; 2 channels of 16 bits give 4.
    const uint16_t align = uint16_t(format.channels * format.bits / 8);
    std::vector<uint8_t> out;
    put_text(out, "RIFF");
    // By default this counts the 36 header bytes after the field plus the data; a non-negative
    // damage.riff_size writes that value instead.
    Append32(out, damage.riff_size >= 0 ? uint32_t(damage.riff_size) : 36 + data);
    put_text(out, "WAVE");
    put_text(out, "fmt ");
    // The fmt chunk is 16 bytes long, and format 1 is plain PCM.
    Append32(out, 16);
    Append16(out, 1);
    Append16(out, uint16_t(format.channels));
    Append32(out, uint32_t(format.rate));
    // Byte rate: 8000 Hz stereo 16-bit gives 32000.
    Append32(out, uint32_t(format.rate) * align);
    Append16(out, align);
    Append16(out, uint16_t(format.bits));
    put_text(out, "data");
    // A non-negative damage.data_size writes that size instead of the real one, whatever follows.
    Append32(out, damage.data_size >= 0 ? uint32_t(damage.data_size) : data);
    out.insert(out.end(), samples.begin(), samples.end());
    // The image is cut only when truncate_at falls inside it; a negative or larger value keeps the
    // whole image.
    if (damage.truncate_at >= 0 && size_t(damage.truncate_at) < out.size()) {
        out.resize(size_t(damage.truncate_at));
    }
    return out;
}

} // namespace kalder_test
