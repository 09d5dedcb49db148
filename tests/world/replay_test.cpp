// The replay: the record layout and the file, the recorder on a stub hero, the reading rules, the
// player's steps and the failed write, on a temporary installation folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "core/dsk.h"
#include "core/game_frame.h"
#include "core/inp.h"
#include "core/opt.h"
#include "core/scr.h"
#include "core/sys.h"
#include "plat/test.h"
#include "tests/support/replay_writer.h"
#include "tests/support/temp_drives.h"
#include "world/actor.h"
#include "world/ctrl.h"
#include "world/prj.h"
#include "world/replay.h"

namespace fs = std::filesystem;

namespace {

using kalder_test::ReplayFileBuilder;

// Zeroed controls and angles for records whose inputs play no part in a case; kNoControls also
// serves as the all-released state compared against after a stop.
const int32_t kNoControls[11] = {};
const int32_t kNoAngles[6] = {};

// Controls with one word set.
struct Controls {
    int32_t words[11] = {};
    // The default control of -1 sets no word, so Controls() is the set with every control
    // released; a given control must index one of the eleven words.
    Controls(int control = -1, int32_t value = 0)
    {
        if (control >= 0) {
            words[control] = value;
        }
    }
};

// The replay code works on globals shared by every test, so the fixture saves the hero slot, both
// project pointers and the install location as it is built, and TearDown puts them back.
struct ReplayTest : ::testing::Test {
    kalder_test::TempDrives drives{"C"};
    ActorRecord saved_hero = ACTOR_Slots[ACTOR_HERO];
    LevelRecord *saved_current = PRJ_Current;
    LevelRecord *saved_next = PRJ_Next;
    DSK_LocationRecord saved_location = DSK_Location;

    void SetUp() override
    {
        // The install folder names drive C's KALDER folder, and its data folder is created, so
        // REPLAY_Write and REPLAY_Read find replay.bin at the path that Host() returns.
        std::snprintf(DSK_Location.install_folder, sizeof DSK_Location.install_folder, "%s", "C:\\KALDER\\");
        drives.MakeDir('C', "KALDER/data");
        test::SetExitHook(test::ThrowOnExit);
        // No project: the restart the recorder and the player ask for is the level cycle's business.
        PRJ_Current = nullptr;
        ACTOR_Slots[ACTOR_HERO] = ActorRecord{};
        std::memset(CTRL_Controls, 0, sizeof CTRL_Controls);
        std::memset(INP_KeyTable, 0, sizeof INP_KeyTable);
        CTRL_Device = 0;
        CTRL_DeviceBackup = 0;
        // State 2 is the rest state that a write or the end of a playback returns to; the tests
        // below show REPLAY_StartRecording setting 0 and a successful REPLAY_Read setting 1.
        REPLAY_State = 2;
        REPLAY_Active = 0;
        REPLAY_Index = 0;
        REPLAY_Repeat = 0;
        REPLAY_Count = 0;
        // -1 marks that no record has been applied yet; a stop by Space returns it to -1.
        REPLAY_LastApplied = -1;
        REPLAY_TableFull = 0;
        GAME_EndRequest = 0;
        GAME_ReturnToTitle = 0;
        GAME_FadeTimer = 0.0f;
        GAME_TimeFactor = 1.0;
        // Cleared so the failed-write cases see only the message of their own REPLAY_Write.
        SCR_Message[0] = '\0';
        SCR_MessageTimer = 0.0f;
    }
    void TearDown() override
    {
        ACTOR_Slots[ACTOR_HERO] = saved_hero;
        PRJ_Current = saved_current;
        PRJ_Next = saved_next;
        DSK_Location = saved_location;
        // Only the words that the next test could see are reset here; SetUp resets the rest before
        // every test and before every table row.
        REPLAY_State = 2;
        REPLAY_Active = 0;
        REPLAY_Index = 0;
        GAME_EndRequest = 0;
        GAME_ReturnToTitle = 0;
        GAME_FadeTimer = 0.0f;
        std::memset(CTRL_Controls, 0, sizeof CTRL_Controls);
        std::memset(INP_KeyTable, 0, sizeof INP_KeyTable);
    }

    // The path of a file in the install's data folder on the host. With an empty name it ends in a
    // separator, which the read-only case relies on.
    fs::path Host(const char *name) const { return fs::path(drives.Host('C')) / "KALDER" / "data" / name; }
    // A missing file reads as an empty vector, so comparing against a list of bytes also catches a
    // file that has gone.
    std::vector<uint8_t> Get(const char *name) const
    {
        std::ifstream in(Host(name), std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void Put(const std::vector<uint8_t> &bytes)
    {
        // An ASSERT inside a void helper returns only from the helper; the test carries on, and
        // later expectations report the missing file.
        ASSERT_TRUE(kalder_test::WriteReplayFile((fs::path(drives.Host('C')) / "KALDER").string(), bytes));
    }
    // One recorded frame: the controls and the hero as the frame handler leaves them before the tick.
    static void Frame(const Controls &c, double x, int32_t heading = 0)
    {
        std::memcpy(CTRL_Controls, c.words, sizeof CTRL_Controls);
        ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
        hero.heading = heading;
        hero.position[0] = x;
        // REPLAY_RecordFrame either counts this frame on the current record or opens a new record
        // from the words just set.
        REPLAY_RecordFrame();
    }
};

TEST_F(ReplayTest, BuiltFilesDecodeToTheirRecords)
{
    const int32_t controls[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -11};
    const int32_t angles[6] = {4095, -3, 100, 0, -2048, 7};
    const std::vector<uint8_t> bytes = ReplayFileBuilder()
                                           .Record(controls, angles, 3, 42, 1.5, -250.25, 1e6, 17)
                                           .Record(kNoControls, kNoAngles, 1, 0, -0.0, 0.0, 3.0, 0)
                                           .Bytes();
    // A 4-byte record count followed by 112 bytes a record: 4 + 2 * 112 = 228.
    ASSERT_EQ(bytes.size(), 4u + 2 * 112);
    // REPLAY_Decode returns 1 on success and leaves the records in REPLAY_Table and their number
    // in REPLAY_Count.
    ASSERT_EQ(REPLAY_Decode(bytes.data(), bytes.size()), 1);
    ASSERT_EQ(REPLAY_Count, 2);
    const ReplayRecord &r = REPLAY_Table[0];
    EXPECT_EQ(std::memcmp(r.controls, controls, sizeof controls), 0);
    EXPECT_EQ(std::memcmp(r.angles, angles, sizeof angles), 0);
    EXPECT_EQ(r.physics_mode, 3);
    EXPECT_EQ(r.anim, 42);
    EXPECT_EQ(r.position[0], 1.5);
    EXPECT_EQ(r.position[1], -250.25);
    EXPECT_EQ(r.position[2], 1e6);
    EXPECT_EQ(r.repeat, 17);
    EXPECT_EQ(REPLAY_Table[1].position[2], 3.0);
    // The fields at the file's offsets, read back from the bytes.
    int32_t word;
    double value;
    // The eleven control words take 44 bytes and the six angles 24, so physics_mode starts at 68;
    // position[1] at 88 puts position[0] at 80.
    std::memcpy(&word, bytes.data() + 4 + 68, 4);
    EXPECT_EQ(word, 3);
    std::memcpy(&word, bytes.data() + 4 + 72, 4);
    EXPECT_EQ(word, 42);
    std::memcpy(&value, bytes.data() + 4 + 88, 8);
    EXPECT_EQ(value, -250.25);
    std::memcpy(&word, bytes.data() + 4 + 104, 4);
    EXPECT_EQ(word, 17);
}

TEST_F(ReplayTest, TheRecorderPacksEqualFramesAndWritesTheLastCount)
{
    // Stale values everywhere: every new record starts from zero.
    std::memset(REPLAY_Table, 0xAB, sizeof REPLAY_Table);
    REPLAY_StartRecording();
    EXPECT_EQ(REPLAY_State, 0);
    EXPECT_EQ(REPLAY_Active, 1);
    // Starting a recording also starts a 15-frame fade.
    EXPECT_EQ(GAME_FadeTimer, 15.0f);
    const Controls walk(CTRL_UP, CTRL_HELD);
    const Controls jump(CTRL_BT1, CTRL_HELD | CTRL_CHANGED);
    Frame(walk, 10.0);       // record 0
    Frame(walk, 11.0);       // the position alone changed: the same record
    Frame(walk, 12.0);
    Frame(jump, 13.0);       // record 1
    Frame(jump, 14.0);
    Frame(jump, 15.0, 300);  // a turn starts record 2
    Frame(walk, 16.0, 300);  // record 3, one frame
    // Four records are open. The newest has repeat 0 until its second frame, below, raises it to
    // 1: repeat counts the frames after a record's first.
    EXPECT_EQ(REPLAY_Index, 4);
    EXPECT_EQ(REPLAY_Repeat, 0);
    Frame(walk, 17.0, 300);
    EXPECT_EQ(REPLAY_Repeat, 1);

    // A successful write ends the recording and also asks the game to end and go back to the
    // title.
    REPLAY_Write();
    EXPECT_EQ(REPLAY_State, 2);
    EXPECT_EQ(REPLAY_Active, 0);
    EXPECT_EQ(REPLAY_Index, 0);
    EXPECT_EQ(GAME_EndRequest, 1);
    EXPECT_EQ(GAME_ReturnToTitle, 1);

    const std::vector<uint8_t> file = Get("replay.bin");
    ASSERT_EQ(file.size(), 4u + 4 * 112);
    ASSERT_EQ(REPLAY_Decode(file.data(), file.size()), 1);
    ASSERT_EQ(REPLAY_Count, 4);
    struct Expected {
        int32_t control, heading, repeat;
        double x;
    };
    // Each record keeps its first frame's position, and repeat is its frame count less one: record
    // 0 spans frames at x 10, 11 and 12, so repeat is 2 and x is 10.0.
    const Expected expected[] = {{CTRL_UP, 0, 2, 10.0}, {CTRL_BT1, 0, 1, 13.0}, {CTRL_BT1, 300, 0, 15.0}, {CTRL_UP, 300, 1, 16.0}};
    for (int i = 0; i < 4; i++) {
        const ReplayRecord &r = REPLAY_Table[i];
        EXPECT_NE(r.controls[expected[i].control], 0) << i;
        EXPECT_EQ(r.angles[0], expected[i].heading) << i;
        EXPECT_EQ(r.repeat, expected[i].repeat) << i;
        EXPECT_EQ(r.position[0], expected[i].x) << i;
        EXPECT_EQ(r.reserved1, 0) << i;
        EXPECT_EQ(r.reserved2, 0) << i;
    }
    // The file is written to replay.tmp and renamed to replay.bin; the failed-write cases below
    // rely on this.
    EXPECT_FALSE(fs::exists(Host("replay.tmp")));
}

TEST_F(ReplayTest, AFullTableIsWrittenByTheRecorder)
{
    REPLAY_StartRecording();
    for (int32_t frame = 0; frame < REPLAY_TABLE_SIZE; frame++) {
        // The LEFT word alternates between 0 and 1, so each frame differs from the one before and
        // opens a record of its own, filling the table one record a frame.
        Frame(Controls(CTRL_LEFT, frame & 1), double(frame));
    }
    EXPECT_EQ(REPLAY_Index, REPLAY_TABLE_SIZE);
    EXPECT_EQ(REPLAY_State, 0);
    EXPECT_EQ(GAME_EndRequest, 0);
    // One frame past a full table sets REPLAY_TableFull and writes the file without any call to
    // REPLAY_Write.
    Frame(Controls(), 0.0);
    EXPECT_EQ(REPLAY_TableFull, 1);
    EXPECT_EQ(REPLAY_State, 2);
    EXPECT_EQ(REPLAY_Active, 0);
    EXPECT_EQ(GAME_EndRequest, 1);
    EXPECT_EQ(GAME_ReturnToTitle, 1);
    const std::vector<uint8_t> file = Get("replay.bin");
    ASSERT_EQ(file.size(), REPLAY_FILE_MAX);
    ASSERT_EQ(REPLAY_Decode(file.data(), file.size()), 1);
    EXPECT_EQ(REPLAY_Count, REPLAY_TABLE_SIZE);
    EXPECT_EQ(REPLAY_Table[REPLAY_TABLE_SIZE - 1].position[0], double(REPLAY_TABLE_SIZE - 1));
    // Recording has ended: another frame records nothing.
    Frame(Controls(), 0.0);
    EXPECT_EQ(REPLAY_TableFull, 1);
}

TEST_F(ReplayTest, ReadingTakesTheRecordsThatAreThere)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    struct Row {
        const char *what;
        std::vector<uint8_t> bytes; // empty: no file
        int32_t read, state, count, repeat;
        bool stops_at_once;
    };
    ReplayFileBuilder two;
    two.Record(kNoControls, kNoAngles, 1, 0, 5.0, -6.0, 7.0, 3).Record(kNoControls, kNoAngles, 1, 0, 8.0, 0.0, 0.0, 0);
    ReplayFileBuilder many;
    // 7000 records are more than the table holds: the read keeps the first REPLAY_TABLE_SIZE of
    // them, as the row's expected count shows.
    for (int i = 0; i < 7000; i++) {
        many.Record(kNoControls, kNoAngles, 1, 0, double(i), 0.0, 0.0, 0);
    }
    ReplayFileBuilder four;
    for (int i = 0; i < 4; i++) {
        four.Record(kNoControls, kNoAngles, 1, 0, 5.0, -6.0, 7.0, 0);
    }
    // A refused file leaves REPLAY_Count at the 77 set before the read. An accepted file with no
    // usable records still starts a playback, which ends on its first frame.
    const Row rows[] = {
        {"no file", {}, 0, 2, 77, 0, false},
        {"3 bytes", {1, 0, 0}, 0, 2, 77, 0, false},
        {"no records", ReplayFileBuilder().Bytes(), 1, 1, 0, 0, true},
        {"two records", two.Bytes(), 1, 1, 2, 3, false},
        {"7000 records", many.Bytes(), 1, 1, REPLAY_TABLE_SIZE, 0, false},
        {"a count of -5", ReplayFileBuilder(four).Count(-5).Bytes(), 1, 1, 0, 0, true},
        {"a count of 10 over 4 records", ReplayFileBuilder(four).Count(10).Bytes(), 1, 1, 4, 0, false},
        {"a count of 4 over 3.5 records", ReplayFileBuilder(four).Truncate(4 + 3 * 112 + 56).Bytes(), 1, 1, 3, 0, false},
        // A position that is no number would carry into the physics: the file is refused.
        {"a NaN position in the second record", ReplayFileBuilder(two).Record(kNoControls, kNoAngles, 1, 0, 1.0, kNaN, 0.0, 0).Bytes(),
         0, 2, 77, 0, false},
        {"an infinite position", ReplayFileBuilder().Record(kNoControls, kNoAngles, 1, 0, -kInfinity, 0.0, 0.0, 0).Bytes(), 0, 2,
         77, 0, false},
        {"a NaN position past the count is not read",
         ReplayFileBuilder(two).Record(kNoControls, kNoAngles, 1, 0, kNaN, 0.0, 0.0, 0).Count(2).Bytes(), 1, 1, 2, 3, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // SetUp is called again for each row to reset the globals; TearDown runs only once, after
        // the last row.
        SetUp();
        fs::remove(Host("replay.bin"));
        if (!row.bytes.empty()) {
            Put(row.bytes);
        }
        // A sentinel value, so the row can tell whether the read touched the count.
        REPLAY_Count = 77;
        EXPECT_EQ(REPLAY_Read(), row.read);
        EXPECT_EQ(REPLAY_State, row.state);
        EXPECT_EQ(REPLAY_Count, row.count);
        EXPECT_EQ(REPLAY_Active, row.state == 1 ? 1 : 0);
        if (row.state != 1) {
            EXPECT_EQ(CTRL_Device, 0);
            continue;
        }
        EXPECT_EQ(REPLAY_Repeat, row.repeat);
        // A playback switches the control device to 4, and the first played frame's fade timer is
        // 15, as it is at the start of a recording.
        EXPECT_EQ(CTRL_Device, 4);
        EXPECT_EQ(GAME_FadeTimer, 15.0f);
        REPLAY_PlayFrame();
        // Only a playback that took no records ends on its first frame.
        EXPECT_EQ(REPLAY_State == 2, row.stops_at_once);
        EXPECT_EQ(GAME_EndRequest == 1, row.stops_at_once);
    }
    // The hero starts at the first record's position.
    SetUp();
    Put(two.Bytes());
    ASSERT_EQ(REPLAY_Read(), 1);
    EXPECT_EQ(ACTOR_Slots[ACTOR_HERO].position[0], 5.0);
    EXPECT_EQ(ACTOR_Slots[ACTOR_HERO].position[1], -6.0);
    EXPECT_EQ(ACTOR_Slots[ACTOR_HERO].position[2], 7.0);
}

TEST_F(ReplayTest, ANegativeRepeatCountStopsThePlaybackAtItsRecord)
{
    const Controls press(CTRL_BT1, CTRL_HELD | CTRL_CHANGED);
    Put(ReplayFileBuilder()
            .Record(kNoControls, kNoAngles, 0, 0, 0.0, 0.0, 0.0, 0)
            .Record(press.words, kNoAngles, 0, 0, 0.0, 0.0, 0.0, -1)
            .Record(kNoControls, kNoAngles, 0, 0, 0.0, 0.0, 0.0, 5)
            .Bytes());
    ASSERT_EQ(REPLAY_Read(), 1);
    // At a factor of 3 one frame would cover records 0 to 2; the record with repeat -1 stops the
    // frame at index 1, and the next frame ends the playback.
    GAME_TimeFactor = 3.0; // would run past the record
    REPLAY_PlayFrame();
    EXPECT_EQ(REPLAY_State, 1);
    EXPECT_EQ(REPLAY_Index, 1);
    REPLAY_PlayFrame();
    EXPECT_EQ(REPLAY_State, 2);
    EXPECT_EQ(GAME_EndRequest, 1);
}

TEST_F(ReplayTest, PlaybackFeedsTheControlsAndPullsTheHero)
{
    const Controls recorded(CTRL_LEFT, CTRL_HELD);
    const int32_t angles[6] = {1024, 5, 60, -7, 200, 9};
    for (const int32_t mode : {1, 3}) {
        SCOPED_TRACE(mode);
        SetUp();
        Put(ReplayFileBuilder()
                .Record(kNoControls, kNoAngles, mode, 0, 100.0, -40.0, 10.0, 0)
                .Record(recorded.words, angles, mode, 0, 200.0, -80.0, 20.0, 0)
                .Record(kNoControls, kNoAngles, mode, 0, 0.0, 0.0, 0.0, 0)
                .Bytes());
        ASSERT_EQ(REPLAY_Read(), 1);
        ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
        // The hero's mode is set to the records' mode, on which the pull of the height depends.
        hero.physics_mode = mode;
        REPLAY_PlayFrame();
        // What the device mapping made of the keys is replaced.
        CTRL_Controls[CTRL_UP] = CTRL_HELD;
        hero.position[0] = 150.0;
        hero.position[1] = -60.0;
        hero.position[2] = 30.0;
        REPLAY_PlayFrame();
        EXPECT_EQ(std::memcmp(CTRL_Controls, recorded.words, sizeof CTRL_Controls), 0);
        EXPECT_EQ(hero.heading, 1024);
        EXPECT_EQ(hero.heading_speed, 5);
        EXPECT_EQ(hero.tilt, 60);
        EXPECT_EQ(hero.tilt_speed, -7);
        EXPECT_EQ(hero.pitch, 200);
        EXPECT_EQ(hero.pitch_speed, 9);
        // The hero is pulled halfway to the recorded position: (150 + 200) / 2 = 175 and (30 + 20)
        // / 2 = 25. The height goes to (-60 + -80) / 2 = -70 in mode 3 and is left at -60 in mode
        // 1.
        EXPECT_EQ(hero.position[0], 175.0);
        EXPECT_EQ(hero.position[1], mode == 1 ? -60.0 : -70.0);
        EXPECT_EQ(hero.position[2], 25.0);
        EXPECT_EQ(REPLAY_LastApplied, 1);
    }
}

// At over 60 frames a second a frame rounds to no recorded frame: the short frames' time adds up, so
// that the playback moves on at the recording's pace and ends.
TEST_F(ReplayTest, FastFramesAddUpTheirTimeAndThePlaybackEnds)
{
    ReplayFileBuilder file;
    for (int32_t k = 0; k < 5; k++) {
        file.Record(Controls(CTRL_BT1, 1 << k).words, kNoAngles, 0, 0, 0.0, 0.0, 0.0, 0);
    }
    Put(file.Bytes());
    ASSERT_EQ(REPLAY_Read(), 1);
    // Each frame counts as a quarter of a recorded frame: four frames use up one record, so the
    // index moves on after frames 4 and 8.
    GAME_TimeFactor = 0.25;
    std::vector<int32_t> index;
    int32_t frames = 0;
    // The frame limit keeps a playback that never ends from hanging the test.
    while (REPLAY_State == 1 && frames < 100) {
        REPLAY_PlayFrame();
        frames++;
        if (frames <= 8) {
            index.push_back(REPLAY_Index);
        }
    }
    EXPECT_EQ(index, (std::vector<int32_t>{0, 0, 0, 1, 1, 1, 1, 2}));
    EXPECT_EQ(frames, 21) << "four frames a record, the stop on the frame after the last";
}

TEST_F(ReplayTest, ASlowFrameConsumesSeveralRecords)
{
    // Halves round upward: 2.5 gives 3 but -2.5 gives -2.
    EXPECT_EQ(REPLAY_Round(2.4), 2);
    EXPECT_EQ(REPLAY_Round(2.5), 3);
    EXPECT_EQ(REPLAY_Round(2.6), 3);
    EXPECT_EQ(REPLAY_Round(-2.5), -2);
    EXPECT_EQ(REPLAY_Round(-2.6), -3);
    EXPECT_EQ(REPLAY_Round(1.0), 1);

    struct Row {
        const char *what;
        double factor;
        int32_t anim2; // the animation of record 2 (the hero's is 0)
        int32_t index, repeat;
        int32_t controls; // the bits of CTRL_Controls[CTRL_BT1] after the frame
    };
    // Record k holds bit 1 << k in the bt1 word; record 1 stands for two frames. Only records passed
    // over whole lend their presses: the next frame plays the others with their own.
    const Row rows[] = {
        {"1.0: record 0's one frame", 1.0, 0, 1, 1, 0x01},
        {"2.4: two frames, record 1 half used", 2.4, 0, 1, 0, 0x01},
        {"2.5: three frames, record 1 used up", 2.5, 0, 2, 0, 0x03},
        {"4.0: record 2 passed over, its presses kept", 4.0, 0, 3, 0, 0x07},
        {"4.0, record 2 in another animation: the frame stops there", 4.0, 9, 2, 0, 0x03},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        ReplayFileBuilder file;
        for (int32_t k = 0; k < 5; k++) {
            const Controls c(CTRL_BT1, 1 << k);
            // Only record 1 has repeat 1, and so spans two frames: one frame at factor 2.5 rounds
            // to 3 and covers record 0 and both frames of record 1, giving the bits 0x01 | 0x02 =
            // 0x03.
            file.Record(c.words, kNoAngles, 0, k == 2 ? row.anim2 : 0, 0.0, 0.0, 0.0, k == 1 ? 1 : 0);
        }
        Put(file.Bytes());
        ASSERT_EQ(REPLAY_Read(), 1);
        GAME_TimeFactor = row.factor;
        REPLAY_PlayFrame();
        EXPECT_EQ(REPLAY_Index, row.index);
        EXPECT_EQ(REPLAY_Repeat, row.repeat);
        EXPECT_EQ(CTRL_Controls[CTRL_BT1], row.controls);
    }
}

TEST_F(ReplayTest, ThePlaybackEndsAtTheRecordsRead)
{
    const Controls press(CTRL_BT0, CTRL_HELD);
    Put(ReplayFileBuilder()
            .Record(kNoControls, kNoAngles, 0, 0, 0.0, 0.0, 0.0, 0)
            .Record(kNoControls, kNoAngles, 0, 0, 0.0, 0.0, 0.0, 0)
            .Bytes());
    ASSERT_EQ(REPLAY_Read(), 1);
    // Entries beyond the records read are never played, even when they hold something.
    std::memcpy(REPLAY_Table[2].controls, press.words, sizeof press.words);
    REPLAY_Table[2].repeat = 100;
    // A factor of 5 would cover five records; only two were read, so the frame stops at index 2
    // with no press from entry 2, and the playback ends on the next frame.
    GAME_TimeFactor = 5.0;
    REPLAY_PlayFrame();
    EXPECT_EQ(REPLAY_Index, 2);
    EXPECT_EQ(CTRL_Controls[CTRL_BT0], 0);
    EXPECT_EQ(REPLAY_State, 1);
    REPLAY_PlayFrame();
    EXPECT_EQ(REPLAY_State, 2);
    EXPECT_EQ(REPLAY_Active, 0);
    EXPECT_EQ(GAME_EndRequest, 1);
    EXPECT_EQ(GAME_ReturnToTitle, 1);
}

TEST_F(ReplayTest, SpaceStopsThePlayback)
{
    const Controls press(CTRL_UP, CTRL_HELD);
    ReplayFileBuilder file;
    file.Record(press.words, kNoAngles, 0, 0, 0.0, 0.0, 0.0, 50);
    Put(file.Bytes());
    // A device other than 0 is set before the read, so the stop can be seen putting it back.
    CTRL_Device = 3;
    ASSERT_EQ(REPLAY_Read(), 1);
    EXPECT_EQ(CTRL_Device, 4);
    REPLAY_PlayFrame();
    EXPECT_EQ(CTRL_Controls[CTRL_UP], CTRL_HELD);
    // Holding the key at index 0x20 stops the playback on this frame. It also clears the controls,
    // resets the index, repeat and last-applied record, restores the saved device and asks the
    // game to end.
    INP_KeyTable[0x20] = INP_KEY_HELD;
    REPLAY_PlayFrame();
    EXPECT_EQ(REPLAY_State, 2);
    EXPECT_EQ(REPLAY_Index, 0);
    EXPECT_EQ(REPLAY_LastApplied, -1);
    EXPECT_EQ(REPLAY_Repeat, 0);
    EXPECT_EQ(CTRL_Device, 3);
    EXPECT_EQ(std::memcmp(CTRL_Controls, kNoControls, sizeof kNoControls), 0);
    EXPECT_EQ(GAME_EndRequest, 1);
}

TEST_F(ReplayTest, AFailedWriteKeepsTheOldReplayAndEndsOnlyTheRecording)
{
    struct Row {
        const char *what;
        test::FileFault fault;
    } rows[] = {
        {"the temporary file cannot be created", {test::FILE_OP_CREATE, "replay.tmp", 0, -1}},
        {"a write fails", {test::FILE_OP_WRITE, "replay.tmp", 0, -1}},
        {"a short write", {test::FILE_OP_WRITE, "replay.tmp", 0, 100}},
        {"the sync fails", {test::FILE_OP_SYNC, "replay.tmp", 0, -1}},
        {"the close fails", {test::FILE_OP_CLOSE, "replay.tmp", 0, -1}},
        {"the rename fails", {test::FILE_OP_RENAME, "replay.bin", 0, -1}},
    };
    // The older replay on disk, which every failed write must leave byte for byte.
    const std::vector<uint8_t> older = ReplayFileBuilder().Record(kNoControls, kNoAngles, 1, 2, 3.0, 4.0, 5.0, 6).Bytes();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        Put(older);
        REPLAY_StartRecording();
        Frame(Controls(CTRL_UP, CTRL_HELD), 1.0);
        Frame(Controls(CTRL_DOWN, CTRL_HELD), 2.0);
        Frame(Controls(CTRL_DOWN, CTRL_HELD), 3.0);
        test::AddFileFault(row.fault);
        REPLAY_Write();
        test::Reset(); // the fault goes; the drive map is set again
        test::MapDrive('C', drives.Host('C'));
        test::ResetCurrentDirectories();
        test::SetExitHook(test::ThrowOnExit);
        // Each failure shows "Replay not saved" for 90 frames and ends the recording. Unlike a
        // successful write, it leaves GAME_EndRequest at 0, so the game goes on.
        EXPECT_STREQ(SCR_Message, "Replay not saved");
        EXPECT_EQ(SCR_MessageTimer, 90.0f);
        EXPECT_EQ(REPLAY_State, 2);
        EXPECT_EQ(REPLAY_Active, 0);
        EXPECT_EQ(REPLAY_Index, 0);
        EXPECT_EQ(REPLAY_Repeat, 0);
        EXPECT_EQ(GAME_EndRequest, 0);
        EXPECT_EQ(Get("replay.bin"), older);
        EXPECT_FALSE(fs::exists(Host("replay.tmp")));
        // The recording has ended: no further frame is recorded or written.
        Frame(Controls(), 4.0);
        EXPECT_EQ(REPLAY_Index, 0);
    }
    // A read-only data folder, for a player who is not root.
    if (geteuid() != 0) {
        SetUp();
        Put(older);
        // Host("") ends in a separator, so its parent is the data folder itself; with only read
        // and execute for the owner, replay.tmp cannot be created there.
        fs::permissions(Host("").parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
        REPLAY_StartRecording();
        Frame(Controls(CTRL_UP, CTRL_HELD), 1.0);
        REPLAY_Write();
        // Write permission is given back before the checks, so the temporary drives can still be
        // removed whatever the expectations find.
        fs::permissions(Host("").parent_path(), fs::perms::owner_all);
        EXPECT_STREQ(SCR_Message, "Replay not saved");
        EXPECT_EQ(Get("replay.bin"), older);
    }
}

} // namespace
