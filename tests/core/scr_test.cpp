// Frame composition: the render, the letterbox bars and the message; presenting; the screen copy and
// its darkened blends.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/dsp.h"
#include "core/game_frame.h"
#include "core/mem.h"
#include "core/opt.h"
#include "core/scr.h"
#include "core/sys.h"
#include "core/win.h"
#include "engine3d/proctex.h"
#include "engine3d/raster.h"
#include "engine3d/render.h"
#include "game/sys.h"
#include "plat/test.h"
#include "tests/support/core_state.h"
#include "tests/support/engine_area.h"
#include "tests/support/golden.h"
#include "tests/support/neighbours.h"
#include "tests/support/testcard.h"
#include "world/screen.h"

namespace {

// The scanline pass of these tests: the eight bars in the display's pixel format, so that the
// render's part of the frame shows.
void Draw_Bars(uint16_t *frame) { kalder_test::DrawBars(frame, int(SCR_Width), int(SCR_Height), DSP_Rgb555 != 0); }

// Fixture for the screen tests. Each test starts on back-end 1 with the scan pass replaced by
// Draw_Bars, so every composed frame holds known bars. Tests that need another back-end, size or
// pixel format call start or size again; start resets the core first.
struct ScrTest : ::testing::Test {
    // The render runs on a started 3D library with nothing under its camera; the bars stand in for
    // what the rasteriser draws.
    void SetUp() override
    {
        // The engine area is made before start so the render has a started 3D library. TearDown
        // releases it last, after the core reset and the scan-pass restore.
        engine = std::make_unique<kalder_test::EngineArea>();
        // Composed frames then show the bars rather than a rasterised scene. TearDown puts
        // Scan_Pass back so later suites render normally.
        Render_Settings.scan_pass = Draw_Bars;
        start(1);
    }
    void TearDown() override
    {
        kalder_test::ResetCore();
        Render_Settings.scan_pass = Scan_Pass;
        engine.reset();
    }
    std::unique_ptr<kalder_test::EngineArea> engine;

    // Resets the core with its installation, resets the fakes and picks the back-end (0 is the
    // full-screen display that counts its locks). It then opens the display and starts the system
    // and its message manager. The fake logs are cleared last, so expectations see only the calls
    // made by the test itself.
    static void start(int32_t back_end)
    {
        kalder_test::ResetCoreWithInstallation();
        fake::reset();
        DSP_BackEnd = back_end;
        ASSERT_TRUE(WIN_InitDisplay(nullptr, 1));
        SYS_Init();
        SYS_CreateMessageManager();
        // Anything recorded while starting up is dropped here, so a test's call list begins empty.
        fake::calls().clear();
        fake::texts().clear();
    }

    // The display mode is set first, then the globals. pixel() and the tests' loops index with
    // SCR_Width and SCR_Height, so the two must match the mode.
    static void size(int32_t width, int32_t height)
    {
        ASSERT_TRUE(DSP_SetMode(width, height));
        SCR_Width = uint32_t(width);
        SCR_Height = uint32_t(height);
    }

    // Row-major lookup: at 640 wide, (0, 60) reads element 60 * 640 = 38400.
    static uint16_t pixel(uint32_t x, uint32_t y) { return SCR_FrameBuffer[size_t(y) * SCR_Width + x]; }
};

TEST_F(ScrTest, ComposingCollidesThenDrawsTheRenderBarsAndMessageBetweenBeginAndEnd)
{
    start(0); // the full-screen display counts its locks
    // Stays -1 if the collision hook never runs, which would fail the first expectation.
    int locks_at_collision = -1;
    // Records the lock count at the moment collision runs. Equality with the count taken before
    // composing shows collision runs before the frame is locked.
    fake::script().col_collide = [&] { locks_at_collision = test::Counts().locks; };
    SCR_SetMessage("hello", 30.0f);
    const int locks = test::Counts().locks;
    const int unlocks = test::Counts().unlocks;
    SCR_ComposeFrame();
    EXPECT_EQ(locks_at_collision, locks);
    // Exactly one lock/unlock pair per composed frame, with the render, the bars and the message
    // drawn inside it.
    EXPECT_EQ(test::Counts().locks, locks + 1);
    EXPECT_EQ(test::Counts().unlocks, unlocks + 1);
    EXPECT_EQ(fake::calls(), (std::vector<std::string>{"COL_Collide", "TXT_DrawString"}));
    // The render filled the band; the bars cleared above and below it.
    EXPECT_EQ(pixel(0, 59), 0);
    // At 640x480 with cinemascope on, the bar is 480 / 8 = 60 rows tall, so row 60 is the first
    // row of the render.
    EXPECT_EQ(pixel(0, 60), 0xFFFF);
    EXPECT_EQ(pixel(639, 419), 0);      // the black bar of the render
    EXPECT_EQ(pixel(350, 419), 0xF81F); // magenta
    // Row 480 - 60 = 420 is the first row of the bottom bar.
    EXPECT_EQ(pixel(300, 420), 0);
}

// Each case composes one frame and checks the first column row by row: black inside the bars,
// white elsewhere. Only two cases also compare against a golden picture.
TEST_F(ScrTest, LetterboxBars)
{
    struct Case {
        int32_t back_end, width, height, cinemascope;
        const char *golden; // nullptr: checked by rows only
        bool rgb555;
    };
    const Case cases[] = {
        {1, 640, 480, 1, "compose-640x480-cinemascope", false},
        {0, 320, 200, 1, "compose-320x200-cinemascope", false},
        {1, 400, 300, 1, nullptr, false},
        {1, 640, 480, 0, nullptr, false},
        {1, 320, 400, 0, nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.cinemascope);
        start(c.back_end);
        size(c.width, c.height);
        OPT_Cinemascope = c.cinemascope;
        SCR_ComposeFrame();
        // Bar height is height / 8 with integer division, or none without cinemascope. For
        // example, 400x300 gives 37 rows, so the bottom bar starts at row 263.
        const uint32_t bar = c.cinemascope ? uint32_t(c.height / 8) : 0;
        const uint32_t white = 0;                     // first column: the render's white bar
        for (uint32_t y = 0; y < uint32_t(c.height); y++) {
            // With no bar (bar 0), y < 0 never holds and y >= height never holds, so every row is
            // expected white.
            const bool in_bar = y < bar || y >= uint32_t(c.height) - bar;
            ASSERT_EQ(pixel(white, y), in_bar ? 0 : 0xFFFF) << "row " << y;
        }
        if (c.golden != nullptr) {
            EXPECT_TRUE(kalder_test::MatchesGolden(c.golden, SCR_FrameBuffer, c.width, c.height, c.rgb555));
        }
    }
}

// With DSP_Rgb555 set before composing, the bars come out in the 555 layout, where full white is
// 0x7FFF.
TEST_F(ScrTest, TheBarsFollowThePixelFormat)
{
    start(0);
    size(320, 200);
    DSP_Rgb555 = 1;
    OPT_Cinemascope = 0;
    SCR_ComposeFrame();
    EXPECT_EQ(pixel(0, 0), 0x7FFF);
    EXPECT_EQ(pixel(40, 0), 0x7FE0);  // yellow
    EXPECT_EQ(pixel(120, 0), 0x03E0); // green
    EXPECT_EQ(pixel(200, 0), 0x7C00); // red
    EXPECT_TRUE(kalder_test::MatchesGolden("compose-320x200-rgb555", SCR_FrameBuffer, 320, 200, true));
}

// Each case checks that the message is drawn for a fixed number of frames and always at the same
// spot. That spot is x = width / 2 and y = height / 10, for example (320, 48) at 640x480.
TEST_F(ScrTest, TheMessageLastsItsFramesWhateverTheRate)
{
    struct Case {
        int32_t width, height;
        int32_t x, y;
    };
    const Case cases[] = {{640, 480, 320, 48}, {320, 200, 160, 20}, {400, 300, 200, 30}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        start(1);
        size(c.width, c.height);
        GAME_TimeFactor = 2.0; // a steady 15 frames a second
        SCR_SetMessage("Screen Resolution640*400", 90.0f);
        int drawn = 0;
        for (int frame = 0; frame < 60; frame++) {
            // Cleared each frame, so a non-empty text list means this frame drew the message.
            fake::texts().clear();
            SCR_ComposeFrame();
            if (!fake::texts().empty()) {
                drawn++;
                EXPECT_EQ(fake::texts().back(), (fake::Text{"Screen Resolution640*400", c.x, c.y, 0}));
            }
        }
        // The 90-unit timer loses 2.0 per frame, so 90 / 2 = 45 frames show the message out of the
        // 60 composed.
        EXPECT_EQ(drawn, 45);
    }
}

// Setting a message resets the timer to the new duration even after the old message has been
// drawn. Text longer than the buffer is cut to 79 characters plus the terminator.
TEST_F(ScrTest, ANewMessageReplacesTheOldAndLongOnesAreCut)
{
    SCR_SetMessage("Camera 3", 60.0f);
    SCR_DrawMessage();
    SCR_SetMessage("Joypad", 60.0f);
    EXPECT_EQ(SCR_MessageTimer, 60.0f);
    fake::texts().clear();
    SCR_DrawMessage();
    ASSERT_EQ(fake::texts().size(), 1u);
    EXPECT_EQ(fake::texts()[0].text, "Joypad");

    const std::string long_text(100, 'a');
    // Filling the buffer with 'z' first means the check at index 79 proves SCR_SetMessage writes
    // the terminator itself.
    std::memset(SCR_Message, 'z', sizeof SCR_Message);
    SCR_SetMessage(long_text.c_str(), 90.0f);
    EXPECT_EQ(std::string(SCR_Message), std::string(79, 'a'));
    EXPECT_EQ(SCR_Message[79], '\0');
}

TEST_F(ScrTest, PresentingShowsTheFrameBuffer)
{
    const int presents = test::PresentCount();
    // Cleared so the equality below proves SCR_InitBuffers sets the shown frame.
    SCR_ShownFrame = nullptr;
    SCR_InitBuffers();
    // Initialising the buffers presents twice.
    EXPECT_EQ(test::PresentCount(), presents + 2);
    EXPECT_EQ(SCR_ShownFrame, SCR_FrameBuffer);

    // What is presented is the frame buffer as it stands.
    SCR_FrameBuffer[0] = 0x1234;
    SCR_Flip();
    ASSERT_FALSE(test::Presents().empty());
    EXPECT_EQ(test::Presents().back().pixels[0], 0x1234);
}

// The channel formula of each mode, taken channel by channel from the format's layout.
uint16_t blend_reference(uint16_t p, int mode, bool rgb555)
{
    // Splits the pixel into red, green and blue. Red is 5 bits at shift 11 (565) or 10 (555),
    // green is 6 or 5 bits at shift 5, and blue is the low 5 bits.
    const int green_bits = rgb555 ? 5 : 6;
    const int red_shift = rgb555 ? 10 : 11;
    uint32_t channels[3] = {uint32_t(p >> red_shift) & 0x1F, uint32_t(p >> 5) & ((1u << green_bits) - 1),
                            uint32_t(p) & 0x1F};
    for (uint32_t &ch : channels) {
        // Mode 0 clears each channel's low bit, 1 halves it, 2 halves it and clears the low bit,
        // and 3 quarters it. Any other mode leaves the pixel unchanged.
        switch (mode) {
        case 0: ch &= ~1u; break;
        case 1: ch >>= 1; break;
        case 2: ch = (ch >> 1) & ~1u; break;
        case 3: ch >>= 2; break;
        }
    }
    // For example, 565 white in mode 1 gives red 15, green 31 and blue 15: 0x7800 | 0x03E0 |
    // 0x000F = 0x7BEF.
    return uint16_t(channels[0] << red_shift | channels[1] << 5 | channels[2]);
}

// First pins the reference against known results for white. Then, for each format, every pixel of
// SCR_BlendScreen's output from a saved 320x200 picture must match the reference.
TEST_F(ScrTest, BlendDarkensEachChannel)
{
    struct Known {
        bool rgb555;
        uint16_t white;
        uint16_t results[4];
    };
    const Known known[] = {{false, 0xFFFF, {0xF7DE, 0x7BEF, 0x73CE, 0x39E7}},
                           {true, 0x7FFF, {0x7BDE, 0x3DEF, 0x39CE, 0x1CE7}}};
    for (const Known &k : known) {
        for (int mode = 0; mode < 4; mode++) {
            EXPECT_EQ(blend_reference(k.white, mode, k.rgb555), k.results[mode]);
        }
    }

    for (bool rgb555 : {false, true}) {
        SCOPED_TRACE(rgb555);
        start(1);
        DSP_Rgb555 = rgb555;
        size(320, 200);
        // An odd address: the arena hands out blocks at any byte.
        ASSERT_NE(MEM_StackAlloc(MEM_Arena, 1), nullptr);
        // The copy follows the one-byte block, so the blend must handle an odd copy address.
        ASSERT_TRUE(SCR_AllocCopy());
        ASSERT_EQ(reinterpret_cast<uintptr_t>(SCR_CopyBuffer) & 1, 1u);
        const uint16_t red = rgb555 ? 0x7C00 : 0xF800, green = rgb555 ? 0x03E0 : 0x07E0, blue = 0x001F;
        const uint16_t samples[] = {uint16_t(rgb555 ? 0x7FFF : 0xFFFF), red, green, blue, 0, 0x1234, 0x4321, 0x0421};
        std::vector<uint16_t> picture(320 * 200);
        for (size_t i = 0; i < picture.size(); i++) {
            // The first eight pixels are the plain samples, since the product with (i >= 8) is 0.
            // Later pixels XOR a sample with a scrambled index. The 0x7FFF mask keeps the unused
            // top bit clear in 555.
            picture[i] = uint16_t(samples[i % 8] ^ (i * 0x9E37 & (rgb555 ? 0x7FFF : 0xFFFF)) * (i >= 8));
        }
        std::memcpy(SCR_FrameBuffer, picture.data(), picture.size() * 2);
        SCR_SaveScreen();
        for (int mode = 0; mode < 4; mode++) {
            SCOPED_TRACE(mode);
            // Scribbling over the frame buffer before each blend shows that the blend reads the
            // saved copy, not the frame buffer.
            std::memset(SCR_FrameBuffer, 0xAA, picture.size() * 2);
            SCR_BlendScreen(mode);
            for (size_t i = 0; i < picture.size(); i++) {
                ASSERT_EQ(SCR_FrameBuffer[i], blend_reference(picture[i], mode, rgb555)) << "pixel " << i;
            }
        }
        // Modes outside 0..3 leave the frame buffer as it was, checked at its first and last
        // pixel.
        for (int mode : {4, -1, 100}) {
            std::memset(SCR_FrameBuffer, 0x55, picture.size() * 2);
            SCR_BlendScreen(mode);
            EXPECT_EQ(SCR_FrameBuffer[0], 0x5555);
            EXPECT_EQ(SCR_FrameBuffer[picture.size() - 1], 0x5555);
        }
        // The last blend's restore gives the picture back.
        SCR_RestoreScreen();
        // The copy still holds the original picture after all eight blends.
        EXPECT_EQ(std::memcmp(SCR_FrameBuffer, picture.data(), picture.size() * 2), 0);
    }
}

// The copy takes width * height * 2 bytes plus 4 more. At 320x200 that is 128000 + 4: with 128003
// free the allocation fails and the pointer stays null.
TEST_F(ScrTest, TheCopyNeedsItsRoomAndItsLinkWord)
{
    size(320, 200);
    const uint32_t bytes = 320 * 200 * 2;
    const uint32_t free_space = MEM_StackFreeSpace(MEM_Arena);
    // Each block costs its size plus 4 bytes, so this filler leaves exactly bytes + 3 free.
    ASSERT_NE(MEM_StackAlloc(MEM_Arena, free_space - (bytes + 3) - 4), nullptr);
    ASSERT_EQ(MEM_StackFreeSpace(MEM_Arena), bytes + 3);
    EXPECT_EQ(SCR_AllocCopy(), 0);
    EXPECT_EQ(SCR_CopyBuffer, nullptr);

    MEM_ResetStack(MEM_Arena);
    ASSERT_NE(MEM_StackAlloc(MEM_Arena, free_space - (bytes + 4) - 4), nullptr);
    EXPECT_EQ(SCR_AllocCopy(), 1);
    // With bytes + 4 free, the copy succeeds and uses up the whole arena.
    EXPECT_EQ(MEM_StackFreeSpace(MEM_Arena), 0u);
}

TEST_F(ScrTest, CopyLifecycle)
{
    size(320, 200);
    const size_t bytes = 320 * 200 * 2;
    for (size_t i = 0; i < 320 * 200; i++) {
        SCR_FrameBuffer[i] = uint16_t(i * 7);
    }
    std::vector<uint16_t> picture(SCR_FrameBuffer, SCR_FrameBuffer + 320 * 200);
    const uint32_t free_before = MEM_StackFreeSpace(MEM_Arena);
    // The flip makes the picture the shown frame, and the restore below proves SaveShownFrame kept
    // it.
    ASSERT_TRUE(SCR_AllocCopy());
    SCR_Flip();
    SCR_SaveShownFrame();
    SCR_BlendScreen(3);
    EXPECT_NE(std::memcmp(SCR_FrameBuffer, picture.data(), bytes), 0);
    SCR_RestoreScreen();
    EXPECT_EQ(std::memcmp(SCR_FrameBuffer, picture.data(), bytes), 0);

    // Drawing can be sent into the copy and back.
    uint16_t *screen = SCR_FrameBuffer;
    SCR_DrawToCopy();
    // While drawing goes to the copy, SCR_FrameBuffer points at the copy's bytes.
    EXPECT_EQ(reinterpret_cast<uint8_t *>(SCR_FrameBuffer), SCR_CopyBuffer);
    SCR_DrawToScreen();
    EXPECT_EQ(SCR_FrameBuffer, screen);

    // Another block on top: the free is refused, said on the console, and the copy kept.
    void *other = MEM_StackAlloc(MEM_Arena, 16);
    ASSERT_NE(other, nullptr);
    SCR_FreeCopy();
    // The message is 18 characters with its newline, so the substring is exactly the last line
    // printed.
    EXPECT_EQ(test::Stdout().substr(test::Stdout().size() - 18), "Erreur liberation\n");
    EXPECT_NE(SCR_CopyBuffer, nullptr);
    SCR_RestoreScreen(); // still usable
    ASSERT_EQ(MEM_StackFree(MEM_Arena, other), 1);
    SCR_FreeCopy();
    EXPECT_EQ(SCR_CopyBuffer, nullptr);
    // Freeing both blocks returns the arena to its size before the copy.
    EXPECT_EQ(MEM_StackFreeSpace(MEM_Arena), free_before);
}

// After each change, the held copy no longer matches the arena or screen size. Save, save-shown,
// blend and restore must then leave both the arena and the frame buffer alone.
TEST_F(ScrTest, CopiesStopWhenTheCopyNoLongerFits)
{
    struct Case {
        const char *name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"no copy held", [] { SCR_FreeCopy(); }},
        {"another screen size", [] { size(640, 400); }},
        {"the arena was reset by a film", [] { MEM_ResetStack(MEM_Arena); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start(1);
        size(320, 200);
        ASSERT_TRUE(SCR_AllocCopy());
        c.change();
        // A block that now lies where the copy was must not be touched.
        uint8_t *film = static_cast<uint8_t *>(MEM_StackAlloc(MEM_Arena, 640 * 480 * 2));
        ASSERT_NE(film, nullptr);
        std::memset(film, 0x5A, 640 * 480 * 2);
        std::memset(SCR_FrameBuffer, 0x11, size_t(SCR_Width) * SCR_Height * 2);
        SCR_SaveScreen();
        SCR_SaveShownFrame();
        SCR_BlendScreen(1);
        SCR_RestoreScreen();
        for (size_t i = 0; i < 640 * 480 * 2; i++) {
            ASSERT_EQ(film[i], 0x5A) << i;
        }
        // The restore did nothing: the frame buffer keeps its fill.
        EXPECT_EQ(SCR_FrameBuffer[0], 0x1111);
        // The free gives back nothing that is not the copy's.
        const uint32_t free_space = MEM_StackFreeSpace(MEM_Arena);
        SCR_FreeCopy();
        // After a size change the copy is still held, so the free's effect is not checked here.
        if (std::string(c.name) != "another screen size") {
            EXPECT_EQ(MEM_StackFreeSpace(MEM_Arena), free_space);
            EXPECT_EQ(SCR_CopyBuffer, nullptr);
        }
    }
}

} // namespace

// The title menu's fire is primed with eight steps of input 0 on the one fire map.
TEST(ScrFire, PrimingStepsTheFireEightTimes)
{
    // The seed is a global and is put back at the end, so other tests are not affected. A fixed
    // seed and a zeroed map make the result exact.
    const uint32_t saved = GFX_FireSeed;
    GFX_FireSeed = 0xFE9A735C;
    std::memset(GFX_FireMap, 0, sizeof GFX_FireMap);
    GFX_PrimeFireTexture();
    EXPECT_EQ(GFX_FireSeed, 0x1DA6335Cu);
    // The map burns: a seed row below, heat risen into the rows above it, row 0 never touched.
    int seed = 0, risen = 0, top = 0;
    // The map is 64 columns wide; each sum covers one whole row.
    for (int c = 0; c < 64; c++) {
        seed += GFX_FireMap[83 * 64 + c];
        risen += GFX_FireMap[80 * 64 + c];
        top += GFX_FireMap[c];
    }
    EXPECT_GT(seed, 0);
    EXPECT_GT(risen, 0);
    EXPECT_EQ(top, 0);
    GFX_FireSeed = saved;
}
