// kdev sym: the steps of a symbol file, as the symbol lists read them.
#include "tools/kdev/kdev_sym.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>

#include "interface/sym.h"
#include "plat/files.h"
#include "tools/kdev/kdev_files.h"

namespace {

// Bytes are appended in 4096-byte chunks until the read returns 0 or less. The result is true only
// for a clean end (n == 0), so a failed read returns false even after some bytes were appended;
// the file is closed either way.
bool read_whole(const char *path, std::vector<uint8_t> *bytes)
{
    const int fd = PLAT_Open(path, O_RDONLY);
    if (fd < 0) {
        return false;
    }
    uint8_t chunk[4096];
    int32_t n;
    while ((n = PLAT_Read(fd, chunk, sizeof chunk)) > 0) {
        bytes->insert(bytes->end(), chunk, chunk + n);
    }
    PLAT_Close(fd);
    return n == 0;
}

std::string describe_id(uint8_t id)
{
    // An id with the SYM_HIDDEN bit set prints as its raw number in brackets, and no word is
    // looked up for it.
    if ((id & SYM_HIDDEN) != 0) {
        std::string out = "[";
        out += std::to_string(id);
        out += ']';
        return out;
    }
    // Ids past the word table print with a "?" instead of indexing SYM_Words.
    if (id >= SYM_WORD_COUNT) {
        return std::to_string(id) + "?";
    }
    // A known id prints as its number, a colon and its word's text.
    std::string out = std::to_string(id);
    out += ':';
    out += SYM_Words[id].text;
    return out;
}

} // namespace

int KdevSym(const char *path)
{
    if (!KdevFileFound(path)) {
        return 1;
    }
    std::vector<uint8_t> bytes;
    if (!read_whole(path, &bytes)) {
        std::fprintf(stderr, "kdev sym: cannot read %s\n", path);
        return 1;
    }
    const uint32_t size = uint32_t(bytes.size());
    std::printf("%s: %u bytes\n", path, unsigned(size));
    std::printf("%5s %6s %6s %4s  %s\n", "step", "offset", "length", "kind", "ids / text");
    uint32_t offset = 0;
    // k counts the steps decoded so far; the loop ends only through one of the breaks.
    for (int32_t k = 0;; k++) {
        SYM_Step step{};
        if (offset >= size) {
            std::printf("end of the data at offset %u: the walk stops after %d steps\n", unsigned(offset), k);
            break;
        }
        if (!SYM_StepAt(bytes.data(), size, offset, &step)) {
            // When SYM_StepAt refuses a step, the reason is worked out again here from the raw
            // bytes. The byte at offset is read as the length and the byte at offset+2 as the id
            // count. The checks run in order: fewer than 3 bytes left, then a zero length, then an
            // overrun. That order makes the offset+2 read stay inside the data.
            if (size - offset < 3) {
                std::printf("offset %u: %u bytes left, short of a step: the walk stops\n", unsigned(offset),
                            unsigned(size - offset));
            } else if (bytes[offset] == 0) {
                std::printf("offset %u: a length byte of 0: the walk stops\n", unsigned(offset));
            } else {
                std::printf("offset %u: the step (length %u, %u ids) runs past its length or the data: the walk stops\n",
                            unsigned(offset), unsigned(bytes[offset]), unsigned(bytes[offset + 2]));
            }
            break;
        }
        std::string ids;
        for (int32_t i = 0; i < step.id_count; i++) {
            if (i > 0) {
                ids += ' ';
            }
            ids += describe_id(step.ids[i]);
        }
        std::printf("%5d %6u %6u %4s  %s\n", k, unsigned(offset), unsigned(step.length),
                    step.kind == 0 ? "key" : "said", ids.c_str());
        // The precision argument bounds the text, so it need not end in a NUL.
        std::printf("%5s %6s %6s %4s  \"%.*s\"\n", "", "", "", "", int(step.text_length),
                    reinterpret_cast<const char *>(step.text));
        // The next step starts at this step's own length past the current offset.
        offset += step.length;
    }
    return 0;
}
