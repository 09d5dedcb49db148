// Scenes rendered through the whole pipeline, the rasteriser and the span routines: exact golden
// frames, the same frames from the row-by-row pass, the lit scenes, the empty scene, and the rectangle
// oracle, and the scenes kept in the film cache.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/dsp.h"
#include "engine3d/matcache.h"
#include "engine3d/hmap.h"
#include "engine3d/image.h"
#include "engine3d/object.h"
#include "engine3d/raster.h"
#include "engine3d/render.h"
#include "engine3d/span.h"
#include "engine3d/view.h"
#include "tests/support/golden.h"
#include "tests/support/scenes.h"
#include "tests/support/span_recorder.h"
#include "tests/support/span_texture.h"

namespace kalder_test {
namespace {

std::vector<uint16_t> Render(int32_t scan_mode)
{
    std::vector<uint16_t> frame(size_t(OBJ_View.screen_width) * size_t(OBJ_View.screen_height), 0xDEAD);
    if (HMAP_Current != nullptr) {
        std::copy(Render_Settings.background_picture, Render_Settings.background_picture + frame.size(), frame.begin());
    }
    std::memset(Row_Repeat_Table, 0, sizeof Row_Repeat_Table);
    Select_Rasteriser(scan_mode);
    Render_Frame(frame.data());
    Select_Rasteriser(0);
    return frame;
}

// Compaction gives back the holes that deleted blocks leave: the blocks after them move down with every
// pointer that names them (the material image with its cache entry, a hierarchy linked under another
// block's record, a node the render or the object API retyped), and the frame stays the same.
TEST(RenderGolden, CompactingTheAreaKeepsEveryObjectAndItsFrame)
{
    SceneArea area;
    // A block to delete before the scene, so that the scene and its material image both move.
    const OBJ_Handle doomed = LoadRectangle(area, 10, 10, 40, 40, 0xF800);
    const OBJ_Handle cube = LoadScene(area, "textured-cube");
    ASSERT_GE(doomed, 0);
    ASSERT_GE(cube, 0);
    // A clone moved aside and retyped (its type-2 nodes to 24, which no file stores), then a spare clone
    // that is deleted, and a clone hung under the first clone's record, across blocks.
    const OBJ_Handle beside = Clone_Obj(cube);
    const OBJ_Handle spare = Clone_Obj(cube);
    const OBJ_Handle hung = Clone_Obj(cube);
    ASSERT_GE(beside, 0);
    ASSERT_GE(spare, 0);
    ASSERT_GE(hung, 0);
    const int32_t aside[3] = {-60, 0, 0}, below[3] = {20, 40, 0};
    Set_Obj_Pos(beside, aside);
    Set_Obj_Pos(hung, below);
    ASSERT_EQ(Link_Obj(beside, 0), 0);
    ASSERT_EQ(Link_Obj(hung, beside), 0);
    ASSERT_EQ(Replace_Prim_Type(beside, 2, 24), 0);
    ASSERT_EQ(Delete_Obj(doomed), 0);
    ASSERT_EQ(Delete_Obj(spare), 0);

    const std::vector<uint16_t> before = Render(0);
    // Three cubes drawn, the retyped one among them.
    EXPECT_GT(std::count_if(before.begin(), before.end(), [](uint16_t p) { return p != 0; }), 3000);
    const Addr libre = Mem_libre;
    std::vector<std::string> names;
    for (OBJ_Handle h : {cube, beside, hung}) {
        names.push_back(Get_Obj_Name(h));
    }
    Compact_Blocks();
    EXPECT_LT(Mem_libre, libre);
    EXPECT_EQ(Mem_libre, Last_Block + uint32_t(W_Get32(Last_Block + 4)));
    for (size_t i = 0; i < 3; i++) {
        const OBJ_Handle h = std::vector<OBJ_Handle>{cube, beside, hung}[i];
        ASSERT_NE(Get_Obj_Ptr(h), nullptr) << h;
        EXPECT_EQ(Get_Obj_Name(h), names[i]);
    }
    EXPECT_EQ(Get_Obj_Parent(hung), beside);
    // The chain runs from the first block to the last without a gap.
    for (Addr b = First_Block; W_GetAddr(b + 16) != 0; b = W_GetAddr(b + 16)) {
        EXPECT_EQ(W_GetAddr(b + 16), b + uint32_t(W_Get32(b + 4)));
    }
    EXPECT_TRUE(Render(0) == before);
    EXPECT_TRUE(Render(1) == before);
    // A copy made after the move still reads its retyped records at their stored size.
    const OBJ_Handle late = Clone_Obj(beside);
    ASSERT_GE(late, 0);
    EXPECT_EQ(Get_Obj_Count(late), Get_Obj_Count(beside));
}

TEST(RenderGolden, EachSceneMatchesItsGoldenAndTheRowByRowPass)
{
    for (const std::string &name : GoldenSceneNames()) {
        SCOPED_TRACE(name);
        SceneArea area;
        ASSERT_GE(LoadScene(area, name), 0);
        const std::vector<uint16_t> frame = Render(0);
        EXPECT_TRUE(MatchesGolden("render-" + name, frame.data(), OBJ_View.screen_width, OBJ_View.screen_height,
                                  DSP_Rgb555 != 0));
        // The opaque depth-tested spans leave the pixels they lose, which the one-row buffer does not hold.
        if (HMAP_Current == nullptr) {
            EXPECT_TRUE(Render(1) == frame) << "the row-by-row pass draws another frame";
        }
    }
    ClearSceneBackdrop();
}

// The benchmark scenes, a grid of 78,000 tiny triangles and 32 stacked layers have no golden: their
// frames are pinned by checksums taken from the plain scan pass (an edge chain advanced, then put in
// order, in two walks), so that a faster pass that draws one pixel differently fails here. Each is also
// drawn row by row. One case a scene, so that ctest draws them side by side.
struct PlainPassCase {
    const char *name;
    uint64_t checksum;
};

const PlainPassCase kPlainPassCases[] = {
    {"s1-flat", 0x25b88e3d5b68c2dfull},        {"s2-affine", 0x35b4c1cf3b32a9caull},
    {"s3-perspective", 0x3010565f3b9189f1ull}, {"s4-layers", 0x18da1f62e303d02full},
    {"s5-translucent", 0x4a67ec1c062864c6ull}, {"s6-small", 0xbcabac8783be77dcull},
    {"s7-lit", 0xbc2ca368602e5040ull},         {"s8-keyed", 0x9ae07f99a997e3caull},
    {"s9-alpha", 0xe34ee463f56d800eull},       {"s2-affine-texel", 0xfea693fbe5f1a957ull},
    {"s6-small-texel", 0x75ef9de02382e004ull}, {"grid-78k", 0xf84054a4b7e66f3cull},
    {"layers-32", 0xbbd3c045f9dd4084ull},
};

TEST(RenderGolden, EveryBenchmarkAndStressSceneHasItsPlainPassChecksum)
{
    ASSERT_EQ(std::size(kPlainPassCases), BenchSceneNames().size() + StressSceneNames().size());
}

class PlainPass : public ::testing::TestWithParam<PlainPassCase> {};

TEST_P(PlainPass, TheSceneDrawsTheFrameOfThePlainPass)
{
    const PlainPassCase &c = GetParam();
    SceneArea area(64u << 20);
    ASSERT_GE(LoadScene(area, c.name), 0);
    const std::vector<uint16_t> frame = Render(0);
    uint64_t checksum = 14695981039346656037ull; // FNV-1a over the pixels' bytes
    for (uint16_t p : frame) {
        checksum = (checksum ^ (p & 0xFF)) * 1099511628211ull;
        checksum = (checksum ^ (p >> 8)) * 1099511628211ull;
    }
    EXPECT_EQ(checksum, c.checksum) << std::hex << "0x" << checksum;
    if (HMAP_Current == nullptr) {
        EXPECT_TRUE(Render(1) == frame) << "the row-by-row pass draws another frame";
    }
    ClearSceneBackdrop();
}

INSTANTIATE_TEST_SUITE_P(RenderGolden, PlainPass, ::testing::ValuesIn(kPlainPassCases),
                         [](const ::testing::TestParamInfo<PlainPassCase> &info) {
                             std::string name = info.param.name;
                             for (char &ch : name) {
                                 if (ch == '-') ch = '_';
                             }
                             return name;
                         });

// The spheres' point light on its circle, a quarter turn on: lit from the right.
TEST(RenderGolden, TheOrbitingLightMatchesItsGolden)
{
    SceneArea area;
    ASSERT_GE(LoadScene(area, "lit-spheres"), 0);
    PlaceOrbitLight(4);
    const std::vector<uint16_t> frame = Render(0);
    EXPECT_TRUE(MatchesGolden("render-light-orbit-4", frame.data(), OBJ_View.screen_width, OBJ_View.screen_height, false));
}

// On a 15-bit display the materials' shading rows are turned to RGB555 and the frame's format check
// builds the RGB555 blend tables.
TEST(RenderGolden, AlphaLayersOnAFifteenBitDisplay)
{
    SceneArea area;
    ASSERT_GE(LoadScene(area, "alpha-layers"), 0);
    Convert_Cache_To_555();
    DSP_Rgb555 = 1;
    const std::vector<uint16_t> frame = Render(0);
    // The frame left the 15-bit halving mask and blend tables behind: the next test starts as a fresh one.
    DSP_Rgb555 = 0;
    Set_Blend_Mask(16);
    ResetBlendTables();
    EXPECT_TRUE(MatchesGolden("render-alpha-layers-555", frame.data(), OBJ_View.screen_width, OBJ_View.screen_height, true));
}

// A scene's image is kept in the film cache under its name: the kept image draws the frame the built one
// drew, and a name no scene has loads nothing, with nothing kept for it as without the cache.
TEST(RenderGolden, AKeptSceneDrawsAsTheBuiltOne)
{
    const char *before = std::getenv("KALDER_FILM_CACHE");
    const std::string saved = before != nullptr ? before : "";
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kalder-scene-cache-" + std::to_string(long(getpid())));
    std::filesystem::remove_all(folder);
    setenv("KALDER_FILM_CACHE", folder.c_str(), 1);
    std::vector<uint16_t> frames[2];
    for (int pass = 0; pass < 2; pass++) {
        SceneArea area;
        EXPECT_EQ(LoadScene(area, "no-such-scene"), -1) << "pass " << pass;
        ASSERT_GE(LoadScene(area, "s1-flat"), 0) << "pass " << pass;
        EXPECT_EQ(std::filesystem::exists(folder / "scene-s1-flat.3dc"), true) << "pass " << pass;
        frames[pass] = Render(0);
        ClearSceneBackdrop();
    }
    if (before != nullptr) {
        setenv("KALDER_FILM_CACHE", saved.c_str(), 1);
    } else {
        unsetenv("KALDER_FILM_CACHE");
    }
    std::filesystem::remove_all(folder);
    EXPECT_NE(std::count(frames[0].begin(), frames[0].end(), uint16_t(0xDEAD)), std::ptrdiff_t(frames[0].size()));
    EXPECT_TRUE(frames[1] == frames[0]) << "the kept image draws another frame";
}

TEST(RenderGolden, AnEmptySceneIsTheClearColour)
{
    SceneArea area;
    ASSERT_GE(LoadScene(area, "empty"), 0);
    Set_Clear_Colour(0x4A69);
    const std::vector<uint16_t> frame = Render(0);
    Set_Clear_Colour(0);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), uint16_t(0x4A69)), std::ptrdiff_t(frame.size()));
}

TEST(RenderGolden, AnEmptySceneShowsTheBackgroundPicture)
{
    SceneArea area;
    ASSERT_GE(LoadScene(area, "empty"), 0);
    std::vector<uint16_t> picture(size_t(OBJ_View.screen_width) * size_t(OBJ_View.screen_height));
    for (size_t i = 0; i < picture.size(); i++) {
        picture[i] = uint16_t(i * 2654435761u >> 7);
    }
    Set_Background_Picture(picture.data());
    Set_Background_Type(15);
    const std::vector<uint16_t> frame = Render(0);
    Set_Background_Type(14);
    Set_Background_Picture(nullptr);
    EXPECT_TRUE(frame == picture);
}

// A quad on whole-pixel corners covers exactly its columns and rows: every pixel inside is one of
// the two faces' colours, every pixel outside is background, and on each row the two faces' spans
// neither overlap nor leave a gap.
TEST(RenderGolden, RectanglesCoverExactlyTheirPixels)
{
    struct Case {
        int32_t width, height;
        int32_t x0, y0, x1, y1;
    };
    const Case cases[] = {
        {640, 480, 100, 50, 301, 171},  // odd width and height
        {640, 480, 10, 200, 630, 201},  // one row
        {640, 480, 333, 20, 334, 400},  // one column
        {640, 480, 0, 0, 640, 480},     // the whole viewport: its top row and right edge
        {640, 480, 500, 0, 640, 3},     // top row, right edge
        {640, 480, -50, -30, 120, 90},  // partly above and left of the viewport
        {320, 240, 37, 21, 250, 180},
        {320, 240, 0, 0, 1, 1},         // one pixel in the corner
        {320, 240, 301, 7, 320, 239},   // right edge, odd size
        {320, 240, -200, 100, 5, 240},  // far to the left, down to the bottom row
        {320, 240, 40, -100, 41, 60},   // one column from above
    };
    constexpr uint16_t colour = 0x2345;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " (" << c.x0 << ", " << c.y0 << ")-(" << c.x1
                                        << ", " << c.y1 << ")");
        SceneArea area(7850000, c.width, c.height);
        Set_Viewport(c.width, c.height, 0, 0, 640);
        ASSERT_GE(LoadRectangle(area, c.x0, c.y0, c.x1, c.y1, colour), 0);
        Set_Clear_Colour(0);
        const std::vector<uint16_t> frame = Render(0);
        const int32_t left = std::max(c.x0, 0), top = std::max(c.y0, 0);
        int32_t wrong = 0;
        for (int32_t y = 0; y < c.height; y++) {
            for (int32_t x = 0; x < c.width; x++) {
                const uint16_t p = frame[size_t(y) * size_t(c.width) + size_t(x)];
                const bool inside = x >= left && x < c.x1 && y >= top && y < c.y1;
                const bool ok = inside ? (p == colour || p == uint16_t(colour + 5000)) : p == 0;
                if (!ok && wrong++ < 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << p;
                }
            }
        }
        EXPECT_EQ(wrong, 0);

        SpanRecorder recorder;
        Render(0);
        for (int32_t y = top; y < c.y1; y++) {
            std::vector<RecordedSpan> faces;
            for (const RecordedSpan &s : recorder.row(y)) {
                if (s.type == 1) {
                    faces.push_back(s);
                }
            }
            std::sort(faces.begin(), faces.end(),
                      [](const RecordedSpan &a, const RecordedSpan &b) { return a.x_start < b.x_start; });
            int32_t x = left;
            for (const RecordedSpan &s : faces) {
                EXPECT_EQ(s.x_start, x) << "row " << y;
                x = s.x_start + s.count;
            }
            EXPECT_EQ(x, c.x1) << "row " << y;
        }
    }
}

} // namespace
} // namespace kalder_test
