// Seeds of the ripple's file harness: the demo's menu picture, a short picture and a header alone
// (first byte 0), and height maps of 800 bytes, of 800 + 64,000 and longer (first byte 1).
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/demo_level.h"
#include "tests/support/pack_writer.h"
#include "tests/support/tga.h"

namespace fs = std::filesystem;

bool WriteRipSeeds(const char *folder)
{
    const fs::path dir = fs::path(folder) / "rip_tga";
    fs::create_directories(dir);
    const std::vector<uint8_t> tga = kalder_test::Tga16Image(640, 480, kalder_test::DemoMenuPicture(), true);
    auto with = [](uint8_t choice, const std::vector<uint8_t> &bytes, size_t length) {
        std::vector<uint8_t> out{choice};
        out.insert(out.end(), bytes.begin(), bytes.begin() + long(std::min(length, bytes.size())));
        return out;
    };
    std::vector<uint8_t> heights(800 + 64000 + 500);
    for (size_t i = 0; i < heights.size(); i++) {
        heights[i] = uint8_t(i < 800 ? 0xEE : (i * 37) >> 4);
    }
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds = {
        {"picture", with(0, tga, tga.size())},
        {"short", with(0, tga, 18 + 4001)},
        {"header", with(0, tga, 18)},
        {"heights-skip", with(1, heights, 800)},
        {"heights", with(1, heights, 800 + 64000)},
        {"heights-long", with(1, heights, heights.size())},
    };
    bool ok = true;
    for (const auto &[name, bytes] : seeds) {
        ok = ok && kalder_test::WriteHostFile((dir / name).string(), bytes);
    }
    return ok;
}
