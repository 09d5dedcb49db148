// The particle field: ns per particle per tick of PART_Update with 127 live particles in modes 1, 2 and
// 3 on the triggers' small level; then, on the demo's Project1 with its field full, the render of the
// 127 particle nodes facing the camera at 640 x 480 (the level's frame with them and without them, and
// the nodes alone, with the particles a millisecond holds), beside SDL's software renderer filling the
// same projected triangles into a 640 x 480 target texture.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "core/game_frame.h"
#include "core/opt.h"
#include "engine3d/object.h"
#include "engine3d/render.h"
#include "interface/menj.h"
#include "plat/test.h"
#include "tests/support/demo_level.h"
#include "tests/support/level_start.h"
#include "tests/support/screen_target.h"
#include "tests/support/temp_drives.h"
#include "tests/support/trigger_level.h"
#include "world/actor.h"
#include "world/cam.h"
#include "world/game.h"
#include "world/prj.h"
#include "world/ptc.h"
#include "bench/root_nodes.h"
#include "bench/sdl_geometry.h"

namespace {

// A full field that keeps its particles: every one born at the load, long lives, no decay, no births.
struct Field {
    kalder_test::TriggerLevel level;
    explicit Field(int32_t mode)
    {
        kalder_test::ParticleSource f = kalder_test::DemoParticleField();
        f.mode = mode;
        f.birth_count = PART_MAX;
        f.spawn_shift = 31;
        f.decay = 0;
        f.attractor1[3] = 16;
        PART_Create(PART_MAX, 2, 1);
        level.Load(kalder_test::LevelRecordBuilder(kalder_test::TriggerLevelRecord()).Particles(f).Bytes());
        GAME_TimeFactor = 1.0;
    }
};

// The demo installation with Project1 loaded through the game's own project switch, its field run 300
// ticks.
struct Project1 {
    kalder_test::TempDrives drives{"CD"};
    kalder_test::ScreenTarget screen{640, 480};
    bool ready = false;

    Project1()
    {
        if (!kalder_test::WriteDemoInstallation(drives)) {
            return;
        }
        CAM_Init();
        PART_Create(PART_MAX, 2, 1);
        kalder_test::StartDemoLevel();
        char name[32] = "Project1";
        PRJ_Next = PRJ_SwitchTo(name, sizeof name);
        GAME_FadeTimer = 0.001f;
        for (int i = 0; i < 300; i++) {
            GAME_Tick(0);
        }
        ready = PRJ_PendingFlag == 0 && PART_On != 0;
    }
    ~Project1()
    {
        MENJ_Shutdown();
        CAM_Exit();
        kalder_test::StopLevelCore();
    }
};

std::unique_ptr<Field> Small;
std::unique_ptr<Project1> Demo;

void BM_Update(benchmark::State &state, int32_t mode)
{
    test::SetExitHook(test::ThrowOnExit);
    Demo.reset();
    Small.reset();
    Small = std::make_unique<Field>(mode);
    for (auto _ : state) {
        state.PauseTiming();
        PART_SetParams();
        state.ResumeTiming();
        PART_Update();
    }
    state.counters["ns/particle"] = benchmark::Counter(double(state.iterations()) * PART_MAX,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_Update, mode1, 1)->Name("part/update-127-mode1");
BENCHMARK_CAPTURE(BM_Update, mode2, 2)->Name("part/update-127-mode2");
BENCHMARK_CAPTURE(BM_Update, mode3, 3)->Name("part/update-127-mode3");

Project1 &The_Demo()
{
    test::SetExitHook(test::ThrowOnExit);
    if (!Demo) {
        Small.reset();
        Demo = std::make_unique<Project1>();
    }
    return *Demo;
}

// Every particle node shown 500 units in front of the camera in a grid 30 units apart, facing it, or
// the whole model hidden.
void Show_Field(bool shown)
{
    if (!shown) {
        Hide_Obj_Tree(PART_Model);
        return;
    }
    Show_Obj_Tree(PART_Model);
    int32_t camera[9], eye[3];
    Get_Obj_Matrix(0, camera);
    Get_Obj_Pos(0, eye);
    for (int32_t k = 1; k <= PART_MAX; k++) {
        const double across = 30.0 * (double((k - 1) % 12) - 5.5), down = 30.0 * (double((k - 1) / 12) - 5.0);
        int32_t at[3];
        for (int i = 0; i < 3; i++) {
            const int32_t *row = camera + 3 * i;
            at[i] = eye[i] + int32_t((across * row[0] + down * row[1] + 500.0 * row[2]) / 32768.0);
        }
        Set_Obj_Pos(PART_Model + k, at);
        Set_Obj_Matrix(PART_Model + k, camera);
    }
}

bool Is_Field(OBJ_Handle h) { return h == PART_Model; }

std::vector<uint16_t> Frame(size_t(640) * 480);

// kinds: 0 the level's frame with the field, 1 the same without it, 2 the field alone.
void BM_Render(benchmark::State &state, int kind)
{
    Project1 &demo = The_Demo();
    if (!demo.ready) {
        state.SkipWithError("Project1 did not load with its particle field");
        return;
    }
    Show_Field(kind != 1);
    std::unique_ptr<bench_scene::OnlyUnderRoot> alone;
    if (kind == 2) {
        alone = std::make_unique<bench_scene::OnlyUnderRoot>(Is_Field);
    }
    bench_scene::TimeFrames(state, Frame.data());
    if (kind == 2) {
        state.counters["particles/ms"] =
            benchmark::Counter(double(state.iterations()) * PART_MAX * 1e-3, benchmark::Counter::kIsRate);
    }
    alone.reset();
}
BENCHMARK_CAPTURE(BM_Render, with, 0)->Name("part/project1-frame-with-127")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Render, without, 1)->Name("part/project1-frame-without")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Render, alone, 2)->Name("part/127-nodes-alone")->Unit(benchmark::kMicrosecond);

#ifdef KALDER_HAVE_SDL
// The field's projected triangles, from the render's geometry-only pass with everything else hidden,
// filled by SDL's software renderer in one colour into a 640 x 480 target texture.
void BM_Sdl(benchmark::State &state)
{
    Project1 &demo = The_Demo();
    if (!demo.ready) {
        state.SkipWithError("Project1 did not load with its particle field");
        return;
    }
    std::vector<SDL_Vertex> vertices;
    {
        Show_Field(true);
        bench_scene::OnlyUnderRoot alone(Is_Field);
        vertices = bench_peer::FrameTriangles(Frame.data(), SDL_Color{250, 240, 180, 255});
    }
    bench_peer::TimeSdlGeometry(state, vertices, 640, 480);
    state.counters["particles/ms"] = benchmark::Counter(double(state.iterations()) * PART_MAX * 1e-3, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Sdl)->Name("part/127-nodes-sdl-geometry")->Unit(benchmark::kMicrosecond);
#endif

} // namespace

// The levels are put away before the process ends, while the engine they were made in still stands.
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    Demo.reset();
    Small.reset();
    benchmark::Shutdown();
    return 0;
}
