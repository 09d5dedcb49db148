// Writes scene streams from their layout (see dsn_writer.h).
#include "tests/support/dsn_writer.h"

#include <cstring>
#include <fstream>
#include <random>

#include "tests/support/lz_packer.h"
#include "tests/support/le_bytes.h"

namespace kalder_test {

namespace {

// Where each part's texels sit inside an 8 x 8 cell, in the order the parts are stored.
constexpr uint8_t Origins[64][2] = {
    {0, 0}, {4, 0}, {0, 4}, {4, 4}, {2, 0}, {6, 0}, {2, 4}, {6, 4},
    {0, 2}, {4, 2}, {0, 6}, {4, 6}, {2, 2}, {6, 2}, {2, 6}, {6, 6},
    {1, 0}, {5, 0}, {1, 4}, {5, 4}, {3, 0}, {7, 0}, {3, 4}, {7, 4},
    {1, 2}, {5, 2}, {1, 6}, {5, 6}, {3, 2}, {7, 2}, {3, 6}, {7, 6},
    {0, 1}, {4, 1}, {0, 5}, {4, 5}, {2, 1}, {6, 1}, {2, 5}, {6, 5},
    {0, 3}, {4, 3}, {0, 7}, {4, 7}, {2, 3}, {6, 3}, {2, 7}, {6, 7},
    {1, 1}, {5, 1}, {1, 5}, {5, 5}, {3, 1}, {7, 1}, {3, 5}, {7, 5},
    {1, 3}, {5, 3}, {1, 7}, {5, 7}, {3, 3}, {7, 3}, {3, 7}, {7, 7},
};

// Compresses a whole buffer with LzPack; only the model and collision blocks go through it.
std::vector<uint8_t> Pack(const std::vector<uint8_t> &data) { return LzPack(data.data(), data.size()); }

} // namespace

// Drops the first 8 bytes of a file image; a file of 8 bytes or fewer gives an empty vector, and a
// 12-byte file gives its last 4 bytes.
std::vector<uint8_t> DsnImage(const std::vector<uint8_t> &file)
{
    return file.size() > 8 ? std::vector<uint8_t>(file.begin() + 8, file.end()) : std::vector<uint8_t>{};
}

// The map record is the image cut or zero-padded to exactly 20 bytes, the same fixed size Bytes
// pads every map's record to.
std::vector<uint8_t> DsnMapRecord(const std::vector<uint8_t> &materialFile)
{
    std::vector<uint8_t> image = DsnImage(materialFile);
    image.resize(20);
    return image;
}

// Samples a 32 x 32 tile: texel (u, v) comes from column Origins[part][0] + 8u and row
// Origins[part][1] + 8v of a 256-wide picture, so each tile takes one texel from each 8 x 8 cell;
// the picture needs at least 65536 bytes, since the largest index is 255 * 256 + 255.
std::vector<uint8_t> DsnPart(const std::vector<uint8_t> &picture, int part)
{
    std::vector<uint8_t> tile(1024);
    for (int v = 0; v < 32; v++) {
        for (int u = 0; u < 32; u++) {
            tile[size_t(v * 32 + u)] = picture[size_t((Origins[part][1] + 8 * v) * 256 + Origins[part][0] + 8 * u)];
        }
    }
    return tile;
}

// Values wrap through uint8_t. For x = 9, y = 0, seed 0: cell 1, (1 ^ 0) + 37 * 8 = 297, stored as
// 41.
std::vector<uint8_t> DsnTestPicture(uint32_t seed)
{
    std::vector<uint8_t> picture(65536);
    for (int y = 0; y < 256; y++) {
        for (int x = 0; x < 256; x++) {
            const uint32_t cell = uint32_t((y >> 3) * 32 + (x >> 3));
            picture[size_t(y * 256 + x)] = uint8_t(((x & 7) ^ ((y & 7) * 7)) + (cell * 37 + seed * 11) * 8);
        }
    }
    return picture;
}

// Builds a 4-byte magic, byte4 and a 32-bit header, then blocks in order: tables (type 0), model
// (1), collision (2), palettes (3) and 64 part blocks (4). Each block is a type byte, a 32-bit
// length that counts its 5-byte prefix, then data; the fault fields pick blocks by that build
// index.
std::vector<uint8_t> DsnWriter::Bytes() const
{
    const size_t m = maps.size();
    // Blocks: type and data, in file order.
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> blocks;
    std::vector<uint8_t> tables;
    // A negative count writes the real map count; otherwise count is written as given, low byte
    // first, even when it disagrees with the maps that follow.
    const uint16_t written = uint16_t(count >= 0 ? count : int32_t(m));
    tables.push_back(uint8_t(written));
    tables.push_back(uint8_t(written >> 8));
    for (const DsnMap &map : maps) {
        // Names take exactly 11 bytes: shorter ones are zero-padded, longer ones cut.
        char name[11] = {};
        std::memcpy(name, map.name.data(), std::min<size_t>(11, map.name.size()));
        tables.insert(tables.end(), name, name + 11);
    }
    for (const DsnMap &map : maps) {
        std::vector<uint8_t> record = map.record;
        record.resize(20);
        tables.insert(tables.end(), record.begin(), record.end());
    }
    blocks.push_back({0, tables});
    // A non-empty model_raw goes in verbatim instead of the packed model image.
    blocks.push_back({1, model_raw.empty() ? Pack(DsnImage(model)) : model_raw});
    blocks.push_back({2, Pack(DsnImage(collision))});
    std::vector<uint8_t> palettes;
    for (const DsnMap &map : maps) {
        // Each map gives 256 32-bit entries, its palette value shifted left 16; entries past the
        // palette's end are 0.
        for (int i = 0; i < 256; i++) {
            Append32(palettes, int32_t(uint32_t(i < int(map.palette.size()) ? map.palette[size_t(i)] : 0) << 16));
        }
    }
    blocks.push_back({3, palettes});
    // One block per part, each holding that part's 1024-byte tile from every map in map order.
    for (int p = 0; p < 64; p++) {
        std::vector<uint8_t> parts;
        for (const DsnMap &map : maps) {
            const std::vector<uint8_t> tile = DsnPart(map.picture, p);
            parts.insert(parts.end(), tile.begin(), tile.end());
        }
        blocks.push_back({4, parts});
    }

    std::vector<std::vector<uint8_t>> encoded;
    // A fixed seed, so the corrupted block's bytes are the same on each call.
    std::mt19937 random(77);
    for (size_t b = 0; b < blocks.size(); b++) {
        auto [type, data] = blocks[b];
        if (int32_t(b) == raw_block) {
            for (uint8_t &byte : data) {
                byte = uint8_t(random());
            }
        }
        std::vector<uint8_t> out;
        out.push_back(int32_t(b) == retype_block ? uint8_t(new_type) : type);
        Append32(out, int32_t(b) == relength_block ? new_length : int32_t(data.size() + 5));
        out.insert(out.end(), data.begin(), data.end());
        encoded.push_back(out);
    }
    // Lengths are already set, so a swap only moves blocks; drop_block and repeat_block then act
    // on positions in the swapped order.
    if (swap_a >= 0 && swap_b >= 0) {
        std::swap(encoded[size_t(swap_a)], encoded[size_t(swap_b)]);
    }

    std::vector<uint8_t> file(magic.begin(), magic.end());
    // A magic shorter than 4 bytes is zero-padded, a longer one cut to 4.
    file.resize(4, 0);
    file.push_back(byte4);
    Append32(file, header);
    for (size_t b = 0; b < encoded.size(); b++) {
        if (int32_t(b) == drop_block) {
            continue;
        }
        for (int k = int32_t(b) == repeat_block ? 2 : 1; k > 0; k--) {
            file.insert(file.end(), encoded[b].begin(), encoded[b].end());
        }
    }
    file.insert(file.end(), appended.begin(), appended.end());
    // The cut comes last, after the appended bytes; any cut_at at or past the size leaves the file
    // whole.
    if (cut_at < file.size()) {
        file.resize(cut_at);
    }
    return file;
}

// Truncates any existing file; true only when the stream is still good after the write.
bool DsnWriter::WriteTo(const std::string &hostPath) const
{
    const std::vector<uint8_t> bytes = Bytes();
    std::ofstream out(hostPath, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace kalder_test
