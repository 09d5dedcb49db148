// Fuzzes the particle field over its parameters from outside (kalder.dat): the input gives the 160 bytes
// of the project record from offset 328 (the field's words, its birth count, gain and on switch among
// them), a follow flag, then for each of 200 ticks a time factor (0.0 to 30.0) and the hero's step along
// x and z. On the triggers' small level the level load starts the field, then each tick sets the hero's
// attractor and runs the field.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/game_frame.h"
#include "fuzz/demo_harness.h"
#include "plat/test.h"
#include "tests/support/level_writer.h"
#include "tests/support/trigger_level.h"
#include "world/actor.h"
#include "world/ptc.h"

namespace {

constexpr size_t Param_Bytes = 160;
constexpr size_t Header = Param_Bytes + 1;
constexpr size_t Ticks = 200;
constexpr size_t Tick_Bytes = 3;

} // namespace

// The level is started before the first input, so that its start-up does not count against the first
// input's time limit.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kalder_fuzz::TheTriggerLevel();
    PART_Create(PART_MAX, 2, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kalder_test::TriggerLevel &level = kalder_fuzz::TheTriggerLevel();
    if (PART_Pool == nullptr) {
        PART_Create(PART_MAX, 2, 1);
    }
    std::vector<uint8_t> in(data, data + size);
    in.resize(size > Header ? size : Header, 0);
    std::vector<uint8_t> record = kalder_fuzz::TriggerLevelBytes();
    std::memcpy(record.data() + kalder_test::level::kParticleParams, in.data(), Param_Bytes);
    GAME_TimeFactor = 1.0;
    GAME_Paused = 0;
    try {
        level.Load(record);
        ActorRecord *hero = kalder_test::TriggerLevel::Hero();
        if (in[Param_Bytes] & 1) {
            PART_SetFollowActor(hero);
        }
        double x = hero->position[0], z = hero->position[2];
        for (size_t t = 0; t < Ticks; t++) {
            const size_t at = Header + Tick_Bytes * t;
            if (at + Tick_Bytes <= in.size()) {
                GAME_TimeFactor = double(in[at]) * 30.0 / 255.0;
                x += double(int8_t(in[at + 1])) * 8.0;
                z += double(int8_t(in[at + 2])) * 8.0;
            }
            kalder_test::TriggerLevel::Place(hero, x, hero->position[1], z);
            PART_SetAttractor(hero, 0, 4);
            PART_Update();
        }
    } catch (const test::ExitCalled &) {
    }
    PART_SetFollowActor(nullptr);
    GAME_TimeFactor = 1.0;
    return 0;
}
