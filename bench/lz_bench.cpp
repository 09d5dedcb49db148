// The LZ unpacker against zlib's raw inflate and LZ4 on the same data, in rounds on one core: output
// speed of each decoder, the ratios taken round by round, and the packed sizes, for the kinds of data
// the game unpacks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/summary.h"
#include "core/lz.h"
#include "tests/support/lz_packer.h"

#ifdef KALDER_HAVE_ZLIB
#include <zlib.h>
#endif
#ifdef KALDER_HAVE_LZ4
#include <lz4.h>
#include <lz4hc.h>
#endif

namespace {

using kalder_test::LzSample;
using Bytes = std::vector<uint8_t>;

// Times LZ_UnpackChecked and LZ_Unpack against raw inflate and LZ4 on five generated samples.
// Prepare builds each sample, packs it with every available packer and compares each decoder's
// output with the input before anything is timed. Register then queues one single-repetition
// benchmark per decoder, kind and round, named decoder/kind/round, and main finds each figure in
// the SummaryReporter by that same name. Prepare must finish before Register, because the
// benchmarks hold pointers into the Workloads vector, and growing it afterwards would move them.
// main turns the per-round MB/s into medians and per-round ratios, plus a goal table for text,
// records and texture.
struct Workload {
    LzSample kind;
    size_t size;
    Bytes data;
    Bytes lz;
    Bytes deflated;
    Bytes lz4;
};

// Exits the whole program with status 1 on the first wrong output, so no speed is ever reported
// for a decoder that failed its comparison.
void Check(bool ok, const std::string &what)
{
    if (!ok) {
        std::fprintf(stderr, "lz_bench: %s gives wrong output\n", what.c_str());
        std::exit(1);
    }
}

#ifdef KALDER_HAVE_ZLIB
Bytes Deflate(const Bytes &data)
{
    z_stream z{};
    // Window bits of -15 select raw deflate with a 32 KiB window and no zlib header, at level 9
    // with memLevel 9; the input is packed in one shot.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, uLong(data.size())));
    z.next_in = const_cast<Bytef *>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Raw inflate (no header, no checksum: the game's stream has none either) into `out`.
size_t Inflate(z_stream *z, const Bytes &packed, Bytes *out)
{
    // Resetting reuses the stream set up by inflateInit2, so the timed loop measures decoding
    // rather than setup; it also clears total_out, so the return value counts only this call's
    // output.
    inflateReset(z);
    z->next_in = const_cast<Bytef *>(packed.data());
    z->avail_in = uInt(packed.size());
    z->next_out = out->data();
    z->avail_out = uInt(out->size());
    inflate(z, Z_FINISH);
    return z->total_out;
}
#endif

std::vector<Workload> &Workloads()
{
    static std::vector<Workload> workloads;
    return workloads;
}

void Prepare()
{
    // Every sample is 256 KiB except the texture, which is 64 KiB.
    const struct {
        LzSample kind;
        size_t size;
    } kinds[] = {
        {LzSample::Random, 256 * 1024},
        {LzSample::Text, 256 * 1024},
        {LzSample::Runs, 256 * 1024},
        {LzSample::Texture, 256 * 256}, // one film picture
        {LzSample::Records, 256 * 1024},
    };
    for (const auto &k : kinds) {
        Workload w{k.kind, k.size, kalder_test::LzSampleData(k.kind, k.size, 7), {}, {}, {}};
        w.lz = kalder_test::LzPack(w.data.data(), w.data.size());
        std::string name = kalder_test::LzSampleName(k.kind);
        Bytes out(w.size);
        // LZ_Unpack is given no sizes, so its return value is compared against the known length as
        // well as the bytes.
        Check(LZ_Unpack(w.lz.data(), out.data()) == int32_t(w.size) && out == w.data, name + " LZ_Unpack");
        // Zeroing the buffer between checks keeps a decoder that writes nothing from passing on
        // the previous decoder's output.
        std::fill(out.begin(), out.end(), 0);
        Check(LZ_UnpackChecked(w.lz.data(), uint32_t(w.lz.size()), out.data(), uint32_t(out.size())) ==
                      int32_t(w.size) &&
                  out == w.data,
              name + " LZ_UnpackChecked");
#ifdef KALDER_HAVE_ZLIB
        w.deflated = Deflate(w.data);
        z_stream z{};
        inflateInit2(&z, -15);
        std::fill(out.begin(), out.end(), 0);
        Check(Inflate(&z, w.deflated, &out) == w.size && out == w.data, name + " inflate");
        inflateEnd(&z);
#endif
#ifdef KALDER_HAVE_LZ4
        // The buffer is sized to LZ4's worst case, packed with the HC packer at level 9, then cut
        // to the n bytes produced.
        w.lz4.resize(size_t(LZ4_compressBound(int(w.size))));
        int n = LZ4_compress_HC(reinterpret_cast<const char *>(w.data.data()), reinterpret_cast<char *>(w.lz4.data()),
                                int(w.size), int(w.lz4.size()), 9);
        w.lz4.resize(size_t(n));
        std::fill(out.begin(), out.end(), 0);
        Check(LZ4_decompress_safe(reinterpret_cast<const char *>(w.lz4.data()), reinterpret_cast<char *>(out.data()),
                                  n, int(out.size())) == int(w.size) &&
                  out == w.data,
              name + " LZ4");
#endif
        Workloads().push_back(std::move(w));
    }
}

// The decoders, in the order they run in a round; the peers are missing when not built in.
enum Decoder { kChecked, kInflate, kLz4, kUnchecked, kDecoders };
// The names are indexed by Decoder, so their order must follow the enum; kDecoders also sizes the
// per-decoder arrays in Register and main.
const char *const kDecoderNames[kDecoders] = {"LZ_UnpackChecked", "inflate", "LZ4", "LZ_Unpack"};

std::string RunName(Decoder d, const Workload &w, int round)
{
    return std::string(kDecoderNames[d]) + "/" + kalder_test::LzSampleName(w.kind) + "/" + std::to_string(round + 1);
}

// The output buffer is allocated once, outside the timed loop. ClobberMemory makes the unpacked
// bytes count as used. For every decoder, bytes processed is the unpacked size, so MB/s is always
// output speed.
void BM_Decode(benchmark::State &state, Decoder d, const Workload *p)
{
    Bytes out(p->size);
    switch (d) {
    case kChecked:
        for (auto _ : state) {
            benchmark::DoNotOptimize(LZ_UnpackChecked(p->lz.data(), uint32_t(p->lz.size()), out.data(), uint32_t(out.size())));
            benchmark::ClobberMemory();
        }
        break;
    case kUnchecked:
        for (auto _ : state) {
            benchmark::DoNotOptimize(LZ_Unpack(p->lz.data(), out.data()));
            benchmark::ClobberMemory();
        }
        break;
    case kInflate: {
#ifdef KALDER_HAVE_ZLIB
        z_stream z{};
        inflateInit2(&z, -15);
        for (auto _ : state) {
            benchmark::DoNotOptimize(Inflate(&z, p->deflated, &out));
            benchmark::ClobberMemory();
        }
        inflateEnd(&z);
#endif
        break;
    }
    // Only kLz4 reaches this branch; kDecoders is never registered.
    default:
#ifdef KALDER_HAVE_LZ4
        for (auto _ : state) {
            benchmark::DoNotOptimize(LZ4_decompress_safe(reinterpret_cast<const char *>(p->lz4.data()),
                                                         reinterpret_cast<char *>(out.data()), int(p->lz4.size()),
                                                         int(out.size())));
            benchmark::ClobberMemory();
        }
#endif
        break;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p->size));
}

// Per kind, `rounds` rounds of every decoder in turn, the checked form and inflate side by side: so the
// load, which moves between rounds, moves both sides of a ratio alike. Inflate runs first in every
// second round, so that neither side always follows the other.
void Register(int rounds)
{
    // Both LZ forms are always built in; the peers are switched on by the build macros below.
    bool have[kDecoders] = {true, false, false, true};
#ifdef KALDER_HAVE_ZLIB
    have[kInflate] = true;
#endif
#ifdef KALDER_HAVE_LZ4
    have[kLz4] = true;
#endif
    for (const Workload &w : Workloads()) {
        for (int round = 0; round < rounds; round++) {
            // Round 0 runs checked then inflate, round 1 inflate then checked, and so on; LZ4 and
            // unchecked always come after the pair.
            const Decoder first = round % 2 == 0 ? kChecked : kInflate;
            const Decoder second = round % 2 == 0 ? kInflate : kChecked;
            for (Decoder d : {first, second, kLz4, kUnchecked}) {
                if (have[d]) {
                    // A single repetition per benchmark means the spread in the summary comes from
                    // the rounds, each a separate named run, not from repetitions.
                    benchmark::RegisterBenchmark(RunName(d, w, round).c_str(), BM_Decode, d, &w)->Repetitions(1);
                }
            }
        }
    }
}

std::string Percent(const Bytes &packed, size_t size, bool available)
{
    if (!available) {
        return "not available";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", 100.0 * double(packed.size()) / double(size));
    return text;
}

// One decoder's figure in each round of a kind (MB/s; -1 where it did not run).
std::vector<double> RoundFigures(const SummaryReporter &reporter, Decoder d, const Workload &w, int rounds)
{
    std::vector<double> figures;
    for (int round = 0; round < rounds; round++) {
        auto it = reporter.figures.find(RunName(d, w, round));
        figures.push_back(it == reporter.figures.end() ? -1 : it->second);
    }
    return figures;
}

// The median of the figures that are there, -1 when none is.
double MedianOf(std::vector<double> values)
{
    // Drops the -1 markers for rounds that did not run, and any zero figure.
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return v <= 0; }), values.end());
    return values.empty() ? -1 : SummaryReporter::Median(values);
}

// The rounds' ratios a / b, where both ran.
std::vector<double> RoundRatios(const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> ratios;
    // Pairs the two lists round by round up to the shorter one, skipping rounds where either is
    // missing; for example, a = {400, -1, 420} and b = {100, 120, 140} give {4.0, 3.5}.
    for (size_t i = 0; i < a.size() && i < b.size(); i++) {
        if (a[i] > 0 && b[i] > 0) {
            ratios.push_back(a[i] / b[i]);
        }
    }
    return ratios;
}

// "median MB/s (min-max)" of the figures, or "not available".
std::string SpeedSpread(const std::vector<double> &values)
{
    std::vector<double> there;
    for (double v : values) {
        if (v > 0) {
            there.push_back(v);
        }
    }
    if (there.empty()) {
        return "not available";
    }
    auto [lo, hi] = std::minmax_element(there.begin(), there.end());
    char text[64];
    std::snprintf(text, sizeof text, "%.0f MB/s (%.0f-%.0f)", SummaryReporter::Median(there), *lo, *hi);
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    NoRandomInterleaving(argc, argv, "the checked form and inflate run side by side in rounds, so that the load is the same for both");
    int rounds = 5;
    std::vector<char *> args;
    for (int i = 0; i < argc; i++) {
        // --rounds is taken out before benchmark::Initialize sees the arguments. A value below 1,
        // or text that atoi reads as 0, becomes 1.
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else {
            args.push_back(argv[i]);
        }
    }
    const int core = PinToOneCore();
    const std::string loadBefore = LoadAverages();
    // The count starts at the filtered size, and Initialize may lower it as it consumes its own
    // flags.
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    Prepare();
    Register(rounds);
    SummaryReporter reporter(PickMegabytesPerSecond);
    benchmark::RunSpecifiedBenchmarks(&reporter);

#ifdef KALDER_HAVE_ZLIB
    const bool haveZlib = true;
#else
    const bool haveZlib = false;
#endif
#ifdef KALDER_HAVE_LZ4
    const bool haveLz4 = true;
#else
    const bool haveLz4 = false;
#endif
    std::printf("\nLZ summary: pinned to core %d, %d rounds a kind, each round every decoder in turn (the checked form "
                "and inflate side by side, inflate first in every second round); output speed from CPU time, the "
                "median of the rounds (min-max); a ratio is taken in each round and the median of the rounds' ratios "
                "given, worst and best beside it; packed size / input. Load averages (1, 5, 15 minutes) %s at the "
                "start, %s at the end\n",
                core, rounds, loadBefore.c_str(), LoadAverages().c_str());
    struct Goal {
        std::string kind;
        double checked, inflate, median, worst, goal;
    };
    std::vector<Goal> goals;
    for (const Workload &w : Workloads()) {
        const std::string n = kalder_test::LzSampleName(w.kind);
        std::vector<double> figures[kDecoders];
        for (int d = 0; d < kDecoders; d++) {
            figures[d] = RoundFigures(reporter, Decoder(d), w, rounds);
        }
        // If the checked form ran in no round, a benchmark filter excluded this kind, so it gets
        // no line.
        if (MedianOf(figures[kChecked]) < 0) {
            continue; // filtered out
        }
        const std::vector<double> toInflate = RoundRatios(figures[kChecked], figures[kInflate]);
        std::string inflateRatio = "not available";
        if (!toInflate.empty()) {
            auto [lo, hi] = std::minmax_element(toInflate.begin(), toInflate.end());
            char text[96];
            std::snprintf(text, sizeof text, "%.2f (worst %.2f, best %.2f over %zu rounds)", SummaryReporter::Median(toInflate),
                          *lo, *hi, toInflate.size());
            inflateRatio = text;
            // The goal is 3.0 for the texture and 2.5 otherwise. Only text, records and texture
            // enter the table; random and runs are printed without a goal row.
            const double goal = w.kind == LzSample::Texture ? 3.0 : 2.5;
            if (w.kind == LzSample::Text || w.kind == LzSample::Records || w.kind == LzSample::Texture) {
                goals.push_back({n, MedianOf(figures[kChecked]), MedianOf(figures[kInflate]), SummaryReporter::Median(toInflate),
                                 *lo, goal});
            }
        }
        // The median of the per-round ratios, not the ratio of the two medians, so each ratio
        // compares runs made under the same load.
        auto ratio = [&figures](Decoder d) {
            const double r = MedianOf(RoundRatios(figures[kChecked], figures[d]));
            char text[32];
            std::snprintf(text, sizeof text, "%.2f", r);
            return r > 0 ? std::string(text) : std::string("not available");
        };
        std::printf("%-8s %7zu bytes: checked %s, inflate %s, LZ4 %s, unchecked %s | checked/inflate %s, "
                    "checked/LZ4 %s, checked/unchecked %s | packed LZ %s, deflate %s, LZ4 %s\n",
                    n.c_str(), w.size, SpeedSpread(figures[kChecked]).c_str(), SpeedSpread(figures[kInflate]).c_str(),
                    SpeedSpread(figures[kLz4]).c_str(), SpeedSpread(figures[kUnchecked]).c_str(), inflateRatio.c_str(),
                    ratio(kLz4).c_str(), ratio(kUnchecked).c_str(), Percent(w.lz, w.size, true).c_str(), Percent(w.deflated, w.size, haveZlib).c_str(),
                    Percent(w.lz4, w.size, haveLz4).c_str());
        std::printf("  %-6s rounds, checked/inflate MB/s:", "");
        // A round in which one side did not run prints as -1.
        for (size_t i = 0; i < figures[kChecked].size() && i < figures[kInflate].size(); i++) {
            std::printf(" %.0f/%.0f", figures[kChecked][i], figures[kInflate][i]);
        }
        std::printf("\n");
    }
    if (!goals.empty()) {
        std::printf("\nLZ_UnpackChecked against inflate (MB/s, medians of the rounds):\n"
                    "| data | checked | inflate | ratio, median | worst round | goal | met in the median and the worst round |\n"
                    "|---|---|---|---|---|---|---|\n");
        for (const Goal &g : goals) {
            // A goal counts as met only when both the median and the worst round reach it; a
            // median of 2.7 with a worst round of 2.4 against 2.5 prints "no".
            std::printf("| %s | %.0f | %.0f | %.2f | %.2f | >= %.1f | %s |\n", g.kind.c_str(), g.checked, g.inflate, g.median,
                        g.worst, g.goal, g.median >= g.goal && g.worst >= g.goal ? "yes" : "no");
        }
    }
    benchmark::Shutdown();
    return 0;
}
