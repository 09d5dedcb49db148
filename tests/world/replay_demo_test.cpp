// The replay as the project's regression run: the committed key script is recorded on a fresh demo
// installation, the replay played back on another, and the two runs' frames compared, each run in a
// process of its own (kdev replay), so that every static of the game starts from its load value.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/demo_level.h"
#include "tests/support/frame_digest.h"
#include "tests/support/golden.h"
#include "tests/support/install_writer.h"
#include "tests/support/png16.h"
#include "tests/support/temp_drives.h"

namespace fs = std::filesystem;

namespace {

struct SumLine {
    int frame;
    unsigned whole, outside, world;
};

std::vector<SumLine> ReadSums(const fs::path &path)
{
    std::vector<SumLine> lines;
    std::ifstream in(path);
    SumLine l{};
    while (in >> std::dec >> l.frame >> std::hex >> l.whole >> l.outside >> l.world) {
        lines.push_back(l);
    }
    return lines;
}

std::vector<uint8_t> ReadBytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs kdev in `dir` with the arguments; its exit status.
int Kdev(const fs::path &dir, const std::string &arguments)
{
    const std::string command = "cd '" + dir.string() + "' && '" KALDER_KDEV "' " + arguments + " >kdev.out 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ReplayDemo, APlaybackRepeatsItsRecordingFrameForFrame)
{
    kalder_test::TempDrives scratch("Z");
    const fs::path root = scratch.Host('Z');
    const fs::path recorded = root / "recorded";
    const fs::path played = root / "played";
    ASSERT_TRUE(kalder_test::WriteDemoInstallation(recorded.string()));
    ASSERT_TRUE(kalder_test::WriteDemoInstallation(played.string()));

    // 1. The script recorded for 600 frames.
    ASSERT_EQ(Kdev(recorded, "replay record . --keys '" KALDER_REPLAY_SCRIPT "' --frames 600 --sums sums.txt"), 0)
        << ReadBytes(recorded / "kdev.out").data();
    const fs::path replay = fs::path(kalder_test::InstallHost((recorded / "drives" / "C").string())) / "DATA" / "replay.bin";
    const std::vector<uint8_t> file = ReadBytes(replay);
    ASSERT_GE(file.size(), 4u);
    int32_t count;
    std::memcpy(&count, file.data(), 4);
    EXPECT_EQ(file.size(), 4u + size_t(count) * 112);
    // Held keys pack frames into records: well under one a frame.
    EXPECT_LT(count, 300);

    // 2. Played back on the second installation.
    const fs::path target = fs::path(kalder_test::InstallHost((played / "drives" / "C").string())) / "DATA";
    fs::create_directories(target);
    fs::copy_file(replay, target / "replay.bin", fs::copy_options::overwrite_existing);
    ASSERT_EQ(Kdev(played, "replay play . --sums sums.txt --png-at 150,450"), 0) << ReadBytes(played / "kdev.out").data();

    // 3. The same world and the same pictures (but for the indicator) on every frame recorded.
    const std::vector<SumLine> a = ReadSums(recorded / "sums.txt");
    const std::vector<SumLine> b = ReadSums(played / "sums.txt");
    ASSERT_EQ(a.size(), 600u);
    ASSERT_GE(b.size(), a.size());
    int first_difference = -1;
    for (size_t i = 0; i < a.size() && first_difference < 0; i++) {
        if (a[i].frame != b[i].frame || a[i].world != b[i].world || a[i].outside != b[i].outside) {
            first_difference = int(i);
        }
    }
    EXPECT_EQ(first_difference, -1) << "the playback leaves its recording at frame " << first_difference;

    // 4. The golden text and pictures.
    char head[64];
    std::snprintf(head, sizeof head, "records %d crc %08x\n", int(count), unsigned(kalder_test::Crc32(file.data(), file.size())));
    std::string text = head;
    for (const SumLine &l : b) {
        if (l.frame % 30 == 0) {
            char line[64];
            std::snprintf(line, sizeof line, "%d %08x %08x\n", l.frame, l.whole, l.world);
            text += line;
        }
    }
    EXPECT_TRUE(kalder_test::MatchesGoldenText("replay-demo", text));
    for (const int frame : {150, 450}) {
        std::vector<uint16_t> pixels;
        int w = 0;
        int h = 0;
        const std::string name = "replay-" + std::to_string(frame);
        ASSERT_TRUE(kalder_test::ReadPng16((played / (name + ".png")).string(), pixels, w, h, false)) << name;
        EXPECT_TRUE(kalder_test::MatchesGolden(name, pixels.data(), w, h, false));
    }
}

} // namespace
