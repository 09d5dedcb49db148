// Copying a 20 MB level file into the install cache through DSK_CopyFile (0x8000-byte chunks through
// the platform's low-level I/O), beside std::filesystem::copy_file on the same file in the same run.
// The figures depend on the file system and its cache more than on the code.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/summary.h"
#include "core/dsk.h"
#include "tests/support/install_writer.h"
#include "tests/support/temp_drives.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kSize = 20 * 1024 * 1024;

kalder_test::TempDrives &drives()
{
    static kalder_test::TempDrives *d = [] {
        auto *t = new kalder_test::TempDrives("CD");
        kalder_test::WriteMinimalInstallation(*t);
        std::vector<uint8_t> bytes(static_cast<size_t>(kSize));
        for (size_t i = 0; i < bytes.size(); i++) {
            bytes[i] = uint8_t(i * 13 + (i >> 12));
        }
        kalder_test::WriteDriveFile(t->Host('D'), "DATA/3DC/BIG.DSN", bytes);
        DSK_Locate();
        return t;
    }();
    return *d;
}

void BM_CopyFile(benchmark::State &state)
{
    const std::string target = kalder_test::InstallHost(drives().Host('C')) + "/DATA/3DC/BIG.DSN";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(target);
        state.ResumeTiming();
        if (DSK_CopyFile("DATA\\3DC\\BIG.DSN", DSK_InstallPath()) != 1) {
            state.SkipWithError("copy failed");
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}
BENCHMARK(BM_CopyFile)->Unit(benchmark::kMillisecond);

// The peer: std::filesystem::copy_file between the same two host files.
void BM_CopyFileStd(benchmark::State &state)
{
    const std::string source = drives().Host('D') + "/DATA/3DC/BIG.DSN";
    const std::string target = kalder_test::InstallHost(drives().Host('C')) + "/DATA/3DC/BIG.DSN";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(target);
        state.ResumeTiming();
        fs::copy_file(source, target);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}
BENCHMARK(BM_CopyFileStd)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter(PickMegabytesPerSecond);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // MB/s of CPU time (the process's, system time included), medians with their spread.
    std::printf("\nBM_CopyFile %s (%s), std::filesystem::copy_file %s (%s), ratio %s\n",
                Speed(reporter, "BM_CopyFile").c_str(), reporter.Spread("BM_CopyFile", 1.0, "%.0f").c_str(),
                Speed(reporter, "BM_CopyFileStd").c_str(), reporter.Spread("BM_CopyFileStd", 1.0, "%.0f").c_str(),
                Ratio(reporter, "BM_CopyFile", "BM_CopyFileStd").c_str());
    benchmark::Shutdown();
    return 0;
}
