// Replay files written from the file's description: a count, then records of 112 bytes.
#include "tests/support/replay_writer.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace kalder_test {

namespace {

// The vector grows first and the bytes are copied into it: g++ 12's optimiser warns of an overflow in
// its own inlined insert of a few bytes at the end (a false report that -Werror would stop the build on).
template <typename T> void put(std::vector<uint8_t> &out, const T &value)
{
    const size_t at = out.size();
    out.resize(at + sizeof value);
    std::memcpy(out.data() + at, &value, sizeof value);
}

} // namespace

ReplayFileBuilder &ReplayFileBuilder::Record(const int32_t controls[11], const int32_t angles[6], int32_t mode,
                                             int32_t anim, double x, double y, double z, int32_t repeat)
{
    for (int i = 0; i < 11; i++) {
        put(records_, controls[i]);
    }
    for (int i = 0; i < 6; i++) {
        put(records_, angles[i]);
    }
    put(records_, mode);
    put(records_, anim);
    put(records_, int32_t(0));
    put(records_, x);
    put(records_, y);
    put(records_, z);
    put(records_, repeat);
    put(records_, int32_t(0));
    records_count_++;
    return *this;
}

ReplayFileBuilder &ReplayFileBuilder::Count(int32_t n)
{
    count_set_ = true;
    count_ = n;
    return *this;
}

ReplayFileBuilder &ReplayFileBuilder::Truncate(size_t bytes)
{
    truncated_ = true;
    size_ = bytes;
    return *this;
}

std::vector<uint8_t> ReplayFileBuilder::Bytes() const
{
    const int32_t count = count_set_ ? count_ : records_count_;
    std::vector<uint8_t> out(sizeof count + records_.size());
    std::memcpy(out.data(), &count, sizeof count);
    if (!records_.empty()) {
        std::memcpy(out.data() + sizeof count, records_.data(), records_.size());
    }
    if (truncated_ && size_ < out.size()) {
        out.resize(size_);
    }
    return out;
}

bool WriteReplayFile(const std::string &installFolder, const std::vector<uint8_t> &bytes)
{
    const std::filesystem::path folder = std::filesystem::path(installFolder) / "data";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream out(folder / "replay.bin", std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace kalder_test
