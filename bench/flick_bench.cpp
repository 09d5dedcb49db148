// The flickering lights on the demo level: µs per TEX_MoveLights with four lights (the hero's jittering),
// per attach and detach of a light over 30 AI-driven characters, and the Project0 frame looking at the
// lantern and the creature with the lantern's light and without it (the difference is what the light
// costs the pipeline). No peer for this game logic; beside game_bench's tick.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/scr.h"
#include "tests/support/demo_level.h"
#include "tests/support/flick_pictures.h"
#include "tests/support/level_start.h"
#include "tests/support/screen_target.h"
#include "tests/support/temp_drives.h"
#include "world/actor.h"
#include "world/flick.h"
#include "world/screen.h"

namespace {

// The demo installation with Project0 loaded, its creature put at its spawn point by the lantern, and
// the root camera looking at both.
struct DemoLevel {
    kalder_test::TempDrives drives{"CD"};
    kalder_test::ScreenTarget screen{640, 480};
    ActorRecord *creature = nullptr;

    DemoLevel()
    {
        kalder_test::DemoOptions options;
        options.lantern = true;
        if (!kalder_test::WriteDemoInstallation(drives, options)) {
            std::fprintf(stderr, "flick_bench: cannot write the demo installation\n");
            std::exit(1);
        }
        kalder_test::StartDemoLevel();
        using namespace kalder_test::demo;
        creature = kalder_test::PutDemoCreature(kSpawnPoint[0], kSpawnPoint[1], kSpawnPoint[2]);
        if (creature == nullptr || FLICK_LightsCreated == 0) {
            std::fprintf(stderr, "flick_bench: the demo level has no creature or no lantern light\n");
            std::exit(1);
        }
        kalder_test::LookAtLantern();
    }
};

DemoLevel &Level()
{
    static DemoLevel level;
    return level;
}

void BM_MoveLights(benchmark::State &state)
{
    DemoLevel &level = Level();
    // Three more carriers beside the lantern: the hero (the one that jitters), the scene and the creature.
    ActorRecord *carriers[3] = {&ACTOR_Slots[ACTOR_HERO], &ACTOR_Slots[ACTOR_SCENE], level.creature};
    for (ActorRecord *a : carriers) {
        a->flags[3] |= ACTOR_F3_TINTED;
        FLICK_Create(a, 1, 2000);
    }
    for (auto _ : state) {
        TEX_MoveLights();
    }
    for (ActorRecord *a : carriers) {
        FLICK_Remove(a);
        a->flags[3] &= uint8_t(~ACTOR_F3_TINTED);
    }
}
BENCHMARK(BM_MoveLights)->Name("flick/move-four-lights")->Unit(benchmark::kMicrosecond);

void BM_AttachAll(benchmark::State &state)
{
    DemoLevel &level = Level();
    // 30 AI-driven characters: the creature's figure 30 times over in the active list.
    ActorRecord *list[ACTOR_SLOT_COUNT];
    const int32_t count = ACTOR_ActiveCount2;
    std::memcpy(list, ACTOR_ActiveList2, sizeof list);
    for (int32_t i = 0; i < 30; i++) {
        ACTOR_ActiveList2[i] = level.creature;
    }
    ACTOR_ActiveCount2 = 30;
    const int32_t light = FLICK_Slots[0].light;
    for (auto _ : state) {
        FLICK_AttachAll(light);
        FLICK_DetachAll(light);
    }
    std::memcpy(ACTOR_ActiveList2, list, sizeof list);
    ACTOR_ActiveCount2 = count;
}
BENCHMARK(BM_AttachAll)->Name("flick/attach-and-detach-30-characters")->Unit(benchmark::kMicrosecond);

// The frame with the lantern's light on the creature and the floor, and with the light taken off them.
void BM_Frame(benchmark::State &state)
{
    Level();
    const bool lit = state.range(0) != 0;
    const int32_t light = FLICK_Slots[0].light;
    if (!lit) {
        FLICK_DetachAll(light);
    }
    for (auto _ : state) {
        SCR_ComposeFrame();
    }
    if (!lit) {
        FLICK_AttachAll(light);
    }
}
BENCHMARK(BM_Frame)->Name("flick/project0-frame-lantern-lit")->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame)->Name("flick/project0-frame-lights-off")->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
