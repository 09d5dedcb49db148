// The ring menu: its tree, the spiral paths of a launch, the flight of an entry, the command word, the
// labels and status page, and its pictures on the demo level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/game_frame.h"
#include "engine3d/image.h"
#include "engine3d/object.h"
#include "interface/ring.h"
#include "plat/test.h"
#include "tests/interface/hud_recorder.h"
#include "tests/support/core_state.h"
#include "tests/support/demo_level.h"
#include "tests/support/engine_area.h"
#include "tests/support/font_writer.h"
#include "tests/support/golden.h"
#include "tests/support/mem_file_source.h"
#include "tests/support/ring_pictures.h"
#include "tests/support/screen_target.h"
#include "tests/support/temp_drives.h"
#include "world/actor.h"

namespace {

using hud_recorder::Kind;

int Index(const RING_Node *n) { return n == nullptr ? -1 : int(n - RING_Nodes); }

int Children(const RING_Node &n)
{
    int c = 0;
    while (c < RING_CHILDREN && n.children[c] != nullptr) {
        c++;
    }
    return c;
}

TEST(RingTree, LabelsValuesParentsAndChildren)
{
    RING_Clear();
    const struct {
        const char *label;
        int32_t value;
        int parent;
        int children;
    } tree[RING_NODE_COUNT] = {
        {" Magic", 0, -1, 3},
        {"Attack", 0, 0, 6},
        {"L0 Missile", 1, 1, 0},
        {"L0 Mine", 17, 1, 0},
        {"L2 Sword", 18, 1, 0},
        {"L3 Bow", 19, 1, 0},
        {"L3 Enemi change de camps", 5, 1, 0},
        {"L4 ressucite un enemi", 7, 1, 0},
        {"Creator", 0, 0, 6},
        {"L1 Life to Mana", 0x1000008, 8, 0},
        {"L2 Temps ralenti", 0x1000004, 8, 0},
        {"L2 Spirit", 0x100001, 8, 0},
        {"L3 Temps suspendu", 0x1000005, 8, 0},
        {"L2 Sword", 18, 1, 0}, // Creator's, with "Attack" as its parent
        {"L3 Bow", 19, 1, 0},
        {"Defence", 0, 0, 6},
        {"L0 Go to Shaman", 0x1000009, 15, 0},
        {"L1 Soigne le joueur", 0x1000002, 15, 0},
        {"L2 donne de la mana \x85 un ami", 0x10003, 15, 0},
        {"L2 Protect", 0x1000006, 15, 0},
        {"L2 Open Object", 0x1000007, 15, 0},
        {"L2 Ressucite un ami", 0x10004, 15, 0},
    };
    for (int i = 0; i < RING_NODE_COUNT; i++) {
        const RING_Node &n = RING_Nodes[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(std::string(n.label, strnlen(n.label, sizeof n.label)), tree[i].label);
        if (tree[i].children == 0) {
            EXPECT_EQ(n.value, tree[i].value);
        }
        EXPECT_EQ(Index(n.parent), tree[i].parent);
        EXPECT_EQ(Children(n), tree[i].children);
        EXPECT_EQ(n.object, -1);
        EXPECT_EQ(n.flags & ~(RING_ROOT | RING_SUB | RING_AROUND_HERO | RING_ON_CIRCLE), 0);
    }
    // The byte between "mana " and " un ami" is 0x85 as stored, read as a glyph number above 127.
    EXPECT_EQ(static_cast<unsigned char>(RING_Nodes[18].label[20]), 0x85);
    EXPECT_EQ(RING_Nodes[0].flags & (RING_ROOT | RING_SUB), RING_ROOT);
    for (int sub : {1, 8, 15}) {
        EXPECT_EQ(RING_Nodes[sub].flags & (RING_ROOT | RING_SUB), RING_SUB);
        EXPECT_EQ(Index(RING_Nodes[0].children[sub == 1 ? 0 : sub == 8 ? 1 : 2]), sub);
    }
    // Creator's fifth and sixth entries are its children though they name Attack.
    EXPECT_EQ(Index(RING_Nodes[8].children[4]), 13);
    EXPECT_EQ(Index(RING_Nodes[8].children[5]), 14);
}

TEST(RingTree, AnglesWrapByOneTurn)
{
    const double two_pi = 6.283185307179586;
    EXPECT_FLOAT_EQ(RING_WrapAngle(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(RING_WrapAngle(float(two_pi + 0.5)), 0.5f);
    EXPECT_FLOAT_EQ(RING_WrapAngle(-0.5f), float(two_pi - 0.5));
    EXPECT_FLOAT_EQ(RING_WrapAngle(0.0f), 0.0f);
}

// A started library with the ring model served from memory, and the hero at a known place.
struct Ring : ::testing::Test {
    void SetUp() override
    {
        kalder_test::ResetCore();
        engine = std::make_unique<kalder_test::EngineArea>(1 << 20);
        kalder_test::MemFiles_Clear();
        kalder_test::MemFiles_Add("ring.3dc", kalder_test::DemoRingModel());
        Set_File_Source(kalder_test::MemFileSource);
        RING_Clear();
        hud_recorder::Clear();
        GAME_TimeFactor = 1.0;
        ACTOR_InitRecord(&hero);
        hero.position[0] = 1000.0;
        hero.position[1] = 100.0;
        hero.position[2] = -500.0;
        hero.life = 87.9f;
        hero.second_gauge = 42.5f;
    }
    void TearDown() override
    {
        RING_Clear();
        Set_File_Source(nullptr);
        engine.reset();
        kalder_test::ResetCore();
    }

    static std::vector<int32_t> Pos(OBJ_Handle h)
    {
        std::vector<int32_t> v(3);
        EXPECT_EQ(Get_Obj_Pos(h, v.data()), 0);
        return v;
    }
    // The spiral by its description: radii (200, 150, 200) doubled at each point, the angle a quarter
    // turn further each time, kept in 0..2 pi.
    static void ExpectPath(const RING_Node &n, const float *centre, double a)
    {
        const double two_pi = 6.283185307179586;
        for (int k = 0; k < 4; k++) {
            const double angle = std::fmod(a + k * two_pi / 4.0, two_pi);
            const double grow = std::pow(2.0, k);
            EXPECT_NEAR(n.path[k][0], centre[0] + 200.0 * grow * std::cos(angle), 0.01) << k;
            EXPECT_NEAR(n.path[k][1], centre[1] - 150.0 * grow, 0.01) << k;
            EXPECT_NEAR(n.path[k][2], centre[2] + 200.0 * grow * std::sin(angle), 0.01) << k;
        }
        EXPECT_EQ(n.t, 1.0f);
    }
    // Frames of the whole menu, the labels drawn by the last.
    int32_t Frames(int n)
    {
        int32_t busy = 0;
        for (int i = 0; i < n; i++) {
            hud_recorder::Clear();
            busy = RING_Update(RING_Root);
        }
        return busy;
    }
    static std::vector<std::pair<std::string, int32_t>> Labels()
    {
        std::vector<std::pair<std::string, int32_t>> out;
        for (const hud_recorder::Drawn &d : hud_recorder::Drawings()) {
            if (d.kind == Kind::String) {
                EXPECT_EQ(d.x, 40);
                EXPECT_EQ(d.y, 280 + 15 * int32_t(out.size()));
                out.emplace_back(d.text, d.fade);
            }
        }
        return out;
    }

    std::unique_ptr<kalder_test::EngineArea> engine;
    ActorRecord hero;
};

TEST_F(Ring, OpenLaunchesThreeEntriesAroundTheHero)
{
    RING_Open(&hero);
    ASSERT_GT(RING_Model, 0);
    const RING_Node &root = *RING_Root;
    EXPECT_NE(root.flags & RING_OPEN, 0);
    const float centre[3] = {1000.0f, 100.0f, -500.0f};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        const RING_Node &child = *root.children[i];
        ExpectPath(child, centre, i * 6.283185307179586 / 3.0);
        EXPECT_EQ(child.speed, RING_SPEED_LAUNCH);
        EXPECT_EQ(child.flags & (RING_STARTED | RING_ARRIVED | RING_GONE), RING_STARTED);
        EXPECT_GT(child.object, 0);
        EXPECT_EQ(Get_Obj_Parent(child.object), 0);
    }
    // A sub-ring's entries go on a circle of six around its own place, turned by the ring's turn.
    RING_Node &attack = RING_Nodes[1];
    attack.turn = 5.5f;
    RING_LaunchChildren(&attack);
    for (int i = 0; i < 6; i++) {
        SCOPED_TRACE(i);
        ExpectPath(*attack.children[i], attack.path[0], std::fmod(i * 6.283185307179586 / 6.0 + 5.5, 6.283185307179586));
        EXPECT_EQ(attack.children[i]->turn, 5.5f);
    }
    // Started entries are not launched again.
    attack.children[0]->t = 0.25f;
    RING_LaunchChildren(&attack);
    EXPECT_EQ(attack.children[0]->t, 0.25f);
}

TEST_F(Ring, FlightFollowsTheBezierWeights)
{
    RING_Open(&hero);
    RING_Node &child = *RING_Root->children[1];
    const float(&p)[4][3] = child.path;
    for (const double t : {1.0, 0.5, 0.0}) {
        SCOPED_TRACE(t);
        child.t = float(t);
        child.speed = 0.0f;
        RING_FlyChild(&child);
        const double s = 1.0 - t;
        const double w[4] = {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
        std::vector<int32_t> want(3);
        for (int c = 0; c < 3; c++) {
            want[size_t(c)] = int32_t(std::trunc(w[0] * p[0][c] + w[1] * p[1][c] + w[2] * p[2][c] + w[3] * p[3][c]));
        }
        EXPECT_EQ(Pos(child.object), want);
    }
    // It faces the camera: object 0's matrix.
    int32_t root_m[9], entry_m[9];
    Get_Obj_Matrix(0, root_m);
    Get_Obj_Matrix(child.object, entry_m);
    EXPECT_EQ(std::vector<int32_t>(entry_m, entry_m + 9), std::vector<int32_t>(root_m, root_m + 9));
    // t moves by speed x the time factor.
    GAME_TimeFactor = 2.0;
    child.t = 0.5f;
    child.speed = -0.015f;
    RING_FlyChild(&child);
    EXPECT_FLOAT_EQ(child.t, 0.47f);
}

TEST_F(Ring, EndsOfTheFlight)
{
    RING_Open(&hero);
    RING_Node &child = *RING_Root->children[0];
    const OBJ_Handle object = child.object;
    // Out to t = 1: the copy deleted, its handle forgotten, the speed turned back.
    child.t = 0.998f;
    child.speed = RING_SPEED_OUT;
    RING_FlyChild(&child);
    EXPECT_EQ(child.t, 1.0f);
    EXPECT_EQ(child.object, -1);
    EXPECT_EQ(child.speed, -RING_SPEED_OUT);
    EXPECT_NE(child.flags & RING_GONE, 0);
    EXPECT_EQ(Get_Obj_Parent(object), -1) << "the copy is still in the library";
    // It flies on without an object, and the next launch gives it a new copy.
    RING_FlyChild(&child);
    EXPECT_LT(child.t, 1.0f);
    child.flags &= ~RING_STARTED;
    RING_LaunchChildren(RING_Root);
    EXPECT_GT(child.object, 0);
    EXPECT_EQ(child.flags & (RING_GONE | RING_STARTED), RING_STARTED);
    // In to t = 0: it rests.
    child.t = 0.01f;
    child.speed = RING_SPEED_IN;
    RING_FlyChild(&child);
    EXPECT_EQ(child.t, 0.0f);
    EXPECT_EQ(child.speed, 0.0f);
    EXPECT_NE(child.flags & RING_ARRIVED, 0);
}

TEST_F(Ring, UpdateAnswersWhileEntriesFly)
{
    RING_Open(&hero);
    // From t = 1 at 0.015 a frame: in after 67 frames.
    EXPECT_EQ(Frames(1), 1);
    EXPECT_EQ(Frames(65), 1);
    EXPECT_EQ(Frames(2), 0);
    for (int i = 0; i < 3; i++) {
        EXPECT_NE(RING_Root->children[i]->flags & RING_ARRIVED, 0);
    }
    // An open sub-ring whose entries fly is busy, and the root answers for it.
    RING_Command = RING_CHOOSE;
    Frames(1);
    RING_Node &attack = RING_Nodes[1];
    EXPECT_EQ(Frames(1), 1);
    EXPECT_NE(attack.flags & RING_BUSY, 0);
    for (int i = 0; i < 300 && Frames(1) != 0; i++) {
    }
    EXPECT_EQ(attack.flags & RING_BUSY, 0);
    EXPECT_NE(attack.flags & RING_OPEN, 0);
    for (int i = 0; i < 6; i++) {
        EXPECT_NE(attack.children[i]->flags & RING_ARRIVED, 0);
        EXPECT_GT(attack.children[i]->object, 0);
    }
}

// Through the frame's command word: a sub-ring sent back stays busy until its entries are out, and a
// menu closed from the root ends with every copy gone.
TEST_F(Ring, EntriesSentBackFlyOut)
{
    RING_Open(&hero);
    Frames(80);
    RING_Command = RING_CHOOSE;
    Frames(60);
    RING_Node &attack = RING_Nodes[1];
    ASSERT_NE(attack.flags & RING_OPEN, 0);
    RING_Command = RING_CHOOSE; // back to the root
    EXPECT_EQ(Frames(1), 1);
    EXPECT_EQ(attack.flags & (RING_OPEN | RING_BUSY), RING_BUSY);
    Frames(1);
    EXPECT_GT(attack.children[0]->t, 0.0f) << "its entries fly on";
    Frames(210);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(attack.children[i]->object, -1) << i;
    }
    RING_Command = RING_CANCEL;
    Frames(420);
    for (const RING_Node &n : RING_Nodes) {
        EXPECT_EQ(n.object, -1) << n.label;
    }
    EXPECT_EQ(Frames(1), 0);
}

TEST_F(Ring, CommandsTurnTheRing)
{
    struct Case {
        int node; // 0 the root, 1 Attack open
        int32_t selected, command, after;
    };
    const Case cases[] = {{0, 0, RING_PREVIOUS, 2}, {0, 2, RING_NEXT, 0}, {0, 1, RING_NEXT, 2}, {0, 1, RING_PREVIOUS, 0},
                          {1, 0, RING_PREVIOUS, 5}, {1, 5, RING_NEXT, 0}, {1, 3, RING_NEXT, 4}, {1, 0, 7, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.node << " " << c.selected << " " << c.command);
        RING_Node &node = RING_Nodes[c.node];
        node.selected = c.selected;
        RING_Command = c.command;
        RING_HandleCommand(&node);
        EXPECT_EQ(node.selected, c.after);
        EXPECT_EQ(RING_Command, 0);
    }
}

TEST_F(Ring, ChooseOpensTheSelectedRingAndCancelCloses)
{
    RING_Open(&hero);
    Frames(80);
    RING_Node &root = *RING_Root;
    RING_Node &creator = RING_Nodes[8];
    root.selected = 1;
    RING_Command = RING_CHOOSE;
    RING_HandleCommand(&root);
    EXPECT_EQ(RING_Command, 0);
    EXPECT_EQ(root.flags & RING_OPEN, 0);
    EXPECT_NE(creator.flags & RING_OPEN, 0);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(root.children[i]->speed, RING_SPEED_OUT) << "the root's entries fly out";
    }
    for (int i = 0; i < 6; i++) {
        const RING_Node &e = *creator.children[i];
        EXPECT_EQ(e.flags & (RING_STARTED | RING_ARRIVED), RING_STARTED);
        EXPECT_EQ(e.speed, RING_SPEED_IN);
        EXPECT_EQ(e.t, 1.0f);
        EXPECT_GT(e.object, 0);
    }
    // Its labels are drawn every frame while it is open, the selected one in font 0.
    creator.selected = 4;
    Frames(3);
    const std::vector<std::pair<std::string, int32_t>> labels = Labels();
    ASSERT_EQ(labels.size(), 6u);
    EXPECT_EQ(labels[0], (std::pair<std::string, int32_t>{"L1 Life to Mana", 1}));
    EXPECT_EQ(labels[4], (std::pair<std::string, int32_t>{"L2 Sword", 0}));

    // 16 or 32 in the sub-ring: back to the root, whose three entries come back in fast on new copies.
    Frames(250);
    EXPECT_EQ(root.children[0]->object, -1) << "the root's entries flew out";
    for (const int32_t command : {RING_CANCEL, RING_CHOOSE}) {
        SCOPED_TRACE(command);
        RING_Command = command;
        RING_HandleCommand(&creator);
        EXPECT_EQ(RING_Command, 0);
        EXPECT_EQ(creator.flags & RING_OPEN, 0);
        EXPECT_NE(creator.flags & RING_BUSY, 0);
        EXPECT_NE(root.flags & RING_OPEN, 0);
        for (int i = 0; i < 6; i++) {
            EXPECT_EQ(creator.children[i]->speed, RING_SPEED_OUT);
        }
        for (int i = 0; i < 3; i++) {
            const RING_Node &e = *root.children[i];
            EXPECT_EQ(e.speed, RING_SPEED_IN);
            EXPECT_EQ(e.t, 1.0f);
            EXPECT_GT(e.object, 0);
        }
        // Creator again, for the next command.
        Frames(60);
        root.selected = 1;
        RING_Command = RING_CHOOSE;
        Frames(40);
        EXPECT_NE(creator.flags & RING_OPEN, 0);
    }

    // 16 in the root: the menu closes and every started entry flies out.
    RING_Command = RING_CANCEL;
    RING_HandleCommand(&creator);
    RING_Command = RING_CANCEL;
    RING_HandleCommand(&root);
    EXPECT_EQ(root.flags & RING_OPEN, 0);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(root.children[i]->speed, RING_SPEED_OUT);
    }
    hud_recorder::Clear();
    RING_Update(&root);
    EXPECT_TRUE(Labels().empty());
}

TEST_F(Ring, StatusPage)
{
    hud_recorder::Clear();
    RING_DrawStatus(&hero);
    std::vector<std::string> drawn;
    for (const hud_recorder::Drawn &d : hud_recorder::Drawings()) {
        if (d.kind == Kind::String) {
            EXPECT_EQ(d.fade, 1);
            drawn.push_back(d.text + "@" + std::to_string(d.x) + "," + std::to_string(d.y));
        }
    }
    EXPECT_EQ(drawn, (std::vector<std::string>{"Life@40,200", "87@160,200", "Mana@40,215", "42@160,215",
                                               "Experience@40,230", "0@160,230", "Level@40,245", "0@160,245"}));
}

TEST_F(Ring, WithoutTheModelNothingIsCloned)
{
    kalder_test::MemFiles_Clear();
    RING_Open(&hero);
    EXPECT_EQ(RING_Model, 0);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(RING_Root->children[i]->object, -1);
    }
    EXPECT_EQ(Frames(100), 0);
}

// The menu on the demo level, 640 x 480: the root's three entries at rest around the hero, Attack's six,
// and the status page over the root.
TEST(RingPictures, Goldens)
{
    kalder_test::ResetCore();
    {
        kalder_test::TempDrives drives("CD");
        ASSERT_TRUE(kalder_test::WriteDemoLevel(drives));
        ASSERT_TRUE(kalder_test::WriteDemoSpriteFiles(drives.Host('D')));
        kalder_test::ScreenTarget screen(640, 480);
        kalder_test::StartRingDemo();
        for (int i = 0; i < 80; i++) {
            kalder_test::RingFrame();
        }
        EXPECT_TRUE(kalder_test::MatchesGolden("ring-root", screen.pixels(), 640, 480, false));
        RING_DrawStatus(&ACTOR_Slots[ACTOR_HERO]);
        EXPECT_TRUE(kalder_test::MatchesGolden("ring-status", screen.pixels(), 640, 480, false));
        RING_Command = RING_CHOOSE;
        for (int i = 0; i < 40; i++) {
            kalder_test::RingFrame();
        }
        EXPECT_TRUE(kalder_test::MatchesGolden("ring-attack", screen.pixels(), 640, 480, false));
        kalder_test::StopRingDemo();
    }
    kalder_test::ResetCore();
}

} // namespace
