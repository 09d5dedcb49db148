// Seeds of the replay file's harness: each file of the replay tests' reading table, and a recording of
// packed frames in several animations.
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/replay_writer.h"

namespace fs = std::filesystem;

namespace {

// Any earlier file of that name is truncated; the stream's state after the write is the result, so
// a file that would not open also gives false.
bool write(const fs::path &dir, const std::string &name, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace

bool WriteReplaySeeds(const char *folder)
{
    using kalder_test::ReplayFileBuilder;
    const fs::path dir = fs::path(folder) / "replay_file";
    std::error_code error;
    // The error_code form does not throw, so a folder that could not be made shows up as failed
    // writes instead.
    fs::create_directories(dir, error);
    const int32_t none[11] = {};
    const int32_t angles[6] = {100, 2, 0, 0, -30, 1};
    ReplayFileBuilder walk;
    for (int32_t k = 0; k < 40; k++) {
        int32_t controls[11] = {};
        // One control word per frame, chosen by k % 11, holds 0x05 on odd k and 0x01 on even k: k
        // = 12 sets word 1 to 0x01, and k = 13 sets word 2 to 0x05.
        controls[k % 11] = (k & 1) != 0 ? 0x05 : 0x01;
        // The position grows with k, reaching 390, -78, 7 at k = 39, while the other small
        // arguments cycle through 1..3, 0..4 and 0..3.
        walk.Record(controls, angles, 1 + k % 3, k % 5, k * 10.0, -k * 2.0, 7.0, k % 4);
    }
    ReplayFileBuilder two;
    two.Record(none, angles, 1, 0, 5.0, -6.0, 7.0, 3).Record(none, angles, 1, 0, 8.0, 0.0, 0.0, 0);
    ReplayFileBuilder four;
    for (int i = 0; i < 4; i++) {
        four.Record(none, angles, 1, 0, 5.0, -6.0, 7.0, 0);
    }
    ReplayFileBuilder negative;
    negative.Record(none, angles, 0, 0, 0.0, 0.0, 0.0, 0).Record(none, angles, 0, 0, 0.0, 0.0, 0.0, -1);
    // A position that is no number, in the second record; the same record past the count is not read.
    ReplayFileBuilder not_a_number;
    not_a_number.Record(none, angles, 1, 0, 5.0, -6.0, 7.0, 0)
        .Record(none, angles, 1, 0, 5.0, std::numeric_limits<double>::quiet_NaN(), 7.0, 0);
    ReplayFileBuilder infinite;
    infinite.Record(none, angles, 1, 0, std::numeric_limits<double>::infinity(), 0.0, 0.0, 0);
    const std::vector<uint8_t> three = {1, 0, 0};
    // Files are written in this order, and the && chain stops at the first one that fails; "cut"
    // keeps 4 + 3 × 112 + 56 = 396 bytes of the four-record file.
    return write(dir, "walk", walk.Bytes()) && write(dir, "three-bytes", three) &&
           write(dir, "none", ReplayFileBuilder().Bytes()) && write(dir, "two", two.Bytes()) &&
           write(dir, "minus-five", ReplayFileBuilder(four).Count(-5).Bytes()) &&
           write(dir, "ten-over-four", ReplayFileBuilder(four).Count(10).Bytes()) &&
           write(dir, "cut", ReplayFileBuilder(four).Truncate(4 + 3 * 112 + 56).Bytes()) &&
           write(dir, "negative-repeat", negative.Bytes()) &&
           write(dir, "huge-count", ReplayFileBuilder(two).Count(7000).Bytes()) &&
           write(dir, "nan-position", not_a_number.Bytes()) && write(dir, "infinite-position", infinite.Bytes()) &&
           write(dir, "nan-past-the-count", ReplayFileBuilder(not_a_number).Count(1).Bytes());
}
