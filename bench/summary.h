// The summary after a benchmark table: the median figure of each run over its repetitions, its
// spread, and ratios between runs.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sched.h>

#include <benchmark/benchmark.h>

// Prints the usual table and keeps, per run name, the figure that `pick` takes from each repetition
// (aggregates are not figures): `figures` holds their median, `samples` all of them. When the runs are
// over it prints, before the program's own summary, every run's CPU and wall time per iteration: the
// CPU median with its min-max over the repetitions, and the wall median beside it.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    using Pick = std::function<bool(const Run &, double *)>;
    explicit SummaryReporter(Pick pick) : pick_(std::move(pick)) {}

    std::map<std::string, double> figures;
    std::map<std::string, std::vector<double>> samples;
    std::map<std::string, std::vector<double>> cpu_seconds;  // per iteration, one a repetition
    std::map<std::string, std::vector<double>> wall_seconds;

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (cpu_seconds.empty()) {
            return;
        }
        size_t width = 8;
        for (const auto &[name, times] : cpu_seconds) {
            width = std::max(width, name.size());
        }
        std::printf("\nTime per iteration (CPU median, min-max over the repetitions; wall median)\n");
        for (const auto &[name, times] : cpu_seconds) {
            auto [lo, hi] = std::minmax_element(times.begin(), times.end());
            std::printf("%-*s  CPU %s (%s-%s over %zu)  wall %s\n", int(width), name.c_str(), Duration(Median(times)).c_str(),
                        Duration(*lo).c_str(), Duration(*hi).c_str(), times.size(),
                        Duration(Median(wall_seconds[name])).c_str());
        }
        std::fflush(stdout);
    }

    static double Median(std::vector<double> values)
    {
        if (values.empty()) {
            return 0;
        }
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }

    // Seconds in the unit that keeps three or four figures: ns, us or ms.
    static std::string Duration(double seconds)
    {
        char text[32];
        if (seconds < 1e-6) {
            std::snprintf(text, sizeof text, "%.1f ns", seconds * 1e9);
        } else if (seconds < 1e-3) {
            std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
        } else {
            std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
        }
        return text;
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            double value;
            // Named as without repetitions, whether they came from the code or the command line.
            benchmark::BenchmarkName key = r.run_name;
            key.repetitions.clear();
            const std::string name = key.str();
            if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !r.error_occurred) {
                cpu_seconds[name].push_back(r.cpu_accumulated_time / double(r.iterations));
                wall_seconds[name].push_back(r.real_accumulated_time / double(r.iterations));
            }
            // Where only the aggregates are reported, the median's own figure stands.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" && samples.count(name) == 0 &&
                pick_(r, &value)) {
                figures[name] = value;
            }
            if (r.run_type == Run::RT_Iteration && pick_(r, &value)) {
                std::vector<double> &all = samples[name];
                all.push_back(value);
                std::vector<double> sorted = all;
                std::sort(sorted.begin(), sorted.end());
                const size_t n = sorted.size();
                figures[name] = n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
            }
        }
    }

    // "min-max over n" of a run's repetitions, scaled as its figure is printed.
    std::string Spread(const std::string &name, double scale = 1.0, const char *format = "%.3f") const
    {
        auto it = samples.find(name);
        if (it == samples.end() || it->second.empty()) {
            return "not available";
        }
        auto [lo, hi] = std::minmax_element(it->second.begin(), it->second.end());
        char low[32], high[32], text[96];
        std::snprintf(low, sizeof low, format, *lo * scale);
        std::snprintf(high, sizeof high, format, *hi * scale);
        std::snprintf(text, sizeof text, "%s-%s over %zu", low, high, it->second.size());
        return text;
    }

private:
    Pick pick_;
};

// Output speed in MB/s, from the runs that count their bytes.
inline bool PickMegabytesPerSecond(const benchmark::BenchmarkReporter::Run &r, double *value)
{
    auto bytes = r.counters.find("bytes_per_second");
    if (bytes == r.counters.end()) {
        return false;
    }
    *value = double(bytes->second) / 1e6;
    return true;
}

// Items (pictures, frames) per second, from the runs that count them.
inline bool PickItemsPerSecond(const benchmark::BenchmarkReporter::Run &r, double *value)
{
    auto it = r.counters.find("items_per_second");
    if (it == r.counters.end()) {
        return false;
    }
    *value = double(it->second);
    return true;
}

// CPU seconds per iteration: on a shared machine the wall clock also counts the time other programs
// hold the core, so the figures compared are the CPU's.
inline bool PickSecondsPerIteration(const benchmark::BenchmarkReporter::Run &r, double *value)
{
    if (r.iterations <= 0) {
        return false;
    }
    *value = r.cpu_accumulated_time / double(r.iterations);
    return true;
}

// Wall-clock seconds per iteration, printed beside the CPU figures.
inline bool PickWallSecondsPerIteration(const benchmark::BenchmarkReporter::Run &r, double *value)
{
    if (r.iterations <= 0) {
        return false;
    }
    *value = r.real_accumulated_time / double(r.iterations);
    return true;
}

// figure(a) / figure(b) with two decimals, or "not available" when either run is missing.
inline std::string Ratio(const SummaryReporter &rep, const std::string &a, const std::string &b)
{
    auto x = rep.figures.find(a);
    auto y = rep.figures.find(b);
    if (x == rep.figures.end() || y == rep.figures.end() || y->second <= 0) {
        return "not available";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", x->second / y->second);
    return text;
}

// A run's figure as whole MB/s, or "not available" when the run is missing.
inline std::string Speed(const SummaryReporter &rep, const std::string &name)
{
    auto it = rep.figures.find(name);
    if (it == rep.figures.end()) {
        return "not available";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.0f MB/s", it->second);
    return text;
}

// The floor of drawing a frame, timed beside the render figures: one memset of a 640x480 16-bit frame.
inline void BM_MemsetFrame(benchmark::State &state)
{
    std::vector<uint8_t> frame(size_t(640) * 480 * 2);
    for (auto _ : state) {
        std::memset(frame.data(), int(state.iterations() & 0xFF), frame.size());
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}

// For the programs whose cases share one state that each leaves for the next (a game, a display): takes
// the random interleaving flag out of the command line and the environment before benchmark::Initialize
// reads them, and says why when it was asked for.
inline void NoRandomInterleaving(int argc, char **argv, const char *why)
{
    bool asked = std::getenv("BENCHMARK_ENABLE_RANDOM_INTERLEAVING") != nullptr;
    unsetenv("BENCHMARK_ENABLE_RANDOM_INTERLEAVING");
    for (int i = 1; i < argc; i++) {
        if (std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0) {
            asked = true;
            argv[i] = const_cast<char *>("--benchmark_enable_random_interleaving=false");
        }
    }
    if (asked) {
        std::printf("Random interleaving is off here: %s\n", why);
    }
}

// Keeps the process on the core it runs on, unless the caller pinned it to one already; returns that
// core. Called first by the programs whose runs are compared in pairs, so that both sides of a pair
// share a core.
inline int PinToOneCore()
{
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 1) {
        const int core = sched_getcpu();
        CPU_ZERO(&cpus);
        CPU_SET(core, &cpus);
        sched_setaffinity(0, sizeof cpus, &cpus);
    }
    return sched_getcpu();
}

// The machine's load averages over 1, 5 and 15 minutes, as the system gives them, printed beside
// figures taken on a shared machine.
inline std::string LoadAverages()
{
    double load[3] = {-1, -1, -1};
    if (getloadavg(load, 3) != 3) {
        return "not available";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}
