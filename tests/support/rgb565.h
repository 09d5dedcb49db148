// The 16-bit 5-6-5 colour of an 8-bit red, green and blue, as the fixtures paint their pictures.
#pragma once

#include <cstdint>

namespace kalder_test {

inline uint16_t Rgb565(int r, int g, int b) { return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); }

} // namespace kalder_test
