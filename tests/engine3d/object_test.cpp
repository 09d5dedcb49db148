// The object API: links, flags, types, materials, names, transforms, vertices, scaling and copies.
#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <functional>

#include "engine3d/image.h"
#include "engine3d/maths.h"
#include "engine3d/object.h"
#include "tests/support/image_area.h"

using namespace kalder_test;

namespace {

// Loads n one-record objects named O0, O1, ...
std::vector<OBJ_Handle> Singles(int n)
{
    std::vector<OBJ_Handle> h;
    for (int i = 0; i < n; i++) {
        ObjectSpec o;
        o.name = "O" + std::to_string(i);
        // The index goes into both the file name and the object name, so no two loads share a file
        // entry. Each table holds a single record with no materials, and o[i] is named "Oi".
        MemFiles_Add("o" + std::to_string(i) + ".3dc", HierarchyImage({o}, {}).Finish().bytes);
        h.push_back(Load_Obj(("o" + std::to_string(i) + ".3dc").c_str()));
    }
    return h;
}

OBJ_Handle Load_Cube()
{
    // cube.3dc holds the two CubeObjects with CubeMaterials, so cube + 1 is the second object
    // ("Flap") of the same table. The .3dm image gives each entry its second index as value, so
    // the values differ by position.
    MemFiles_Add("cube.3dc", HierarchyImage(CubeObjects(), CubeMaterials()).Finish().bytes);
    MemFiles_Add("cube.3dm", MaterialImage([](int, int i) { return uint16_t(i); }).Finish().bytes);
    return Load_Obj("cube.3dc");
}

// Converts the pointer Get_Obj_Ptr returns into an area address, so record fields can be read and
// written with W_Get32 and W_Set32 at byte offsets.
Addr Record_Of(OBJ_Handle h) { return W_Addr(Get_Obj_Ptr(h)); }
// Node_A and Node_B follow the addresses stored at byte offsets 164 and 168 of the record. The
// tests read a node's type word at +4, and node A's cached material slot at +8 and its name string
// at +12.
Addr Node_A(OBJ_Handle h) { return W_GetAddr(Record_Of(h) + 164); }
Addr Node_B(OBJ_Handle h) { return W_GetAddr(Record_Of(h) + 168); }

std::vector<OBJ_Handle> Children(OBJ_Handle parent)
{
    std::vector<OBJ_Handle> out;
    // Follows the first-child link, then sibling links, until -1. The cap of 10 bounds the walk if
    // the links ever form a cycle, so a broken list fails the comparison instead of hanging.
    for (OBJ_Handle c = Get_Obj_Child(parent); c != -1 && out.size() < 10; c = Get_Obj_Sibling(c)) {
        out.push_back(c);
    }
    return out;
}

} // namespace

TEST(ObjectTest, LinkingPrependsAndUnlinkingKeepsTheOthersInOrder)
{
    ImageArea area;
    std::vector<OBJ_Handle> o = Singles(4);
    // Handle 0 is the root camera, always present in the area. Linking o0, o1, o2 in turn puts
    // each new child at the head of the list, which gives o2, o1, o0.
    ASSERT_EQ(Link_Obj(o[0], 0), 0);
    ASSERT_EQ(Link_Obj(o[1], 0), 0);
    ASSERT_EQ(Link_Obj(o[2], 0), 0);
    EXPECT_EQ(Children(0), (std::vector<OBJ_Handle>{o[2], o[1], o[0]}));
    EXPECT_EQ(Get_Obj_Parent(o[1]), 0);
    // Unlinking the middle child joins its neighbours, so o2 is followed directly by o0. The
    // removed object's parent then reads -1.
    ASSERT_EQ(Unlink_Obj(o[1]), 0);
    EXPECT_EQ(Children(0), (std::vector<OBJ_Handle>{o[2], o[0]}));
    EXPECT_EQ(Get_Obj_Parent(o[1]), -1);
    // o[3] was never linked, so Unlink_Obj has nothing to remove and still returns 0. Only an
    // invalid handle such as -1 gives -1.
    EXPECT_EQ(Unlink_Obj(o[3]), 0); // no parent: nothing to do
    EXPECT_EQ(Get_Obj_Child(o[3]), -1); // a leaf
    EXPECT_EQ(Unlink_Obj(-1), -1);
}

TEST(ObjectTest, RelinkingMovesAChildAndLoopsAreRefused)
{
    ImageArea area;
    std::vector<OBJ_Handle> o = Singles(3);
    ASSERT_EQ(Link_Obj(o[0], 0), 0);
    ASSERT_EQ(Link_Obj(o[1], o[0]), 0);
    ASSERT_EQ(Link_Obj(o[2], o[1]), 0);
    // Linking a child again under its current parent must not prepend a second copy. A second copy
    // would make the object its own sibling and loop the child walk.
    ASSERT_EQ(Link_Obj(o[1], o[0]), 0); // the same parent again: still one child, not its own sibling
    EXPECT_EQ(Children(o[0]), (std::vector<OBJ_Handle>{o[1]}));
    // Relinking under a new parent first removes the object from o1's list, then prepends it to
    // the camera's list ahead of o0.
    ASSERT_EQ(Link_Obj(o[2], 0), 0); // moved: gone from its former parent
    EXPECT_EQ(Children(o[1]), std::vector<OBJ_Handle>{});
    EXPECT_EQ(Children(0), (std::vector<OBJ_Handle>{o[2], o[0]}));
    struct Row {
        int child, parent;
    } refused[] = {{0, 0}, {0, 1}, {-1, 1}}; // -1: the root camera
    for (const Row &r : refused) {
        OBJ_Handle c = r.child < 0 ? 0 : o[size_t(r.child)], p = o[size_t(r.parent)];
        EXPECT_EQ(Link_Obj(c, p), -1) << r.child << " under " << r.parent;
    }
    // None of the refused links changed the tree: o0 still has only o1 as child and remains under
    // the camera.
    EXPECT_EQ(Children(o[0]), (std::vector<OBJ_Handle>{o[1]}));
    EXPECT_EQ(Get_Obj_Parent(o[0]), 0);
}

TEST(ObjectTest, NavigationAcrossBlocksAndBadHandles)
{
    ImageArea area;
    OBJ_Handle cube = Load_Cube();
    std::vector<OBJ_Handle> o = Singles(1);
    ASSERT_EQ(Link_Obj(o[0], cube), 0);
    EXPECT_EQ(Get_Obj_Child(cube), o[0]);
    // o0 is prepended to the cube's children. Its sibling is cube + 1, which the loaded hierarchy
    // already placed under the cube. Handles within one table are consecutive.
    EXPECT_EQ(Get_Obj_Sibling(o[0]), cube + 1);
    EXPECT_STREQ(Get_Obj_Name(cube + 1), "Flap");
    EXPECT_STREQ(Get_Obj_Name(-1), "Bad_Handle!");
    // cube + 2 lies past the table's two records, so the name lookup returns the same marker
    // string as handle -1.
    EXPECT_STREQ(Get_Obj_Name(cube + 2), "Bad_Handle!");
    EXPECT_EQ(Get_Obj_Count(cube), 2);
    EXPECT_EQ(Get_Obj_Count(-1), -1);
    // Get_Table_Handle maps any record of a table to the table's first handle: cube + 1 gives
    // cube.
    EXPECT_EQ(Get_Table_Handle(cube + 1), cube);
    int32_t name;
    // Get_Obj_Name_Unchecked returns the name's first four bytes as one int32. The expected value
    // is built by copying "Cube" byte for byte in host order.
    std::memcpy(&name, "Cube", 4);
    EXPECT_EQ(Get_Obj_Name_Unchecked(cube), name);
}

// Record operations accept kind-1 blocks only; a record table of another kind is a bad handle.
TEST(ObjectTest, RecordOperationsRefuseOtherKinds)
{
    ImageArea area;
    OBJ_Handle cube = Load_Cube();
    MemFiles_Add("r.3dc", RecordImage({{1, 2, 3}}).Finish().bytes);
    MemFiles_Add("t.3da", TrackImage(4, {{{{0, {0, 0, 0, 0x8000}}}, {{0, {1, 2, 3}}}}}).Finish().bytes);
    MemFiles_Add("s.3da", TrackImage(6, {{{{3, {0, 0, 0, 0x8000}}}, {{0, {10, 20, 30}}}}}).Finish().bytes);
    // The cube's links are taken beforehand. The "as parent" and "from" rows pass the cube, so the
    // checks after the loop show that no refused call touched it.
    const OBJ_Handle cube_parent = Get_Obj_Parent(cube), cube_child = Get_Obj_Child(cube);
    // These buffers are shared by the capturing lambdas. Their contents are never checked, since
    // every call must fail before writing.
    int32_t m[12] = {}, v[3] = {}, out[3] = {}, radius = 0;
    const struct {
        const char *what;
        std::function<int32_t(OBJ_Handle)> op;
    } ops[] = {
        {"Link_Obj", [](OBJ_Handle h) { return Link_Obj(h, 0); }},
        {"Link_Obj as parent", [cube](OBJ_Handle h) { return Link_Obj(cube, h); }},
        {"Unlink_Obj", [](OBJ_Handle h) { return Unlink_Obj(h); }},
        {"Get_Obj_Parent", [](OBJ_Handle h) { return Get_Obj_Parent(h); }},
        {"Get_Obj_Child", [](OBJ_Handle h) { return Get_Obj_Child(h); }},
        {"Get_Obj_Sibling", [](OBJ_Handle h) { return Get_Obj_Sibling(h); }},
        {"Hide_Obj", [](OBJ_Handle h) { return Hide_Obj(h); }},
        {"Set_Obj_Flag80", [](OBJ_Handle h) { return Set_Obj_Flag80(h); }},
        {"Set_Obj_Env_Map", [](OBJ_Handle h) { return Set_Obj_Env_Map(h, 1); }},
        {"Set_Tree_Prim_Type", [](OBJ_Handle h) { return Set_Tree_Prim_Type(h, 2); }},
        {"Replace_Prim_Type", [](OBJ_Handle h) { return Replace_Prim_Type(h, 2, -3); }},
        {"Replace_Material", [](OBJ_Handle h) { return Replace_Material(h, "CUBE", "CUBE"); }},
        {"Replace_Tree_Material", [](OBJ_Handle h) { return Replace_Tree_Material(h, "CUBE", "CUBE"); }},
        {"Set_Table_Shade", [](OBJ_Handle h) { return Set_Table_Shade(h, 0x1f1f); }},
        {"Get_Obj_Matrix", [&m](OBJ_Handle h) { return Get_Obj_Matrix(h, m); }},
        {"Set_Obj_Pos", [&v](OBJ_Handle h) { return Set_Obj_Pos(h, v); }},
        {"Get_Obj_World_Pos", [&v](OBJ_Handle h) { return Get_Obj_World_Pos(h, v); }},
        {"Mirror_Point", [&v, &out](OBJ_Handle h) { return Mirror_Point(h, v, out); }},
        {"Get_Vertex", [&v](OBJ_Handle h) { return Get_Vertex(h, 0, v); }},
        {"Get_Vertex_Count", [](OBJ_Handle h) { return Get_Vertex_Count(h); }},
        {"Get_Obj_Bounds", [&v, &radius](OBJ_Handle h) { return Get_Obj_Bounds(h, v, &radius); }},
        {"Copy_Obj_Data", [cube](OBJ_Handle h) { return Copy_Obj_Data(h, cube, 0); }},
        {"Copy_Obj_Data from", [cube](OBJ_Handle h) { return Copy_Obj_Data(cube, h, 0); }},
        {"For_Each_Obj_Item", [](OBJ_Handle h) { return For_Each_Obj_Item(h, [](void *) {}); }},
    };
    // Each file loads into a table of another kind. Every row in ops must return -1 on it, and the
    // name lookup must give the bad-handle marker.
    for (const char *file : {"r.3dc", "t.3da", "s.3da"}) {
        OBJ_Handle h = Load_Obj(file);
        ASSERT_NE(h, -1) << file;
        for (const auto &op : ops) {
            EXPECT_EQ(op.op(h), -1) << op.what << " on " << file;
        }
        EXPECT_STREQ(Get_Obj_Name(h), "Bad_Handle!") << file;
        // Get_Obj_Count is the one call that accepts these tables: each holds one record and
        // reports 1.
        EXPECT_EQ(Get_Obj_Count(h), 1) << file; // any record-table kind
    }
    EXPECT_EQ(Get_Obj_Parent(cube), cube_parent); // the cube took none of the refused links
    EXPECT_EQ(Get_Obj_Child(cube), cube_child);
    EXPECT_EQ(Set_Table_Shade(-1, 0x1f1f), -1);
    EXPECT_EQ(Get_Table_Handle(-1), -1);
}

TEST(ObjectTest, FlagsAndCameras)
{
    ImageArea area;
    std::vector<OBJ_Handle> o = Singles(1);
    // The camera's flags word at offset 12 is captured so the check below can show that the
    // refused Hide_Obj and Show_Obj calls left it untouched.
    const uint32_t camera_flags = uint32_t(W_Get32(Record_Of(0) + 12));
    EXPECT_EQ(Hide_Obj(0), -1);
    EXPECT_EQ(Show_Obj(0), -1);
    EXPECT_EQ(uint32_t(W_Get32(Record_Of(0) + 12)), camera_flags);
    struct Row {
        int32_t (*set)(OBJ_Handle);
        int32_t (*clear)(OBJ_Handle);
        uint32_t bit;
    } rows[] = {{Hide_Obj_Tree, Show_Obj_Tree, 0x1}, {Hide_Obj, Show_Obj, 0x4}, {Set_Obj_Flag80, Clear_Obj_Flag80, 0x80}};
    for (const Row &r : rows) {
        ASSERT_EQ(r.set(o[0]), 0);
        EXPECT_EQ(uint32_t(W_Get32(Record_Of(o[0]) + 12)), r.bit);
        ASSERT_EQ(r.clear(o[0]), 0);
        EXPECT_EQ(W_Get32(Record_Of(o[0]) + 12), 0);
        EXPECT_EQ(r.set(-1), -1);
    }
    // These two setters take a mode instead of having a partner: 1 sets the bit and 2 clears it,
    // for example 0x800 then 0 for the environment map.
    for (auto [fn, bit] : {std::pair{&Set_Obj_Env_Map, 0x800u}, std::pair{&Set_Obj_No_Build, 0x1000u}}) {
        ASSERT_EQ(fn(o[0], 1), 0);
        EXPECT_EQ(uint32_t(W_Get32(Record_Of(o[0]) + 12)), bit);
        ASSERT_EQ(fn(o[0], 2), 0);
        EXPECT_EQ(W_Get32(Record_Of(o[0]) + 12), 0);
    }
}

TEST(ObjectTest, TypeChangesThatWouldOverrunTheRecordsAreRefused)
{
    struct Row {
        int32_t from, to;
        // changes tells whether the type word should end up as to. When it is false,
        // Replace_Prim_Type still returns 0 but leaves the word at from.
        bool changes;
    } rows[] = {
        {2, -3, true},  {-3, 2, true},  {2, 27, true},  {3, 2, true},   {23, 2, true},
        {1, 2, false},  // a texture where a colour is stored
        {2, 3, false},  // a larger edge record
        {2, 23, false}, {27, 4, true},  {2, 31, false}, {2, -16, false},
        {2, 5, true},   // a flat type no file stores reads less than the node holds
        {1, 5, true},   {3, 0, true},   {1, 13, true}, // types that are not drawn read nothing
        {22, 24, true}, {22, 30, true}, {3, 28, true}, {23, 26, true}, {3, 23, false},
    };
    for (const Row &r : rows) {
        ImageArea area;
        std::vector<ObjectSpec> objects = CubeObjects();
        // Only the first object takes the tested type. The second is pinned at 1, so matching on
        // from reaches just the first object's nodes.
        objects[0].type = r.from;
        objects[1].type = 1;
        MemFiles_Add("x.3dc", HierarchyImage(objects, {{"CUBE", "", 1}, {"FLAT", "", 2}}).Finish().bytes);
        OBJ_Handle h = Load_Obj("x.3dc");
        ASSERT_NE(h, -1) << r.from;
        ASSERT_EQ(Replace_Prim_Type(h, r.from, r.to), 0);
        const int32_t expected = r.changes ? r.to : r.from;
        // A refused change must leave both node lists alike: node A and node B both hold from, or
        // both hold to.
        EXPECT_EQ(W_Get32(Node_A(h) + 4), expected) << r.from << " -> " << r.to;
        EXPECT_EQ(W_Get32(Node_B(h) + 4), expected) << r.from << " -> " << r.to;
    }
    // A node the render turned from 22 into 24 still holds 22's records: it changes on by them.
    for (const Row &r : {Row{24, 2, true}, Row{24, 21, true}, Row{24, 24, true}, Row{24, 22, true}}) {
        ImageArea area;
        std::vector<ObjectSpec> objects = CubeObjects();
        objects[0].type = 22;
        objects[1].type = 1;
        MemFiles_Add("x.3dc", HierarchyImage(objects, {{"CUBE", "", 1}, {"FLAT", "", 2}}).Finish().bytes);
        OBJ_Handle h = Load_Obj("x.3dc");
        ASSERT_EQ(Replace_Prim_Type(h, 22, 24), 0);
        // The node now reads 24 but was loaded as 22. The second change is judged against 22's
        // stored records, so even 24 to 2 goes through.
        ASSERT_EQ(Replace_Prim_Type(h, 24, r.to), 0);
        EXPECT_EQ(W_Get32(Node_A(h) + 4), r.changes ? r.to : 24) << "24 -> " << r.to;
    }
    // A smaller type given to a node can be taken back: the node keeps the records it was stored with.
    for (const int32_t stored : {2, 3, 22}) {
        ImageArea area;
        std::vector<ObjectSpec> objects = CubeObjects();
        objects[0].type = stored;
        objects[1].type = 1;
        MemFiles_Add("x.3dc", HierarchyImage(objects, {{"CUBE", "", 1}, {"FLAT", "", 2}}).Finish().bytes);
        OBJ_Handle h = Load_Obj("x.3dc");
        // Raising to 27 and then returning to the stored type must succeed for each of 2, 3 and
        // 22. The check covers both node lists.
        ASSERT_EQ(Replace_Prim_Type(h, stored, 27), 0);
        ASSERT_EQ(W_Get32(Node_A(h) + 4), 27) << stored;
        ASSERT_EQ(Replace_Prim_Type(h, 27, stored), 0);
        EXPECT_EQ(W_Get32(Node_A(h) + 4), stored) << "27 -> " << stored;
        EXPECT_EQ(W_Get32(Node_B(h) + 4), stored) << "27 -> " << stored;
    }
    ImageArea area;
    OBJ_Handle cube = Load_Cube();
    // The flat flap keeps its type, the textured cube changes.
    ASSERT_EQ(Set_Tree_Prim_Type(cube, -3), 0);
    EXPECT_EQ(W_Get32(Node_A(cube) + 4), -3);
    EXPECT_EQ(W_Get32(Node_A(cube + 1) + 4), 1);
    ASSERT_EQ(Replace_Tree_Prim_Type(cube, 1, 27), 0);
    EXPECT_EQ(W_Get32(Node_A(cube + 1) + 4), 27);
    // The tree replace changed the flap's node A but not its node B, which keeps 1.
    EXPECT_EQ(W_Get32(Node_B(cube + 1) + 4), 1); // list B: only the starting object's nodes
    EXPECT_EQ(Replace_Prim_Type(-1, 1, 2), -1);
    EXPECT_EQ(Set_Tree_Prim_Type(-1, 2), -1);

    // A tree walk never leaves through the starting object's siblings: in the game it starts at an
    // object under the root camera, whose siblings are the rest of the scene.
    OBJ_Handle other = Load_Obj("cube.3dc");
    ASSERT_NE(other, -1);
    ASSERT_EQ(Link_Obj(other, 0), 0);
    ASSERT_EQ(Link_Obj(cube, 0), 0);
    ASSERT_EQ(Get_Obj_Sibling(cube), other);
    // The walk changes the cube (-3 to 21) and the flap (27 to 4). The other copy keeps its loaded
    // types 2 and 1, because the walk does not follow the cube's siblings.
    ASSERT_EQ(Set_Tree_Prim_Type(cube, 21), 0);
    ASSERT_EQ(Replace_Tree_Prim_Type(cube, 27, 4), 0);
    EXPECT_EQ(W_Get32(Node_A(cube) + 4), 21);
    EXPECT_EQ(W_Get32(Node_A(cube + 1) + 4), 4);
    EXPECT_EQ(W_Get32(Node_A(other) + 4), 2);
    EXPECT_EQ(W_Get32(Node_A(other + 1) + 4), 1);
}

TEST(ObjectTest, MaterialsReplacedThroughTheCacheAndTheShadeWord)
{
    ImageArea area;
    OBJ_Handle cube = Load_Cube();
    MemFiles_Add("wood.3dm", MaterialImage([](int, int) { return uint16_t(7); }).Finish().bytes);
    // WOOD must be registered in the file cache before a replace can name it. Node A then holds
    // WOOD's cache slot at +8 and the name string itself at +12.
    ASSERT_EQ(Add_Cached_File("WOOD", "wood"), 0);
    ASSERT_EQ(Replace_Tree_Material(cube, "CUBE", "WOOD"), 0);
    EXPECT_EQ(W_GetAddr(Node_A(cube) + 8), Find_Cached_File_Slot("WOOD"));
    EXPECT_STREQ(reinterpret_cast<const char *>(W_Ptr(Node_A(cube) + 12)), "WOOD");
    // Replace_Material on one object switches the node back: its slot becomes CUBE's cache slot
    // again.
    ASSERT_EQ(Replace_Material(cube, "WOOD", "CUBE"), 0);
    EXPECT_EQ(W_GetAddr(Node_A(cube) + 8), Find_Cached_File_Slot("CUBE"));
    EXPECT_EQ(Replace_Material(-1, "CUBE", "WOOD"), -1);
    // The shade comes back as 0x1f1f from an all-ones input. It is written at offset 208 of every
    // record in the cube's table, not only the handle passed.
    ASSERT_EQ(Set_Table_Shade(cube, 0xFFFFFFFF), 0);
    EXPECT_EQ(W_Get32(Record_Of(cube) + 208), 0x1f1f);
    EXPECT_EQ(W_Get32(Record_Of(cube + 1) + 208), 0x1f1f);
}

TEST(ObjectTest, CameraSettersKeepTheCameraItsOwnView)
{
    ImageArea area;
    const int32_t pos[3] = {0, 0, 0x8000};
    // The camera starts with the identity matrix, so its view position is the negated position: z
    // 0x8000 gives -0x8000.
    ASSERT_EQ(Set_Obj_Pos(0, pos), 0);
    int32_t v[3];
    Get_Obj_View_Pos(0, v);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[2], -0x8000);
    int32_t m[9], t[9], expected[3];
    Mat_Rotate(100, 300, 50, m);
    // After a turn, the view matrix must be exactly the transpose of m. The view position is the
    // position carried through that transpose and negated.
    ASSERT_EQ(Set_Obj_Matrix(0, m), 0);
    Get_Obj_View_Matrix(0, t);
    int32_t mt[9];
    Mat_Transpose(m, mt);
    EXPECT_EQ(std::memcmp(t, mt, sizeof t), 0);
    Mat_Vec_Mul(mt, pos, expected);
    Get_Obj_View_Pos(0, v);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(v[i], -expected[i]);
    }
}

TEST(ObjectTest, WorldAndRelativeFramesUnderATurnedCamera)
{
    ImageArea area;
    std::vector<OBJ_Handle> o = Singles(2);
    // The quarter-turned camera at (1000, 2000, 3000) is the frame that the world results must
    // undo.
    Link_Obj(o[0], 0);
    int32_t cm[9], om[9];
    Mat_Rotate(0, 1024, 0, cm); // a quarter turn
    const int32_t cp[3] = {1000, 2000, 3000};
    Set_Obj_Matrix(0, cm);
    Set_Obj_Pos(0, cp);
    // What the pipeline would write: the object's camera-space frame.
    Mat_Rotate(512, 0, 0, om);
    const int32_t view_pos[3] = {100, -200, 5000};
    for (int i = 0; i < 9; i++) {
        // These writes stand in for the pipeline: nine words from offset 88 hold the object's
        // camera-space matrix, and three words from offset 76 hold its camera-space position.
        W_Set32(Record_Of(o[0]) + 88 + Addr(i) * 4, om[i]);
    }
    for (int i = 0; i < 3; i++) {
        W_Set32(Record_Of(o[0]) + 76 + Addr(i) * 4, view_pos[i]);
    }
    int32_t m[9], expected_m[9], p[3], expected_p[3];
    ASSERT_EQ(Get_Obj_World_Matrix(o[0], m), 0);
    // The world matrix is the camera's matrix times the object's camera-space matrix. The world
    // position is the camera matrix applied to view_pos, plus the camera's position.
    Mat_Mul(cm, om, expected_m);
    EXPECT_EQ(std::memcmp(m, expected_m, sizeof m), 0);
    ASSERT_EQ(Get_Obj_World_Pos(o[0], p), 0);
    Mat_Vec_Mul(cm, view_pos, expected_p);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(p[i], expected_p[i] + cp[i]);
    }
    ASSERT_EQ(Get_Obj_World_Matrix(0, m), 0);
    EXPECT_EQ(std::memcmp(m, cm, sizeof m), 0);
    ASSERT_EQ(Get_Obj_World_Pos(0, p), 0);
    // For the camera itself the world frame is just its own matrix and position, so y stays 2000.
    EXPECT_EQ(p[1], 2000);
    // Relative to another object: its local frame in place of the camera's.
    const int32_t fp[3] = {5, 6, 7};
    Set_Obj_Pos(o[1], fp);
    ASSERT_EQ(Get_Obj_Rel_Pos(o[1], o[0], p), 0);
    // With o1 at (5, 6, 7) under its identity matrix, the result is o0's camera-space position
    // offset by o1's: x = 100 + 5 = 105 and z = 5000 + 7 = 5007.
    EXPECT_EQ(p[0], view_pos[0] + 5);
    EXPECT_EQ(p[2], view_pos[2] + 7);
    // An object taken relative to itself gives the identity matrix.
    ASSERT_EQ(Get_Obj_Rel_Matrix(o[1], o[1], m), 0);
    Mat_Identity(expected_m);
    EXPECT_EQ(std::memcmp(m, expected_m, sizeof m), 0);
}

TEST(ObjectTest, ViewSettersNeedAParent)
{
    ImageArea area;
    std::vector<OBJ_Handle> o = Singles(2);
    int32_t m[9], before[9];
    Mat_Rotate(10, 20, 30, m);
    Get_Obj_Matrix(o[1], before);
    const int32_t v[3] = {1, 2, 3};
    // o1 has no parent, so both view setters return -1 and the local matrix is left as it was.
    EXPECT_EQ(Set_Obj_View_Matrix(o[1], m), -1);
    EXPECT_EQ(Set_Obj_View_Pos(o[1], v), -1);
    int32_t after[9];
    Get_Obj_Matrix(o[1], after);
    EXPECT_EQ(std::memcmp(before, after, sizeof after), 0);
    EXPECT_EQ(Set_Obj_View_Matrix(0, m), 0); // a camera: nothing
    Link_Obj(o[1], 0);
    // Under the camera the parent's camera-space matrix is the identity, so the given matrix is
    // stored unchanged and the position (1, 2, 3) keeps z = 3.
    ASSERT_EQ(Set_Obj_View_Matrix(o[1], m), 0); // the camera's camera-space matrix is the identity
    Get_Obj_Matrix(o[1], after);
    EXPECT_EQ(std::memcmp(m, after, sizeof after), 0);
    ASSERT_EQ(Set_Obj_View_Pos(o[1], v), 0);
    int32_t p[3];
    Get_Obj_Pos(o[1], p);
    EXPECT_EQ(p[2], 3);

    // Under a turned and moved parent the parent's camera-space frame is undone: its transpose.
    Link_Obj(o[1], o[0]);
    int32_t pm[9], pt[9], expected[9];
    Mat_Rotate(300, 700, 1100, pm);
    const int32_t pp[3] = {500, -250, 4000};
    for (int i = 0; i < 9; i++) {
        // o0's camera-space frame is written directly at offsets 88 and 76, as the pipeline would.
        W_Set32(Record_Of(o[0]) + 88 + Addr(i) * 4, pm[i]);
    }
    for (int i = 0; i < 3; i++) {
        W_Set32(Record_Of(o[0]) + 76 + Addr(i) * 4, pp[i]);
    }
    Mat_Transpose(pm, pt);
    ASSERT_EQ(Set_Obj_View_Matrix(o[1], m), 0);
    // The local matrix becomes the transpose of the parent's camera-space matrix times m.
    Mat_Mul(pt, m, expected);
    Get_Obj_Matrix(o[1], after);
    EXPECT_EQ(std::memcmp(expected, after, sizeof after), 0);
    const int32_t w[3] = {900, 100, 5000};
    ASSERT_EQ(Set_Obj_View_Pos(o[1], w), 0);
    const int32_t d[3] = {w[0] - pp[0], w[1] - pp[1], w[2] - pp[2]};
    int32_t q[3];
    // The position is the parent's transpose applied to w - pp = (400, 350, 1000). The final check
    // shows the rotation was applied, not only the subtraction.
    Mat_Vec_Mul(pt, d, q);
    Get_Obj_Pos(o[1], p);
    EXPECT_EQ(std::vector<int32_t>(p, p + 3), std::vector<int32_t>(q, q + 3));
    EXPECT_NE(std::vector<int32_t>(p, p + 3), (std::vector<int32_t>{d[0], d[1], d[2]}));
}

TEST(ObjectTest, Mirrors)
{
    ImageArea area;
    std::vector<OBJ_Handle> o = Singles(1);
    const int32_t pos[3] = {0, 0, 1000};
    Set_Obj_Pos(o[0], pos);
    const int32_t point[3] = {0, 0, 0};
    int32_t out[3];
    // o0 has an identity matrix and sits at (0, 0, 1000). The origin reflects through the plane
    // there to z = 2000, and x is unchanged.
    ASSERT_EQ(Mirror_Point(o[0], point, out), 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 2000);
    // Mirror_Points takes the coordinates grouped by axis: all x values, then all y values, then
    // all z values.
    const int32_t points[9] = {0, 10, 0, 0, 0, 0, 0, 500, 1000}; // (0,0,0), (10,0,500), (0,0,1000)
    int32_t mirrored[9];
    // Each result is the negation of the single-point mirror. The origin mirrors to z 2000 and
    // comes back as -2000, and (10, 0, 500) mirrors to (10, 0, 1500), stored as -10 and -1500.
    ASSERT_EQ(Mirror_Points(o[0], points, mirrored), 0);
    EXPECT_EQ(mirrored[6], -2000);
    EXPECT_EQ(mirrored[1], -10);
    EXPECT_EQ(mirrored[7], -1500);
    EXPECT_EQ(mirrored[8], -1000);
    EXPECT_EQ(Mirror_Point(-1, point, out), -1);
}

TEST(ObjectTest, MirroringMatchesAWideReference)
{
    ImageArea area;
    std::vector<OBJ_Handle> o = Singles(1);
    struct Case {
        int32_t normal[3];
        int32_t pos[3];
        int32_t point[3];
        // Cases with expected_z 0 are checked only against the reference, not against a fixed
        // number.
        int32_t expected_z; // 0: only against the reference
    };
    const Case cases[] = {
        // A float product would give 127225 for q here, one more than the wide one.
        {{0, 0, 20000}, {0, 0, 341517}, {0, 0, 0}, 254448},
        {{0, 0, 32768}, {0, 0, 1000}, {0, 0, 0}, 2000},
        {{18919, 18919, 18919}, {300, -700, 1200}, {-5000, 42, 999}, 0},
        {{0, 23170, 23170}, {-80000, 123456, -654321}, {7, 8, 9}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pos[2]);
        // The matrix's third column is the normal that the reference uses. The first two columns
        // are identity columns.
        const int32_t m[9] = {32768, 0, c.normal[0], 0, 32768, c.normal[1], 0, 0, c.normal[2]};
        ASSERT_EQ(Set_Obj_Matrix(o[0], m), 0);
        ASSERT_EQ(Set_Obj_Pos(o[0], c.pos), 0);
        int32_t out[3];
        ASSERT_EQ(Mirror_Point(o[0], c.point, out), 0);
        // The reference computes the dot product in 64 bits, rounds it over 2^30 to a float k, and
        // truncates normal x k computed in double. In the first case k is just under 6.36125, so
        // 20000 x k truncates to 127224 and z = 254448.
        int64_t dot = 0;
        for (int i = 0; i < 3; i++) {
            dot += int64_t(c.pos[i] - c.point[i]) * c.normal[i];
        }
        const float k = float(double(dot) / 1073741824.0);
        for (int i = 0; i < 3; i++) {
            const int32_t q = int32_t(std::trunc(double(c.normal[i]) * double(k)));
            EXPECT_EQ(out[i], c.point[i] + 2 * q) << i;
        }
        if (c.expected_z != 0) {
            EXPECT_EQ(out[2], c.expected_z);
        }
    }
}

TEST(ObjectTest, ScalingOneRecordAndNotItsNormals)
{
    ImageArea area;
    OBJ_Handle cube = Load_Cube();
    const Addr r = Record_Of(cube);
    // These values are taken before scaling: the word at +8 behind the record's pointer at 152,
    // the flap's word at 28, a word in node A's data and the radius at 176.
    const int32_t normal_before = W_Get32(W_GetAddr(r + 152) + 8);
    const int32_t flap_x = W_Get32(Record_Of(cube + 1) + 28);
    const int32_t plane = W_Get32(W_GetAddr(Node_A(cube) + 32) + 68 + 48);
    const int32_t radius = W_Get32(r + 176);
    // A place and a bounding centre away from the origin, so that their scaling shows.
    const int32_t place[3] = {101, -200, 333};
    Set_Obj_Pos(cube, place);
    const int32_t centre[3] = {-7, 40, 99};
    for (int i = 0; i < 3; i++) {
        W_Set32(r + 180 + Addr(i) * 4, centre[i]);
    }
    // Negative factors are allowed. Position x 101 x -0.5 = -50.5, which is stored as -50, and the
    // centre (-7, 40, 99) becomes (3, 80, 297).
    ASSERT_EQ(Scale_Obj(cube, -0.5f, 2.0f, 3.0f), 0);
    int32_t p[3];
    Get_Obj_Pos(cube, p);
    EXPECT_EQ(p[0], -50); // truncated toward zero
    EXPECT_EQ(p[1], -400);
    EXPECT_EQ(p[2], 999);
    EXPECT_EQ(W_Get32(r + 180), 3);
    EXPECT_EQ(W_Get32(r + 184), 80);
    EXPECT_EQ(W_Get32(r + 188), 297);
    int32_t v[3];
    Get_Vertex(cube, 7, v);
    // Vertex 7 starts at (256, 256, 256), so the factors give (-128, 512, 768).
    EXPECT_EQ(v[0], -128);
    EXPECT_EQ(v[1], 512);
    EXPECT_EQ(v[2], 768);
    EXPECT_EQ(W_Get32(W_GetAddr(Node_A(cube) + 32) + 68 + 48), int32_t(plane * -0.5));
    // The radius and the node-A word are scaled by the x factor alone. The word behind the pointer
    // at 152 and the flap's record stay as they were.
    EXPECT_EQ(W_Get32(r + 176), int32_t(radius * -0.5)); // truncated toward zero
    EXPECT_EQ(W_Get32(W_GetAddr(r + 152) + 8), normal_before);
    EXPECT_EQ(W_Get32(Record_Of(cube + 1) + 28), flap_x);
    EXPECT_EQ(Scale_Obj(-1, 1, 1, 1), -1);
}

TEST(ObjectTest, VerticesAreBounded)
{
    ImageArea area;
    OBJ_Handle cube = Load_Cube();
    EXPECT_EQ(Get_Vertex_Count(cube), 8);
    const int32_t p[3] = {1, 2, 3};
    int32_t q[3];
    // Indices are checked against the count of 8 at both ends: -1, 8 and 100000 are all refused
    // for reading and writing.
    for (int32_t index : {-1, 8, 100000}) {
        EXPECT_EQ(Set_Vertex(cube, index, p), -1) << index;
        EXPECT_EQ(Get_Vertex(cube, index, q), -1) << index;
    }
    // A vertex written through the flap reads back through the cube at the same index, because
    // both objects share the vertex array.
    ASSERT_EQ(Set_Vertex(cube + 1, 3, p), 0); // the flap shares the cube's vertices
    ASSERT_EQ(Get_Vertex(cube, 3, q), 0);
    EXPECT_EQ(q[2], 3);
    std::vector<int32_t> all(24);
    ASSERT_EQ(Get_All_Vertices(cube, all.data()), 0);
    // Get_All_Vertices stores vertex i at words 3i to 3i + 2, so word 10 is vertex 3's y, which is
    // 2.
    EXPECT_EQ(all[9 + 1], 2);
    // Every vertex in and out at once.
    std::vector<int32_t> placed(24), back(24);
    for (int i = 0; i < 24; i++) {
        // Each value is unique: vertex 5 is given (4993, 4994, 4995).
        placed[size_t(i)] = 1000 * (i / 3) + i % 3 - 7;
    }
    ASSERT_EQ(Set_All_Vertices(cube, placed.data()), 0);
    ASSERT_EQ(Get_All_Vertices(cube, back.data()), 0);
    EXPECT_EQ(back, placed);
    ASSERT_EQ(Get_Vertex(cube, 5, q), 0);
    EXPECT_EQ(std::vector<int32_t>(q, q + 3), std::vector<int32_t>(placed.begin() + 15, placed.begin() + 18));
    EXPECT_EQ(Set_All_Vertices(-1, placed.data()), -1);
    int32_t centre[3], radius;
    ASSERT_EQ(Get_Obj_Bounds(cube, centre, &radius), 0);
    // Bounds still report the loaded cube's radius (256 x sqrt(3) = 443.4, stored as 444), not one
    // from the placed vertices.
    EXPECT_EQ(radius, 444); // ceil(256 x sqrt(3))
}

TEST(ObjectTest, CopyObjectDataByMode)
{
    struct Row {
        int32_t mode;
        bool position, matrix;
    } rows[] = {{0, true, true}, {1, true, false}, {2, false, true}, {3, false, false}};
    for (const Row &r : rows) {
        ImageArea area;
        OBJ_Handle cube = Load_Cube();
        std::vector<OBJ_Handle> o = Singles(1);
        const int32_t pos[3] = {9, 9, 9};
        int32_t m[9];
        Mat_Rotate(100, 0, 0, m);
        Set_Obj_Pos(cube, pos);
        Set_Obj_Matrix(cube, m);
        Link_Obj(o[0], 0);
        // Word 192, the attached lights and the shade word, each its own value.
        for (Addr w = 192; w < 212; w += 4) {
            // The five words at offsets 192 to 208 each get a distinct value, so a swapped or
            // skipped word would show in the check after the copy.
            W_Set32(Record_Of(cube) + w, int32_t(0x5000 + w));
        }
        ASSERT_EQ(Copy_Obj_Data(o[0], cube, r.mode), 0);
        for (Addr w = 192; w < 212; w += 4) {
            EXPECT_EQ(W_Get32(Record_Of(o[0]) + w), int32_t(0x5000 + w)) << w;
        }
        int32_t p[3], mm[9];
        Get_Obj_Pos(o[0], p);
        Get_Obj_Matrix(o[0], mm);
        EXPECT_EQ(p[0] == 9, r.position) << r.mode;
        EXPECT_EQ(std::memcmp(mm, m, sizeof m) == 0, r.matrix) << r.mode;
        EXPECT_STREQ(Get_Obj_Name(o[0]), "Cube");
        // The copy takes the cube's geometry pointer at 128, its node list and its name, but keeps
        // its own parent link.
        EXPECT_EQ(W_GetAddr(Record_Of(o[0]) + 128), W_GetAddr(Record_Of(cube) + 128)); // shared geometry
        EXPECT_EQ(Node_A(o[0]), Node_A(cube));
        EXPECT_EQ(Get_Obj_Parent(o[0]), 0); // links stay its own
    }
}
