// The editor's screen capture of a 640 x 480 frame (the conversion to 24 bits and the write of the TGA
// into a temporary folder) against the project's PNG writer (libpng) on the same frame, in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/summary.h"
#include "core/dsp.h"
#include "core/scr.h"
#include "editor/edt_tools.h"
#include "tests/support/png16.h"
#include "tests/support/temp_drives.h"
#include "world/level_record.h"
#include "world/prj.h"

namespace {

// A frame of some texture on a drive of its own that has "data\tga"; the current project names the
// scene "sc1.dsn".
struct Capture {
    kalder_test::TempDrives drives{"C"};
    std::vector<uint16_t> frame = std::vector<uint16_t>(size_t(640) * 480);
    LevelRecord record{};

    Capture()
    {
        drives.MakeDir('C', "data/tga");
        for (size_t i = 0; i < frame.size(); i++) {
            frame[i] = uint16_t(i * 2654435761u >> 16);
        }
        SCR_FrameBuffer = frame.data();
        SCR_Width = 640;
        SCR_Height = 480;
        DSP_Rgb555 = 0;
        std::memcpy(record.elements[0].file, "sc1.dsn", 7);
        PRJ_Current = &record;
    }
    ~Capture()
    {
        SCR_FrameBuffer = nullptr;
        PRJ_Current = nullptr;
    }
};

void BM_CaptureTga(benchmark::State &state)
{
    Capture capture;
    for (auto _ : state) {
        // The same file each time, as a run that captures every frame overwrites nothing but its own.
        EDT_CaptureCounter = 0;
        EDT_CaptureScreen();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CaptureTga)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_CapturePng(benchmark::State &state)
{
    Capture capture;
    const std::string path = capture.drives.Host('C') + "/data/tga/sc1_0000.png";
    for (auto _ : state) {
        benchmark::DoNotOptimize(kalder_test::WritePng16(path, capture.frame.data(), 640, 480, false));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CapturePng)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter(PickSecondsPerIteration);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ms = [&](const char *name) {
        auto it = reporter.figures.find(name);
        return it == reporter.figures.end() ? -1.0 : it->second * 1e3;
    };
    std::printf("\nCapture summary (median of the repetitions)\n");
    std::printf("TGA capture %.2f ms (%s) | PNG writer %.2f ms (%s) | PNG time / TGA time %s\n", ms("BM_CaptureTga"),
                reporter.Spread("BM_CaptureTga", 1e3, "%.2f").c_str(), ms("BM_CapturePng"),
                reporter.Spread("BM_CapturePng", 1e3, "%.2f").c_str(),
                Ratio(reporter, "BM_CapturePng", "BM_CaptureTga").c_str());
    benchmark::Shutdown();
    return 0;
}
