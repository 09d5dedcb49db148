// Little-endian fields for the fixture writers: appended to a file's bytes or put at an offset.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kalder_test {

inline void Append16(std::vector<uint8_t> &out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

inline void Append32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int i = 0; i < 4; i++) {
        out.push_back(uint8_t(v >> (8 * i)));
    }
}

inline void Put32At(std::vector<uint8_t> &out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++) {
        out[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
}

// A value's bytes as this machine holds them (the files' layout is the little-endian host's).
template <typename T> void PutAt(std::vector<uint8_t> &out, size_t at, T value)
{
    std::memcpy(out.data() + at, &value, sizeof value);
}

} // namespace kalder_test
