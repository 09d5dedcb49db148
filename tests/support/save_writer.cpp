// Save-game files built field by field at their offsets.
#include "tests/support/save_writer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/support/rgb565.h"
#include "tests/support/testcard.h"
#include "tests/support/le_bytes.h"

namespace fs = std::filesystem;

namespace kalder_test {

namespace {

// Ten slots in columns: 22-byte names fill 0..219, then one 4-byte word per slot for the locked
// flags at 220, stamps at 260 and file numbers at 300, ending at 340.
constexpr size_t TableSize = 340, TableNames = 0, Locked = 220, Stamps = 260, Numbers = 300;
// A ring record is 32 entries of 40 bytes (1280) plus a 16-byte name, 1296 in all; eight of them
// end at 10368 where the cursor sits, then 32 project bytes to 10404, two gauges, the inventory
// image up to 11364 and two 3-word hand tables ending at 11388.
constexpr size_t GameSize = 11388, Record = 1296, Entry = 40, RingName = 1280, Cursor = 10368, Project = 10372,
                 Life = 10404, Gauge = 10408, Inventory = 10412, HandSets = 11364, HandSprites = 11376;

void resize(std::vector<uint8_t> &bytes, const std::optional<size_t> &size)
{
    if (size) {
        bytes.resize(*size, 0xEE);
    }
}


bool write_file(const fs::path &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace

std::vector<uint8_t> SlotTableWriter::Bytes() const
{
    std::vector<uint8_t> out(TableSize, 0);
    for (size_t i = 0; i < slots.size(); i++) {
        const SlotEntry &slot = slots[i];
        // Slot i's name starts at 22 i; the table is zeroed first, so a shorter name keeps NUL
        // bytes after it.
        std::memcpy(out.data() + TableNames + 22 * i, slot.name.data(), std::min<size_t>(slot.name.size(), 22));
        PutAt(out, Locked + 4 * i, slot.locked);
        PutAt(out, Stamps + 4 * i, slot.stamp);
        PutAt(out, Numbers + 4 * i, slot.file_number);
    }
    resize(out, size);
    return out;
}

std::vector<uint8_t> GameFileWriter::Bytes() const
{
    std::vector<uint8_t> out(GameSize, 0);
    for (size_t r = 0; r < ring.size(); r++) {
        // Entry e of record r starts at 1296 r + 40 e: three doubles, life at 24, gauge at 28,
        // heading at 32, and bytes 36..39 left unset.
        const size_t at = Record * r;
        for (size_t e = 0; e < 32; e++) {
            const RingEntry &entry = ring[r].entries[e];
            const size_t place = at + Entry * e;
            for (size_t i = 0; i < 3; i++) {
                PutAt(out, place + 8 * i, entry.position[i]);
            }
            PutAt(out, place + 24, entry.life);
            PutAt(out, place + 28, entry.second_gauge);
            PutAt(out, place + 32, entry.heading);
        }
        std::memcpy(out.data() + at + RingName, ring[r].name.data(), std::min<size_t>(ring[r].name.size(), 16));
    }
    PutAt(out, Cursor, cursor);
    std::memcpy(out.data() + Project, project.data(), std::min<size_t>(project.size(), 32));
    PutAt(out, Life, life);
    PutAt(out, Gauge, second_gauge);
    // A copy, so the owner word is filled only in the bytes written and only when the caller left
    // it 0.
    InventoryWriter items = inventory;
    if (as_original && items.owner_word == 0) {
        items.owner_word = 0x8056A2C4;
    }
    const std::vector<uint8_t> image = items.Image();
    std::copy(image.begin(), image.end(), out.begin() + Inventory);
    for (size_t k = 0; k < 3; k++) {
        PutAt(out, HandSets + 4 * k, hand_sets[k]);
        PutAt(out, HandSprites + 4 * k, hand_sprites[k]);
    }
    if (as_original) {
        for (size_t at : OriginalOnlyBytes()) {
            if (at >= Inventory && at < Inventory + 4) {
                continue; // the owner word, set above
            }
            // Filler that is never zero: offset 36 gets 0xC0 + 36 = 0xE4, offset 100 gets 0xC0 +
            // 39 = 0xE7, at most 0xFC.
            out[at] = uint8_t(0xC0 + at % 61);
        }
    }
    // Resized after every field, so a cut can drop the hand slots or any later block.
    resize(out, size);
    return out;
}

std::vector<size_t> GameFileWriter::OriginalOnlyBytes() const
{
    std::vector<size_t> at;
    for (size_t r = 0; r < 8; r++) {
        for (size_t e = 0; e < 32; e++) {
            for (size_t b = 36; b < 40; b++) {
                at.push_back(Record * r + Entry * e + b);
            }
        }
    }
    // The name's NUL sits at its size, so filler starts one past it: "Project0" leaves bytes
    // 9..31, 23 of them.
    for (size_t b = project.size() + 1; b < 32; b++) {
        at.push_back(Project + b);
    }
    for (size_t b = 0; b < 4; b++) {
        at.push_back(Inventory + b);
    }
    return at;
}

std::vector<uint8_t> ThumbnailImage(const std::vector<uint16_t> &picture64x64)
{
    std::vector<uint8_t> out(64 * 64 * 2, 0);
    // Low byte first; a short picture leaves the rest zero, and pixels past 4096 are ignored.
    for (size_t i = 0; i < out.size() / 2 && i < picture64x64.size(); i++) {
        out[2 * i] = uint8_t(picture64x64[i] & 0xFF);
        out[2 * i + 1] = uint8_t(picture64x64[i] >> 8);
    }
    return out;
}

std::vector<uint16_t> ScaledCard()
{
    constexpr int W = 320, H = 240;
    std::vector<uint16_t> card(size_t(W) * H);
    DrawTestCard(card.data(), W, H, false);
    std::vector<uint16_t> out(64 * 64);
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            // Nearest pixel: column 5 x, row y * 240 / 64 rounded down, so y = 1 reads row 3 and y
            // = 2 row 7.
            out[size_t(y) * 64 + size_t(x)] = card[size_t(y * H / 64) * W + size_t(x * W / 64)];
        }
    }
    return out;
}

std::vector<uint16_t> DemoThumbnail()
{
    std::vector<uint16_t> out(64 * 64);
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            // A diamond of facets: darker to the lower right, a highlight at the upper left.
            const int dx = x - 32, dy = y - 32;
            const int d = std::abs(dx) + std::abs(dy);
            uint16_t pixel = Rgb565(96 + y, 40, 140 + y);
            if (d < 22) {
                // The shade falls along dx + dy: 230 at the centre, 170 at (42, 42), and 255 once
                // dx + dy is -9 or less.
                const int shade = std::clamp(230 - (dx + dy) * 3, 90, 255);
                pixel = Rgb565(shade, shade / 8, shade / 10);
                if (dx < -2 && dy < -2 && d < 12) {
                    pixel = Rgb565(255, 200, 190);
                }
            }
            out[size_t(y) * 64 + size_t(x)] = pixel;
        }
    }
    return out;
}

SlotTableWriter DemoSlotTable()
{
    SlotTableWriter table;
    table.slots[0] = {"Demo items", 1, 1, 0};
    return table;
}

GameFileWriter DemoGameFile()
{
    GameFileWriter game;
    // "spirit" last, so that the places of the others stay where the first demo save had them.
    game.inventory.items = {{"feu", 1, 1},      {"arc", 2, 2},      {"guerison", 1, 1},
                            {"object01", 1, 1}, {"object02", 3, 1}, {"spirit", 1, 1}};
    // In the list's order index 3 is "object01"; quick slots 0, 1 and 5 are "feu", "arc" and
    // "spirit", whose icons are set below.
    game.inventory.selected = 3;
    game.inventory.quick[0] = 0;
    game.inventory.quick[1] = 1;
    // Key 3 casts the spirit power: the hero's stand-in appears and is steered while the spirit flies.
    game.inventory.quick[2] = 5;
    // The icons of "feu", "arc" and "spirit": set 0, sprites 0, 1 and 7.
    game.hand_sets[0] = 0;
    game.hand_sprites[0] = 0;
    game.hand_sets[1] = 0;
    game.hand_sprites[1] = 1;
    game.hand_sets[2] = 0;
    game.hand_sprites[2] = 7;
    return game;
}

bool WriteDemoSave(const std::string &install_host)
{
    const fs::path folder = fs::path(install_host) / "DATA" / "GAME";
    std::error_code error;
    fs::create_directories(folder, error);
    // Names are compared in lower case, so a GAME.DAT counts as well; an unreadable folder gives
    // an empty loop.
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (name == "game.dat") {
            return true;
        }
    }
    // The table is written last and only after both others succeed, so a failed run leaves no
    // game.dat and the next call writes all three again.
    return write_file(folder / "game0.dat", DemoGameFile().Bytes()) &&
           write_file(folder / "game0.ico", ThumbnailImage(DemoThumbnail())) &&
           write_file(folder / "game.dat", DemoSlotTable().Bytes());
}

} // namespace kalder_test
