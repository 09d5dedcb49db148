// The IX picture decoder: frames per second of five kinds of picture, alone and with the screen copy,
// as multiples of the films' own 15.38 frames a second, beside the codec library's decoders of two
// other 1990s codecs on films their own encoders made from the same synthetic source at 640 x 480:
// decode alone against decode alone (per pixel, the pictures' sizes differ), decode and screen copy
// against decode and screen copy (per frame, both fill a 640 x 480 screen).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/av_peer.h"
#include "bench/summary.h"
#include "core/mem.h"
#include "core/scr.h"
#include "core/sys.h"
#include "films/hnm_screen.h"
#include "films/ix.h"
#include "tests/support/ix_encoder.h"
#include "tests/support/ix_reference.h"
#include "tests/support/synthetic_film.h"

namespace {

using namespace kalder_test;
using Frame = std::vector<uint16_t>;

constexpr double kFilmRate = 200.0 / 13.0;   // a frame every 13 clock units
constexpr int kBusyFrames = 30;

struct Workload {
    std::string name;
    std::vector<std::vector<uint8_t>> pictures;   // decoded in turn, each against the one before
    Frame reference;                              // before the first
    bool checked = false;
};

std::vector<Workload> &Workloads()
{
    static std::vector<Workload> all;
    return all;
}

// Every tile coded, about 20 non-zero values a block, quality 75.
std::vector<uint8_t> WorstIntra()
{
    IxPicture p;
    p.intra = true;
    p.quality = 75;
    uint32_t seed = 12345;
    for (int t = 0; t < 80 * 38; t++) {
        int32_t values[3][64] = {};
        for (int c = 0; c < 3; c++) {
            values[c][0] = int32_t(seed >> 24) - 128;
            for (int n = 0; n < 20; n++) {
                seed = seed * 1664525u + 1013904223u;
                values[c][1 + (seed >> 8) % 63] = int32_t((seed >> 16) % 31) - 15;
            }
        }
        p.tiles.push_back(IxNode::Coded(IxCodeValues(values)));
    }
    return IxWrite(p).payload;
}

// Copies only: every orientation and every split level, from both frames.
std::vector<uint8_t> CopyHeavy()
{
    IxPicture p = IxRandomPicture(11, false, 75);
    for (size_t t = 0; t < p.tiles.size(); t++) {
        if (p.tiles[t].kind == IxNode::Kind::Coded) {
            p.tiles[t] = IxNode::Vector(int(t % 8), uint32_t(100 + t % 50), uint32_t(50 + t % 20), t % 3 == 0);
        }
    }
    return IxWrite(p).payload;
}

void Prepare()
{
    HNM_InitIX565();
    const Frame first = SyntheticFilmFrame(0);
    Workloads().push_back({"mixed", SyntheticFilmPictures(46), Frame(IX_PIXELS, 0)});
    // The peers' source: every block changes in every picture (an intra picture every 15).
    Workloads().push_back({"busy", EncodeFilmPictures(kBusyFrames, [](int n) { return SyntheticBusyFrame(n, IX_HEIGHT); }).pictures,
                           Frame(IX_PIXELS, 0)});
    Workloads().push_back({"intra-worst", {WorstIntra()}, Frame(IX_PIXELS, 0)});
    IxPicture unchanged;
    unchanged.tiles.assign(80 * 38, IxNode::Unchanged());
    Workloads().push_back({"unchanged", {IxWrite(unchanged).payload}, first});
    Workloads().push_back({"copies", {CopyHeavy()}, first});
    // A guard before timing: each workload decodes as the plain reference decoder does.
    for (Workload &w : Workloads()) {
        Frame ours = w.reference, theirs = w.reference, out(IX_PIXELS), expected(IX_PIXELS);
        w.checked = true;
        for (const auto &p : w.pictures) {
            HNM_DecodeIXFrame(p.data(), uint32_t(p.size()), ours.data(), out.data(), nullptr);
            IxReferenceDecode(p, theirs.data(), expected.data(), IxFormat::Rgb565);
            w.checked = w.checked && out == expected;
            ours.swap(out);
            theirs.swap(expected);
        }
    }
}

void BM_Decode(benchmark::State &state, const Workload *w)
{
    if (!w->checked) {
        state.SkipWithError("differs from the reference decoder");
        return;
    }
    HNM_InitIX565();
    Frame current = w->reference, work(IX_PIXELS);
    size_t n = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> &p = w->pictures[n];
        HNM_DecodeIXFrame(p.data(), uint32_t(p.size()), current.data(), work.data(), nullptr);
        benchmark::DoNotOptimize(work.data());
        current.swap(work);
        n = n + 1 == w->pictures.size() ? 0 : n + 1;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["ns/pixel"] =
        benchmark::Counter(double(state.iterations()) * IX_PIXELS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Decode and the screen copy onto a 640x480 frame buffer, through the frame pair of the screen output.
void BM_DecodeShow(benchmark::State &state, const Workload *w)
{
    if (!w->checked) {
        state.SkipWithError("differs from the reference decoder");
        return;
    }
    MEM_Arena = MEM_CreateStack(0x172000);
    std::vector<uint16_t> screen(640 * 480);
    SCR_FrameBuffer = screen.data();
    SCR_Width = 640;
    SCR_Height = 480;
    if (!HNM_AllocIXBuffers()) {
        state.SkipWithError("no frame pair");
        return;
    }
    std::memcpy(HNM_CurrentFrame, w->reference.data(), size_t(IX_PIXELS) * 2);
    size_t n = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> &p = w->pictures[n];
        HNM_ShowIXFrame(p.data(), uint32_t(p.size()));
        HNM_SwapIXBuffers();
        benchmark::DoNotOptimize(screen.data());
        n = n + 1 == w->pictures.size() ? 0 : n + 1;
    }
    state.SetItemsProcessed(state.iterations());
    HNM_FreeIXBuffers();
    MEM_DestroyStack(MEM_Arena);
    MEM_Arena = nullptr;
    SCR_FrameBuffer = nullptr;
}

// ---- Peers ----------------------------------------------------------------------------------------

std::vector<AvPeer> &Peers()
{
    static std::vector<AvPeer> all;
    return all;
}

// The busy source at 640 x 480 in the encoder's pixel format.
std::vector<std::vector<uint8_t>> PeerFrames(int count, bool rgb24)
{
    std::vector<std::vector<uint8_t>> out;
    for (int n = 0; n < count; n++) {
        const Frame f = SyntheticBusyFrame(n, 480);
        std::vector<uint8_t> bytes(f.size() * (rgb24 ? 3 : 2));
        for (size_t at = 0; at < f.size(); at++) {
            const uint16_t px = f[at];
            const int r = (px >> 11) & 31, g = (px >> 5) & 63, b = px & 31;
            if (rgb24) {
                bytes[at * 3] = uint8_t(r << 3 | r >> 2);
                bytes[at * 3 + 1] = uint8_t(g << 2 | g >> 4);
                bytes[at * 3 + 2] = uint8_t(b << 3 | b >> 2);
            } else {
                const uint16_t v = uint16_t(r << 10 | (g >> 1) << 5 | b);
                bytes[at * 2] = uint8_t(v);
                bytes[at * 2 + 1] = uint8_t(v >> 8);
            }
        }
        out.push_back(std::move(bytes));
    }
    return out;
}

void PreparePeers()
{
    for (const char *codec : {"msvideo1", "cinepak"}) {
        const bool rgb24 = std::strcmp(codec, "cinepak") == 0;
        const int count = rgb24 ? 8 : kBusyFrames; // the Cinepak encoder is slow
        std::string why;
        AvPeerFilmPtr film = AvPeerEncode(codec, rgb24 ? "rgb24" : "rgb555le", 640, 480, PeerFrames(count, rgb24), &why);
        // The same film twice: decoded alone, and decoded and copied onto the screen.
        AvPeerFilmPtr again = film ? AvPeerEncode(codec, rgb24 ? "rgb24" : "rgb555le", 640, 480, PeerFrames(count, rgb24), &why)
                                   : nullptr;
        Peers().push_back({codec, "HNM_DecodeIXFrame/busy", std::move(film), why, false, 640.0 * 480.0});
        Peers().push_back({std::string(codec) + "+screen", "HNM_ShowIXFrame/busy", std::move(again), why, true, 640.0 * 480.0});
    }
}

std::string Rate(const SummaryReporter &rep, const std::string &name)
{
    auto it = rep.figures.find(name);
    if (it == rep.figures.end()) {
        return "not available";
    }
    char text[96];
    std::snprintf(text, sizeof text, "%.0f frames/s (%.0f x the film's rate)", it->second, it->second / kFilmRate);
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    const int core = PinToOneCore();
    const std::string loadBefore = LoadAverages();
    benchmark::Initialize(&argc, argv);
    Prepare();
    PreparePeers();
    for (const Workload &w : Workloads()) {
        benchmark::RegisterBenchmark(("HNM_DecodeIXFrame/" + w.name).c_str(), BM_Decode, &w);
        benchmark::RegisterBenchmark(("HNM_ShowIXFrame/" + w.name).c_str(), BM_DecodeShow, &w);
    }
    AvPeerRegister(Peers());
    SummaryReporter reporter(PickItemsPerSecond);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nIX summary (640 x 304 pictures; the film runs at %.2f frames/s; goal 50 x for the intra-worst picture; "
                "CPU time, medians of the repetitions; pinned to core %d; load averages (1, 5, 15 minutes) %s at the "
                "start, %s at the end)\n",
                kFilmRate, core, loadBefore.c_str(), LoadAverages().c_str());
    for (const Workload &w : Workloads()) {
        auto it = reporter.figures.find("HNM_DecodeIXFrame/" + w.name);
        const double ns = it != reporter.figures.end() ? 1e9 / it->second / IX_PIXELS : 0;
        std::printf("%-12s decode %s, %.2f ns a pixel; decode and screen copy %s\n", w.name.c_str(),
                    Rate(reporter, "HNM_DecodeIXFrame/" + w.name).c_str(), ns,
                    Rate(reporter, "HNM_ShowIXFrame/" + w.name).c_str());
    }
    size_t busy_bytes = 0;
    for (const auto &p : Workloads()[1].pictures) {
        busy_bytes += p.size();
    }
    std::printf("Peers on the busy source at 640 x 480 (ours: %zu bytes a picture at 640 x 304); decode alone against "
                "ours per pixel, decode and screen copy per frame\n",
                busy_bytes / Workloads()[1].pictures.size());
    AvPeerSummary(reporter, Peers(), IX_PIXELS, 18, nullptr);
    benchmark::Shutdown();
    return 0;
}
