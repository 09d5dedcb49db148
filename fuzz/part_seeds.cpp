// The particle field's seeds: the demo's field, each mode, the shift counts at their ends, birth counts
// past the field, of 0 and below, and extreme corners and forces.
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/demo_level.h"
#include "tests/support/level_writer.h"
#include "tests/support/pack_writer.h"

namespace fs = std::filesystem;

namespace {

namespace level = kalder_test::level;

// The field's 160 bytes, the follow flag, and 200 ticks at factor 1.05 walking toward the box and back.
std::vector<uint8_t> Input(const kalder_test::ParticleSource &f, bool follow)
{
    // The record is built whole so the field's words sit where the harness copies them back, at
    // kParticleParams; only those 160 bytes are kept.
    const std::vector<uint8_t> record = kalder_test::LevelRecordBuilder().Particles(f).Bytes();
    std::vector<uint8_t> in(record.begin() + long(level::kParticleParams), record.begin() + long(level::kParticleParams + 160));
    // The harness tests only the low bit of this byte, so 1 turns following on and 0 leaves it
    // off.
    in.push_back(follow ? 1 : 0);
    for (int t = 0; t < 200; t++) {
        in.push_back(9); // 9 x 30 / 255: about 1.06
        // uint8_t(-4) is stored as 252 and read back as int8_t -4; times 8 that moves x by -32 and
        // z by +48 each tick for 100 ticks, then the reverse, so the hero ends where it began.
        in.push_back(uint8_t(t < 100 ? -4 : 4));
        in.push_back(uint8_t(t < 100 ? 6 : -6));
    }
    return in;
}

} // namespace

bool WritePartSeeds(const char *folder)
{
    const fs::path dir = fs::path(folder) / "part";
    fs::create_directories(dir);
    using kalder_test::ParticleSource;
    const ParticleSource demo = kalder_test::DemoParticleField();
    std::vector<std::pair<std::string, ParticleSource>> seeds = {{"demo", demo}};
    for (int32_t mode = 1; mode <= 3; mode++) {
        ParticleSource f = demo;
        f.mode = mode;
        f.attractor1[3] = 64;
        seeds.emplace_back("mode" + std::to_string(mode), f);
    }
    const struct {
        const char *name;
        int32_t shift;
    } shifts[] = {{"shift0", 0}, {"shift31", 31}, {"shift-1", -1}, {"shift40", 40}};
    for (const auto &s : shifts) {
        ParticleSource f = demo;
        f.spawn_shift = f.jitter_shift = f.life_jitter = s.shift;
        seeds.emplace_back(s.name, f);
    }
    for (int32_t births : {200, -5, 0}) {
        ParticleSource f = demo;
        f.birth_count = births;
        // std::to_string keeps the sign, so the names come out as births200, births-5 and births0.
        seeds.emplace_back("births" + std::to_string(births), f);
    }
    ParticleSource extreme = demo;
    for (int i = 0; i < 3; i++) {
        // Each pair takes opposite limits, so a difference between them does not fit in 32 bits.
        extreme.corner_a[i] = INT32_MIN;
        extreme.point_b[i] = INT32_MAX;
        extreme.vel_a[i] = INT32_MAX;
        extreme.vel_b[i] = INT32_MIN;
        extreme.force[i] = INT32_MAX;
        extreme.attractor1[i] = INT32_MIN;
    }
    extreme.attractor1[3] = INT32_MIN;
    extreme.attractor2[3] = INT32_MAX;
    extreme.mode = 3;
    extreme.decay = INT32_MIN;
    extreme.life_a = INT32_MAX;
    extreme.life_b = INT32_MIN;
    extreme.gain = INT32_MAX;
    seeds.emplace_back("extreme", extreme);
    // With &&, the first failed write stops every later one from being tried, and the function
    // returns false.
    bool ok = true;
    for (const auto &[name, f] : seeds) {
        ok = ok && kalder_test::WriteHostFile((dir / name).string(), Input(f, false));
    }
    ok = ok && kalder_test::WriteHostFile((dir / "follow").string(), Input(demo, true));
    return ok;
}
