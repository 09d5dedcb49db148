// The ripple over the menu picture: the picture load, the propagation, the displaced drawing, the
// drops, the tuning keys and the loop's end, with its golden pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/inp.h"
#include "core/rand.h"
#include "core/scr.h"
#include "interface/rip.h"
#include "plat/test.h"
#include "plat/window.h"
#include "tests/support/demo_level.h"
#include "tests/support/golden.h"
#include "tests/support/screen_target.h"
#include "tests/support/temp_drives.h"
#include "tests/support/tga.h"

namespace {

constexpr int kCells = RIP_FIELD_WIDTH * RIP_FIELD_HEIGHT;

int32_t &H(int page, int x, int y) { return RIP_Fields[page][x * RIP_FIELD_HEIGHT + y]; }
int32_t &Now(int x, int y) { return H(RIP_Page, x, y); }
uint16_t Picture(int x, int y) { return RIP_Picture[y * RIP_PICTURE_WIDTH + x]; }

// Buffers taken on drives of their own, the keyboard quiet.
class RipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::Reset();
        INP_ResetKeys();
        drives = std::make_unique<kalder_test::TempDrives>("C");
        ASSERT_EQ(RIP_Alloc(), 1);
    }
    void TearDown() override { RIP_Free(); }

    // A picture whose every pixel differs from its neighbours: (x, y) -> a value of both.
    void FillPicture()
    {
        for (int y = 0; y < RIP_PICTURE_HEIGHT; y++) {
            for (int x = 0; x < RIP_PICTURE_WIDTH; x++) {
                RIP_Picture[y * RIP_PICTURE_WIDTH + x] = uint16_t(x * 7 + y * 640 * 3 + 1);
            }
        }
    }

    std::unique_ptr<kalder_test::TempDrives> drives;
};

TEST(RipWiden, GreenGainsALowZeroBit)
{
    const struct {
        uint16_t rgb555, rgb565;
    } cases[] = {{0x7FFF, 0xFFDF}, {0x001F, 0x001F}, {0x03E0, 0x07C0}, {0x7C00, 0xF800},
                 {0x0000, 0x0000}, {0x8000, 0x0000}, {0x0421, 0x0841}};
    for (const auto &c : cases) {
        EXPECT_EQ(RIP_Widen(c.rgb555), c.rgb565) << std::hex << c.rgb555;
    }
}

TEST_F(RipTest, PictureKeepsTheFirst400RowsAsStored)
{
    std::vector<uint16_t> pixels(size_t(640) * 480);
    for (int y = 0; y < 480; y++) {
        for (int x = 0; x < 640; x++) {
            pixels[size_t(y) * 640 + size_t(x)] = uint16_t((y * 640 + x) & 0x7FFF);
        }
    }
    drives->Write('C', "data/tga/menu.tga", kalder_test::Tga16Image(640, 480, pixels, true));
    EXPECT_EQ(RIP_LoadPicture(RIP_PicturePath), 1);
    for (const auto &[x, y] : {std::pair{0, 0}, {639, 0}, {5, 17}, {0, 399}, {639, 399}}) {
        EXPECT_EQ(Picture(x, y), RIP_Widen(pixels[size_t(y) * 640 + size_t(x)])) << x << "," << y;
    }
    // Rows as stored: a bottom-up file shows its bottom row first.
    drives->Write('C', "data/tga/menu.tga", kalder_test::Tga16Image(640, 480, pixels, false));
    EXPECT_EQ(RIP_LoadPicture(RIP_PicturePath), 1);
    EXPECT_EQ(Picture(3, 0), RIP_Widen(pixels[size_t(479) * 640 + 3]));
    EXPECT_EQ(Picture(3, 399), RIP_Widen(pixels[size_t(80) * 640 + 3]));
}

TEST_F(RipTest, ShortAndMissingPictures)
{
    const std::vector<uint16_t> white(size_t(640) * 480, 0x7FFF);
    const std::vector<uint8_t> whole = kalder_test::Tga16Image(640, 480, white, true);
    const struct {
        size_t bytes;     // of the file; 0 for none
        int32_t result;
        int white_pixels; // loaded from the start
        int half_pixels;  // a last pixel of one byte: its low byte alone
    } cases[] = {{18 + 1000, 1, 500, 0}, {18 + 1001, 1, 500, 1}, {18, 1, 0, 0}, {10, 1, 0, 0}, {0, 0, 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        std::memset(RIP_Picture, 0x55, size_t(RIP_PICTURE_WIDTH) * RIP_PICTURE_HEIGHT * 2);
        if (c.bytes != 0) {
            drives->Write('C', "data/tga/menu.tga", std::vector<uint8_t>(whole.begin(), whole.begin() + long(c.bytes)));
        } else {
            std::remove((drives->Host('C') + "/data/tga/menu.tga").c_str());
        }
        EXPECT_EQ(RIP_LoadPicture(RIP_PicturePath), c.result);
        int loaded = 0, black = 0;
        for (int i = 0; i < RIP_PICTURE_WIDTH * RIP_PICTURE_HEIGHT; i++) {
            loaded += RIP_Picture[i] == 0xFFDF && i == loaded;
            black += RIP_Picture[i] == 0;
        }
        EXPECT_EQ(loaded, c.white_pixels);
        EXPECT_EQ(black, RIP_PICTURE_WIDTH * RIP_PICTURE_HEIGHT - c.white_pixels - c.half_pixels);
        if (c.half_pixels != 0) {
            EXPECT_EQ(RIP_Picture[500], RIP_Widen(0x00FF));
        }
    }
}

TEST_F(RipTest, PropagationAndDampingOverTwoSteps)
{
    Now(10, 10) = 256;
    RIP_Propagate();
    RIP_Page ^= 1;
    // (0 >> 1) - 0 at the raised cell; 128 - (128 >> 4) beside it; the previous page keeps the drop.
    EXPECT_EQ(Now(10, 10), 0);
    for (const auto &[x, y] : {std::pair{9, 10}, {11, 10}, {10, 9}, {10, 11}}) {
        EXPECT_EQ(Now(x, y), 120) << x << "," << y;
    }
    EXPECT_EQ(Now(9, 9), 0);
    EXPECT_EQ(H(RIP_Page ^ 1, 10, 10), 256);

    RIP_Propagate();
    RIP_Page ^= 1;
    // (480 >> 1) - 256 = -16, damped by -16 >> 4 = -1 to -15; the arithmetic shift rounds down.
    EXPECT_EQ(Now(10, 10), -15);
    EXPECT_EQ(Now(8, 10), 57);  // 60 - 3
    EXPECT_EQ(Now(9, 9), 113);  // 120 - 7
    EXPECT_EQ(Now(9, 10), 0);
    EXPECT_EQ(Now(10, 12), 57);
}

TEST_F(RipTest, PropagationLeavesTheBorderCells)
{
    for (int i = 0; i < kCells; i++) {
        RIP_Fields[RIP_Page][i] = 64;
    }
    RIP_Propagate();
    const int32_t *next = RIP_Fields[RIP_Page ^ 1];
    EXPECT_EQ(next[0 * 200 + 5], 0);
    EXPECT_EQ(next[319 * 200 + 5], 0);
    EXPECT_EQ(next[5 * 200 + 0], 0);
    EXPECT_EQ(next[5 * 200 + 199], 0);
    EXPECT_EQ(next[5 * 200 + 5], 128 - 8);
}

TEST_F(RipTest, StepTogglesThePageAndCountsItself)
{
    RIP_StepCount = 1; // no random drop on this step
    kalder_test::ScreenTarget screen(640, 480);
    Now(100, 100) = 256;
    const int32_t page = RIP_Page;
    EXPECT_EQ(RIP_Step(1), 1);
    EXPECT_EQ(RIP_Page, page ^ 1);
    EXPECT_EQ(RIP_StepCount, 2);
    EXPECT_EQ(Now(99, 100), 120);
}

TEST_F(RipTest, FlatFieldCopiesThePicture)
{
    FillPicture();
    kalder_test::ScreenTarget screen(640, 400);
    RIP_Draw();
    // The last column of cells is never drawn: screen columns 638 and 639 keep what they held.
    for (int y = 0; y < 400; y++) {
        for (int x = 0; x < 640; x++) {
            const uint16_t want = x < 638 ? Picture(x, y) : kalder_test::ScreenTarget::Pattern(x, y);
            ASSERT_EQ(screen.at(x, y), want) << x << "," << y;
        }
    }
    EXPECT_TRUE(screen.GuardIntact());
}

TEST_F(RipTest, SlopeDisplacesTheBlocks)
{
    FillPicture();
    // h falls by 8 a column: dx = 8, so each block comes from the next cell to the right; by 16 a row
    // down: dy = 16, two cells down, except where a column's last cell reads the next column's first.
    for (int x = 0; x < RIP_FIELD_WIDTH; x++) {
        for (int y = 0; y < RIP_FIELD_HEIGHT; y++) {
            Now(x, y) = -8 * x - 16 * y;
        }
    }
    kalder_test::ScreenTarget screen(640, 400);
    RIP_Draw();
    for (const auto &[cx, cy] : {std::pair{0, 0}, {10, 20}, {200, 150}, {317, 196}}) {
        const int sx = std::min(cx + 1, 319), sy = std::min(cy + 2, 199);
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(screen.at(2 * cx + i % 2, 2 * cy + i / 2), Picture(2 * sx + i % 2, 2 * sy + i / 2)) << cx << "," << cy;
        }
    }
    // A column's last cell reads h(x + 1, 0) = -8 x - 8 below it: dy = -3176, far up, held on row 0.
    EXPECT_EQ(screen.at(20, 398), Picture(22, 0));
    // A slope the other way reads from the left and above, clamped at the picture's first cell.
    for (int x = 0; x < RIP_FIELD_WIDTH; x++) {
        for (int y = 0; y < RIP_FIELD_HEIGHT; y++) {
            Now(x, y) = 8 * x + 8 * y;
        }
    }
    RIP_Draw();
    EXPECT_EQ(screen.at(20, 40), Picture(18, 38));
    EXPECT_EQ(screen.at(0, 0), Picture(0, 0));
}

TEST_F(RipTest, LargeHeightsStayInsideThePicture)
{
    FillPicture();
    Now(100, 100) = 1000000000;
    Now(50, 60) = -1000000000;
    kalder_test::ScreenTarget screen(640, 400);
    RIP_Draw();
    EXPECT_EQ(screen.at(200, 200), Picture(638, 398));
    EXPECT_EQ(screen.at(100, 120), Picture(0, 0));
    // Its neighbours to the left and above see the fall the other way.
    EXPECT_EQ(screen.at(198, 200), Picture(0, 200));
    EXPECT_EQ(screen.at(200, 198), Picture(200, 0));
    EXPECT_TRUE(screen.GuardIntact());
}

TEST_F(RipTest, SmallScreenGetsTheTopLeft)
{
    FillPicture();
    for (const auto &[w, h] : {std::pair{320, 200}, {321, 201}, {1, 1}}) {
        kalder_test::ScreenTarget screen(w, h);
        RIP_Draw();
        bool same = true;
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                same = same && screen.at(x, y) == Picture(x, y);
            }
        }
        EXPECT_TRUE(same) << w << "x" << h;
        EXPECT_TRUE(screen.GuardIntact()) << w << "x" << h;
    }
}

TEST_F(RipTest, DropRaisesTheDiscInsideTheBorder)
{
    RIP_DropRadius = 2;
    RIP_DropHeight = 100;
    RIP_Drop(160, 100);
    int raised = 0;
    for (int i = 0; i < kCells; i++) {
        raised += RIP_Fields[RIP_Page][i] != 0;
    }
    EXPECT_EQ(raised, 13); // the cells with dx^2 + dy^2 <= 4
    EXPECT_EQ(Now(162, 100), 100);
    EXPECT_EQ(Now(161, 101), 100);
    EXPECT_EQ(Now(162, 101), 0);
    // At the corner only the cells of 1..318 x 1..198 are raised.
    RIP_Drop(0, 0);
    EXPECT_EQ(Now(0, 0), 0);
    EXPECT_EQ(Now(0, 2), 0);
    EXPECT_EQ(Now(1, 1), 100);
    EXPECT_EQ(Now(2, 1), 0); // 2^2 + 1^2 > 2^2
    RIP_Drop(319, 199);
    EXPECT_EQ(Now(318, 198), 100);
    EXPECT_EQ(Now(319, 199), 0);
}

TEST_F(RipTest, TuningKeys)
{
    struct Case {
        int32_t key;
        int32_t *setting;
        int32_t before, after;
        int32_t result;
    };
    const Case cases[] = {
        {'S', &RIP_DampShift, 4, 5, 0},      {'S', &RIP_DampShift, 15, 15, 0}, {'X', &RIP_DampShift, 4, 3, 0},
        {'X', &RIP_DampShift, 1, 1, 0},      {'Z', &RIP_DropHeight, 100, 120, 0},
        {'Z', &RIP_DropHeight, 990, 1000, 0}, {'W', &RIP_DropHeight, 100, 80, 0}, {'W', &RIP_DropHeight, 10, 0, 0},
        {'C', &RIP_DropRadius, 2, 3, 0},     {'C', &RIP_DropRadius, 20, 20, 0}, {'Q', &RIP_DropRadius, 2, 1, 0},
        {'Q', &RIP_DropRadius, 0, 0, 0},     {'7', &RIP_DropMode, 0, 1, 0},     {'7', &RIP_DropMode, 1, 0, 0},
        {'7', &RIP_DropMode, 2, 1, 0},       {'8', &RIP_DropMode, 0, 2, 0},     {'8', &RIP_DropMode, 2, 0, 0},
        {0x1B, &RIP_DropMode, 0, 0, -1},     {'9', &RIP_DropMode, 0, 0, 9},     {'0', &RIP_DropMode, 0, 0, 0},
        {'B', &RIP_DropMode, 0, 0, 'B' - '0'}, {0x20, &RIP_DropMode, 0, 0, 0x20 - '0'}, {0, &RIP_DropMode, 1, 1, 0},
    };
    for (const Case &c : cases) {
        *c.setting = c.before;
        EXPECT_EQ(RIP_HandleKey(c.key), c.result) << c.key;
        EXPECT_EQ(*c.setting, c.after) << c.key << " from " << c.before;
    }
}

TEST_F(RipTest, ClearAndDropKeys)
{
    Now(50, 50) = 7;
    H(RIP_Page ^ 1, 60, 60) = 9;
    EXPECT_EQ(RIP_HandleKey('A'), 0);
    EXPECT_EQ(Now(50, 50), 0);
    EXPECT_EQ(H(RIP_Page ^ 1, 60, 60), 0);
    SYS_SRand(5);
    const int32_t x = 10 + SYS_Rand() % 309, y = 10 + SYS_Rand() % 189;
    SYS_SRand(5);
    EXPECT_EQ(RIP_HandleKey('5'), 0);
    EXPECT_EQ(Now(x, y), RIP_DropHeight);
}

TEST_F(RipTest, HeightFileFillsTheCurrentField)
{
    std::vector<uint8_t> bytes(800 + kCells + 64, 0xEE);
    for (int i = 0; i < kCells; i++) {
        bytes[size_t(800 + i)] = uint8_t(i * 13 + 1);
    }
    drives->Write('C', "pix.raw", bytes);
    EXPECT_EQ(RIP_HandleKey('4'), 0);
    EXPECT_EQ(RIP_Fields[RIP_Page][0], 1);
    EXPECT_EQ(RIP_Fields[RIP_Page][1000], int32_t(uint8_t(1000 * 13 + 1)));
    EXPECT_EQ(RIP_Fields[RIP_Page][kCells - 1], int32_t(uint8_t((kCells - 1) * 13 + 1)));
    EXPECT_EQ(RIP_Fields[RIP_Page ^ 1][1000], 0);
    // A short file fills what it has; one shorter than its skip leaves the field all 0.
    bytes.resize(800 + 100);
    drives->Write('C', "pix.raw", bytes);
    RIP_HandleKey('4');
    EXPECT_EQ(RIP_Fields[RIP_Page][99], int32_t(uint8_t(99 * 13 + 1)));
    EXPECT_EQ(RIP_Fields[RIP_Page][100], 0);
    bytes.resize(500);
    drives->Write('C', "pix.raw", bytes);
    RIP_HandleKey('4');
    EXPECT_EQ(RIP_Fields[RIP_Page][0], 0);
    // No file: the field stays.
    Now(3, 3) = 77;
    std::remove((drives->Host('C') + "/pix.raw").c_str());
    RIP_HandleKey('4');
    EXPECT_EQ(Now(3, 3), 77);
}

TEST_F(RipTest, WaitingKeyIsTheLowestThatWentDown)
{
    EXPECT_EQ(RIP_WaitingKey(), 0);
    test::KeyTap('Z');
    test::KeyTap('5');
    EXPECT_EQ(RIP_WaitingKey(), '5');
    test::KeyDown('S');
    EXPECT_EQ(RIP_WaitingKey(), 'S');
    // Held, it does not go down again.
    EXPECT_EQ(RIP_WaitingKey(), 0);
    test::KeyUp('S');
}

// The whole run: Escape, a quit request or the step limit ends it, the buffers given back each time.
class RipRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::Reset();
        INP_ResetKeys();
    }
    kalder_test::ScreenTarget screen{640, 480};
};

TEST_F(RipRunTest, EndsOnEscapeQuitOrLimit)
{
    const size_t blocks = test::HeapBlocksInUse();
    int pumps = 0;
    test::SetPumpHook([&pumps] {
        if (++pumps == 3) {
            test::KeyTap(0x1B);
        }
    });
    RIP_Run(0);
    EXPECT_EQ(pumps, 3);
    EXPECT_EQ(test::HeapBlocksInUse(), blocks);

    pumps = 0;
    test::SetPumpHook([&pumps] {
        if (++pumps == 2) {
            test::PostQuit();
        }
    });
    RIP_Run(0);
    EXPECT_EQ(pumps, 2);
    test::SetPumpHook(nullptr);
    // The request is posted again for the caller's own loop.
    EXPECT_EQ(PLAT_PumpMessages(), 1);

    pumps = 0;
    test::SetPumpHook([&pumps] { pumps++; });
    RIP_Run(5);
    EXPECT_EQ(pumps, 5);
    EXPECT_EQ(test::HeapBlocksInUse(), blocks);
    // Without the picture the screen shows black, under the red bar of the load.
    EXPECT_EQ(screen.at(300, 300), 0);
}

TEST_F(RipRunTest, NoMemory)
{
    const size_t blocks = test::HeapBlocksInUse();
    for (const auto &[size, skip] : {std::pair{size_t(256000), 0}, {size_t(256000), 1}, {size_t(512000), 0}}) {
        test::Reset();
        test::FailHeapAlloc(size, skip);
        int pumps = 0;
        test::SetPumpHook([&pumps] { pumps++; });
        RIP_Run(3);
        EXPECT_EQ(test::Stdout(), " No mem!\n");
        EXPECT_EQ(pumps, 0);
        EXPECT_EQ(test::HeapBlocksInUse(), blocks);
        EXPECT_EQ(RIP_Fields[0], nullptr);
        EXPECT_EQ(RIP_Picture, nullptr);
    }
}

// The demo's menu picture under one drop, and under the circle of drops.
TEST_F(RipTest, Goldens)
{
    drives->Write('C', "data/tga/menu.tga", kalder_test::Tga16Image(640, 480, kalder_test::DemoMenuPicture(), true));
    kalder_test::ScreenTarget screen(640, 480);
    {
        ASSERT_EQ(RIP_LoadPicture(RIP_PicturePath), 1);
        screen.Fill(0);
        RIP_Drop(160, 100);
        for (int i = 0; i < 20; i++) {
            RIP_Propagate();
            RIP_Page ^= 1;
        }
        RIP_Draw();
        EXPECT_TRUE(kalder_test::MatchesGolden("ripple-drop", screen.pixels(), 640, 480, false));
    }
    {
        RIP_HandleKey('A');
        screen.Fill(0);
        RIP_StepCount = 0;
        RIP_DropMode = RIP_DROPS_CIRCLE;
        for (int i = 0; i < 40; i++) {
            ASSERT_EQ(RIP_Step(1), 1);
        }
        EXPECT_TRUE(kalder_test::MatchesGolden("ripple-mode1", screen.pixels(), 640, 480, false));
    }
}

} // namespace
