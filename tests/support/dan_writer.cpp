// Writes containers from their layout (see dan_writer.h).
#include "tests/support/dan_writer.h"

#include <cstring>
#include <fstream>
#include <random>

#include "tests/support/dsn_writer.h"
#include "tests/support/lz_packer.h"
#include "tests/support/le_bytes.h"

namespace kalder_test {

namespace {

// Writes the name into a zero-filled field of `field` bytes, upper-casing only a to z; a longer
// name is cut to the field, a shorter one padded with zeros.
void PutName(std::vector<uint8_t> &out, const std::string &name, size_t field)
{
    std::vector<uint8_t> bytes(field, 0);
    for (size_t i = 0; i < name.size() && i < field; i++) {
        const char c = name[i];
        bytes[i] = uint8_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
}

} // namespace

// The header takes 9 bytes (4 magic, 1 byte, 4 header), the table block's type and length 5 more,
// then the map count 2, each map name 11 and the anim count 2: with two maps, 18 + 22 = 40.
size_t DanWriter::AnimNamesAt() const { return 18 + 11 * maps.size(); }

std::vector<size_t> DanWriter::BlockOffsets() const
{
    std::vector<size_t> offsets;
    const std::vector<uint8_t> bytes = [this] {
        // A copy without cut_at gives the offsets of the whole file, even when Bytes cuts it
        // short.
        DanWriter whole = *this;
        whole.cut_at = SIZE_MAX;
        return whole.Bytes();
    }();
    size_t at = AnimNamesAt() + 13 * anims.size();
    while (at + 5 <= bytes.size()) {
        offsets.push_back(at);
        int32_t length;
        std::memcpy(&length, bytes.data() + at + 1, 4);
        // A length under 5 is stepped as 5, so a relengthed block of 0 or less cannot stall the
        // walk, which ends once fewer than 5 bytes remain.
        at += size_t(length < 5 ? 5 : length);
    }
    return offsets;
}

std::vector<uint8_t> DanWriter::Bytes() const
{
    std::vector<uint8_t> file(magic.begin(), magic.end());
    file.resize(4, 0);
    file.push_back(byte4);
    Append32(file, header);
    const size_t tablesLength = 2 + 11 * maps.size() + 2 + 13 * anims.size();
    file.push_back(tables_type);
    // The length counts the block's own type byte and length field: with one map and two
    // animations, 2 + 11 + 2 + 26 + 5 = 46.
    Append32(file, int32_t(tablesLength + 5));
    // A map_count of 0 or more is written in place of the real count, so the count can disagree
    // with the names that follow.
    Append16(file, uint16_t(map_count >= 0 ? map_count : int32_t(maps.size())));
    for (const DanEntry &map : maps) {
        PutName(file, map.name, 11);
    }
    Append16(file, uint16_t(anim_count >= 0 ? anim_count : int32_t(anims.size())));
    for (const DanEntry &anim : anims) {
        PutName(file, anim.name, 13);
    }
    std::vector<std::pair<uint8_t, const std::vector<uint8_t> *>> blocks = {{1, &model}};
    for (const DanEntry &map : maps) {
        blocks.push_back({2, &map.file});
    }
    for (const DanEntry &anim : anims) {
        blocks.push_back({3, &anim.file});
    }
    // One fixed seed, created before the loop, makes the scrambled block the same bytes on every
    // run.
    std::mt19937 random(99);
    // Indices count the model as 0, then the maps, then the animations; raw_block, pad_block,
    // retype_block and relength_block pick a block by this index.
    for (size_t b = 0; b < blocks.size(); b++) {
        const std::vector<uint8_t> image = DsnImage(*blocks[b].second);
        std::vector<uint8_t> packed = LzPack(image.data(), image.size());
        if (int32_t(b) == raw_block) {
            for (uint8_t &byte : packed) {
                byte = uint8_t(random());
            }
        }
        if (int32_t(b) == pad_block && packed.size() < pad_to) {
            packed.resize(pad_to, 0);
        }
        file.push_back(int32_t(b) == retype_block ? uint8_t(new_type) : blocks[b].first);
        Append32(file, int32_t(b) == relength_block ? new_length : int32_t(packed.size() + 5));
        file.insert(file.end(), packed.begin(), packed.end());
    }
    if (cut_at < file.size()) {
        file.resize(cut_at);
    }
    return file;
}

bool DanWriter::WriteTo(const std::string &hostPath) const
{
    const std::vector<uint8_t> bytes = Bytes();
    std::ofstream out(hostPath, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace kalder_test
