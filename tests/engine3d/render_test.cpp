// The render entry and scene pass: walk order, pruning, hidden objects, counters, the geometry-only
// pass, the settings, rendering from another camera, and the heap stop of clipping.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/fconv.h"
#include "engine3d/prof.h"
#include "engine3d/mapping.h"
#include "engine3d/object.h"
#include "engine3d/raster.h"
#include "engine3d/render.h"
#include "engine3d/setup.h"
#include "engine3d/view.h"
#include "plat/test.h"
#include "tests/support/scene_builder.h"
#include "tests/support/scenes.h"

using namespace kalder_test;

namespace {

// Shared by the recording routines. Build_obj adds "+name" and list_b adds "-name", so the
// expected lists below spell out the walk order. SetUp clears it, and so does each case loop.
std::vector<std::string> Log;
// Counts calls to the scan pass. A normal frame should add exactly one, and the geometry-only pass
// none.
int Scans;

// Reads the record's name bytes straight from its address. It stops at the first NUL or after 12
// bytes, so a name that fills all 12 bytes still gives a bounded string.
std::string Name(Addr record)
{
    const char *name = reinterpret_cast<const char *>(W_Ptr(record));
    return std::string(name, strnlen(name, 12));
}

// Stands in for Build_Prims: it logs the object on the way down instead of building its
// primitives.
void Record_Build(Addr record) { Log.push_back("+" + Name(record)); }
// Stands in for Build_Prims_B: it logs the object on the way back up, after its children.
void Record_List_B(Addr record) { Log.push_back("-" + Name(record)); }
// Ignores the frame, so nothing is drawn and only the call is counted.
void Record_Scan(uint16_t *) { Scans++; }

// Installs recording routines in the settings and puts the defaults back afterwards.
struct RenderTest : ::testing::Test {
    // Log, Scans and the routine slots are globals, so each test starts from empty counts with
    // recording routines installed.
    void SetUp() override
    {
        Log.clear();
        Scans = 0;
        Render_Settings.build_obj = Record_Build;
        Render_Settings.list_b = Record_List_B;
        Render_Settings.scan_pass = Record_Scan;
    }
    // Restores the default routines, geom_only, callback and exit hook, so later tests using the
    // same globals get the normal pipeline even if this test fails.
    void TearDown() override
    {
        Render_Settings.build_obj = Build_Prims;
        Render_Settings.list_b = Build_Prims_B;
        Render_Settings.scan_pass = Scan_Pass;
        Render_Settings.geom_only = 0;
        Render_Settings.callback = nullptr;
        test::SetExitHook(nullptr);
    }
};

// Writes a camera frame directly into a record's words: 9 matrix entries at cam_matrix, then 3
// position entries at cam_position, each 4 bytes apart.
void Set_Camera_Frame(Addr record, const int32_t *matrix, const int32_t *position)
{
    for (int i = 0; i < 9; i++) {
        W_Set32(record + offsetof(OBJ_Record, cam_matrix) + 4 * Addr(i), matrix[i]);
    }
    for (int i = 0; i < 3; i++) {
        W_Set32(record + offsetof(OBJ_Record, cam_position) + 4 * Addr(i), position[i]);
    }
}

// One node of a test tree. Parent is an index into the node list (-1 for the root), and flags are
// stored as the object's flags; the cases use 0x0001 to prune and 0x0004 to hide.
struct Node {
    const char *name;
    int parent;
    uint32_t flags;
};

// A tree of empty objects 1000 units ahead, each drawn unless pruned: an object without vertices has
// a sphere of radius 0 at its position.
ImageBuilder Tree(const std::vector<Node> &nodes)
{
    std::vector<ObjectSpec> objects;
    for (const Node &n : nodes) {
        ObjectSpec o;
        o.name = n.name;
        o.parent = n.parent;
        o.flags = n.flags;
        objects.push_back(o);
    }
    // Only the root is placed ahead of the camera; the other nodes keep the ObjectSpec default
    // position relative to their parents.
    objects[0].position = {0, 0, 1000};
    return HierarchyImage(objects, {});
}

TEST_F(RenderTest, TheWalkProcessesInPreOrderAndRunsListBInPostOrderWithTheRootLast)
{
    struct Case {
        const char *what;
        std::vector<Node> tree; // empty: nothing under the camera
        std::vector<std::string> log;
        // Expected value of both nb_objects1 and nb_objects2 after the frame.
        int32_t visited;
    };
    // In the first case R has children A and E, A has B and C, and C has D. A pruned node still
    // logs "-" but neither "+" nor its subtree, so the pruned-A case visits only R and C, giving
    // 2. A hidden node logs no "+", but its children are walked and it is still counted (4).
    const Case cases[] = {
        {"nested and siblings",
         {{"R", -1, 0}, {"A", 0, 0}, {"B", 1, 0}, {"C", 1, 0}, {"D", 3, 0}, {"E", 0, 0}},
         {"+R", "+A", "+B", "-B", "+C", "+D", "-D", "-C", "-A", "+E", "-E", "-R", "-Camera"},
         6},
        {"camera alone", {}, {"-Camera"}, 0},
        {"0x0001 prunes a first child and its subtree",
         {{"R", -1, 0}, {"A", 0, 0x0001}, {"B", 1, 0}, {"C", 0, 0}},
         {"+R", "-A", "+C", "-C", "-R", "-Camera"},
         2},
        {"0x0001 prunes a later sibling",
         {{"R", -1, 0}, {"A", 0, 0}, {"B", 0, 0x0001}, {"C", 2, 0}, {"D", 0, 0}},
         {"+R", "+A", "-A", "-B", "+D", "-D", "-R", "-Camera"},
         3},
        {"a hidden object's children are drawn",
         {{"R", -1, 0}, {"A", 0, 0x0004}, {"B", 1, 0}, {"C", 0, 0}},
         {"+R", "+B", "-B", "-A", "+C", "-C", "-R", "-Camera"},
         4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SceneArea area;
        // With an empty tree nothing is loaded, and only the camera's own list_b entry appears.
        if (!c.tree.empty()) {
            ASSERT_GE(area.Load("tree.3dc", Tree(c.tree)), 0);
        }
        // Clears the log after loading, so only this frame's walk is compared.
        Log.clear();
        Scans = 0;
        std::vector<uint16_t> frame(640 * 480);
        Render_Frame(frame.data());
        EXPECT_EQ(Log, c.log);
        EXPECT_EQ(Scans, 1);
        EXPECT_EQ(nb_objects1, c.visited);
        EXPECT_EQ(nb_objects2, c.visited);
    }
}

TEST_F(RenderTest, AHiddenObjectKeepsItsVerticesAndFlagsButGetsItsCameraFrame)
{
    SceneArea area;
    ObjectSpec root;
    root.name = "R";
    root.position = {0, 0, 1000};
    ObjectSpec hidden = MeshObject("H", 0, {0, 0, 500}, CubeMesh(100), 1, "FLAT");
    hidden.flags = 0x0004;
    ObjectSpec child;
    child.name = "C";
    child.parent = 1;
    const OBJ_Handle h = area.Load("hidden.3dc", HierarchyImage({root, hidden, child}, {{"FLAT", "", 1}}));
    ASSERT_GE(h, 0);
    // h + 1 names the image's second object, the hidden cube H.
    const Addr record = SceneArea::Record(h + 1);
    const Addr vertices = W_GetAddr(record + offsetof(OBJ_Record, vertices));
    // Snapshot of the cube's 8 vertices, to show that rendering a hidden object does not overwrite
    // them.
    std::vector<uint8_t> before(W_Ptr(vertices), W_Ptr(vertices) + 8 * sizeof(OBJ_Vertex));
    std::vector<uint16_t> frame(640 * 480);
    Render_Frame(frame.data());
    EXPECT_EQ(std::vector<uint8_t>(W_Ptr(vertices), W_Ptr(vertices) + before.size()), before);
    EXPECT_EQ(uint32_t(W_Get32(record + offsetof(OBJ_Record, flags))), 0x0004u);
    // The camera-space z is the root's 1000 plus H's own 500, so the transform still ran for the
    // hidden object.
    EXPECT_EQ(W_Get32(record + offsetof(OBJ_Record, cam_position) + 8), 1500);
    EXPECT_EQ(Log, (std::vector<std::string>{"+R", "+C", "-C", "-H", "-R", "-Camera"}));
    // No vertex was transformed: the hidden cube's geometry is skipped entirely.
    EXPECT_EQ(nb_verts_xformed, 0);
}

TEST_F(RenderTest, CountersOfTheCubesAsTheCameraMoves)
{
    struct Case {
        const char *what;
        Vec3 position; // of the scene's root, seen from the camera
        int32_t objects[4], xformed, projected, normals, tested, front, drawn, clipped;
    };
    // The cubes stand 1500 ahead at x = -400 and 400, half-size 200; from the origin each shows its
    // front and its inner side: four faces over six vertices.
    const Case cases[] = {
        {"both ahead", {0, 0, 0}, {3, 3, 2, 0}, 16, 12, 24, 24, 8, 8, 0},
        // The textured cube moved to x -500..-100, z 100..500: its inner side crosses the near plane
        // (two faces clipped) and its front square lies wholly before it; the flat cube is far left.
        {"textured cube across the near plane", {-700, 0, -1200}, {3, 3, 1, 0}, 8, 2, 12, 12, 4, 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SceneArea area;
        const OBJ_Handle h = LoadScene(area, "cubes");
        ASSERT_GE(h, 0);
        ASSERT_EQ(Set_Obj_Pos(h, c.position.data()), 0);
        std::vector<uint16_t> frame(640 * 480);
        // Counters from an earlier frame must not leak into this one.
        nb_objects1 = nb_objects2 = nb_objects3 = nb_objects4 = 99;
        nb_verts_xformed = nb_verts_projected = nb_normals = 99;
        nb_faces_tested = nb_faces_front = nb_faces_drawn = nb_faces_clipped = 99;
        vertices_processed = faces_processed = 99;
        Render_Frame(frame.data());
        EXPECT_EQ(nb_objects1, c.objects[0]);
        EXPECT_EQ(nb_objects2, c.objects[1]);
        EXPECT_EQ(nb_objects3, c.objects[2]);
        EXPECT_EQ(nb_objects4, c.objects[3]);
        // With both cubes ahead, 16 = 2 cubes × 8 transformed vertices, 12 = 2 × 6 projected, and
        // 8 = 2 × 4 front faces drawn. In the near-plane case only one cube's 8 vertices are
        // transformed.
        EXPECT_EQ(nb_verts_xformed, c.xformed);
        EXPECT_EQ(nb_verts_projected, c.projected);
        EXPECT_EQ(nb_normals, c.normals);
        EXPECT_EQ(nb_faces_tested, c.tested);
        EXPECT_EQ(nb_faces_front, c.front);
        EXPECT_EQ(nb_faces_drawn, c.drawn);
        EXPECT_EQ(nb_faces_clipped, c.clipped);
        // These two counters are expected to stay 0 outside the geometry-only pass.
        EXPECT_EQ(vertices_processed, 0);
        EXPECT_EQ(faces_processed, 0);
    }
}

TEST_F(RenderTest, TheGeometryOnlyPassLeavesTheFrameAndRestoresTheRoutines)
{
    SceneArea area;
    ObjectSpec root;
    root.name = "R";
    ObjectSpec tri;
    tri.name = "T";
    tri.parent = 0;
    tri.position = {0, 0, 1000};
    tri.vertices = {{0, 0, 0}, {0, -200, 0}, {200, 0, 0}, {-200, 0, 0}};
    // Vertex 1 carries flag 0x80. Its mark appears wherever vertex 1 is emitted: output slot 2 of
    // face {0,2,1} and slot 4 of face {0,1,3}.
    tri.vertex_flags = {0, 0x80, 0, 0};
    tri.faces = {{0, 2, 1}, {0, 1, 3}};
    const OBJ_Handle h = area.Load("tri.3dc", HierarchyImage({root, tri}, {}));
    ASSERT_GE(h, 0);
    std::vector<uint16_t> frame(640 * 480, 0x1234);
    const std::vector<uint16_t> before = frame;
    // Filling with 0xEE makes any slot the pass never wrote visible, as marks[6] is below.
    std::memset(&Geom_Output, 0xEE, sizeof Geom_Output);
    Render_Settings.geom_only = 1;
    Render_Frame(frame.data());
    EXPECT_EQ(frame, before);
    EXPECT_EQ(Scans, 0);
    EXPECT_TRUE(Log.empty()); // neither recording routine ran
    EXPECT_EQ(Render_Settings.build_obj, &Build_Prims);
    EXPECT_EQ(Render_Settings.list_b, &Build_Prims_B);
    // Two triangles × 3 vertices = 6 output slots, one per vertex in face order.
    ASSERT_EQ(vertices_processed, 6);
    ASSERT_EQ(faces_processed, 6);
    // Expected screen position at depth 1000: coordinate × focal / 1000 + centre, truncated. For
    // example, vertex 2 at x 200 goes to sx(200).
    auto sx = [](float x) { return trunc_i32(x * OBJ_View.focal_x / 1000.0f + float(OBJ_View.centre_x)); };
    auto sy = [](float y) { return trunc_i32(y * OBJ_View.focal_y / 1000.0f + float(OBJ_View.centre_y)); };
    const int32_t points[6][2] = {{sx(0), sy(0)}, {sx(200), sy(0)}, {sx(0), sy(-200)},
                                  {sx(0), sy(0)}, {sx(0), sy(-200)}, {sx(-200), sy(0)}};
    const uint8_t marks[6] = {0, 0, 1, 0, 1, 0};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(Geom_Output.points[i][0], points[i][0]) << i;
        EXPECT_EQ(Geom_Output.points[i][1], points[i][1]) << i;
        EXPECT_EQ(Geom_Output.marks[i], marks[i]) << i;
        EXPECT_EQ(Geom_Output.indices[i], i);
    }
    // Each triangle has a faces entry at its first output slot (0 and 3); both are 0 before
    // Hide_Obj_Faces.
    EXPECT_EQ(Geom_Output.faces[0], 0);
    EXPECT_EQ(Geom_Output.faces[3], 0);
    EXPECT_EQ(Geom_Output.marks[6], 0xEE);

    // Faces judged by their winding carry their mark.
    ASSERT_EQ(Hide_Obj_Faces(h + 1), 0);
    Render_Frame(frame.data());
    EXPECT_EQ(Geom_Output.faces[0], 1);
    EXPECT_EQ(Geom_Output.faces[3], 1);
}

TEST_F(RenderTest, TheGeometryOnlyPassStopsAtItsCapacity)
{
    SceneArea area;
    ObjectSpec root;
    root.name = "R";
    // 800 faces, all in view and facing the camera.
    Mesh grid = GridMesh(-600, 600, 1000, 3000, 400, 20, 20);
    const OBJ_Handle h = area.Load("grid.3dc", HierarchyImage({root, MeshObject("G", 0, {0, 0, 0}, grid, 1, "F")}, {}));
    ASSERT_GE(h, 0);
    std::memset(&Geom_Output, 0xEE, sizeof Geom_Output);
    Render_Settings.geom_only = 1;
    std::vector<uint16_t> frame(640 * 480);
    Render_Frame(frame.data());
    EXPECT_EQ(nb_faces_drawn, 800);
    // 2046 = 682 × 3. Only 682 of the 800 drawn triangles reach the output before it stops.
    EXPECT_EQ(faces_processed, 2046); // 682 faces
    EXPECT_EQ(vertices_processed, 2046);
    EXPECT_EQ(Geom_Output.indices[2045], 2045);
    // The next two slots keep 0xEEEE, the fill byte twice, so no partial triangle is written past
    // the last whole one.
    EXPECT_EQ(Geom_Output.indices[2046], 0xEEEE);
    EXPECT_EQ(Geom_Output.indices[2047], 0xEEEE);
    EXPECT_EQ(Geom_Output.marks[2046], 0xEE);
}

TEST_F(RenderTest, Settings)
{
    // Each pair is input and expected stored level. Values are clamped into 0..8: -3 and INT32_MIN
    // give 0, and 12 gives 8.
    const int32_t levels[][2] = {{-3, 0}, {0, 0}, {5, 5}, {8, 8}, {12, 8}, {INT32_MIN, 0}};
    for (const auto &l : levels) {
        Set_Detail_Level(l[0]);
        EXPECT_EQ(Render_Settings.detail_level, l[1]) << l[0];
    }
    Set_Clear_Colour(0xF800);
    // The 16-bit colour is stored twice in a 32-bit word: 0xF800 becomes 0xF800F800.
    EXPECT_EQ(Render_Settings.clear_colour, 0xF800F800u);
    Set_Clear_Colour(0);
    // Mode 0 selects Scan_Pass and every other tried value (1, 7, -1) selects Scan_Pass_Line. The
    // final 0 puts back the default.
    const std::pair<int32_t, Scan_Routine> modes[] = {{0, Scan_Pass}, {1, Scan_Pass_Line}, {7, Scan_Pass_Line},
                                                      {-1, Scan_Pass_Line}, {0, Scan_Pass}};
    for (const auto &m : modes) {
        Select_Rasteriser(m.first);
        EXPECT_EQ(Render_Settings.scan_pass, m.second) << m.first;
    }
    const uint16_t picture[4] = {};
    Set_Background_Picture(picture);
    EXPECT_EQ(Render_Settings.background_picture, picture);
    Set_Background_Picture(nullptr);
    // After the picture is cleared the test expects Background_Type 14 and Debug_Level 0.
    EXPECT_EQ(Background_Type, 14);
    EXPECT_EQ(Debug_Level, 0);
}

// Globals rather than captures, because the scan slot takes a plain function, which only a lambda
// without captures converts to.
float Timer1_Starts_At_Scan;
uint16_t Timer1_Running_At_Scan;

TEST_F(RenderTest, AFrameRunsTimerOneAroundItselfAndRestartsTimerZeroAtItsEnd)
{
    SceneArea area;
    Render_Settings.scan_pass = [](uint16_t *) {
        Timer1_Starts_At_Scan = PROF_Timers[1].starts;
        Timer1_Running_At_Scan = PROF_Timers[1].running;
    };
    std::vector<uint16_t> frame(640 * 480);
    // Clears the captured stderr, so the final check sees only these three frames.
    test::Reset();
    for (int i = 0; i < 3; i++) {
        PROF_Timers[5].starts = 9.0f; // the reset at the end of a frame clears every timer
        Render_Frame(frame.data());
        // During the scan, timer 1 has started once and is running. After the frame it is stopped
        // and cleared, while timer 0 has been restarted once. The loop shows this repeats on every
        // frame.
        EXPECT_EQ(Timer1_Starts_At_Scan, 1.0f);
        EXPECT_EQ(Timer1_Running_At_Scan, 1);
        EXPECT_EQ(PROF_Timers[1].running, 0);
        EXPECT_EQ(PROF_Timers[1].starts, 0.0f);
        EXPECT_EQ(PROF_Timers[0].running, 1);
        EXPECT_EQ(PROF_Timers[0].starts, 1.0f);
        EXPECT_EQ(PROF_Timers[5].starts, 0.0f);
    }
    EXPECT_EQ(test::Stderr(), ""); // no timer was started twice
}

// Captured by the callback lambda, which cannot capture because the callback slot takes a plain
// function.
int Callbacks;
std::vector<std::string> Log_At_Callback;
std::vector<int> Scans_At_Callback;

TEST_F(RenderTest, TheCallbackRunsOnceAfterTheScenePassAndBeforeTheScan)
{
    SceneArea area;
    ASSERT_GE(area.Load("tree.3dc", Tree({{"R", -1, 0}})), 0);
    Callbacks = 0;
    Scans_At_Callback.clear();
    Set_Render_Callback([] {
        Callbacks++;
        Log_At_Callback = Log;
        Scans_At_Callback.push_back(Scans);
    });
    std::vector<uint16_t> frame(640 * 480);
    Render_Frame(frame.data());
    EXPECT_EQ(Callbacks, 1);
    // By the time the callback runs, the whole walk, ending in "-Camera", is logged: it runs after
    // the scene pass.
    EXPECT_EQ(Log_At_Callback, (std::vector<std::string>{"+R", "-R", "-Camera"}));
    Render_Settings.geom_only = 1;
    Render_Frame(frame.data());
    EXPECT_EQ(Callbacks, 2);
    // The first frame calls back before its scan (0 scans). The second, geometry-only frame still
    // sees the 1 left by the first frame, since it never scans.
    EXPECT_EQ(Scans_At_Callback, (std::vector<int>{0, 1})); // no scan in the geometry-only pass
    Set_Render_Callback(nullptr);
}

TEST_F(RenderTest, RenderingFromAnotherCameraWalksItsSubtreeAndABadHandleDoesNothing)
{
    SceneArea area;
    const OBJ_Handle h = area.Load("tree.3dc", Tree({{"R", -1, 0}, {"Eye", 0, 0}, {"T", 1, 0}, {"S", 0, 0}}));
    ASSERT_GE(h, 0);
    // The eye's own view: T, at its origin, is 1000 ahead of it.
    const int32_t identity[9] = {0x8000, 0, 0, 0, 0x8000, 0, 0, 0, 0x8000};
    const int32_t ahead[3] = {0, 0, 1000};
    // Gives Eye, node 1, a frame that puts its child T, at Eye's origin, 1000 ahead.
    Set_Camera_Frame(SceneArea::Record(h + 1), identity, ahead);
    std::vector<uint16_t> frame(640 * 480, 0x5555);
    Render_Frame_From(h + 1, frame.data());
    // Only Eye's subtree is walked, and Eye takes the camera's place as the last list_b entry. R
    // and S are never visited.
    EXPECT_EQ(Log, (std::vector<std::string>{"+T", "-T", "-Eye"}));
    EXPECT_EQ(Scans, 1);
    EXPECT_EQ(nb_objects1, 1);

    const std::vector<uint16_t> before = frame;
    Log.clear();
    nb_objects1 = 77;
    nb_faces_tested = 78;
    const float starts = PROF_Timers[1].starts;
    const Addr heap = Heap_Ptr;
    // The bad handles are -1, two large values, and h + 9, past the tree's 4 objects. For each,
    // both calls must change no log, counter, timer, heap pointer or pixel.
    for (OBJ_Handle bad : {OBJ_Handle(-1), OBJ_Handle(0x03FF0000), OBJ_Handle(h + 9), OBJ_Handle(0x7FFF0000)}) {
        Render_Frame_From(bad, frame.data());
        XForm_Tree(bad);
    }
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(Scans, 1);
    EXPECT_EQ(nb_objects1, 77);
    EXPECT_EQ(nb_faces_tested, 78);
    EXPECT_EQ(PROF_Timers[1].starts, starts);
    EXPECT_EQ(Heap_Ptr, heap);
    EXPECT_EQ(frame, before);
}

TEST_F(RenderTest, XFormTreeGivesTheSubtreeItsCameraFramesAndNothingElse)
{
    SceneArea area;
    const OBJ_Handle h = area.Load("tree.3dc", Tree({{"R", -1, 0}, {"A", 0, 0}, {"B", 1, 0}, {"P", 0, 0x0001}}));
    ASSERT_GE(h, 0);
    const int32_t step[3] = {10, -20, 30};
    for (int i = 1; i < 4; i++) {
        // Every non-root node is offset by (10, -20, 30) from its parent, including the pruned P.
        ASSERT_EQ(Set_Obj_Pos(h + i, step), 0);
    }
    // The root's own camera frame is taken as it stands: give it one.
    const int32_t identity[9] = {0x8000, 0, 0, 0, 0x8000, 0, 0, 0, 0x8000};
    const int32_t ahead[3] = {0, 0, 1000};
    Set_Camera_Frame(SceneArea::Record(h), identity, ahead);
    nb_objects1 = 5;
    XForm_Tree(h);
    // With the identity frame the offsets simply add: A is at 1000 + 30 = 1030, and B, under A, at
    // 1060 with y -20 - 20 = -40.
    EXPECT_EQ(W_Get32(SceneArea::Record(h + 1) + offsetof(OBJ_Record, cam_position) + 8), 1030);
    EXPECT_EQ(W_Get32(SceneArea::Record(h + 2) + offsetof(OBJ_Record, cam_position) + 8), 1060);
    EXPECT_EQ(W_Get32(SceneArea::Record(h + 2) + offsetof(OBJ_Record, cam_position) + 4), -40);
    EXPECT_EQ(W_Get32(SceneArea::Record(h + 3) + offsetof(OBJ_Record, cam_position) + 8), 0); // pruned
    // XForm_Tree runs no build or list_b routine and leaves nb_objects1 as it was.
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(nb_objects1, 5);
}

TEST_F(RenderTest, ClippingBeyondTheFrameHeapStopsWithHeapOverflow)
{
    // Room for the scene and the frame's clipped geometry of a few faces, not of the whole floor.
    SceneArea probe;
    ASSERT_GE(LoadScene(probe, "floor"), 0);
    // Mem_libre after loading marks where free memory begins, and so where the frame's heap
    // starts.
    const uint32_t used = Mem_libre;
    std::vector<uint16_t> frame(640 * 480);
    Render_Frame(frame.data());
    ASSERT_GT(nb_faces_clipped, 4);
    // How far one frame of the floor moved Heap_Ptr past the free start: the exact heap the frame
    // needs.
    const uint32_t needed = Heap_Ptr - Mem_libre;
    ASSERT_GT(needed, 0u);

    // An area one byte too small for that frame, with the same scene layout, checked on the next
    // line.
    SceneArea area(used + needed - 1);
    ASSERT_GE(LoadScene(area, "floor"), 0);
    ASSERT_EQ(Mem_libre, used);
    test::Reset();
    // Makes the exit call throw ExitCalled, so the stop can be caught instead of ending the test
    // process.
    test::SetExitHook(test::ThrowOnExit);
    int code = 0;
    try {
        Render_Frame(frame.data());
        ADD_FAILURE() << "no stop";
    } catch (const test::ExitCalled &e) {
        code = e.code;
    }
    EXPECT_EQ(code, -1);
    EXPECT_EQ(test::Stdout(), "Heap overflow\n");

    // One byte more and the frame fits.
    SceneArea enough(used + needed);
    ASSERT_GE(LoadScene(enough, "floor"), 0);
    Render_Frame(frame.data());
    // With exactly enough room, the frame's heap ends on the area's last byte.
    EXPECT_EQ(Heap_Ptr, enough.size());
}

TEST_F(RenderTest, DumpBlocksPrintsTheChain)
{
    SceneArea area;
    ASSERT_GE(area.Load("tree.3dc", Tree({{"R", -1, 0}})), 0);
    test::Reset();
    Dump_Blocks();
    const Addr root = First_Block;
    const Addr second = W_GetAddr(root + offsetof(OBJ_BlockHeader, next));
    char expected[256];
    // The expected dump follows the chain: the first block's entries include the second block's
    // address, and the second block's entries include its first two words and the first block's
    // address. Addresses are printed in hex followed by the letter d.
    std::snprintf(expected, sizeof expected, " 0 \n 252 \n 1 \n 0d \n %xd \n \n %ld \n %ld \n 1 \n %xd \n 0d \n \n",
                  unsigned(second), long(W_Get32(second)), long(W_Get32(second + 4)), unsigned(root));
    EXPECT_EQ(test::Stdout(), expected);
}

} // namespace
