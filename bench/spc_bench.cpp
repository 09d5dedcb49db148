// The special actors on the triggers' small level: µs for the hero's stand-in made at a project load
// (the clone of the hero's model), µs for a round of taking the flying form and leaving it, and ns for
// the form's per-tick step (the charge and the sway) while the hero is in it. No peer; the game tick of
// game_bench is the figure to set them beside.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "plat/test.h"
#include "tests/support/trigger_level.h"
#include "world/actor.h"
#include "world/spc.h"

namespace {

namespace tl = kalder_test::trigger_level;

struct Bench {
    kalder_test::TriggerLevel level;
    Bench() { Load(); }
    // The level loaded afresh, its second creature taken as the flying form.
    void Load()
    {
        level.Load(kalder_test::TriggerLevelRecord().Bytes());
        ActorRecord *form = kalder_test::TriggerLevel::Actor(tl::kCreature2);
        std::snprintf(form->node_name, sizeof form->node_name, "%s", "f27");
        SPC_FindF27();
    }
};

Bench &Level()
{
    test::SetExitHook(test::ThrowOnExit);
    static Bench bench;
    return bench;
}

void BM_MakeVid(benchmark::State &state)
{
    Bench &bench = Level();
    ActorRecord *hero = kalder_test::TriggerLevel::Hero();
    int64_t made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each copy takes room in the work area: a new load gives it back now and then.
        if (made % 64 == 63) {
            bench.Load();
        }
        if (SPC_Vid != nullptr) {
            ACTOR_InitRecord(SPC_Vid);
        }
        state.ResumeTiming();
        SPC_MakeVid(hero);
        made++;
    }
    if (SPC_Vid == nullptr) {
        state.SkipWithError("no stand-in was made");
    }
}
BENCHMARK(BM_MakeVid)->Name("spc/make-vid")->Unit(benchmark::kMicrosecond);

void BM_CoupleRound(benchmark::State &state)
{
    Level();
    ActorRecord *hero = kalder_test::TriggerLevel::Hero();
    for (auto _ : state) {
        hero->life = 100.0f;
        SPC_CoupleHero();
        SPC_UncoupleHero();
    }
    if (SPC_F27 == nullptr || hero->coupled != nullptr) {
        state.SkipWithError("no form, or the hero stayed in it");
    }
}
BENCHMARK(BM_CoupleRound)->Name("spc/couple-and-uncouple")->Unit(benchmark::kMicrosecond);

void BM_FormTick(benchmark::State &state)
{
    Level();
    ActorRecord *hero = kalder_test::TriggerLevel::Hero();
    hero->life = 100.0f;
    hero->transform_charge = 150.0f;
    SPC_UpdateF27();
    for (auto _ : state) {
        hero->transform_charge = 150.0f;
        SPC_UpdateF27();
        SPC_MoveF27(hero->coupled);
    }
    if (hero->coupled != SPC_F27) {
        state.SkipWithError("the hero is not in the form");
    }
    SPC_UncoupleHero();
}
BENCHMARK(BM_FormTick)->Name("spc/update-and-move-per-tick")->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
