// The ripple over the menu picture: one step (the displaced copy of the 640 x 400 picture, then the
// propagation of the 320 x 200 field) on a field with waves everywhere, against a plain memcpy of the
// 512,000-byte picture into the frame buffer as the floor of any full-screen copy; there is no peer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/rand.h"
#include "core/scr.h"
#include "interface/rip.h"

namespace {

// The buffers taken, a picture of some texture, the field stirred by 200 random drops and 50 steps.
struct Ripple {
    std::vector<uint16_t> frame;
    Ripple() : frame(size_t(640) * 480, 0)
    {
        SCR_Width = 640;
        SCR_Height = 480;
        SCR_FrameBuffer = frame.data();
        RIP_Alloc();
        for (int32_t i = 0; i < RIP_PICTURE_WIDTH * RIP_PICTURE_HEIGHT; i++) {
            RIP_Picture[i] = uint16_t(i * 2654435761u >> 16);
        }
        SYS_SRand(7);
        for (int i = 0; i < 200; i++) {
            RIP_RandomDrop();
        }
        for (int i = 0; i < 50; i++) {
            RIP_Propagate();
            RIP_Page ^= 1;
        }
    }
    ~Ripple()
    {
        RIP_Free();
        SCR_FrameBuffer = nullptr;
    }
};

void Pixels(benchmark::State &state)
{
    state.counters["Mpixel/s"] = benchmark::Counter(double(state.iterations()) * RIP_PICTURE_WIDTH * RIP_PICTURE_HEIGHT / 1e6,
                                                    benchmark::Counter::kIsRate);
}

void BM_RippleStep(benchmark::State &state)
{
    Ripple ripple;
    for (auto _ : state) {
        RIP_Draw();
        RIP_Propagate();
        RIP_Page ^= 1;
        benchmark::DoNotOptimize(SCR_FrameBuffer[0]);
    }
    Pixels(state);
}
BENCHMARK(BM_RippleStep)->Unit(benchmark::kMillisecond);

void BM_RippleDraw(benchmark::State &state)
{
    Ripple ripple;
    for (auto _ : state) {
        RIP_Draw();
        benchmark::DoNotOptimize(SCR_FrameBuffer[0]);
    }
    Pixels(state);
}
BENCHMARK(BM_RippleDraw)->Unit(benchmark::kMillisecond);

void BM_RipplePropagate(benchmark::State &state)
{
    Ripple ripple;
    for (auto _ : state) {
        RIP_Propagate();
        RIP_Page ^= 1;
        benchmark::DoNotOptimize(RIP_Fields[0][201]);
    }
    Pixels(state);
}
BENCHMARK(BM_RipplePropagate)->Unit(benchmark::kMillisecond);

// The floor: the picture copied as it stands.
void BM_PictureMemcpy(benchmark::State &state)
{
    Ripple ripple;
    for (auto _ : state) {
        std::memcpy(SCR_FrameBuffer, RIP_Picture, size_t(RIP_PICTURE_WIDTH) * RIP_PICTURE_HEIGHT * 2);
        benchmark::ClobberMemory();
    }
    Pixels(state);
}
BENCHMARK(BM_PictureMemcpy)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
