// Pack writer: header, data and 267-byte directory records, laid out as the pack reader expects.
#include "tests/support/pack_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kalder_test {

// Writes in host byte order; the caller must already have made room for the four bytes.
static void put_u32(std::vector<uint8_t> &image, size_t at, uint32_t value)
{
    std::memcpy(image.data() + at, &value, 4);
}

std::vector<uint8_t> PackImage(const std::vector<PackWriterEntry> &entries, const PackWriterOptions &options)
{
    // Each record holds 259 name bytes, then a 4-byte offset at 259 and a 4-byte size at 263.
    const size_t record = 267;
    size_t directory_size = entries.size() * record;
    // With the directory first, its room is made with the header; otherwise it follows the data.
    std::vector<uint8_t> image(16 + (options.directory_first ? directory_size : 0), 0);
    // A magic shorter than four bytes leaves the rest zero; a longer one is cut.
    std::memcpy(image.data(), options.magic.data(), std::min<size_t>(options.magic.size(), 4));
    size_t directory = options.directory_first ? 16 : 0;
    std::vector<uint32_t> offsets;
    for (const PackWriterEntry &e : entries) {
        // With an explicit offset nothing is laid out and e.bytes is not written, though its size
        // still fills the record unless size is given.
        if (e.offset >= 0) {
            offsets.push_back(uint32_t(e.offset));
            continue;
        }
        // Data starts where the image ends: with two entries and the directory first, the first
        // entry's data is at 16 + 534 = 550.
        offsets.push_back(uint32_t(image.size()));
        image.insert(image.end(), e.bytes.begin(), e.bytes.end());
    }
    if (!options.directory_first) {
        directory = image.size();
        image.resize(image.size() + directory_size, 0);
    }
    for (size_t i = 0; i < entries.size(); i++) {
        const PackWriterEntry &e = entries[i];
        std::string name = e.name;
        if (options.upper_names) {
            for (char &c : name) {
                // Only ASCII a to z are changed.
                c = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
            }
        }
        size_t at = directory + i * record;
        std::memcpy(image.data() + at, name.data(), std::min<size_t>(name.size(), 259));
        put_u32(image, at + 259, offsets[i]);
        put_u32(image, at + 263, uint32_t(e.size >= 0 ? e.size : int64_t(e.bytes.size())));
    }
    // The overrides let a test write a header that disagrees with the actual layout.
    put_u32(image, 8, uint32_t(options.directory_offset >= 0 ? options.directory_offset : int64_t(directory)));
    put_u32(image, 12, uint32_t(options.count >= 0 ? options.count : int64_t(entries.size())));
    // A cut at or past the end leaves the image whole.
    if (options.truncate_at >= 0 && size_t(options.truncate_at) < image.size()) {
        image.resize(size_t(options.truncate_at));
    }
    return image;
}

bool WriteHostFile(const std::string &host_path, const std::vector<uint8_t> &bytes)
{
    std::FILE *out = std::fopen(host_path.c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    // An empty file skips fwrite, and a failed close also makes the result false.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && ok;
}

std::vector<uint8_t> ReadHostFile(const std::string &host_path)
{
    std::vector<uint8_t> bytes;
    std::FILE *in = std::fopen(host_path.c_str(), "rb");
    if (in == nullptr) {
        return bytes;
    }
    uint8_t block[4096];
    // Reads 4096-byte blocks until fread returns 0, whether at the end of the file or on an error.
    for (size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) {
        bytes.insert(bytes.end(), block, block + n);
    }
    std::fclose(in);
    return bytes;
}

bool WritePack(const std::string &host_path, const std::vector<PackWriterEntry> &entries,
               const PackWriterOptions &options)
{
    return WriteHostFile(host_path, PackImage(entries, options));
}

} // namespace kalder_test
