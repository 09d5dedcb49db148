// The follow camera among walls: it stands inside the decor, a body length from its subject with the
// subject in view (its back to a wall, facing one, in the stance by one), and swings round behind the
// subject after a turn about instead of cutting through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/game_frame.h"
#include "core/opt.h"
#include "editor/edt.h"
#include "engine3d/colltest.h"
#include "engine3d/object.h"
#include "engine3d/view.h"
#include "tests/support/camera_pictures.h"
#include "tests/support/physics_scene.h"
#include "world/actor.h"
#include "world/cam.h"
#include "world/col.h"
#include "world/ctrl.h"
#include "world/prj.h"

namespace {

constexpr int32_t kFloorY = 0;
constexpr int32_t kNodeY = kFloorY - 165; // the figure's node, its foot marker 160 below it
constexpr int32_t kWallZ = 500;           // a wall along x, seen from the -z side
// Headings: the subject faces (cos h, sin h) with h = (4096 - heading) x 2 pi / 4096.
constexpr int32_t kFacesMinusZ = 1024;
constexpr int32_t kFacesPlusZ = 3072;

// A low wall far from the other cases, 200 high, seen from the -z side: the way from a subject 300
// before it to the camera's place behind it passes a few units under its top.
constexpr int32_t kLowWallX = 3000, kLowWallZ = -2700, kLowWallTop = kFloorY - 200;

kalder_test::CollMeshSpec Room()
{
    kalder_test::CollMeshSpec mesh = kalder_test::GameFloor(-4000, -4000, 8000, kFloorY);
    mesh.Append(kalder_test::Wall(-4000, 4000, kWallZ, -2000, kFloorY));
    mesh.Append(kalder_test::Wall(kLowWallX - 500, kLowWallX + 500, kLowWallZ, kLowWallTop, kFloorY));
    return mesh;
}

bool CrossesDecor(const int32_t *from, const int32_t *to)
{
    bool crosses = false;
    int32_t cross[3];
    for (const OBJ_CollTri *tri = Coll_Box_Of_Segment(from, to); tri != nullptr; tri = Coll_Box_Of_Segment(from, to)) {
        crosses = crosses || Seg_Cross_Plane(from, to, tri, cross) != 0;
    }
    return crosses;
}

struct CameraAmongWalls : ::testing::Test {
    kalder_test::PhysicsScene scene{Room(), 1};
    ActorRecord *subject = scene.Actor(0);

    void SetUp() override
    {
        kalder_test::ResetCameraWorld();
        // The level lets the camera collide, as the demo's project does.
        PRJ_Current->camera_hold = 0;
        OBJ_View.screen_width = OBJ_View.view_width = 640;
        OBJ_View.screen_height = OBJ_View.view_height = 480;
        OBJ_View.view_x = OBJ_View.view_y = 0;
        OBJ_View.centre_x = 320;
        OBJ_View.centre_y = 240;
        OBJ_View.focal_x = OBJ_View.focal_y = 406; // 76.36 degrees across
        OBJ_View.near_clip = 140;
        ASSERT_EQ(CAM_Init(), 1);
        CAM_LoadPreset();
        subject->physics_mode = 1;
    }
    void TearDown() override
    {
        // Back to what a fresh start holds.
        kalder_test::ResetCamera();
        PRJ_CurrentRecord = LevelRecord{};
        PRJ_Current = &PRJ_CurrentRecord;
        GAME_TimeFactor = 1.0;
    }
    void Put(int32_t x, int32_t z, int32_t heading)
    {
        scene.Place(subject, x, kNodeY, z);
        subject->heading = heading;
    }
    // The subject walks from 700 before the wall, facing it, up to `gap` from it, 10 a frame.
    void WalkToTheWall(int32_t gap)
    {
        Put(0, kWallZ - 700, kFacesPlusZ);
        Follow();
        for (int32_t z = kWallZ - 700; z < kWallZ - gap; z += 10) {
            scene.Place(subject, 0, kNodeY, z);
            CAM_CompCameraPos();
        }
        scene.Place(subject, 0, kNodeY, kWallZ - gap);
    }
    void Follow()
    {
        CAM_PostEvent('+', reinterpret_cast<intptr_t>(subject), 0);
        CAM_CompCameraPos();
        ASSERT_EQ(CAM_Mode, CAM_FOLLOW);
    }
    // A node's position: 0 the root camera's, subject->node the subject's.
    static std::vector<int32_t> Pos(int32_t node)
    {
        int32_t p[3];
        Get_Obj_Pos(node, p);
        return {p[0], p[1], p[2]};
    }
    std::vector<int32_t> Root() const { return Pos(0); }
    std::vector<int32_t> Node() const { return Pos(subject->node); }
    // Where the root camera shows a point of the subject `above` its node (and `dx`, `dz` off it); false
    // behind the near plane.
    bool Screen(int32_t above, int32_t *x, int32_t *y, int32_t dx = 0, int32_t dz = 0) const
    {
        const std::vector<int32_t> n = Node();
        const double p[3] = {double(n[0]) + dx, double(n[1]) - above, double(n[2]) + dz};
        return kalder_test::RootCameraScreen(p, x, y);
    }
    // What every follow frame keeps: the camera inside the room, a body length from the node, the node
    // and, where asked, the whole body (head 290 above the node, feet 160 below) on screen.
    void ExpectSound(bool whole_body, const char *when)
    {
        SCOPED_TRACE(when);
        const std::vector<int32_t> c = Root(), n = Node();
        EXPECT_FALSE(CrossesDecor(n.data(), c.data())) << "camera at " << c[0] << ", " << c[1] << ", " << c[2];
        const double d = std::sqrt(std::pow(double(c[0]) - n[0], 2) + std::pow(double(c[1]) - n[1], 2) +
                                   std::pow(double(c[2]) - n[2], 2));
        EXPECT_GE(d, 440.0) << "a body length from the node";
        const int32_t parts[] = {0, 290, -160};
        for (int32_t i = 0; i < (whole_body ? 3 : 1); i++) {
            int32_t x = 0, y = 0;
            ASSERT_TRUE(Screen(parts[i], &x, &y)) << "the point " << parts[i] << " above the node in front";
            EXPECT_TRUE(x >= 0 && x < 640 && y >= 0 && y < 480)
                << "the point " << parts[i] << " above the node on screen, at " << x << ", " << y;
        }
    }
};

} // namespace

TEST_F(CameraAmongWalls, BackToAWallTheCameraStaysInsideAndRises)
{
    // 135 from the wall, facing away from it: the camera's place lies 1024 behind, beyond the wall.
    Put(0, kWallZ - 135, kFacesMinusZ);
    Follow();
    ExpectSound(false, "the snap");
    for (int32_t f = 0; f < 60; f++) {
        CAM_CompCameraPos();
        ExpectSound(false, "following");
    }
    EXPECT_LT(Root()[2], kWallZ - COL_CAMERA_MARGIN + 1);
    EXPECT_LT(Root()[1], kNodeY - 300) << "kept a body length away by rising over the subject";
    // Over the subject, the whole body shows, its shoulders (100 to each side, 30 before and behind the
    // node) from head to foot: a body length above the node, only the head and shoulders did, the rest
    // cut by the screen's lower edge.
    for (const int32_t above : {290, -160}) {
        for (const int32_t dx : {-100, 100}) {
            for (const int32_t dz : {-30, 30}) {
                int32_t x = 0, y = 0;
                ASSERT_TRUE(Screen(above, &x, &y, dx, dz)) << above << " above, " << dx << ", " << dz << " off the node";
                EXPECT_TRUE(x >= 0 && x < 640 && y >= 0 && y < 480)
                    << above << " above, " << dx << ", " << dz << " off the node on screen, at " << x << ", " << y;
            }
        }
    }
}

TEST_F(CameraAmongWalls, FacingAWallTheCameraComesCloserAndKeepsTheWholeBody)
{
    // Walking up to the wall and standing 60 from it: the aim, pushed out of the wall, falls back onto
    // the subject and close quarters pull the camera in.
    WalkToTheWall(60);
    for (int32_t f = 0; f < 60; f++) {
        CAM_CompCameraPos();
        ExpectSound(true, "standing at the wall");
    }
    EXPECT_EQ(CAM_Close, 1);
    const double behind = double(Node()[2]) - Root()[2];
    EXPECT_GT(behind, 400.0);
    EXPECT_LT(behind, 900.0) << "nearer than on open floor";
}

TEST_F(CameraAmongWalls, TheStanceByAWallKeepsTheSubjectAndRecovers)
{
    WalkToTheWall(80);
    subject->flags[4] |= ACTOR_F4_PITCH_STEERING;
    for (int32_t f = 0; f < 60; f++) {
        CAM_CompCameraPos();
        ExpectSound(false, "in the stance");
    }
    subject->flags[4] &= uint8_t(~ACTOR_F4_PITCH_STEERING);
    for (int32_t f = 0; f < 60; f++) {
        CAM_CompCameraPos();
        ExpectSound(true, "out of the stance");
    }
    // Away from the wall, the camera goes back to its open-floor place.
    for (int32_t z = kWallZ - 80; z > -1500; z -= 20) {
        scene.Place(subject, 0, kNodeY, z);
        CAM_CompCameraPos();
    }
    for (int32_t f = 0; f < 60; f++) {
        CAM_CompCameraPos();
    }
    EXPECT_EQ(CAM_Close, 0);
    EXPECT_NEAR(double(Node()[2]) - Root()[2], 1024.0, 8.0);
}

TEST_F(CameraAmongWalls, BehindALowWallTheCameraSettlesInsteadOfJumping)
{
    // Its place lies behind the wall's top: easing toward it from above, the camera passed over the top
    // for a few frames, then crossed it, was brought back in front, and went round again.
    Put(kLowWallX, kLowWallZ - 300, kFacesMinusZ);
    Follow();
    std::vector<int32_t> last = Root();
    double largest = 0;
    for (int32_t f = 0; f < 120; f++) {
        CAM_CompCameraPos();
        ExpectSound(false, "behind the low wall");
        const std::vector<int32_t> c = Root();
        if (f >= 20) {
            largest = std::max(largest, std::hypot(double(c[0]) - last[0], double(c[1]) - last[1], double(c[2]) - last[2]));
        }
        last = c;
    }
    EXPECT_LT(largest, 10.0) << "the camera still moves once settled, or jumps";
    EXPECT_LT(Root()[2], kLowWallZ) << "in front of the wall";
}

TEST_F(CameraAmongWalls, ATurnAboutSwingsRoundBehindTheSubject)
{
    const struct {
        const char *what;
        int32_t from, to;
    } turns[] = {
        {"a turn about", kFacesPlusZ, kFacesMinusZ},
        {"a turn about the other way", kFacesMinusZ, kFacesPlusZ},
        {"a turn by 150 degrees", 0, 1707},
    };
    for (const auto &t : turns) {
        SCOPED_TRACE(t.what);
        Put(0, -1500, t.from);
        Follow();
        subject->heading = t.to;
        const double h = (4096 - t.to) * 0.001533980787885596;
        for (int32_t f = 0; f < 30; f++) {
            CAM_CompCameraPos();
            const std::vector<int32_t> c = Root(), n = Node();
            const double dx = double(c[0]) - n[0], dz = double(c[2]) - n[2];
            const double across = std::hypot(dx, dz);
            // Easing straight toward its new place, the camera passed over the subject in the first frame.
            EXPECT_GT(across, 440.0) << "frame " << f << ": the camera keeps away from the subject";
            EXPECT_LT((dx * std::cos(h) + dz * std::sin(h)) / across, 0.1) << "frame " << f << ": never in front";
            ExpectSound(false, "swinging");
        }
        // Behind the subject's new facing.
        const std::vector<int32_t> c = Root(), n = Node();
        EXPECT_LT((c[0] - n[0]) * std::cos(h) + (c[2] - n[2]) * std::sin(h), -1000.0);
    }
}
