// Damaged data that passes the files' checks, played by the whole program. Project records whose
// numbers lie at the ends of their range: the demo level with one such field, through the level load,
// the follow camera, a fade and the reload after it, without arithmetic outside the game's 32-bit words
// (the sanitizer build stops on any) and without a fatal stop. And a model with an edge node that holds
// no edges, drawn frame after frame.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>

#include "tests/support/demo_level.h"
#include "tests/support/pack_writer.h"
#include "tests/support/level_writer.h"
#include "tests/world/demo_run_fixture.h"

namespace demo_run_test {
namespace {

namespace level = kalder_test::level;

struct ExtremeField {
    const char *what;
    size_t offset;
    int32_t value;
    int count = 1; // consecutive 32-bit fields given the value
};

// Each field in Project0's record that once drove the game's arithmetic past a 32-bit word.
const ExtremeField kExtremeFields[] = {
    {"the six camera distances and heights at 2^30", level::kCameraPreset, 0x40000000, 6},
    {"water height at its lowest", level::kWaterHeight, INT_MIN},
    {"colour A at its highest", level::kColourA, INT_MAX, 3},
    {"colour C at its lowest", level::kColourC, INT_MIN, 3},
    {"start heading at its lowest", level::kStartHeading, INT_MIN},
    {"field force at its highest", level::kFieldForce + 4, INT_MAX},
    {"field force at its lowest", level::kFieldForce + 4, INT_MIN},
};

void PrintTo(const ExtremeField &f, std::ostream *os) { *os << f.what; }

struct RecordExtremesTest : DemoRunTest, ::testing::WithParamInterface<ExtremeField> {};

TEST_P(RecordExtremesTest, TheLevelPlaysThroughAFadeAndItsReload)
{
    const ExtremeField &f = GetParam();
    kalder_test::KalderDatWriter db = kalder_test::DemoDatabase();
    kalder_test::LevelRecordBuilder record(db.records[0]);
    for (int i = 0; i < f.count; i++) {
        record.I32(f.offset + 4 * size_t(i), f.value);
    }
    db.records[0] = record.Bytes();
    ASSERT_TRUE(kalder_test::WriteHostFile(drives->Host('D') + "/kalder.dat", db.Image()));

    // Ctrl+S flips the shadow option and starts the fade: the fade's colour steps run on the record's
    // colours, and the level is loaded again at its end.
    constexpr int kCtrl = 0x11;
    kalder_test::PlayOptions options;
    options.frames = 30;
    options.keys = {{5, true, kCtrl}, {5, true, 'S'}, {7, false, 'S'}, {7, false, kCtrl}};
    int loads = 0;
    options.print = [&](const std::string &line) {
        loads += line.find("Project0 loaded") != std::string::npos;
    };
    const kalder_test::PlayResult result = kalder_test::PlayRun(options);
    EXPECT_EQ(result.exit_code, 0) << f.what << "\n" << Played(result);
    EXPECT_GE(loads, 2) << f.what << ": the fade's reload\n" << Played(result);
}

// Named by place in the table: the cases' own names are sentences, and the default would print the
// structure's bytes, its pointer among them.
INSTANTIATE_TEST_SUITE_P(Fields, RecordExtremesTest, ::testing::ValuesIn(kExtremeFields),
                         [](const ::testing::TestParamInfo<ExtremeField> &info) {
                             return "field" + std::to_string(info.index);
                         });

// The boxes' model with one more edge node: no edges and a null edge word, as a file written by hand
// may have it. The level loads and draws the boxes with it for 60 frames without reading outside the
// work area (the area's bound stops a sanitizer build at once).
TEST_F(DemoRunTest, BoxesWithAnEdgeNodeWithoutEdgesPlay)
{
    kalder_test::ImageBuilder box = kalder_test::DemoBoxImage();
    box.Section("extraB", 24);
    box.Put32("extraB", 4, 2);
    box.Put32("extraB", 8, 0);
    box.Put32("extraB", 12, 0);
    box.Link("nodeB0", 0, "extraB", 0, kalder_test::Convention::Record0);
    ASSERT_TRUE(kalder_test::WriteHostFile(drives->Host('D') + "/DATA/3DC/box.3dc", box.Finish().bytes));

    kalder_test::PlayOptions options;
    options.rounds = 60;
    int loads = 0;
    options.print = [&](const std::string &line) { loads += line.find("Project0 loaded") != std::string::npos; };
    const kalder_test::PlayResult result = kalder_test::PlayRun(options);
    EXPECT_EQ(result.exit_code, 0) << Played(result);
    EXPECT_EQ(loads, 1) << Played(result);
}

} // namespace
} // namespace demo_run_test
