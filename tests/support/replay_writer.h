// Replay files for the tests, the fuzz seeds and the demo: records as the recorder writes them, any
// count word, and files cut short.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kalder_test {

class ReplayFileBuilder {
public:
    // Appends a 112-byte record; the reserved words are 0.
    ReplayFileBuilder &Record(const int32_t controls[11], const int32_t angles[6], int32_t mode, int32_t anim, double x,
                              double y, double z, int32_t repeat);
    // The count word written instead of the number of records.
    ReplayFileBuilder &Count(int32_t n);
    // The file cut to that many bytes.
    ReplayFileBuilder &Truncate(size_t bytes);
    std::vector<uint8_t> Bytes() const;

private:
    std::vector<uint8_t> records_;
    int32_t records_count_ = 0;
    bool count_set_ = false;
    int32_t count_ = 0;
    bool truncated_ = false;
    size_t size_ = 0;
};

// Writes the bytes as "<installFolder>/data/replay.bin" (the host folder of the installation); false
// when it cannot.
bool WriteReplayFile(const std::string &installFolder, const std::vector<uint8_t> &bytes);

} // namespace kalder_test
