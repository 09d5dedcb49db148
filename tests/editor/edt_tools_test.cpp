// The editor's file tools: the screen capture read back as a TGA, and the asset lists and copy batches
// of a fixture table, byte for byte and read back by the install cache.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/dsk.h"
#include "core/dsp.h"
#include "core/game_frame.h"
#include "core/inp.h"
#include "editor/edt.h"
#include "editor/edt_records.h"
#include "editor/edt_tools.h"
#include "tests/support/golden.h"
#include "tests/support/level_writer.h"
#include "tests/support/screen_target.h"
#include "tests/support/temp_drives.h"
#include "tests/support/tga.h"
#include "world/level_record.h"
#include "world/prj.h"

namespace fs = std::filesystem;

namespace {

namespace level = kalder_test::level;

// Reads the file's raw bytes whole; a path that cannot be opened also gives an empty string, so a
// missing file and an empty one compare the same.
std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The current project's scene file, the back buffer and the capture counter, put back afterwards.
struct CaptureBench {
    // The capture writes under this drive's data/tga folder, which only the tests that want a
    // written file create.
    kalder_test::TempDrives drives{"C"};
    LevelRecord record{};
    // Members are set in declaration order before the constructor body runs, so these two keep the
    // globals as they were before the bench changed them, and the destructor puts them back.
    LevelRecord *saved_project = PRJ_Current;
    int32_t saved_counter = EDT_CaptureCounter;

    CaptureBench()
    {
        // Seven bytes with no terminator: the value-initialised record is all zero, so the name
        // still ends right after "sc1.dsn".
        std::memcpy(record.elements[0].file, "sc1.dsn", 7);
        PRJ_Current = &record;
        // The file name takes the counter's value before the increment, so the first capture of
        // each test is _0000.
        EDT_CaptureCounter = 0;
    }
    ~CaptureBench()
    {
        PRJ_Current = saved_project;
        EDT_CaptureCounter = saved_counter;
    }
    // Host path of a file in C's data/tga folder, as the tests expect the capture to name it.
    std::string Tga(const std::string &name) const { return drives.Host('C') + "/data/tga/" + name; }
};

// A frame whose pixels run through every value of each channel: red 0..31 along x, green 0..63 along y
// (rows of 64), blue 0..31 along both.
void fill_ramp(kalder_test::ScreenTarget &screen)
{
    // For 96 by 70 every red and green value occurs. Example: (31, 63) gives 31 << 11 | 63 << 5 |
    // 94 % 32 = 0xF800 | 0x07E0 | 0x1E = 0xFFFE.
    for (int y = 0; y < screen.height(); y++) {
        for (int x = 0; x < screen.width(); x++) {
            screen.at(x, y) = uint16_t((x % 32) << 11 | (y % 64) << 5 | ((x + y) % 32));
        }
    }
}

TEST(EdtToolsTest, CaptureWritesTheFrameAsTwentyFourBitTga)
{
    CaptureBench bench;
    bench.drives.MakeDir('C', "data/tga");
    kalder_test::ScreenTarget screen(96, 70);
    fill_ramp(screen);
    // The frame comes from the screen target made above; one capture moves the counter from 0 to 1
    // and writes sc1_0000.tga.
    EDT_CaptureScreen();
    EXPECT_EQ(EDT_CaptureCounter, 1);

    const std::string bytes = read_file(bench.Tga("sc1_0000.tga"));
    // An 18-byte header then 3 bytes a pixel and nothing else: 18 + 96 * 70 * 3 = 20178 bytes.
    ASSERT_EQ(bytes.size(), 18u + 96u * 70u * 3u);
    // Image type 2, uncompressed true colour; width and height little-endian at bytes 12 and 14;
    // 24 bits a pixel; descriptor 0x20, the top-left origin bit.
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 96, 0, 70, 0, 24, 0x20};
    EXPECT_EQ(std::memcmp(bytes.data(), header, 18), 0);
    // Rows run top to bottom and each pixel is stored blue, green, red, each channel shifted up to
    // 8 bits with zero low bits. Example: 0xFFFE gives 0xF0, 0xFC, 0xF8.
    for (int y = 0; y < 70; y++) {
        for (int x = 0; x < 96; x++) {
            const uint16_t p = screen.at(x, y);
            const size_t at = 18 + 3 * (size_t(y) * 96 + size_t(x));
            ASSERT_EQ(uint8_t(bytes[at]), uint8_t((p & 0x1F) << 3)) << x << "," << y;
            ASSERT_EQ(uint8_t(bytes[at + 1]), uint8_t(((p >> 5) & 0x3F) << 2)) << x << "," << y;
            ASSERT_EQ(uint8_t(bytes[at + 2]), uint8_t(((p >> 11) & 0x1F) << 3)) << x << "," << y;
        }
    }
    // Read back as a TGA: top-left origin, the pixel at (95, 69) with its low bits 0.
    const auto picture = kalder_test::ReadTga(bench.Tga("sc1_0000.tga"));
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 96);
    EXPECT_EQ(picture->height, 70);
    EXPECT_EQ(picture->bits, 24);
    EXPECT_TRUE(picture->TopLeft());
    // 0xFFFF would be 0xF8FCF8; (31, 63) is red 31, green 63, blue 30.
    EXPECT_EQ(picture->At(31, 63), 0xF8FCF0u);
}

TEST(EdtToolsTest, CaptureNamesCountAndOverwrite)
{
    CaptureBench bench;
    kalder_test::ScreenTarget screen(8, 4);
    // 0x001F is full blue with red and green 0.
    screen.Fill(0x001F);
    // No "data\tga": the capture is skipped, but counted.
    EDT_CaptureScreen();
    EXPECT_EQ(EDT_CaptureCounter, 1);
    // No folder is made by the capture, not even the data folder above tga.
    EXPECT_FALSE(fs::exists(bench.drives.Host('C') + "/data"));

    // The folder's name differs in case from data\tga, yet the captures below are written into it.
    bench.drives.MakeDir('C', "DATA/TGA");
    // A 5000-byte file already sits at the name the fourth capture takes, counter value 3.
    bench.drives.Write('C', "DATA/TGA/sc1_0003.tga", std::string(5000, 'x'));
    // Three more captures use counter values 1, 2 and 3.
    for (int i = 1; i < 4; i++) {
        EDT_CaptureScreen();
    }
    EXPECT_EQ(EDT_CaptureCounter, 4);
    const std::string folder = bench.drives.Host('C') + "/DATA/TGA/";
    EXPECT_TRUE(fs::exists(folder + "sc1_0001.tga"));
    EXPECT_TRUE(fs::exists(folder + "sc1_0002.tga"));
    // The fourth capture of the run replaced the file of its name, whatever was there.
    EXPECT_EQ(fs::file_size(folder + "sc1_0003.tga"), 18u + 8u * 4u * 3u);
    // No _0000 file: the first capture had no folder and wrote nothing, though it used that
    // number.
    EXPECT_FALSE(fs::exists(folder + "sc1_0000.tga"));

    // Only the first three letters of a longer scene name; a short one as it is.
    std::memcpy(bench.record.elements[0].file, "castle.dsn\0", 11);
    EDT_CaptureScreen();
    EXPECT_TRUE(fs::exists(folder + "cas_0004.tga"));
    // All 16 bytes are cleared first, so nothing of "castle.dsn" is left after the one letter.
    std::memset(bench.record.elements[0].file, 0, 16);
    std::memcpy(bench.record.elements[0].file, "x", 1);
    EDT_CaptureScreen();
    EXPECT_TRUE(fs::exists(folder + "x_0005.tga"));
}

TEST(EdtToolsTest, CaptureOfAFifteenBitDisplayKeepsItsChannels)
{
    CaptureBench bench;
    bench.drives.MakeDir('C', "data/tga");
    // The third argument makes this a fifteen-bit target, where red is bits 10 to 14, green 5 to 9
    // and blue 0 to 4.
    kalder_test::ScreenTarget screen(3, 1, true);
    // Each channel is 31 and comes out as 31 << 3 = 0xF8, in At's 0xRRGGBB order.
    screen.at(0, 0) = 0x7C00; // red
    screen.at(1, 0) = 0x03E0; // green
    screen.at(2, 0) = 0x001F; // blue
    EDT_CaptureScreen();
    const auto picture = kalder_test::ReadTga(bench.Tga("sc1_0000.tga"));
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->At(0, 0), 0xF80000u);
    EXPECT_EQ(picture->At(1, 0), 0x00F800u);
    EXPECT_EQ(picture->At(2, 0), 0x0000F8u);
}

TEST(EdtToolsTest, ShiftPCapturesOneFrameAndShiftOEveryFrame)
{
    CaptureBench bench;
    bench.drives.MakeDir('C', "data/tga");
    kalder_test::ScreenTarget screen(8, 4);
    // The edited box is a global; it is put back at the end of the test.
    const ZoneRecord saved_box = EDT_EditedBox;
    EDT_EditedBox.flags = 0; // no wireframe: the frame only captures
    EDT_Active = 0;
    // Shift is given through key table slot 0x10 together with the key code, and both are reset
    // after each call so that no press carries over into the next.
    auto press = [](uint16_t code, bool shift) {
        INP_KeyTable[0x10] = shift ? INP_KEY_HELD : 0;
        GAME_LastKey = code;
        EDT_HandleKeys();
        INP_KeyTable[0x10] = 0;
        GAME_LastKey = 0;
    };
    auto captured = [&](int n) {
        char name[32];
        std::snprintf(name, sizeof name, "sc1_%04d.tga", n);
        return fs::exists(bench.Tga(name));
    };

    // 0x50 is the ASCII code of P.
    press(0x50, false); // P alone is no command
    EXPECT_EQ(EDT_CaptureOnce, 0);
    press(0x50, true);
    EXPECT_EQ(EDT_CaptureOnce, 1);
    // The frame writes the capture and clears the once flag, so a second frame writes nothing.
    EDT_Frame();
    EXPECT_EQ(EDT_CaptureOnce, 0) << "cleared after one frame";
    EXPECT_TRUE(captured(0));
    EDT_Frame();
    EXPECT_FALSE(captured(1));

    // Shift+O, 0x4F, turns continuous capture on; each frame then writes the next number, here 1
    // and 2.
    press(0x4F, true);
    EXPECT_EQ(EDT_CaptureContinuous, 1);
    EDT_Frame();
    EDT_Frame();
    EXPECT_TRUE(captured(2));
    // A second Shift+O turns it off, and the following frame writes no file 3.
    press(0x4F, true);
    EXPECT_EQ(EDT_CaptureContinuous, 0);
    EDT_Frame();
    EXPECT_FALSE(captured(3));
    EXPECT_TRUE(captured(1));
    EDT_EditedBox = saved_box;
}

// The fixture table: records in use with data parts 0, 1, 3 and 7, one record not in use.
struct ListBench {
    // Lists and batches are written on C; the install cache test copies from C into Z.
    kalder_test::TempDrives drives{"CZ"};
    // A copy of the whole editor table, written back by the destructor.
    std::vector<LevelRecord> saved = std::vector<LevelRecord>(PRJ_EditorTable, PRJ_EditorTable + PRJ_RECORD_COUNT);

    ListBench()
    {
        PRJ_ClearEditorTable();
        // Writes element i with flag byte A at 1 for used and 0 otherwise, so skip.3dc is an
        // element marked unused.
        auto element = [](kalder_test::LevelRecordBuilder &b, size_t i, const char *file, bool used) {
            b.Element(i, "E", file).U8(level::Element(i) + level::kElementFlagsA, used ? 1 : 0);
        };
        kalder_test::LevelRecordBuilder p0;
        p0.Name("Project0").InUse().I32(level::kDataPart, 0);
        element(p0, 0, "tree.3dc", true);
        element(p0, 1, "rock.dan", true);
        element(p0, 2, "skip.3dc", false);
        p0.Text(level::kHeroModel, level::kTextSize, "giant.3dc")
            .Text(level::kAnimFilm, level::kTextSize, "Water.hnm")
            .Text(level::kFilm, level::kTextSize, "intro.hnm")
            .Trigger(0, -1, -1, 0, 0, "crate.hnm", 0)
            .Trigger(1, -1, -1, 0, 0, "", 0)
            .Trigger(2, -1, -1, 0, 0, "quiet.hnm", 0)
            .I32(level::Trigger(2) + level::kTriggerFlags, 0);
        kalder_test::LevelRecordBuilder p1;
        p1.Name("Project1").InUse().I32(level::kDataPart, 1);
        // "ab" has no extension and "lamp.3Dc" has one in mixed case.
        element(p1, 0, "ab", true);
        element(p1, 1, "lamp.3Dc", true);
        kalder_test::LevelRecordBuilder idle;
        idle.Name("Project2").I32(level::kDataPart, 2);
        element(idle, 0, "unused.3dc", true);
        kalder_test::LevelRecordBuilder p3;
        p3.Name("Project3").InUse().I32(level::kDataPart, 3).Text(level::kFilm, level::kTextSize, "cave.hnm");
        element(p3, 0, "cave.dsn", true);
        kalder_test::LevelRecordBuilder p7;
        p7.Name("Project4").InUse().I32(level::kDataPart, 7);
        element(p7, 0, "odd.3dc", true);
        // Table slots the records go in; the other slots stay as PRJ_ClearEditorTable left them.
        const std::pair<int, const kalder_test::LevelRecordBuilder *> records[] = {
            {0, &p0}, {1, &p1}, {2, &idle}, {5, &p3}, {9, &p7}};
        for (const auto &r : records) {
            std::memcpy(&PRJ_EditorTable[r.first], r.second->Bytes().data(), sizeof(LevelRecord));
        }
    }
    ~ListBench() { std::memcpy(PRJ_EditorTable, saved.data(), sizeof(LevelRecord) * PRJ_RECORD_COUNT); }
    std::string File(const std::string &name) const { return read_file(drives.Host('C') + "/" + name); }
};

TEST(EdtToolsTest, ListsAndBatchesOfTheFixtureTable)
{
    ListBench bench;
    const std::vector<LevelRecord> before(PRJ_EditorTable, PRJ_EditorTable + PRJ_RECORD_COUNT);
    EXPECT_EQ(EDT_WriteAssetLists(), 5);
    EXPECT_EQ(EDT_WriteCopyBatches(), 5);
    // Writing the lists and batches reads the table only.
    EXPECT_EQ(std::memcmp(before.data(), PRJ_EditorTable, sizeof(LevelRecord) * PRJ_RECORD_COUNT), 0)
        << "the table is left as it was";
    for (int n = 0; n < 5; n++) {
        const std::string list = "listL" + std::to_string(n);
        const std::string batch = "copyL" + std::to_string(n);
        // Each of the five files is compared with its stored golden text.
        EXPECT_TRUE(kalder_test::MatchesGoldenText("edt-" + list, bench.File(list + ".txt")));
        EXPECT_TRUE(kalder_test::MatchesGoldenText("edt-" + batch, bench.File(batch + ".bat")));
    }
}

TEST(EdtToolsTest, TheInstallCacheCopiesWhatTheListsName)
{
    ListBench bench;
    ASSERT_EQ(EDT_WriteAssetLists(), 5);
    // Every file a list names is put on the disc (C); the cache copies them into Z.
    std::set<std::string> named;
    // Every line must end in a carriage return before getline's newline. Once the return is
    // dropped and backslashes are turned into slashes, the line is a path under C, and a file with
    // that name is made there for the copy.
    for (int n = 0; n < 5; n++) {
        std::istringstream lines(bench.File("listL" + std::to_string(n) + ".txt"));
        std::string line;
        while (std::getline(lines, line)) {
            ASSERT_TRUE(!line.empty() && line.back() == '\r') << line;
            line.pop_back();
            std::replace(line.begin(), line.end(), '\\', '/');
            named.insert(line);
            bench.drives.Write('C', line, std::string("data of ") + line);
        }
    }
    // The target folders exist on Z before the copy runs.
    bench.drives.MakeDir('Z', "DATA/3DC");
    bench.drives.MakeDir('Z', "DATA/ANIM");
    for (int n = 0; n < 5; n++) {
        // Each list's copy returns 1.
        EXPECT_EQ(DSK_CopyList(("listL" + std::to_string(n) + ".txt").c_str(), "Z:"), 1);
    }
    std::set<std::string> copied;
    const fs::path z = bench.drives.Host('Z');
    // Paths relative to Z, with slashes on this host, are compared with the names taken from the
    // lists.
    for (const auto &entry : fs::recursive_directory_iterator(z)) {
        if (entry.is_regular_file()) {
            copied.insert(fs::relative(entry.path(), z).string());
        }
    }
    EXPECT_EQ(copied, named);
    // The name is kept exactly as the list gives it, letter case included.
    EXPECT_EQ(named.count("DATA/3DC/tree.DAN"), 1u);
}

TEST(EdtToolsTest, AFileThatCannotBeCreatedEndsTheTool)
{
    {
        // listL2.txt is a folder: the two files before it are left empty, the rest are not made.
        ListBench bench;
        // A folder with the third list's name makes that file impossible to create. The return of
        // 2 counts only the files made before it.
        bench.drives.MakeDir('C', "listL2.txt");
        EXPECT_EQ(EDT_WriteAssetLists(), 2);
        EXPECT_EQ(bench.File("listL0.txt"), "");
        EXPECT_EQ(bench.File("listL1.txt"), "");
        EXPECT_FALSE(fs::exists(bench.drives.Host('C') + "/listL3.txt"));
        // The first batch cannot be made, so the count is 0 and no later batch is tried.
        bench.drives.MakeDir('C', "copyL0.bat");
        EXPECT_EQ(EDT_WriteCopyBatches(), 0);
        EXPECT_FALSE(fs::exists(bench.drives.Host('C') + "/copyL1.bat"));
    }
    // Skipped as root, because root can write into a folder whatever its permissions.
    if (geteuid() != 0) {
        // A read-only folder: nothing is written.
        ListBench bench;
        const std::string host = bench.drives.Host('C');
        fs::permissions(host, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(EDT_WriteAssetLists(), 0);
        EXPECT_EQ(EDT_WriteCopyBatches(), 0);
        // Write permission is given back so that the temporary drive can be removed.
        fs::permissions(host, fs::perms::owner_all);
        EXPECT_TRUE(fs::is_empty(host));
    }
}

} // namespace
