// Scene tint sampling: the colour conversions, the four-sample average, the tint update and the
// samples that are missing, on a started 3D library with the test's camera and frame buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/dsp.h"
#include "core/opt.h"
#include "core/scr.h"
#include "engine3d/maths.h"
#include "engine3d/object.h"
#include "engine3d/view.h"
#include "tests/support/engine_area.h"
#include "world/actor.h"
#include "world/level_record.h"
#include "world/prj.h"
#include "world/tex_sample.h"

namespace {

TEST(TexSampleTest, ConvertsSixteenBitPixels)
{
    struct Case {
        uint32_t pixel;
        uint32_t rgb565;
        uint32_t rgb555;
    };
    const Case cases[] = {
        {0xFFFF, 0xF8FCF8, 0xF8F8F8}, {0xF800, 0xF80000, 0xF00000}, {0x07E0, 0x00FC00, 0x08F800},
        {0x001F, 0x0000F8, 0x0000F8}, {0x7C00, 0x788000, 0xF80000}, {0x03E0, 0x007C00, 0x00F800},
        {0x0000, 0x000000, 0x000000},
    };
    for (const Case &c : cases) {
        uint32_t v = c.pixel;
        TEX_Rgb565To888(&v);
        EXPECT_EQ(v, c.rgb565) << std::hex << c.pixel;
        v = c.pixel;
        TEX_Rgb555To888(&v);
        EXPECT_EQ(v, c.rgb555) << std::hex << c.pixel;
    }
}

TEST(TexSampleTest, AveragesFourSamplesBitExactly)
{
    struct Case {
        uint32_t colours[4];
        uint32_t average;
    };
    const Case cases[] = {
        {{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, 0xFEFEFE},
        {{0x010101, 0x010101, 0x010101, 0x010101}, 0x000000},
        {{0xF80000, 0, 0, 0}, 0x3E0000},
        // Halves 0x7F0010, 0x01403F, 0x0A0506, 0x281E0F: pairs 0x80404F and 0x322315, halved again
        // 0x402027 and 0x19110A.
        {{0xFF0021, 0x03817F, 0x150B0D, 0x513C1F}, 0x593131},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TEX_AverageOfFour(c.colours), c.average) << std::hex << c.colours[0];
    }
}

// A 640 x 480 view whose camera sits at the origin looking down +z (focal length 320 unless asked), and
// a black frame buffer of the test's own; the project record is the test's as well.
struct SampleBench {
    kalder_test::EngineArea area{2000000};
    std::vector<uint16_t> pixels = std::vector<uint16_t>(640 * 480, 0);
    LevelRecord record{};
    LevelRecord *saved_project = PRJ_Current;
    uint16_t *saved_buffer = SCR_FrameBuffer;
    uint32_t saved_width = SCR_Width;
    uint32_t saved_height = SCR_Height;
    ActorRecord actor{};

    explicit SampleBench(int32_t focal = 320)
    {
        Set_Screen_Size(640, 480);
        Set_Viewport(640, 480, 0, 0, focal);
        int32_t m[9];
        Mat_Identity(m);
        Set_Obj_Matrix(0, m);
        const int32_t origin[3] = {0, 0, 0};
        Set_Obj_Pos(0, origin);
        SCR_FrameBuffer = pixels.data();
        SCR_Width = 640;
        SCR_Height = 480;
        DSP_Rgb555 = 0;
        PRJ_Current = &record;
        GAME_FadeTimer = 0.0f;
        // In front of the camera: side points at (288, 272), (352, 272), (320, 269) and (320, 275).
        actor.position[2] = 1000.0;
        actor.radius = 200;
    }
    ~SampleBench()
    {
        PRJ_Current = saved_project;
        SCR_FrameBuffer = saved_buffer;
        SCR_Width = saved_width;
        SCR_Height = saved_height;
        GAME_FadeTimer = 0.0f;
    }
    void Paint(int x, int y, uint16_t colour) { pixels[size_t(y) * 640 + size_t(x)] = colour; }
};

TEST(TexSampleTest, SamplesTheFourSidePointsOfTheFrameBuffer)
{
    SampleBench b;
    b.Paint(288, 272, 0xF800); // left: 0xF80000
    b.Paint(352, 272, 0x07E0); // right: 0x00FC00
    b.Paint(320, 269, 0x001F); // far: 0x0000F8
    b.Paint(320, 275, 0xFFFF); // near: 0xF8FCF8
    b.Paint(320, 240, 0x1234); // the centre is looked at but not averaged
    const uint32_t samples[4] = {0xF80000, 0x00FC00, 0x0000F8, 0xF8FCF8};
    const uint32_t average = TEX_AverageOfFour(samples);
    ASSERT_EQ(average, 0x7C7E7Cu);
    TEX_SampleObjectTint(&b.actor);
    EXPECT_EQ(b.actor.tint_word, int32_t(average));
    // A plain project, no fade: each value moves by (channel - C) >> 8, then halves.
    EXPECT_EQ(b.actor.hit_tint[0], 0);
    EXPECT_EQ(b.actor.hit_tint[1], 0);
    EXPECT_EQ(b.actor.hit_tint[2], 0);

    // The same picture on a 15-bit display is read with the 5-5-5 layout.
    DSP_Rgb555 = 1;
    b.Paint(288, 272, 0x7C00);
    b.Paint(352, 272, 0x7C00);
    b.Paint(320, 269, 0x7C00);
    b.Paint(320, 275, 0x7C00);
    GAME_FadeTimer = 3.0f;
    TEX_SampleObjectTint(&b.actor);
    EXPECT_EQ(b.actor.tint_word, 0xF80000);
    EXPECT_EQ(b.actor.hit_tint[0], 0xF8 >> 2); // (0xF8 >> 1) halved
    DSP_Rgb555 = 0;
}

TEST(TexSampleTest, MovesTheHitTintTowardTheSampleRelativeToColourC)
{
    struct Case {
        const char *what;
        int32_t tinted, strength;
        float fade;
        int32_t colour_c[3];
        int32_t hit_before[3];
        int32_t hit_after[3];
    };
    // The sample is the kept tint word 0xFF0001: the actor stands behind the camera.
    const Case cases[] = {
        {"plain: S = 8", 0, 0, 0.0f, {16, -512, 0}, {10, 0, -7}, {5, 1, -4}},
        {"plain in a fade: S = 1", 0, 0, 15.0f, {16, -512, 0}, {10, 0, -7}, {64, 128, -4}},
        {"tinted: S = 2, sample 0", 1, 0, 0.0f, {16, -512, 0}, {10, 0, -7}, {3, 64, -4}},
        {"tint strength: S = 2, sample 0", 0, 5, 0.0f, {16, -512, 0}, {10, 0, -7}, {3, 64, -4}},
        {"tinted in a fade: S = 1, sample 0", 1, 0, 0.5f, {16, -512, 0}, {10, 0, -7}, {1, 128, -4}},
        {"negative differences shift arithmetically", 0, 0, 0.0f, {300, 0x200, 3}, {0, -1, 0}, {-1, -2, -1}},
    };
    for (const Case &c : cases) {
        SampleBench b;
        b.actor.position[2] = -1000.0;
        b.actor.tint_word = 0xFF0001;
        b.record.tinted = c.tinted;
        b.record.tint_strength = c.strength;
        GAME_FadeTimer = c.fade;
        for (int i = 0; i < 3; i++) {
            b.record.colour_c[i] = c.colour_c[i];
            b.actor.hit_tint[i] = c.hit_before[i];
        }
        TEX_SampleObjectTint(&b.actor);
        EXPECT_EQ(b.actor.tint_word, 0xFF0001) << c.what;
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(b.actor.hit_tint[i], c.hit_after[i]) << c.what << ", channel " << i;
        }
    }
}

TEST(TexSampleTest, ATintedProjectDecaysTowardMinusAQuarterOfColourC)
{
    SampleBench b;
    b.Paint(288, 272, 0xFFFF);
    b.record.tinted = 1;
    b.record.colour_c[0] = 64;
    b.record.colour_c[1] = -128;
    b.record.colour_c[2] = 8;
    b.actor.hit_tint[0] = 200;
    b.actor.hit_tint[1] = 300;
    b.actor.hit_tint[2] = 0;
    for (int frame = 0; frame < 40; frame++) {
        TEX_SampleObjectTint(&b.actor);
    }
    EXPECT_EQ(b.actor.hit_tint[0], -16);
    EXPECT_EQ(b.actor.hit_tint[1], 32);
    EXPECT_EQ(b.actor.hit_tint[2], -2);
}

TEST(TexSampleTest, AMissingSideSampleKeepsThePreviousTintWord)
{
    struct Case {
        const char *what;
        int32_t focal;
        double y, z;
    };
    const Case cases[] = {
        // The near point (z - s) lies in the camera's plane, the other three at (160, 240), (480, 240)
        // and (320, 240).
        {"a side point behind the camera", 160, -100.0, 100.0},
        // The near point projects to row 488, the others to rows 464 and 443.
        {"a side point off the screen", 320, 600.0, 1000.0},
    };
    for (const Case &c : cases) {
        SampleBench b(c.focal);
        std::fill(b.pixels.begin(), b.pixels.end(), uint16_t(0xFFFF));
        b.actor.position[1] = c.y;
        b.actor.position[2] = c.z;
        b.actor.radius = 200;
        b.actor.tint_word = 0x400000;
        b.record.colour_c[0] = -64;
        b.actor.hit_tint[0] = 2;
        TEX_SampleObjectTint(&b.actor);
        EXPECT_EQ(b.actor.tint_word, 0x400000) << c.what;
        // (0x40 + 64) >> 8 = 0, then (0 + 2) >> 1: the kept word still drives the update.
        EXPECT_EQ(b.actor.hit_tint[0], 1) << c.what;
        GAME_FadeTimer = 1.0f;
        TEX_SampleObjectTint(&b.actor);
        EXPECT_EQ(b.actor.hit_tint[0], (((0x40 + 64) >> 1) + 1) >> 1) << c.what;
    }
}

} // namespace
