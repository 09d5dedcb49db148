// The dialog window on the whole game: start-up on the demo installation in temporary drives, the
// demo's Project0 frame as the last picture shown, the clock moved 35 ms a round and keys tapped at
// chosen ticks; what the window draws is recorded through the interface tests' wrappers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/game_frame.h"
#include "core/mem.h"
#include "core/mgm.h"
#include "core/scr.h"
#include "core/snd.h"
#include "core/sys.h"
#include "game/game_frame.h"
#include "interface/dlg.h"
#include "interface/ico.h"
#include "interface/menj.h"
#include "interface/menu.h"
#include "plat/test.h"
#include "tests/interface/hud_recorder.h"
#include "tests/support/core_state.h"
#include "tests/support/demo_level.h"
#include "tests/support/dialog_pictures.h"
#include "tests/support/drd_writer.h"
#include "tests/support/golden.h"
#include "tests/support/screen_target.h"
#include "tests/support/temp_drives.h"
#include "world/ctrl.h"
#include "tests/support/virtual_keys.h"

namespace {


using hud_recorder::Kind;
using kalder_test::DialogRun;
using kalder_test::DialogScript;

// The demo's Project0 frame at each screen size, rendered once per program.
const std::vector<uint16_t> &background(int width, int height)
{
    // Frames are cached by screen size for the whole program, so later tests at the same size
    // reuse the render. The returned reference stays valid because std::map never moves its nodes
    // on insertion.
    static std::map<std::pair<int, int>, std::vector<uint16_t>> frames;
    auto &frame = frames[{width, height}];
    // operator[] has just inserted an empty vector for a new size, so empty means this size has
    // not been rendered yet.
    if (frame.empty()) {
        frame = kalder_test::DemoProject0Frame(width, height);
    }
    return frame;
}

// Each test gets a freshly reset core, a recorder with nothing in it, and temporary drives C and D
// holding the demo installation. Start builds the stage on top of this, and ExpectClosed compares
// against the arena space recorded there.
struct DlgWindowTest : ::testing::Test {
    std::unique_ptr<kalder_test::TempDrives> drives;
    std::unique_ptr<kalder_test::DialogStage> stage;
    uint32_t arena_free = 0;

    void SetUp() override
    {
        kalder_test::ResetCore();
        // With the exit hook throwing, a fatal stop inside the code under test surfaces as an
        // exception instead of ending the test program.
        test::SetExitHook(test::ThrowOnExit);
        hud_recorder::Clear();
        hud_recorder::DialogueAnswer() = -1;
        drives = std::make_unique<kalder_test::TempDrives>("CD");
        // If the demo installation cannot be written, the ASSERT stops the test before any test
        // body runs.
        ASSERT_TRUE(kalder_test::WriteDemoInstallation(*drives));
    }
    void TearDown() override
    {
        // The stage goes first, then the core is reset, and the drives are removed last, the
        // reverse of the order SetUp and Start made them.
        stage.reset();
        // The quit test leaves SYS_ExitWord at 1, so it is cleared here to keep the flag from
        // reaching the next test.
        SYS_ExitWord = 0;
        kalder_test::ResetCore();
        hud_recorder::Clear();
        drives.reset();
    }

    // Replaces the demo dialogue file before start-up.
    void WriteDialogue(const kalder_test::DrdWriter &w)
    {
        // The dialogue file is stored under drive C with the installation's directory prefix,
        // replacing the one WriteDemoInstallation put there.
        drives->Write('C', std::string("VORN/KALDER/") + kalder_test::kDialoguePath, w.Bytes());
    }
    // Start defaults to 640 x 480, the size that the fixed positions in the tests below assume.
    void Start(int width = 640, int height = 480)
    {
        const std::vector<uint16_t> &frame = background(width, height);
        stage = std::make_unique<kalder_test::DialogStage>(width, height, frame);
        // The arena baseline is taken after the stage is built, so ExpectClosed counts only what
        // the dialog itself takes and fails to give back.
        arena_free = MEM_StackFreeSpace(MEM_Arena);
        // Everything start-up recorded is dropped here, so the tests see only the dialog's own
        // drawings, device changes and sound calls.
        hud_recorder::Clear();
        hud_recorder::DialogueAnswer() = -1;
        test::ClearSoundCalls();
    }

    // The window closed and gave everything back.
    void ExpectClosed()
    {
        // A closed window means all of these: dialog state 0, the control device restored from its
        // backup and no longer the menu keys, install depth back to 0, the game frame handler
        // receiving again, the arena back at its baseline, no icon picture held, and the screen's
        // guard untouched.
        EXPECT_EQ(DLG_State, 0);
        EXPECT_EQ(CTRL_Device, CTRL_DeviceBackup);
        EXPECT_NE(CTRL_Device, CTRL_MENU_KEYS);
        EXPECT_EQ(CTRL_InstallDepth, 0);
        EXPECT_EQ(MGM_CurrentReceiver.handler, &GAME_FrameHandler);
        EXPECT_EQ(MEM_StackFreeSpace(MEM_Arena), arena_free);
        EXPECT_EQ(ICO_Picture, nullptr);
        EXPECT_TRUE(stage->screen().GuardIntact());
    }
};

// Only calls on the voice buffer are counted, found by the id InspectSound reports for SND_Voice.
// Calls on any other buffer are ignored.
int count_ops(test::SoundOp op)
{
    const int voice = test::InspectSound(SND_Voice.buffer).id;
    int n = 0;
    for (const test::SoundCall &call : test::SoundCalls()) {
        n += call.buffer == voice && call.op == op ? 1 : 0;
    }
    return n;
}

// The coloured texts of each presented frame, by the frame's tick.
struct TextsByFrame {
    // Each element pairs the tick a frame was presented at with the coloured texts drawn for that
    // frame, in drawing order.
    std::vector<std::pair<int32_t, std::vector<hud_recorder::Drawn>>> frames;
    // seen is the index of the first recorder drawing not yet taken, so each Take collects only
    // what was drawn since the previous one. A fresh TextsByFrame starts at 0, so the recorder
    // must be cleared before it is used.
    size_t seen = 0;
    void Take(int32_t tick)
    {
        std::vector<hud_recorder::Drawn> texts;
        const auto &drawn = hud_recorder::Drawings();
        for (; seen < drawn.size(); seen++) {
            // Only coloured texts are kept. Plain drawings, such as the offer's icon, are left out
            // of the frame's list.
            if (drawn[seen].kind == Kind::Colour) {
                texts.push_back(drawn[seen]);
            }
        }
        frames.push_back({tick, texts});
    }
    // When several frames share a tick, the last one wins, because the loop keeps overwriting
    // found. The result is nullptr if no frame had that tick.
    const std::vector<hud_recorder::Drawn> *At(int32_t tick) const
    {
        const std::vector<hud_recorder::Drawn> *found = nullptr;
        for (const auto &[t, texts] : frames) {
            if (t == tick) {
                found = &texts;
            }
        }
        return found;
    }
};

TEST_F(DlgWindowTest, ALineShowsAtOnceAndTheOfferEndsAfter51Ticks)
{
    // Entry 1's voice claims, in its RIFF size, more bytes than its chunk holds: the voice buffer then
    // takes as many sample bytes as the play was handed, so they tell the length DLG_Start passed.
    kalder_test::DrdWriter w = kalder_test::DemoDialogue();
    std::vector<uint8_t> &image = w.entries[1].voice;
    // Offset 4 is the RIFF chunk's size field, just after its four-byte tag. Writing the real size
    // plus 100,000 makes the file claim far more than it holds.
    const uint32_t claimed = uint32_t(image.size()) + 100000;
    std::memcpy(image.data() + 4, &claimed, 4);
    WriteDialogue(w);
    Start();
    TextsByFrame texts;
    std::vector<int32_t> states;
    std::vector<uint8_t> devices;
    DialogScript script;
    script.on_present = [&](int32_t tick) { texts.Take(tick); };
    script.on_round = [&](int32_t) {
        states.push_back(DLG_State);
        devices.push_back(CTRL_Device);
    };
    // RunDialog drives entry 1 with the script's callbacks until the window closes or the run's
    // limit is hit.
    const DialogRun run = kalder_test::RunDialog(1, script);
    ASSERT_FALSE(run.limit_hit);
    // 1.5 s of voice: 22 ticks, then the offer until its 51st tick.
    EXPECT_EQ(DLG_GetDuration(), 22);
    // The run ends after the voice's 22 ticks plus the offer's 51.
    EXPECT_EQ(kalder_test::DialogTick(), 22 + 51);
    ASSERT_NE(texts.At(0), nullptr);
    ASSERT_EQ(texts.At(0)->size(), 1u);
    EXPECT_EQ(texts.At(0)->at(0).text, "The boards creak.");
    // A frame value of 1 is the fully shown step of the fade traced in the next test, where a line
    // goes 10, 5, 2 and then 1.
    EXPECT_EQ(texts.At(0)->at(0).frame, 1) << "fully shown from the first tick";
    EXPECT_EQ(texts.At(0)->at(0).x, 150);
    EXPECT_EQ(texts.At(0)->at(0).y, 90);
    // The end of the voice: the offer, over the line.
    const std::vector<hud_recorder::Drawn> *offer = texts.At(22);
    ASSERT_NE(offer, nullptr);
    ASSERT_EQ(offer->size(), 2u);
    EXPECT_EQ(offer->at(0).text, "Again");
    EXPECT_EQ(offer->at(0).x, 640 - 125);
    EXPECT_EQ(offer->at(0).y, 185 - 4);
    EXPECT_EQ(offer->at(1).text, "The boards creak.");
    bool icon = false;
    // The only plain drawing expected is the offer's icon. Each plain drawing found must be the
    // menu's MENJ_JOY_SWI sprite, placed 40 pixels from the right edge and 20 above row 185.
    for (const hud_recorder::Drawn &d : hud_recorder::Drawings()) {
        if (d.kind == Kind::Plain) {
            icon = true;
            EXPECT_EQ(d.set, MENJ_Icons.joy[MENJ_JOY_SWI].set);
            EXPECT_EQ(d.sprite, MENJ_Icons.joy[MENJ_JOY_SWI].sprite);
            EXPECT_EQ(d.x, 640 - 40);
            EXPECT_EQ(d.y, 185 - 20);
        }
    }
    EXPECT_TRUE(icon);
    // One frame a tick while the voice plays, the offer once; nothing after it.
    EXPECT_EQ(run.frames.size(), 22u + 1u + 1u);
    // The play rewinds the buffer (a stop) before it starts; the close stops it.
    EXPECT_EQ(count_ops(test::SoundOp::Play), 1);
    EXPECT_EQ(count_ops(test::SoundOp::Stop), 2);
    const test::SoundBufferInfo voice = test::InspectSound(SND_Voice.buffer);
    EXPECT_EQ(voice.bits, 8);
    EXPECT_EQ(voice.channels, 1);
    EXPECT_EQ(voice.rate, 11025);
    // The play was handed the chunk's length: the whole image after its 44-byte header went into the
    // voice buffer, nothing of the lines' chunk that follows it.
    std::vector<std::vector<int64_t>> locks;
    // Every lock of the voice buffer is collected with its arguments. Exactly one is expected,
    // starting at 0 and running the sample length.
    for (const test::SoundCall &call : test::SoundCalls()) {
        if (call.buffer == voice.id && call.op == test::SoundOp::Lock) {
            locks.push_back(call.args);
        }
    }
    // The expected length is the image size minus its 44-byte header. For a 1,044-byte image, a
    // lock of 1,000 bytes is expected, whatever the RIFF size claims.
    const uint32_t samples = uint32_t(image.size()) - 44;
    EXPECT_EQ(locks, (std::vector<std::vector<int64_t>>{{0, int64_t(samples)}}));
    ASSERT_GE(voice.bytes, samples);
    // The buffer's opening bytes must be the image's bytes after its header, one for one.
    EXPECT_TRUE(std::equal(image.begin() + 44, image.end(), voice.data));
    // The window's set-up takes the menu keys while the dialog state reads 1; every round runs at 2.
    EXPECT_EQ(hud_recorder::DeviceSets(), (std::vector<hud_recorder::DeviceSet>{{CTRL_MENU_KEYS, 1}}));
    // The recorded state and device are checked for every round, so a single round away from state
    // 2 or from the menu keys fails the test.
    for (size_t i = 0; i < states.size(); i++) {
        EXPECT_EQ(states[i], 2) << i;
        EXPECT_EQ(devices[i], CTRL_MENU_KEYS) << i;
    }
    ExpectClosed();
}

TEST_F(DlgWindowTest, LinesFadeInOneAfterAnotherFourAtATime)
{
    kalder_test::DrdWriter w = kalder_test::DemoDialogue();
    // Entry 2: six lines 6 ticks apart over a 3 s voice (45 ticks).
    kalder_test::DrdEntry six;
    // The extra entry gets index 2, after the demo's entries 0 and 1, and that index is the one
    // the second run asks for.
    six.voice = kalder_test::DemoVoice(3.0);
    for (int i = 0; i < 6; i++) {
        six.lines.push_back({uint32_t(40 * i), "line " + std::to_string(i)});
    }
    w.entries.push_back(six);
    WriteDialogue(w);
    Start();
    {
        SCOPED_TRACE("the demo entry");
        TextsByFrame texts;
        DialogScript script;
        script.on_present = [&](int32_t tick) { texts.Take(tick); };
        // Escape at tick 95 closes the demo entry after the ticks that are checked.
        script.keys = {{95, VK_ESCAPE}};
        ASSERT_FALSE(kalder_test::RunDialog(0, script).limit_hit);
        // Line 1 starts at tick 18: hidden on tick 19, then 10, 5, 2 and 1 from tick 20.
        const std::vector<std::pair<int32_t, int32_t>> fades = {{19, 0}, {20, 10}, {21, 5}, {22, 2}, {23, 1}, {30, 1}};
        for (const auto &[tick, fade] : fades) {
            const auto *drawn = texts.At(tick);
            ASSERT_NE(drawn, nullptr) << tick;
            int32_t seen = 0;
            for (const hud_recorder::Drawn &d : *drawn) {
                if (d.text == kalder_test::kDemoDialogueLines[1]) {
                    seen = d.frame;
                    EXPECT_EQ(d.y, 110);
                }
            }
            EXPECT_EQ(seen, fade) << tick;
        }
        EXPECT_EQ(texts.At(53)->size(), 3u) << "lines 0, 1 and 2";
        EXPECT_EQ(texts.At(56)->size(), 4u) << "line 3 joined the first group";
        ExpectClosed();
    }
    {
        SCOPED_TRACE("six lines");
        // The second run shares the stage with the first, so the recorder is cleared: the new
        // TextsByFrame starts reading at index 0.
        hud_recorder::Clear();
        hud_recorder::DialogueAnswer() = -1;
        TextsByFrame texts;
        DialogScript script;
        script.on_present = [&](int32_t tick) { texts.Take(tick); };
        // Return at tick 40 closes the window once the ticks being checked have passed.
        script.keys = {{40, VK_RETURN}};
        ASSERT_FALSE(kalder_test::RunDialog(2, script).limit_hit);
        // Line 4 becomes current at tick 24 and shows fully from 29; line 5 from 35, in the second row.
        const auto *group = texts.At(36);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->size(), 2u);
        EXPECT_EQ(group->at(0).text, "line 4");
        EXPECT_EQ(group->at(0).y, 90);
        EXPECT_EQ(group->at(1).text, "line 5");
        EXPECT_EQ(group->at(1).y, 110);
        EXPECT_EQ(group->at(1).frame, 1);
        ExpectClosed();
    }
}

TEST_F(DlgWindowTest, KeysReplayOrCloseTheWindow)
{
    struct Case {
        const char *name;
        std::vector<std::pair<int32_t, int>> keys;
        int plays;
        int32_t closed_at; // the tick at which the window closed (one more when the key's round had a tick)
    };
    // Entry 1 lasts 22 ticks; the offer closes on its 51st tick.
    const std::vector<Case> cases = {
        {"Space after the end plays again", {{30, VK_SPACE}}, 2, 30 + 22 + 51},
        {"Home after the end plays again", {{25, VK_HOME}}, 2, 25 + 22 + 51},
        {"Escape while playing closes", {{10, VK_ESCAPE}}, 1, 10},
        {"Return while playing closes", {{5, VK_RETURN}}, 1, 5},
        {"Escape after the end closes", {{40, VK_ESCAPE}}, 1, 40},
        {"Return after the end closes", {{23, VK_RETURN}}, 1, 23},
        {"Space while playing does nothing", {{10, VK_SPACE}}, 1, 22 + 51},
    };
    // All cases share one start-up. Each case reruns entry 1 in the same stage and clears the
    // sound calls first, so the play counts are per case.
    Start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::ClearSoundCalls();
        DialogScript script;
        script.keys = c.keys;
        int32_t replay_line = -1;
        script.on_round = [&](int32_t tick) {
            if (!c.keys.empty() && tick == c.keys[0].first + 1 && c.plays == 2) {
                replay_line = DLG_Window.current;
                EXPECT_EQ(DLG_Window.finished, 0);
                EXPECT_EQ(DLG_State, 2);
            }
        };
        ASSERT_FALSE(kalder_test::RunDialog(1, script).limit_hit);
        EXPECT_EQ(count_ops(test::SoundOp::Play), c.plays);
        // The lower and upper bounds together allow the one extra tick that a key's round can add.
        EXPECT_GE(kalder_test::DialogTick(), c.closed_at);
        EXPECT_LE(kalder_test::DialogTick(), c.closed_at + 1);
        if (c.plays == 2) {
            EXPECT_EQ(replay_line, 0);
        }
        ExpectClosed();
    }
}

TEST_F(DlgWindowTest, AWindowThatCannotBeSetUpShowsNothing)
{
    kalder_test::DrdWriter w = kalder_test::DemoDialogue();
    // A picture chunk the picture sprite refuses: far too short for a sprite file.
    w.entries[1].picture = std::vector<uint8_t>(100, 7);
    WriteDialogue(w);
    Start();
    {
        SCOPED_TRACE("a damaged picture");
        // A default DialogScript presses no key and has no callbacks, so the run depends only on
        // what the set-up does.
        const DialogRun run = kalder_test::RunDialog(1, DialogScript{});
        EXPECT_EQ(run.rounds, 0);
        EXPECT_TRUE(run.frames.empty());
        EXPECT_EQ(count_ops(test::SoundOp::Play), 0);
        // The menu keys were taken once, at state 1, before the picture was refused. ExpectClosed
        // then checks that they were given back.
        EXPECT_EQ(hud_recorder::DeviceSets(), (std::vector<hud_recorder::DeviceSet>{{CTRL_MENU_KEYS, 1}}))
            << "set up as far as the picture";
        ExpectClosed();
    }
    {
        SCOPED_TRACE("no arena for the background");
        // The first case's device change is cleared, so this case can show that none happens.
        hud_recorder::DeviceSets().clear();
        // The request takes all the free space except 8 bytes less than a 640 x 480 frame of
        // 2-byte pixels (614,400 bytes), so the background cannot fit.
        void *hog = MEM_StackAlloc(MEM_Arena, MEM_StackFreeSpace(MEM_Arena) - 640 * 480 * 2 + 8);
        ASSERT_NE(hog, nullptr);
        const uint32_t left = MEM_StackFreeSpace(MEM_Arena);
        const DialogRun run = kalder_test::RunDialog(0, DialogScript{});
        EXPECT_EQ(run.rounds, 0);
        EXPECT_TRUE(run.frames.empty());
        EXPECT_EQ(count_ops(test::SoundOp::Play), 0);
        // The refused start leaves the arena exactly as the hog left it.
        EXPECT_EQ(MEM_StackFreeSpace(MEM_Arena), left);
        EXPECT_TRUE(hud_recorder::DeviceSets().empty()) << "never set up";
        // The hog is freed before ExpectClosed, whose arena check compares against the space
        // recorded at Start.
        MEM_StackFree(MEM_Arena, hog);
        ExpectClosed();
    }
}

TEST_F(DlgWindowTest, SixtyFourLinesNeverReachPastTheLastRecord)
{
    kalder_test::DrdWriter w;
    kalder_test::DrdEntry many;
    many.voice = kalder_test::DemoVoice(6.0);
    // The first line starts at tick 10: the lines end 10 ticks before the voice does.
    for (int i = 0; i < DLG_MAX_LINES; i++) {
        many.lines.push_back({uint32_t(67 + i), "line " + std::to_string(i)});
    }
    w.entries = {many};
    WriteDialogue(w);
    Start();
    int32_t highest = 0;
    DialogScript script;
    // The highest current line index seen in any round is kept, to show it never passes the last
    // record.
    script.on_round = [&](int32_t) { highest = std::max(highest, DLG_Window.current); };
    ASSERT_FALSE(kalder_test::RunDialog(0, script).limit_hit);
    EXPECT_EQ(highest, DLG_MAX_LINES - 1);
    // The last group shows the final four lines, so it starts at DLG_MAX_LINES - 4.
    EXPECT_EQ(DLG_Window.first, DLG_MAX_LINES - 4);
    // The end tick is 90 ticks of voice plus the offer's 51.
    EXPECT_EQ(kalder_test::DialogTick(), 90 + 51);
    ExpectClosed();
}

TEST_F(DlgWindowTest, ClosingTheProgramDuringTheWindowGivesEverythingBack)
{
    Start();
    DialogScript script;
    // quit_at asks the harness to end the program at tick 10, while the voice is still playing.
    script.quit_at = 10;
    ASSERT_FALSE(kalder_test::RunDialog(0, script).limit_hit);
    EXPECT_EQ(SYS_ExitWord, 1);
    EXPECT_EQ(kalder_test::DialogTick(), 10);
    EXPECT_EQ(count_ops(test::SoundOp::Play), 1);
    EXPECT_EQ(count_ops(test::SoundOp::Stop), 2) << "the play's rewind and the close";
    ExpectClosed();
}

TEST_F(DlgWindowTest, Goldens)
{
    struct Shot {
        const char *name;
        int32_t tick;
    };
    struct Case {
        int width, height;
        std::vector<Shot> shots;
    };
    const std::vector<Case> cases = {
        {640,
         480,
         {{"dlg-window-first-640x480", 0},
          {"dlg-window-fading-640x480", 20},
          {"dlg-window-group2-640x480", 77},
          {"dlg-window-again-640x480", 90}}},
        {320, 200, {{"dlg-window-first-320x200", 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        // The previous case's stage is released before Start builds one at the new size.
        stage.reset();
        Start(c.width, c.height);
        DialogScript script;
        // Escape comes one tick after the last shot, so the run holds every shot's frame and then
        // closes.
        script.keys = {{c.shots.back().tick + 1, VK_ESCAPE}};
        const DialogRun run = kalder_test::RunDialog(0, script);
        ASSERT_FALSE(run.limit_hit);
        for (const Shot &shot : c.shots) {
            SCOPED_TRACE(shot.name);
            // FrameAt may return a frame from another tick, so the next check insists on the exact
            // tick.
            const kalder_test::DialogFrame *frame = kalder_test::FrameAt(run, shot.tick);
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->tick, shot.tick);
            EXPECT_TRUE(kalder_test::MatchesGolden(shot.name, frame->pixels.data(), c.width, c.height, false));
        }
        ExpectClosed();
    }
}

// The check works without the fixture. On a screen filled with 0xFFFF, the window halves a band of
// rows and blacks out the row just below it. For 640 x 480 the band is rows 64 to 194 and row 195
// is black; for 320 x 200 it is rows 32 to 96 and row 97 is black.
TEST(DlgDrawWindow, HalvesTheBandAndBlacksTheRowUnderIt)
{
    struct Case {
        int width, height;
        bool rgb555;
        uint16_t halved;
        int first, rows;
    };
    // Halving 0xFFFF channel by channel gives 15, 31 and 15 in 565 (0x7BEF), and 15, 15 and 15 in
    // 555 (0x3DEF).
    const std::vector<Case> cases = {
        {640, 480, false, 0x7BEF, 64, 131},
        {640, 480, true, 0x3DEF, 64, 131},
        {320, 200, false, 0x7BEF, 32, 65},
        {320, 200, true, 0x3DEF, 32, 65},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.rgb555 ? " 555" : " 565"));
        kalder_test::ScreenTarget screen(c.width, c.height, c.rgb555);
        screen.Fill(0xFFFF);
        MENU_ComputeLayout();
        DLG_DrawWindow();
        for (int y = 0; y < c.height; y++) {
            // Rows inside the band hold the halved colour, the one row after it holds 0, and every
            // other row keeps 0xFFFF. For example, at 640 x 480 row 64 is halved, row 195 is 0 and
            // row 196 is 0xFFFF.
            const uint16_t expected = y >= c.first && y < c.first + c.rows ? c.halved : y == c.first + c.rows ? 0 : 0xFFFF;
            // Four columns per row stand in for the whole row: both edges, the middle and the
            // column next to the left edge.
            for (int x : {0, 1, c.width / 2, c.width - 1}) {
                ASSERT_EQ(screen.at(x, y), expected) << x << "," << y;
            }
        }
        EXPECT_TRUE(screen.GuardIntact());
    }
}

} // namespace
