// The display back-ends on the headless platform: start and stop, mode changes, presents and flips,
// and the full-screen start's failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/dsp.h"
#include "core/scr.h"
#include "core/sys.h"
#include "core/win.h"
#include "game/sys.h"
#include "plat/dialog.h"
#include "plat/display.h"
#include "plat/test.h"
#include "tests/support/core_state.h"
#include "tests/support/golden.h"
#include "tests/support/neighbours.h"
#include "tests/support/testcard.h"

namespace {

// Red, green and blue masks of a 16-bit 5-6-5 pixel, and below of a 15-bit 5-5-5 pixel, as the
// fake display modes report them.
constexpr uint32_t R565 = 0xF800, G565 = 0x07E0, B565 = 0x001F;
constexpr uint32_t R555 = 0x7C00, G555 = 0x03E0, B555 = 0x001F;
// One whole 640x480 frame at two bytes a pixel: 640 * 480 * 2 = 614400.
constexpr size_t kFrameBytes = 614400;

// Each test starts from a reset core and fake, and resets the core again on the way out, so no
// display or mode survives into the next test.
struct DspTest : ::testing::Test {
    void SetUp() override
    {
        kalder_test::ResetCore();
        fake::reset();
    }
    void TearDown() override { kalder_test::ResetCore(); }

    // Chooses the back-end before the display starts (1 is the window, 0 the full screen, as the
    // tests below use them) and returns what WIN_InitDisplay returns, 1 on success.
    static int start(int32_t back_end)
    {
        DSP_BackEnd = back_end;
        return WIN_InitDisplay(nullptr, 1);
    }

    // A picture in which every pixel differs from its neighbours and from a cleared buffer.
    static void draw_pattern(uint32_t width, uint32_t height)
    {
        // Neighbouring pixels differ by 7, e.g. i = 0 gives 1 and i = 1 gives 8; the uint16_t cast
        // wraps the value at 65536.
        for (uint32_t i = 0; i < width * height; i++) {
            SCR_FrameBuffer[i] = uint16_t(i * 7 + 1);
        }
    }

    // True only when each of the count pixels is 0; count 0 gives true.
    static bool all_zero(const uint16_t *pixels, size_t count)
    {
        for (size_t i = 0; i < count; i++) {
            if (pixels[i] != 0) {
                return false;
            }
        }
        return true;
    }
};

TEST_F(DspTest, WindowBackEndStartsWithAClearedBuffer)
{
    // The window back-end starts on a 640x480 bitmap that the game draws into directly.
    ASSERT_EQ(start(1), 1);
    ASSERT_NE(SCR_FrameBuffer, nullptr);
    // The fresh bitmap's fill pattern is gone.
    EXPECT_TRUE(all_zero(SCR_FrameBuffer, 640 * 480));
    // Without a separate shown frame, the picture presented is the buffer the game draws into.
    EXPECT_EQ(SCR_ShownFrame, SCR_FrameBuffer);
    EXPECT_EQ(HNM_TargetTexture, nullptr); // 8-bit film pictures never reach the screen
    EXPECT_EQ(DSP_Rgb555, 0);
    // No full-screen object was made on the window path.
    EXPECT_EQ(test::Counts().dd_made, 0);

    // At 640x480 the window shows the bitmap unscaled: source and destination sizes match and the
    // pixels are copied as they are.
    draw_pattern(640, 480);
    DSP_Present();
    ASSERT_EQ(test::PresentCount(), 1);
    const test::Present &p = test::Presents().back();
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 480);
    EXPECT_EQ(p.dest_width, 640);
    EXPECT_EQ(p.dest_height, 480);
    EXPECT_EQ(0, std::memcmp(p.pixels.data(), SCR_FrameBuffer, 640 * 480 * 2));
}

TEST_F(DspTest, FullScreenModeTableFollowsTheEnumeration)
{
    // Expected: slot 0 is 640x480 RGB565 at 75 Hz (the 60 Hz entry is overwritten), slot 1 640x480
    // RGB555 at 72, slot 4 400x300 at 85, slot 9 320x200 at 70; every other slot stays invalid, so
    // 800x600 and 320x240 fill none.
    test::SetDisplayModes({
        {640, 480, 60, R565, G565, B565},
        {640, 480, 75, R565, G565, B565}, // the last refresh rate of a size wins
        {640, 480, 72, R555, G555, B555},
        {400, 300, 85, R565, G565, B565},
        {320, 200, 70, R555, G555, B555},
        {800, 600, 60, R565, G565, B565}, // in no entry
        {320, 240, 60, R565, G565, B565},
    });
    ASSERT_EQ(start(0), 1);
    const int valid[10] = {1, 1, 0, 0, 1, 0, 0, 0, 0, 1};
    const int refresh[10] = {75, 72, 0, 0, 85, 0, 0, 0, 0, 70};
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(DSP_ModeTable[i].valid, valid[i]) << i;
        EXPECT_EQ(DSP_ModeTable[i].refresh, refresh[i]) << i;
    }
    // The start sets 640x480 at 16 bits, using the refresh rate kept in slot 0.
    EXPECT_EQ(test::LastModeSet().width, 640);
    EXPECT_EQ(test::LastModeSet().bits, 16);
    EXPECT_EQ(test::LastModeSet().refresh, 75);
    EXPECT_EQ(DSP_Rgb555, 0);
    ASSERT_NE(SCR_FrameBuffer, nullptr);
    EXPECT_EQ(SCR_ShownFrame, SCR_FrameBuffer);
    EXPECT_EQ(HNM_TargetTexture, nullptr); // 8-bit film pictures never reach the screen
}

// Each back-end is stopped twice; the counts show that the second stop releases nothing more.
TEST_F(DspTest, StopReleasesWhatIsHeldOnceAndStartWorksAgain)
{
    for (int32_t back_end : {1, 0}) {
        SCOPED_TRACE(back_end);
        kalder_test::ResetCore();
        ASSERT_EQ(start(back_end), 1);
        DSP_Stop();
        DSP_Stop();
        const test::DisplayCounts &n = test::Counts();
        // The window back-end gives back only its device context and bitmap; the full screen gives
        // back only its three objects.
        EXPECT_EQ(n.dc_deleted, back_end == 1 ? 1 : 0);
        EXPECT_EQ(n.dib_deleted, back_end == 1 ? 1 : 0);
        EXPECT_EQ(n.dd_released, back_end == 1 ? 0 : 1);
        EXPECT_EQ(n.dd2_released, back_end == 1 ? 0 : 1);
        EXPECT_EQ(n.chain_released, back_end == 1 ? 0 : 1);
        // Nothing is shown while stopped.
        DSP_Present();
        EXPECT_EQ(test::PresentCount() + test::FlipCount(), 0);

        // A restart after the stop gives a cleared buffer again, and one present shows one
        // picture, as a present or as a flip.
        ASSERT_EQ(DSP_Start(), 1);
        EXPECT_TRUE(all_zero(SCR_FrameBuffer, 640 * 480));
        DSP_Present();
        EXPECT_EQ(test::PresentCount() + test::FlipCount(), 1);
    }
    // A full-screen start that fails half-way releases only what it made.
    kalder_test::ResetCore();
    // The start fails at the cooperative level: the two objects made before that call are released
    // once, and the chain, never made, is not released.
    test::FailCall(test::Call::DDCooperativeLevel);
    ASSERT_EQ(start(0), 0);
    EXPECT_EQ(test::Counts().dd_released, 1);
    EXPECT_EQ(test::Counts().dd2_released, 1);
    EXPECT_EQ(test::Counts().chain_released, 0);
}

// Accepted sizes fit within 640x480; a size over it in either direction, or a zero or negative
// size, is refused on both back-ends.
TEST_F(DspTest, ModeSizesOverBothBackEnds)
{
    struct Case {
        int32_t width;
        int32_t height;
        int accepted;
    };
    // The display offers 800x600 too: the refusal is the program's own.
    const Case cases[] = {
        {800, 600, 0}, {641, 480, 0}, {640, 481, 0}, {0, 480, 0},   {320, -200, 0},
        {320, 200, 1}, {640, 400, 1}, {400, 300, 1}, {320, 400, 1}, {640, 480, 1},
    };
    for (int32_t back_end : {1, 0}) {
        kalder_test::ResetCore();
        ASSERT_EQ(start(back_end), 1);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(back_end) + ": " + std::to_string(c.width) + "x" + std::to_string(c.height));
            // A refused size leaves WIN_Width as it was; an accepted one sets it to the new width.
            const int32_t width_before = WIN_Width;
            EXPECT_EQ(DSP_SetMode(c.width, c.height), c.accepted);
            EXPECT_EQ(WIN_Width, c.accepted ? c.width : width_before);
            // The full screen changes the display mode to exactly the size asked for.
            if (c.accepted && back_end == 0) {
                EXPECT_EQ(test::LastModeSet().width, c.width);
                EXPECT_EQ(test::LastModeSet().height, c.height);
            }
        }
    }
}

// A small mode on the window keeps its own size in the bitmap and is stretched to the whole client
// area.
TEST_F(DspTest, WindowBackEndStretchesSmallModesToTheClientArea)
{
    ASSERT_EQ(start(1), 1);
    ASSERT_EQ(DSP_SetMode(320, 200), 1);
    // The 640x480 bitmap is deleted once when the 320x200 one replaces it.
    EXPECT_EQ(test::Counts().dib_deleted, 1);
    EXPECT_TRUE(all_zero(SCR_FrameBuffer, 320 * 200));
    EXPECT_EQ(SCR_ShownFrame, SCR_FrameBuffer);
    draw_pattern(320, 200);
    DSP_Present();
    {
        const test::Present &p = test::Presents().back();
        EXPECT_EQ(p.width, 320);
        EXPECT_EQ(p.height, 200);
        EXPECT_EQ(p.dest_width, 640);
        EXPECT_EQ(p.dest_height, 480);
        EXPECT_EQ(0, std::memcmp(p.pixels.data(), SCR_FrameBuffer, 320 * 200 * 2));
    }
    // The user made the window larger: the picture follows.
    test::SetClientSize(1000, 700);
    DSP_Present();
    EXPECT_EQ(test::Presents().back().dest_width, 1000);
    EXPECT_EQ(test::Presents().back().dest_height, 700);
}

TEST_F(DspTest, RefusedModesLeaveEverythingAsItWas)
{
    struct Case {
        const char *what;
        int32_t back_end;
        // Runs between the start and the mode change, so the failure it arranges hits only
        // DSP_SetMode.
        void (*arrange)(); // after the start
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {
        {"window: too large", 1, [] {}, 800, 600},
        {"window: no new bitmap", 1, [] { test::FailCall(test::Call::CreateDib); }, 320, 200},
        {"full screen: too large", 0, [] {}, 800, 600},
        {"full screen: size not offered", 0, [] {}, 400, 300},
        {"full screen: mode set fails", 0, [] { test::FailCall(test::Call::DDSetDisplayMode); }, 320, 200},
        {"full screen: wrong masks and no twin", 0, [] { test::SetMasksAfterSet(R555, G555, B555); }, 320, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        kalder_test::ResetCore();
        // Only RGB565 modes are offered, at 640x480, 320x200 and 800x600; 400x300 is missing,
        // which gives the "size not offered" case.
        test::SetDisplayModes({{640, 480, 60, R565, G565, B565}, {320, 200, 60, R565, G565, B565},
                               {800, 600, 60, R565, G565, B565}});
        ASSERT_EQ(start(c.back_end), 1);
        draw_pattern(640, 480);
        // A copy of the drawn frame, to show afterwards that the refusal neither cleared nor moved
        // the picture.
        const std::vector<uint16_t> before(SCR_FrameBuffer, SCR_FrameBuffer + 640 * 480);
        uint16_t *const buffer = SCR_FrameBuffer;
        c.arrange();
        EXPECT_EQ(DSP_SetMode(c.width, c.height), 0);
        EXPECT_EQ(SCR_FrameBuffer, buffer);
        EXPECT_EQ(SCR_ShownFrame, buffer);
        EXPECT_EQ(WIN_Width, 640);
        EXPECT_EQ(WIN_Height, 480);
        EXPECT_EQ(DSP_Rgb555, 0);
        EXPECT_EQ(0, std::memcmp(before.data(), SCR_FrameBuffer, before.size() * 2));
        // A refused mode change raises no message box.
        EXPECT_TRUE(test::MessageBoxes().empty());
        // The kept mode is still shown whole.
        DSP_Present();
        if (c.back_end == 1) {
            EXPECT_EQ(test::Presents().back().width, 640);
        } else {
            EXPECT_EQ(test::Flips().back().width, 640);
            // With the default pitch of 1280 bytes the flip's bytes are the whole kept frame,
            // compared over all 614400 bytes.
            EXPECT_EQ(0, std::memcmp(test::Flips().back().bytes.data(), before.data(), kFrameBytes));
        }
    }
}

TEST_F(DspTest, PixelFormatChosenFromTheMasks)
{
    struct Case {
        const char *what;
        std::vector<test::DisplayMode> modes;
        bool masks_555_after_set;
        int32_t rgb555;
        int mode_sets;
    };
    const Case cases[] = {
        {"RGB565 offered", {{640, 480, 60, R565, G565, B565}}, false, 0, 1},
        {"only RGB555 offered", {{640, 480, 60, R555, G555, B555}}, false, 1, 1},
        {"RGB565 offered but RGB555 set", {{640, 480, 60, R565, G565, B565}, {640, 480, 60, R555, G555, B555}},
         true, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        kalder_test::ResetCore();
        test::SetDisplayModes(c.modes);
        if (c.masks_555_after_set) {
            test::SetMasksAfterSet(R555, G555, B555);
        }
        ASSERT_EQ(start(0), 1);
        EXPECT_EQ(DSP_Rgb555, c.rgb555);
        EXPECT_EQ(test::Counts().mode_sets, c.mode_sets);
        EXPECT_EQ(test::LastModeSet().bits, 16);
    }
}

// A full-screen mode change clears the whole 640x480 buffer, not only the new 320x200 part.
TEST_F(DspTest, FullScreenModeChangeClearsTheWholeBuffer)
{
    ASSERT_EQ(start(0), 1);
    draw_pattern(640, 480);
    const int locks = test::Counts().locks;
    ASSERT_EQ(DSP_SetMode(320, 200), 1);
    EXPECT_TRUE(all_zero(SCR_FrameBuffer, 640 * 480));
    // The clear takes exactly one more lock, matched by an unlock.
    EXPECT_EQ(test::Counts().locks, locks + 1);
    EXPECT_EQ(test::Counts().unlocks, test::Counts().locks);
    EXPECT_EQ(test::Counts().chain_released, 1); // the old chain
    DSP_Present();
    EXPECT_EQ(test::Flips().back().width, 320);
    EXPECT_EQ(test::Flips().back().height, 200);
}

// Each row of the picture lands at row * pitch in the back surface; the bytes past width * 2 in
// each row keep 0xCD, the value the fake leaves in untouched bytes.
TEST_F(DspTest, PresentCopiesIntoTheBackSurfaceByItsPitch)
{
    struct Case {
        int32_t width;
        int32_t height;
        int32_t pitch; // 0: width x 2
    };
    // 832 leaves 32 padding bytes after a 400-pixel row (800 bytes), 1408 leaves 128 after 1280,
    // and 641 leaves one byte after 640, an odd pitch.
    for (const Case &c : {Case{640, 480, 0}, Case{320, 200, 0}, Case{400, 300, 832}, Case{640, 480, 1408},
                          Case{320, 200, 641}}) {
        SCOPED_TRACE(std::to_string(c.width) + " pitch " + std::to_string(c.pitch));
        kalder_test::ResetCore();
        test::SetBackPitch(c.pitch);
        ASSERT_EQ(start(0), 1);
        ASSERT_EQ(DSP_SetMode(c.width, c.height), 1);
        draw_pattern(uint32_t(c.width), uint32_t(c.height));
        DSP_Present();
        ASSERT_EQ(test::FlipCount(), 1);
        const test::Flip &f = test::Flips().back();
        // Pitch 0 in a case means the fake's default of two bytes a pixel, e.g. 320 * 2 = 640.
        const int32_t pitch = c.pitch != 0 ? c.pitch : c.width * 2;
        ASSERT_EQ(f.pitch, pitch);
        ASSERT_EQ(f.bytes.size(), size_t(pitch) * size_t(c.height));
        const auto *frame = reinterpret_cast<const uint8_t *>(SCR_FrameBuffer);
        bool rows_match = true;
        bool padding_untouched = true;
        for (int32_t y = 0; y < c.height; y++) {
            const uint8_t *row = f.bytes.data() + size_t(y) * size_t(pitch);
            rows_match = rows_match && std::memcmp(row, frame + size_t(y) * size_t(c.width) * 2, size_t(c.width) * 2) == 0;
            for (int32_t x = c.width * 2; x < pitch; x++) {
                padding_untouched = padding_untouched && row[x] == 0xCD;
            }
        }
        EXPECT_TRUE(rows_match);
        EXPECT_TRUE(padding_untouched);
        EXPECT_EQ(test::Counts().unlocks, test::Counts().locks);
    }
}

TEST_F(DspTest, FlipResults)
{
    struct Case {
        const char *what;
        std::vector<int> script;
        int lock_fails;
        int flips;
        int restores;
        bool copied;
    };
    // STILL is flipped again until accepted (three flips); LOST gives one flip and one restore;
    // another error stops after one flip, so the scripted STILL is never used; a failed lock still
    // flips, but the back surface keeps 0xCD, as nothing was copied.
    const Case cases[] = {
        {"accepted", {PLAT_FLIP_OK}, 0, 1, 0, true},
        {"busy twice", {PLAT_FLIP_STILL, PLAT_FLIP_STILL, PLAT_FLIP_OK}, 0, 3, 0, true},
        {"lost", {PLAT_FLIP_LOST}, 0, 1, 1, true},
        {"other error", {PLAT_FLIP_ERROR, PLAT_FLIP_STILL}, 0, 1, 0, true},
        {"lock fails", {PLAT_FLIP_OK}, 1, 1, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        kalder_test::ResetCore();
        ASSERT_EQ(start(0), 1);
        draw_pattern(640, 480);
        test::ScriptFlips(c.script);
        if (c.lock_fails) {
            test::FailCall(test::Call::DDLock);
        }
        DSP_Present();
        EXPECT_EQ(test::FlipCount(), c.flips);
        EXPECT_EQ(test::Counts().restores, c.restores);
        EXPECT_TRUE(test::MessageBoxes().empty());
        const test::Flip &f = test::Flips().back();
        const bool copied = std::memcmp(f.bytes.data(), SCR_FrameBuffer, kFrameBytes) == 0;
        EXPECT_EQ(copied, c.copied);
        if (!c.copied) {
            EXPECT_EQ(f.bytes[0], 0xCD);
        }
        EXPECT_EQ(test::Counts().unlocks, test::Counts().locks);
    }
    // After a lost frame the next present flips again, with the next picture.
    kalder_test::ResetCore();
    ASSERT_EQ(start(0), 1);
    test::ScriptFlips({PLAT_FLIP_LOST});
    DSP_Present();
    draw_pattern(640, 480);
    DSP_Present();
    ASSERT_EQ(test::FlipCount(), 2);
    EXPECT_EQ(test::Flips().back().result, PLAT_FLIP_OK);
    EXPECT_EQ(0, std::memcmp(test::Flips().back().bytes.data(), SCR_FrameBuffer, kFrameBytes));
}

// On the full screen each BeginDraw takes one lock and each EndDraw gives one unlock.
TEST_F(DspTest, DirectDrawingLocksAndUnlocksInPairs)
{
    ASSERT_EQ(start(0), 1);
    const test::DisplayCounts n = test::Counts();
    DSP_BeginDraw();
    EXPECT_EQ(test::Counts().locks, n.locks + 1);
    EXPECT_EQ(test::Counts().unlocks, n.unlocks);
    DSP_EndDraw();
    EXPECT_EQ(test::Counts().unlocks, n.unlocks + 1);

    // The window back-end has nothing to lock.
    kalder_test::ResetCore();
    ASSERT_EQ(start(1), 1);
    DSP_BeginDraw();
    DSP_EndDraw();
    EXPECT_EQ(test::Counts().locks, 0);
    EXPECT_EQ(test::Counts().unlocks, 0);
}

// After a full-screen mode change fails on a surface, the display is lost: the flip chain's
// failure raises one box, the back surface's none.
TEST_F(DspTest, DisplayLostToALaterSurfaceFailureShowsNothingMore)
{
    struct Case {
        test::Call call;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {test::Call::DDCreateFlipChain, {"Can't create primary surface under DirectDraw"}},
        {test::Call::DDGetBackSurface, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.call));
        kalder_test::ResetCore();
        ASSERT_EQ(start(0), 1);
        uint16_t *const buffer = SCR_FrameBuffer;
        test::FailCall(c.call);
        EXPECT_EQ(DSP_SetMode(320, 200), 0);
        std::vector<std::string> boxes;
        for (const test::MessageBox &box : test::MessageBoxes()) {
            boxes.push_back(box.text);
        }
        EXPECT_EQ(boxes, c.boxes);

        // After the loss, presents, draws and mode changes, the 640x480 size included, touch no
        // surface and each mode change gives 0.
        const test::DisplayCounts n = test::Counts();
        DSP_Present();
        DSP_BeginDraw();
        DSP_EndDraw();
        EXPECT_EQ(test::FlipCount(), 0);
        EXPECT_EQ(test::Counts().locks, n.locks);
        EXPECT_EQ(test::Counts().unlocks, n.unlocks);
        EXPECT_EQ(DSP_SetMode(640, 480), 0);
        EXPECT_EQ(DSP_SetMode(320, 200), 0);
        // The game may go on drawing into its buffer.
        EXPECT_EQ(SCR_FrameBuffer, buffer);
        // The buffer must still hold a whole 640x480 frame; all 614400 bytes are written.
        std::memset(SCR_FrameBuffer, 0x55, kFrameBytes);
    }
    // Calls after a stop are as harmless.
    kalder_test::ResetCore();
    ASSERT_EQ(start(0), 1);
    // Shutting the display down makes the same calls as harmless as after a loss.
    WIN_ShutdownDisplay();
    DSP_Present();
    DSP_BeginDraw();
    DSP_EndDraw();
    EXPECT_EQ(DSP_SetMode(640, 480), 0);
    EXPECT_EQ(test::FlipCount(), 0);
}

TEST_F(DspTest, PresentedCardsMatchTheirGoldens)
{
    // The window back-end shows its bitmap as drawn.
    ASSERT_EQ(start(1), 1);
    ASSERT_EQ(DSP_SetMode(320, 200), 1);
    // The last argument is false for the 16-bit 565 card here and true for the 15-bit card below,
    // as the golden names show.
    kalder_test::DrawTestCard(SCR_FrameBuffer, 320, 200, false);
    DSP_Present();
    EXPECT_TRUE(kalder_test::MatchesGolden("testcard-320x200-rgb565", test::Presents().back().pixels.data(), 320,
                                           200, false));

    // The full-screen back-end, on a 15-bit display whose rows are wider than the picture's.
    kalder_test::ResetCore();
    test::SetDisplayModes({{640, 480, 60, R555, G555, B555}, {400, 300, 60, R555, G555, B555}});
    // Rows of 832 bytes hold 400 pixels (800 bytes) plus 32 padding bytes.
    test::SetBackPitch(832);
    ASSERT_EQ(start(0), 1);
    ASSERT_EQ(DSP_SetMode(400, 300), 1);
    ASSERT_EQ(DSP_Rgb555, 1);
    kalder_test::DrawTestCard(SCR_FrameBuffer, 400, 300, true);
    DSP_Present();
    const test::Flip &f = test::Flips().back();
    std::vector<uint16_t> shown(400 * 300);
    // Gathers the 800 picture bytes of each 832-byte row into a contiguous 400x300 picture for the
    // golden comparison.
    for (int y = 0; y < 300; y++) {
        std::memcpy(&shown[size_t(y) * 400], f.bytes.data() + size_t(y) * 832, 800);
    }
    EXPECT_TRUE(kalder_test::MatchesGolden("testcard-400x300-rgb555", shown.data(), 400, 300, true));
}

// A full-screen call made to fail at the start, with the message box texts expected from it, in
// order.
struct StartFailure {
    test::Call call;
    std::vector<std::string> boxes;
};

// A failed flip chain raises its own box and then the mode box; a failed back surface raises only
// the mode box.
const StartFailure start_failures[] = {
    {test::Call::DDCreate, {"Can't start Direct Draw"}},
    {test::Call::DDQueryInterface2, {"Can't go to Direct Draw 2"}},
    {test::Call::DDCooperativeLevel, {"Can't do SetCooperative Level"}},
    {test::Call::DDSetDisplayMode, {"Can't set DirectDraw mode"}},
    {test::Call::DDCreateFlipChain, {"Can't create primary surface under DirectDraw", "Can't set DirectDraw mode"}},
    {test::Call::DDGetBackSurface, {"Can't set DirectDraw mode"}},
};

// Each failed full-screen start returns 0; every box carries the same title and a warning icon and
// has no owner; each kind of object is released as often as it was made.
TEST_F(DspTest, FullScreenStartFailures)
{
    for (const StartFailure &c : start_failures) {
        SCOPED_TRACE(int(c.call));
        kalder_test::ResetCore();
        test::FailCall(c.call);
        EXPECT_EQ(start(0), 0);
        std::vector<std::string> boxes;
        for (const test::MessageBox &box : test::MessageBoxes()) {
            boxes.push_back(box.text);
            EXPECT_EQ(box.title, "DIRECT DRAW ERROR");
            EXPECT_EQ(box.icon, PLAT_ICON_WARNING);
            EXPECT_FALSE(box.owned);
        }
        EXPECT_EQ(boxes, c.boxes);
        const test::DisplayCounts &n = test::Counts();
        EXPECT_EQ(n.dd_released, n.dd_made);
        EXPECT_EQ(n.dd2_released, n.dd2_made);
        EXPECT_EQ(n.chain_released, n.chain_made);
    }
}

// A failed start through WinMain returns 0 before anything else runs: fake records no call,
// MEM_Arena stays null, and nothing reaches standard output.
TEST_F(DspTest, FullScreenStartFailureEndsTheProgramBeforeAnythingElse)
{
    for (const StartFailure &c : start_failures) {
        SCOPED_TRACE(int(c.call));
        kalder_test::ResetCore();
        // Set-up resets fake only once, so each round resets it again.
        fake::reset();
        DSP_BackEnd = 0;
        test::FailCall(c.call);
        EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
        EXPECT_TRUE(fake::calls().empty());
        EXPECT_EQ(MEM_Arena, nullptr);
        EXPECT_EQ(test::Stdout(), "");
    }
}

} // namespace
