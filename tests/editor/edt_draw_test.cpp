// The editor's debug drawing: the projection of a point, the wireframes of boxes and point lists with
// corners behind the camera, the bar graph's pixels and the pictures over the demo level.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/scr.h"
#include "editor/edt_draw.h"
#include "engine3d/draw2d.h"
#include "engine3d/maths.h"
#include "engine3d/object.h"
#include "engine3d/view.h"
#include "interface/txt.h"
#include "tests/support/editor_pictures.h"
#include "tests/support/engine_area.h"
#include "tests/support/golden.h"
#include "tests/support/screen_target.h"
#include "world/actor.h"
#include "tests/world/demo_level_fixture.h"
#include "world/level_record.h"

namespace {

constexpr uint16_t Wire = 0x00FF; // the low byte of the wireframes' white

// A 640 x 480 view whose camera sits at the origin looking down +z with a focal length of 320, so that
// (x, y, z) shows at (320 + 320 x / z, 240 + 320 y / z); a black frame; object slot 2 where asked.
struct DrawBench {
    kalder_test::EngineArea area{2000000};
    kalder_test::ScreenTarget screen{640, 480};
    ActorRecord saved_slot = ACTOR_Slots[2];

    explicit DrawBench(double sx = 0.0, double sy = 0.0, double sz = 0.0)
    {
        Set_Screen_Size(640, 480);
        Set_Viewport(640, 480, 0, 0, 320);
        int32_t m[9];
        Mat_Identity(m);
        Set_Obj_Matrix(0, m);
        const int32_t origin[3] = {0, 0, 0};
        Set_Obj_Pos(0, origin);
        screen.Fill(0);
        ACTOR_Slots[2].position[0] = sx;
        ACTOR_Slots[2].position[1] = sy;
        ACTOR_Slots[2].position[2] = sz;
    }
    ~DrawBench() { ACTOR_Slots[2] = saved_slot; }

    // The frame that the given screen segments give on black, drawn by the line routine itself.
    static std::vector<uint16_t> Expected(const std::vector<std::array<int32_t, 4>> &segments)
    {
        std::vector<uint16_t> frame(640 * 480, 0);
        for (const auto &s : segments) {
            Draw_Line(frame.data(), s[0], s[1], s[2], s[3], Wire);
        }
        return frame;
    }
};

TEST(EdtDrawTest, ProjectsPointsInFrontAndOnTheScreenOnly)
{
    DrawBench bench;
    int32_t identity[9];
    Mat_Identity(identity);
    struct Case {
        int32_t view_pos[3];
        int32_t point[3];
        int32_t visible;
        int32_t x, y;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1000}, 1, 320, 240},
        {{0, 0, 0}, {500, -250, 1000}, 1, 480, 160},
        {{0, 0, 500}, {0, 0, 500}, 1, 320, 240},    // the view position is added
        {{0, 0, 0}, {0, 0, 1}, 0, 0, 0},            // depth 1 is not in front
        {{0, 0, 0}, {0, 0, -400}, 0, 0, 0},         // behind
        {{0, 0, 0}, {2000, 0, 1000}, 0, 0, 0},      // x 960: off the right
        {{0, 0, 0}, {-1000, 0, 1000}, 0, 0, 0},     // x 0: on the edge, not inside
        {{0, 0, 0}, {0, 750, 1000}, 0, 0, 0},       // y 480: off the bottom
    };
    for (const Case &c : cases) {
        int32_t x = 0, y = 0;
        EXPECT_EQ(EDT_ProjectPoint(c.view_pos, identity, c.point, &x, &y), c.visible) << c.point[0] << "," << c.point[2];
        if (c.visible != 0) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        }
    }
}

TEST(EdtDrawTest, BoxDrawsOnlyTheEdgesWithBothEndsVisible)
{
    // Slot 2 at x 50.7: the corners move by 50. The near face lies behind the camera, the far face at
    // z 1000 shows at x 272..400, y 208..272; the four edges along z have one end behind.
    DrawBench bench(50.7, 0.0, 0.0);
    const int32_t c1[3] = {-200, -100, -500};
    const int32_t c2[3] = {200, 100, 1000};
    EDT_DrawBox(c1, c2);
    const std::vector<uint16_t> expected =
        DrawBench::Expected({{272, 208, 400, 208}, {272, 272, 400, 272}, {272, 208, 272, 272}, {400, 208, 400, 272}});
    EXPECT_TRUE(bench.screen.Frame() == expected);
    EXPECT_TRUE(bench.screen.GuardIntact());

    // Wholly behind: nothing.
    bench.screen.Fill(0);
    const int32_t b1[3] = {-200, -100, -900};
    const int32_t b2[3] = {200, 100, -100};
    EDT_DrawBox(b1, b2);
    EXPECT_TRUE(bench.screen.Frame() == std::vector<uint16_t>(640 * 480, 0));
}

TEST(EdtDrawTest, PointListsDrawTheSegmentsBetweenVisiblePoints)
{
    const int32_t points[5][3] = {{0, 0, 1000}, {500, 0, 1000}, {500, 500, 1000}, {0, 500, 1000}, {0, 0, 2000}};
    // On the screen: (320, 240), (480, 240), (480, 400), (320, 400), (320, 240).
    struct Case {
        int32_t count;
        int32_t behind; // index of a point moved behind the camera, -1 for none
        std::vector<std::array<int32_t, 4>> segments;
    };
    const Case cases[] = {
        {0, -1, {}},
        {1, -1, {}},
        {5, -1, {{320, 240, 480, 240}, {480, 240, 480, 400}, {480, 400, 320, 400}, {320, 400, 320, 240}}},
        {5, 2, {{320, 240, 480, 240}, {320, 400, 320, 240}}},
    };
    for (const Case &c : cases) {
        DrawBench bench;
        int32_t list[5][3];
        std::memcpy(list, points, sizeof list);
        if (c.behind >= 0) {
            list[c.behind][2] = -1000;
        }
        EDT_DrawLine3D(list, c.count);
        EXPECT_TRUE(bench.screen.Frame() == DrawBench::Expected(c.segments)) << c.count << " points";
    }
}

TEST(EdtDrawTest, ZoneRecordsDrawWhenInUseAndNeverPastTheirSixteenPoints)
{
    DrawBench bench;
    ZoneRecord zone{};
    zone.box_min[2] = zone.box_max[2] = 1000; // a flat box: its edges on the far plane
    zone.box_max[0] = 500;
    zone.box_max[1] = 500;
    EDT_DrawZone(&zone);
    EXPECT_TRUE(bench.screen.Frame() == std::vector<uint16_t>(640 * 480, 0)) << "a box not in use draws nothing";

    zone.flags = 1;
    for (int i = 0; i < 16; i++) {
        zone.points[i][0] = -300;
        zone.points[i][1] = -20 * i;
        zone.points[i][2] = 1000;
    }
    zone.point_count = 40; // damaged: the drawing stops at the sixteenth point
    EDT_DrawZone(&zone);
    const std::vector<uint16_t> expected = DrawBench::Expected({{320, 240, 480, 240}, {320, 400, 480, 400},
                                                                {320, 240, 320, 400}, {480, 240, 480, 400},
                                                                {224, 240, 224, 144}});
    EXPECT_TRUE(bench.screen.Frame() == expected);
}

// Value 3 of limit 5 on a graph of 10 ticks over 100 pixels at (20, 50): scale 10.
TEST(EdtDrawTest, BarGraphPixels)
{
    kalder_test::ScreenTarget screen(640, 480);
    screen.Fill(0x1234);
    EDT_GraphRecord graph;
    EDT_InitGraph(&graph, 20, 50, 100, 10, 5);
    EXPECT_EQ(graph.scale, 10);
    EDT_SetGraphValue(&graph, 6); // above the limit: refused
    EDT_SetGraphValue(&graph, 0); // below 1: refused
    EXPECT_EQ(graph.value, 0);
    EDT_SetGraphValue(&graph, 3);
    EXPECT_EQ(graph.value, 3);
    EDT_DrawGraph(&graph);

    auto row = [&](int y, int from, int to) {
        std::vector<uint16_t> r;
        for (int x = from; x <= to; x++) {
            r.push_back(screen.at(x, y));
        }
        return r;
    };
    auto run = [](std::initializer_list<std::pair<int, uint16_t>> parts) {
        std::vector<uint16_t> r;
        for (const auto &p : parts) {
            r.insert(r.end(), size_t(p.first), p.second);
        }
        return r;
    };
    EXPECT_EQ(row(50, 19, 120), run({{1, 0x1234}, {100, 0xFFFF}, {1, 0x1234}})) << "base line";
    EXPECT_EQ(row(51, 20, 121), run({{1, 0x1234}, {100, 0x0000}, {1, 0x1234}})) << "its shadow";
    EXPECT_EQ(row(49, 19, 120), run({{1, 0x1234}, {30, 0xFFFF}, {20, 0x001F}, {50, 0xF800}, {1, 0x1234}})) << "bar";
    std::vector<uint16_t> ticks = run({{102, 0x1234}});
    for (int t = 0; t < 10; t++) {
        ticks[size_t(1 + 10 * t)] = 0xFFFF;
    }
    EXPECT_EQ(row(48, 19, 120), ticks) << "ticks";
    for (int y = 44; y <= 47; y++) {
        EXPECT_EQ(screen.at(50, y), y == 44 ? 0x1234 : 0xFFFF) << "marker row " << y;
        EXPECT_EQ(screen.at(51, y), 0x1234);
    }

    // No ticks: no scale, the limit becomes 0, the bar is all red and no tick is drawn.
    screen.Fill(0x1234);
    EDT_InitGraph(&graph, 20, 50, 100, 0, 5);
    EXPECT_EQ(graph.scale, 0);
    EXPECT_EQ(graph.limit, 0);
    EDT_SetGraphValue(&graph, 3);
    EXPECT_EQ(graph.value, 0);
    EDT_DrawGraph(&graph);
    EXPECT_EQ(row(50, 20, 119), run({{100, 0xFFFF}}));
    EXPECT_EQ(row(49, 20, 119), run({{100, 0xF800}}));
    EXPECT_EQ(row(48, 19, 120), run({{102, 0x1234}}));
}

TEST(EdtDrawTest, WritersLeavePixelsOffTheScreenOut)
{
    kalder_test::ScreenTarget screen(64, 32);
    screen.Fill(0);
    EDT_GraphRecord graph;
    EDT_InitGraph(&graph, 40, 1, 1000000, 1000000, 10); // runs past the right edge and above the top
    EDT_SetGraphValue(&graph, 10);
    EDT_DrawGraph(&graph);
    EDT_DrawHLine16(-10, 31, 100, 0xFFFF);
    EDT_DrawVLine16(63, -5, 100, 0xFFFF);
    EDT_PutPixel16(64, 0, 0xFFFF);
    EDT_PutPixel16(-1, 5, 0xFFFF);
    EXPECT_TRUE(screen.GuardIntact());
    EXPECT_EQ(screen.at(0, 31), 0xFFFF);
    EXPECT_EQ(screen.at(63, 0), 0xFFFF);
    EXPECT_EQ(screen.at(0, 2), 0) << "the row after a clipped run is not reached";
    EXPECT_EQ(screen.at(39, 1), 0);
    EXPECT_EQ(screen.at(40, 1), 0xFFFF);
}

TEST(EdtDrawTest, DebugPointIsWhiteOnTheOldScreenOnly)
{
    {
        kalder_test::ScreenTarget screen(640, 480);
        screen.Fill(0);
        EDT_DebugPoint[0] = 10;
        EDT_DebugPoint[1] = 20;
        EDT_PlotDebugPoint();
        EXPECT_EQ(screen.at(10, 20), 0xFFFF);
    }
    // A screen smaller than the plotter's 640 x 400 is left alone.
    kalder_test::ScreenTarget small(320, 200);
    small.Fill(0);
    EDT_DebugPoint[0] = 600;
    EDT_DebugPoint[1] = 300;
    EDT_PlotDebugPoint();
    EXPECT_TRUE(small.GuardIntact());
    EXPECT_TRUE(small.Frame() == std::vector<uint16_t>(320 * 200, 0));
}

TEST(EdtDrawTest, ProjectsAnObjectThroughItsMatrix)
{
    DrawBench bench;
    int32_t x = 0, y = 0;
    EXPECT_EQ(EDT_ProjectObject(-5, &x, &y), 0) << "no such object";
    int32_t m[9];
    Mat_Identity(m);
    m[0] = 0x4000; // half x
    Set_Obj_Matrix(0, m);
    const int32_t p[3] = {400, 100, 1000};
    Set_Obj_Pos(0, p);
    ASSERT_EQ(EDT_ProjectObject(0, &x, &y), 1);
    EXPECT_EQ(x, 320 + 64);
    EXPECT_EQ(y, 240 + 32);
}

// The golden pictures (see editor_pictures.h for what each shows).
TEST(EdtDrawPictureTest, GraphOnBlack)
{
    kalder_test::ScreenTarget screen(640, 480);
    kalder_test::DrawGraphPicture();
    EXPECT_TRUE(kalder_test::MatchesGolden("editor-graph", screen.pixels(), 640, 480, false));
}

struct EdtDemoPictureTest : DemoLevelTest {
    void TearDown() override
    {
        // The panel's picture loads the start-up fonts and sprites: a fresh process holds none.
        TXT_FreeAll();
        DemoLevelTest::TearDown();
    }
    void Start(const char *project)
    {
        MakeScreen(640, 480);
        kalder_test::StartEditorLevel(project);
    }
    static bool Matches(const char *golden) { return kalder_test::MatchesGolden(golden, SCR_FrameBuffer, 640, 480, false); }
};

TEST_F(EdtDemoPictureTest, TheEditedBoxAndItsPointsOverTheScene)
{
    Start("Project0");
    kalder_test::DrawEditBoxPicture();
    EXPECT_TRUE(Matches("editor-box"));
}

TEST_F(EdtDemoPictureTest, TheExitBoxesOfTheSecondLevel)
{
    Start("Project1");
    kalder_test::DrawLinkPicture();
    EXPECT_TRUE(Matches("editor-links"));
}

TEST_F(EdtDemoPictureTest, TheDefinedTreeOpenAndTestSliders)
{
    Start("Project0");
    kalder_test::DrawPanelPicture();
    EXPECT_TRUE(Matches("editor-panel"));
}

} // namespace
