// The camera: its events and queue, the presets, the follow camera's placement, smoothing, close
// quarters, look control, sway and the scripted shots, seen through the root camera and the module state.
#include <cmath>
#include <vector>

#include "core/fconv.h"
#include "core/inp.h"
#include "core/opt.h"
#include "engine3d/maths.h"
#include "engine3d/view.h"
#include "tests/support/camera_pictures.h"
#include "tests/world/anim_fixture.h"
#include "world/cam.h"
#include "world/ctrl.h"
#include "world/prj.h"

using namespace anim_test;

namespace {

// Radians per unit of the 12-bit angles: 4096 units make the full turn of 6.2831853, so (4096 -
// heading) * kAngle turns a heading into the angle whose cosine and sine the cases compare with.
constexpr double kAngle = 0.001533980787885596;

// Fixture that stands this fixture's figure, as `actor`, at `at` and brings the camera module up
// anew for each case, with the preset that OPT_CameraPreset names (0, as TearDown leaves it).
struct Camera : Figure {
    // Put keeps this equal to the node's position, and the cases measure camera and aim offsets
    // from it; y grows downward, so a smaller y is higher.
    int32_t at[3] = {1000, 0, 2000}; // the subject's node

    void SetUp() override
    {
        Figure::SetUp();
        Start();
        Put(at);
        kalder_test::ResetCameraWorld();
        // The hero slot gets a fresh record with no coupled actor, since an event without an actor
        // falls back to the hero or to what it steers.
        ACTOR_InitRecord(&ACTOR_Slots[ACTOR_HERO]);
        ASSERT_EQ(CAM_Init(), 1);
        // Loaded after CAM_Init so that A to F and the aim divisor hold the selected row, with any
        // project override, before the first placement.
        CAM_LoadPreset();
    }
    void TearDown() override
    {
        // The follow camera's subject is this fixture's figure: a later case must not find it there.
        kalder_test::ResetCamera();
        // Cases write the preset index and the project record's camera fields; zeroing both, and
        // pointing PRJ_Current back at the zeroed record, keeps those overrides out of the next
        // case.
        OPT_CameraPreset = 0;
        PRJ_CurrentRecord = LevelRecord{};
        PRJ_Current = &PRJ_CurrentRecord;
        Figure::TearDown();
    }
    void Put(const int32_t *p)
    {
        // The point is copied into `at` before the node moves, so every expectation made relative
        // to `at` follows the move.
        for (int i = 0; i < 3; i++) {
            at[i] = p[i];
        }
        Set_Obj_Pos(actor.node, at);
    }
    // The follow camera snapped onto the subject, as the level load leaves it.
    void Follow(int32_t heading = 0)
    {
        // The heading is set before the event so that the snap placement already uses it.
        actor.heading = heading;
        // The '+' event with this actor's address is handled by the one update after it; the
        // assertion stops the case if the mode did not switch.
        CAM_PostEvent('+', reinterpret_cast<intptr_t>(&actor), 0);
        CAM_CompCameraPos();
        ASSERT_EQ(CAM_Mode, CAM_FOLLOW);
    }
    static std::vector<int32_t> Root()
    {
        std::vector<int32_t> p(3);
        // Object 0 is the root camera; its position is read back after updates.
        Get_Obj_Pos(0, p.data());
        return p;
    }
    // The third column of the root camera's matrix: the way it looks.
    static std::vector<int32_t> Looking()
    {
        int32_t m[9];
        // The nine entries are read as rows of three, so elements 2, 5 and 8 form the third
        // column.
        Get_Obj_Matrix(0, m);
        return {m[2], m[5], m[8]};
    }
    // Where the root camera shows a world point on a 640 x 480 screen; false when it lies behind.
    static bool Screen(const double *point, int32_t *x, int32_t *y)
    {
        // Fixing focal lengths and centre here gives the 640 x 480 projection whatever view an
        // earlier case left: a point straight ahead lands on (320, 240).
        OBJ_View.focal_x = 320;
        OBJ_View.focal_y = 320;
        OBJ_View.centre_x = 320;
        OBJ_View.centre_y = 240;
        int32_t m[9];
        Get_Obj_Matrix(0, m);
        const std::vector<int32_t> c = Root();
        const double d[3] = {point[0] - c[0], point[1] - c[1], point[2] - c[2]};
        int32_t view[3];
        // Each view coordinate is the dot product of the offset with one matrix column, which
        // turns the world offset into camera space; dividing by 32768 reads the matrix entries as
        // fixed point with 32768 as one.
        for (int col = 0; col < 3; col++) {
            view[col] = int32_t(std::lround((m[col] * d[0] + m[3 + col] * d[1] + m[6 + col] * d[2]) / 32768.0));
        }
        // A point at or behind the camera plane has no screen position, so the caller's
        // ASSERT_TRUE fails when the camera faces away from it.
        if (view[2] <= 0) {
            return false;
        }
        Project_Point(view, x, y);
        return true;
    }
    static std::vector<int32_t> Unit(const int32_t *from, const int32_t *to)
    {
        int32_t d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]}, u[3];
        // Vec_Normalise's fixed-point result is compared whole with Looking(), so both sides carry
        // the same scaling.
        Vec_Normalise(d, u);
        return {u[0], u[1], u[2]};
    }
};

} // namespace

TEST_F(Camera, EachEventStartsItsModeWithItsArguments)
{
    // A second actor on a clone of the figure, placed away from `at`, so that each mode's subject
    // can be told apart from `actor`.
    ActorRecord other;
    ACTOR_InitRecord(&other);
    other.node = Clone_Obj(figure);
    const int32_t there[3] = {-500, -100, 300};
    Set_Obj_Pos(other.node, there);
    // The records outlive their events, as the game's posters keep them; each run fills them anew (the
    // case rewrites one).
    static CAM_FixedRecord fixed;
    static CAM_ShotRecord shot;
    static CAM_ObjectRecord on;
    // Every field holds a distinct value, so each check below picks out which field of which
    // record the mode took.
    fixed = {{1, 2, 3}, {4, 5, 6}, 30};
    shot = {{7, 8, 9}, nullptr, 40};
    on = {nullptr, {10, 11, 12}, 50};
    shot.subject = &other;
    on.object = &other;

    Follow();
    CAM_PostEvent(',', reinterpret_cast<intptr_t>(&fixed), 0);
    CAM_CompCameraPos();
    EXPECT_EQ(CAM_Mode, CAM_FIXED);
    EXPECT_EQ(Root(), (std::vector<int32_t>{1, 2, 3})) << "the fixed camera is set at once";
    EXPECT_EQ(CAM_Fixed.aim[2], 6);
    EXPECT_EQ(CAM_Fixed.timer, 30.0f);

    fixed.camera[0] = 99; // the poster may rewrite its record
    // CAM_Fixed still holds 1 after the record changed, so the event took the record's contents
    // when it ran.
    EXPECT_EQ(CAM_Fixed.camera[0], 1);

    CAM_PostEvent('-', reinterpret_cast<intptr_t>(&shot), 0);
    CAM_CompCameraPos();
    EXPECT_EQ(CAM_Mode, CAM_SHOT);
    EXPECT_EQ(CAM_Shot.camera[1], 8);
    EXPECT_EQ(CAM_Shot.first, &other);
    EXPECT_EQ(CAM_Shot.timer, 40.0f);

    // The pair event carries both actors in its two arguments and needs no record; its timer is 90
    // whatever the arguments.
    CAM_PostEvent('.', reinterpret_cast<intptr_t>(&other), reinterpret_cast<intptr_t>(&actor));
    CAM_CompCameraPos();
    EXPECT_EQ(CAM_Mode, CAM_OBJECT_PAIR);
    EXPECT_EQ(CAM_Pair.first, &other);
    EXPECT_EQ(CAM_Pair.second, &actor);
    EXPECT_EQ(CAM_Pair.timer, 90.0f);

    CAM_PostEvent('/', reinterpret_cast<intptr_t>(&on), 0);
    CAM_CompCameraPos();
    EXPECT_EQ(CAM_Mode, CAM_ON_OBJECT);
    EXPECT_EQ(CAM_OnObject.first, &other);
    EXPECT_EQ(CAM_OnObject.aim[1], 11);
    EXPECT_EQ(CAM_OnObject.timer, 50.0f);

    CAM_PostEvent('0', reinterpret_cast<intptr_t>(&other), 0);
    CAM_CompCameraPos();
    EXPECT_EQ(CAM_Mode, CAM_OVERHEAD);
    EXPECT_EQ(CAM_Overhead.subject, &other);

    CAM_PostEvent('1', reinterpret_cast<intptr_t>(&other), 0);
    CAM_CompCameraPos();
    EXPECT_EQ(CAM_Mode, CAM_FREE_FLY);
    // Free fly begins 300 before the subject along x, at its y and z: -500 - 300 = -800, with
    // speed 1024.
    EXPECT_EQ(CAM_FreeFly.position[0], -800);
    EXPECT_EQ(CAM_FreeFly.position[1], -100);
    EXPECT_EQ(CAM_FreeFly.position[2], 300);
    EXPECT_EQ(CAM_FreeFly.speed, 1024);

    // Returning to follow with `other` also records it as CAM_LastSubject, the subject a finished
    // timer goes back to.
    CAM_PostEvent('+', reinterpret_cast<intptr_t>(&other), 0);
    CAM_CompCameraPos();
    EXPECT_EQ(CAM_Mode, CAM_FOLLOW);
    EXPECT_EQ(CAM_Follow.subject, &other);
    EXPECT_EQ(CAM_LastSubject, &other);
    Delete_Obj(other.node);
}

TEST_F(Camera, EventsOfOneFrameRunInOrderWithoutAnUpdate)
{
    Follow();
    const std::vector<int32_t> before = Root();
    // The subject moves to the origin, so any placement made in this frame would move the root
    // camera away from `before`.
    Put(std::vector<int32_t>{0, 0, 0}.data());
    CAM_EnableLook();
    CAM_EnableCollision();
    // Overhead then free fly: the mode ends as free fly only if both run, in order, within the one
    // update; look and collision were enabled first, and finding both 0 shows the events cleared
    // them.
    CAM_PostEvent('0', 0, 0);
    CAM_PostEvent('1', 0, 0);
    CAM_CompCameraPos();
    EXPECT_EQ(CAM_Mode, CAM_FREE_FLY) << "overhead, then free fly";
    EXPECT_EQ(CAM_ManualLook, 0);
    EXPECT_EQ(CAM_Collision, 0);
    EXPECT_EQ(Root(), before) << "no update in a frame with events";
}

TEST_F(Camera, QueueHoldsTenEventsAndTogglesGoBack)
{
    Follow();
    // Eleven toggles: ten make an even count that ends back on follow, so finding follow shows the
    // eleventh was dropped rather than run.
    for (int i = 0; i < 11; i++) {
        CAM_PostEvent('0', reinterpret_cast<intptr_t>(&actor), 0);
    }
    CAM_CompCameraPos();
    EXPECT_EQ(CAM_Mode, CAM_FOLLOW) << "ten toggles ran, the eleventh was dropped";

    // Each of '0' and '1', posted twice for the current subject, leaves follow on the first post
    // and returns to it on the second.
    for (int code : {'0', '1'}) {
        CAM_PostEvent(code, reinterpret_cast<intptr_t>(&actor), 0);
        CAM_CompCameraPos();
        EXPECT_NE(CAM_Mode, CAM_FOLLOW);
        CAM_PostEvent(code, reinterpret_cast<intptr_t>(&actor), 0);
        CAM_CompCameraPos();
        EXPECT_EQ(CAM_Mode, CAM_FOLLOW) << char(code);
    }
}

TEST_F(Camera, UnknownEventStops)
{
    for (int code : {'2', '*'}) {
        SCOPED_TRACE(char(code));
        CAM_PostEvent(code, 0, 0);
        // The test platform reports the stop as a test::ExitCalled carrying the exit code, after a
        // message box with the error text.
        try {
            CAM_CompCameraPos();
            FAIL() << "no stop";
        } catch (const test::ExitCalled &exit) {
            EXPECT_EQ(exit.code, 999);
        }
        ASSERT_FALSE(test::MessageBoxes().empty());
        EXPECT_EQ(test::MessageBoxes().back().text, "Kalder Internal Error : unknown event in CAM_CompCameraPos");
        // The camera is initialised again after each stop so the next code starts from CAM_Init's
        // state.
        ASSERT_EQ(CAM_Init(), 1);
    }
}

TEST_F(Camera, NoActorMeansTheHeroOrWhatItSteers)
{
    ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
    // The hero slot takes this figure's node, so the hero has a position to follow.
    hero.node = actor.node;
    CAM_PostEvent('+', 0, 0);
    CAM_CompCameraPos();
    EXPECT_EQ(CAM_Follow.subject, &hero);

    // Once the hero steers `actor` through `coupled`, an event without an actor follows that actor
    // instead of the hero.
    hero.coupled = &actor;
    CAM_PostEvent('+', 0, 0);
    CAM_CompCameraPos();
    EXPECT_EQ(CAM_Follow.subject, &actor);

    // A timer running out returns to the last subject.
    static CAM_FixedRecord fixed = {{0, 0, 0}, {0, 0, 1}, 0};
    hero.coupled = nullptr;
    CAM_PostEvent(',', reinterpret_cast<intptr_t>(&fixed), 0);
    CAM_CompCameraPos();
    CAM_CompCameraPos();
    CAM_CompCameraPos();
    EXPECT_EQ(CAM_Mode, CAM_FOLLOW);
    EXPECT_EQ(CAM_Follow.subject, &actor);

    // A record of nothing starts nothing.
    CAM_PostEvent(',', 0, 0);
    CAM_PostEvent('-', 0, 0);
    CAM_PostEvent('/', 0, 0);
    CAM_CompCameraPos();
    EXPECT_EQ(CAM_Mode, CAM_FOLLOW);
}

TEST_F(Camera, PresetsAndProjectOverrides)
{
    // Each preset row holds seven words in the order A, B, C, D, E, F, aim divisor, and the load
    // copies the selected row into those globals.
    for (int32_t index = 0; index < CAM_PRESET_COUNT; index++) {
        OPT_CameraPreset = index;
        CAM_LoadPreset();
        const int32_t *row = CAM_Presets[index];
        EXPECT_EQ((std::vector<int32_t>{CAM_A, CAM_B, CAM_C, CAM_D, CAM_E, CAM_F, CAM_AimDivisor}),
                  (std::vector<int32_t>(row, row + 7)))
            << index;
        EXPECT_EQ(CAM_FixedHeading, index == 5 ? 1 : 0) << "only a word of 1 fixes the heading";
    }
    OPT_CameraPreset = 9;
    CAM_LoadPreset();
    EXPECT_EQ(CAM_C, 528) << "an index past the table reads preset 0";
    EXPECT_EQ(CAM_FixedHeading, 0);

    OPT_CameraPreset = 0;
    // Fields 0 to 5 are the project's camera_preset words for A to F and field 6 its
    // camera_distance, read as the aim divisor; a 7 in one of them replaces only that value, and
    // the zeroed fields leave preset 0's row as it is.
    for (int field = 0; field < 7; field++) {
        SCOPED_TRACE(field);
        PRJ_CurrentRecord = LevelRecord{};
        if (field < 6) {
            PRJ_Current->camera_preset[field] = 7;
        } else {
            PRJ_Current->camera_distance = 7;
        }
        CAM_LoadPreset();
        const int32_t got[7] = {CAM_A, CAM_B, CAM_C, CAM_D, CAM_E, CAM_F, CAM_AimDivisor};
        for (int i = 0; i < 7; i++) {
            EXPECT_EQ(got[i], i == field ? 7 : CAM_Presets[0][i]) << i;
        }
    }
    // camera_distance is still 7 from the loop's last round, yet preset 1 keeps its own divisor of
    // 4.
    OPT_CameraPreset = 1;
    CAM_LoadPreset();
    EXPECT_EQ(CAM_AimDivisor, 4) << "only preset 0 takes the project's values";
}

// The subject faces (cos h, sin h) with h = (4096 - heading) in 12-bit units, as its bearings and its
// launches take it: the camera stands |F| above its node and behind it, the aim point ahead of it.
TEST_F(Camera, SnapPlacesAboveAndBehindTheSubjectByHeading)
{
    // Offsets at preset 0 (A 1024, C 528), scaled by A/1024 and C/528 for the other presets.
    // Heading 300: h = 3796 × kAngle ≈ 5.823, facing ≈ (0.896, -0.445), so the camera sits at
    // -1024 × facing ≈ (-917, 455) and the aim at 528 × facing ≈ (473, -234).
    const struct {
        int32_t heading;
        int32_t camera[2];
        int32_t aim[2];
    } cases[] = {
        {0, {-1024, 0}, {528, 0}},
        {1024, {0, 1024}, {0, -528}},
        {2048, {1024, 0}, {-528, 0}},
        {3072, {0, -1024}, {0, 528}},
        {300, {-917, 455}, {473, -234}},
    };
    for (int32_t preset : {0, 3, 4}) {
        OPT_CameraPreset = preset;
        CAM_LoadPreset();
        const double scale_camera = CAM_A / 1024.0, scale_aim = CAM_C / 528.0;
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << "preset " << preset << ", heading " << c.heading);
            Follow(c.heading);
            EXPECT_EQ(CAM_Follow.camera[1] - at[1], CAM_F) << "|F| above the node";
            EXPECT_EQ(CAM_Follow.aim[1], at[1]) << "the aim at the node's height";
            EXPECT_NEAR(CAM_Follow.camera[0] - at[0], c.camera[0] * scale_camera, 2.0);
            EXPECT_NEAR(CAM_Follow.camera[2] - at[2], c.camera[1] * scale_camera, 2.0);
            EXPECT_NEAR(CAM_Follow.aim[0] - at[0], c.aim[0] * scale_aim, 2.0);
            EXPECT_NEAR(CAM_Follow.aim[2] - at[2], c.aim[1] * scale_aim, 2.0);
            const double h = (4096 - c.heading) * kAngle, facing[2] = {std::cos(h), std::sin(h)};
            // Projections onto the facing check the signs apart from the table: the camera lies
            // against the facing, the aim along it.
            const double behind = (CAM_Follow.camera[0] - at[0]) * facing[0] + (CAM_Follow.camera[2] - at[2]) * facing[1];
            const double ahead = (CAM_Follow.aim[0] - at[0]) * facing[0] + (CAM_Follow.aim[2] - at[2]) * facing[1];
            EXPECT_LT(behind, 0.0) << "the camera behind the subject";
            EXPECT_GT(ahead, 0.0) << "the aim ahead of it";
            // After the snap the root camera stands exactly on the follow camera's computed point.
            EXPECT_EQ(Root(), (std::vector<int32_t>(CAM_Follow.camera, CAM_Follow.camera + 3)));
        }
    }
    OPT_CameraPreset = 0;
}

TEST_F(Camera, SubjectLiesOnTheCentreColumn)
{
    for (int32_t heading : {0, 1024, 2048, 3072, 300}) {
        SCOPED_TRACE(heading);
        Follow(heading);
        // One update after the snap; the node must then land within a pixel of column 320 at every
        // heading.
        CAM_CompCameraPos();
        const double node[3] = {double(at[0]), double(at[1]), double(at[2])};
        int32_t x, y;
        ASSERT_TRUE(Screen(node, &x, &y)) << "in front of the camera";
        EXPECT_NEAR(x, 320, 1);
    }
}

// On a flat floor 160 below the subject's node (the demo hero's pelvis over its floor), every preset
// and every stance keeps the camera above the floor, and shows the floor under the subject's feet and
// before it in the lower part of the screen.
TEST_F(Camera, EveryPresetAndStanceFilmsTheFloorFromAbove)
{
    // y grows downward, so the floor at +160 lies below the node.
    const double floor = at[1] + 160.0;
    const struct {
        const char *what;
        int32_t anim;
        uint8_t flags4, coll0;
    } stances[] = {
        {"walking", 4, 0, 0},
        {"fight stance (pitch steering)", 0, ACTOR_F4_PITCH_STEERING, 0},
        {"animation 46", 46, 0, 0},
        {"animation 25 with contact A", 25, 0, ACTOR_C0_CONTACT_A},
        {"animation 41 with contact A", 41, 0, ACTOR_C0_CONTACT_A},
        {"animation 42 with contact A", 42, 0, ACTOR_C0_CONTACT_A},
    };
    for (int32_t preset = 0; preset < CAM_PRESET_COUNT; preset++) {
        for (const auto &stance : stances) {
            SCOPED_TRACE(testing::Message() << "preset " << preset << ", " << stance.what);
            OPT_CameraPreset = preset;
            CAM_LoadPreset();
            // Physics mode 1 is the ground mode; each stance then sets its animation, pitch
            // steering and contact A before the snap.
            actor.physics_mode = 1;
            actor.current_anim = stance.anim;
            actor.flags[4] = stance.flags4;
            actor.coll_flags[0] = stance.coll0;
            actor.pitch = 0;
            Follow(300);
            // Thirty updates let the smoothing and close quarters settle before the view is
            // measured.
            for (int frame = 0; frame < 30; frame++) {
                CAM_CompCameraPos();
            }
            EXPECT_LT(Root()[1], at[1]) << "above the subject's node";
            // The floor a little ahead of the subject lies in the lower half of the screen.
            const double h = (4096 - 300) * kAngle;
            const double spot[3] = {at[0] + std::cos(h) * 300, floor, at[2] + std::sin(h) * 300};
            int32_t x, y;
            ASSERT_TRUE(Screen(spot, &x, &y)) << "the floor ahead lies before the camera";
            EXPECT_GT(y, 240);
            EXPECT_LT(y, 480);
            EXPECT_GE(x, 0);
            EXPECT_LT(x, 640);
            // The middle of the bottom row looks down onto the floor near the subject.
            int32_t m[9];
            Get_Obj_Matrix(0, m);
            // The ray through the middle of the bottom pixel row 479: 239 below the centre row 240
            // over the focal length 320, at camera depth 1.
            const double ray[3] = {0.0, 239.0 / 320.0, 1.0};
            double world[3];
            // Multiplying by the matrix's rows turns the camera-space ray into world space, the
            // reverse of Screen's column products.
            for (int row = 0; row < 3; row++) {
                world[row] = m[row * 3] * ray[0] + m[row * 3 + 1] * ray[1] + m[row * 3 + 2] * ray[2];
            }
            ASSERT_GT(world[1], 0.0) << "the bottom row looks downward";
            const std::vector<int32_t> c = Root();
            // t is where the ray reaches the floor's height; the point it meets there must lie
            // within 2000 of the node horizontally.
            const double t = (floor - c[1]) / world[1];
            EXPECT_LT(std::hypot(c[0] + t * world[0] - at[0], c[2] + t * world[2] - at[2]), 2000.0);
        }
    }
    OPT_CameraPreset = 0;
}

TEST_F(Camera, CameraHalvesItsWayAndHoldsStillAgainstJitter)
{
    Follow();
    const int32_t target = CAM_Follow.camera[0];
    // Pushed 1024 off its target along x after the snap, the camera halves the distance each
    // update: 1024, 512, down to 16, then 8.
    CAM_Follow.camera[0] += 1024;
    std::vector<int32_t> distances;
    for (int i = 0; i < 9; i++) {
        CAM_CompCameraPos();
        distances.push_back(CAM_Follow.camera[0] - target);
    }
    // At 8 the next step would be 4, and the camera holds still rather than take it, so it rests 8
    // off its target.
    EXPECT_EQ(distances, (std::vector<int32_t>{512, 256, 128, 64, 32, 16, 8, 8, 8}));
}

TEST_F(Camera, CloseQuartersPullsIn)
{
    // From the table: with aim distance d under 528, A = 1024 × d / 528 (400 gives 776, 300 gives
    // 582), but not below 450; the aim drops 80 + (528 - d) × 1.2 below the node (400 gives 80 +
    // 154), with d taken no lower than 105.6; the divisor falls 4, 2, 1.
    const struct {
        const char *what;
        int32_t d;
        int32_t a, b, g;
        int32_t height;
    } cases[] = {
        {"d 400: A and B scale", 400, 776, 588, 4, 80 + 154},
        {"d 300: divisor 2, B stops at a body length", 300, 582, 450, 2, round_i32(80 + 228 * 1.2)},
        {"d 200: divisor 1, A and B at a body length", 200, 450, 450, 1, round_i32(80 + 328 * 1.2)},
        {"d 100: taken as 105.6 for the height", 100, 450, 450, 1, round_i32(80 + (528 - 105.6) * 1.2)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Follow();
        // Only the aim's horizontal distance from the node sets d: the aim is put d along x, at
        // the node's z.
        CAM_Follow.aim[0] = at[0] + c.d;
        CAM_Follow.aim[2] = at[2];
        CAM_NearAdjust();
        EXPECT_EQ(CAM_Close, 1);
        EXPECT_EQ(CAM_A, c.a);
        EXPECT_EQ(CAM_B, c.b);
        EXPECT_EQ(CAM_AimDivisor, c.g);
        EXPECT_EQ(CAM_Follow.aim[1], at[1] + c.height) << "the nearer, the lower the aim below the node";
        actor.flags[4] |= ACTOR_F4_PITCH_STEERING;
        CAM_NearAdjust();
        EXPECT_EQ(CAM_Follow.aim[1], at[1] + c.height + 80) << "a pitch-steering subject: 80 lower still";
        actor.flags[4] = 0;
    }

    // Subjects for which close quarters leave the shot alone even with the aim only 200 away:
    // swimming, look control on, and animations 25, 41 and 42.
    const struct {
        const char *what;
        int32_t physics_mode, anim;
        bool look;
    } none[] = {
        {"swimming", 2, 0, false}, {"look control", 1, 0, true}, {"anim 25", 1, 25, false},
        {"anim 41", 1, 41, false}, {"anim 42", 1, 42, false},
    };
    for (const auto &c : none) {
        SCOPED_TRACE(c.what);
        Follow();
        actor.physics_mode = c.physics_mode;
        actor.current_anim = c.anim;
        CAM_Follow.aim[0] = at[0] + 200;
        CAM_Follow.aim[2] = at[2];
        CAM_ManualLook = c.look ? 1 : 0;
        CAM_NearAdjust();
        EXPECT_EQ(CAM_Close, 0);
        EXPECT_EQ(CAM_A, 1024);
        // Physics mode and animation go back to ground and 0 so the next Follow starts from the
        // plain ground subject.
        actor.physics_mode = 1;
        actor.current_anim = 0;
    }

    // Look control ends with the placement, so close quarters apply while the player looks around.
    Follow();
    CAM_Follow.aim[0] = at[0] + 200;
    CAM_Follow.aim[2] = at[2];
    CAM_EnableLook();
    CAM_CompCameraPos();
    EXPECT_EQ(CAM_ManualLook, 0);
    EXPECT_EQ(CAM_Close, 1) << "close quarters while looking around";
}

TEST_F(Camera, AimHeightLeadsBySpeedWithinBounds)
{
    // Snap placements: the subject's height is at[1] = 0.
    const struct {
        const char *what;
        int32_t e, f, speed;
        bool look;
        int32_t aim;
    } cases[] = {
        {"E = F, still", -80, -80, 0, false, 0},
        {"E = F, fast", -80, -80, 30, false, 0},
        {"E = F, fast, look on", -80, -80, 30, true, 0},
        {"speed raises the aim, look on", -80, -200, 30, true, -3},
        {"the same, still", -80, -200, 0, true, 0},
        {"look off, within the bounds", -80, -200, 30, false, -3},
        {"look off: held at the bound", -80, -200, 2000, false, -120},
        {"look on: not held", -80, -200, 2000, true, -200},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Written through the project record, which preset 0 takes as overrides; TearDown clears
        // them.
        PRJ_Current->camera_preset[4] = c.e;
        PRJ_Current->camera_preset[5] = c.f;
        CAM_LoadPreset();
        actor.motion_vector[0] = c.speed;
        CAM_Mode = CAM_FOLLOW;
        CAM_Follow.subject = &actor;
        CAM_ManualLook = c.look ? 1 : 0;
        // The placement is computed directly, without an event; the speed it records is
        // motion_vector[0].
        CAM_FollowSelect(true);
        EXPECT_EQ(CAM_Follow.speed, c.speed);
        EXPECT_EQ(CAM_Follow.aim[1], c.aim);
        EXPECT_EQ(CAM_Follow.camera[1], c.f) << "|F| above the node";
        if (!c.look) {
            EXPECT_GE(CAM_Follow.aim[1], CAM_Follow.camera[1] - c.e) << "at most |E| below the camera";
            EXPECT_LE(CAM_Follow.aim[1], CAM_Follow.camera[1] - c.f) << "at least |F| below it";
        }
    }
}

TEST_F(Camera, KeepCameraHeightHoldsCameraAndNearbyAim)
{
    Follow();
    // With this flag the camera's height stays where it stood while the subject rises 400.
    actor.coll_flags[0] |= ACTOR_C0_KEEP_CAMERA;
    const int32_t camera_y = CAM_Follow.camera[1], aim_y = CAM_Follow.aim[1];
    // The reference height is the aim's height before the move; an aim within 300 of it is held
    // there.
    actor.reference_height = aim_y;
    const int32_t up[3] = {at[0], at[1] - 400, at[2]};
    Put(up);
    CAM_EnableLook(); // no bounds around the held camera height
    CAM_CompCameraPos();
    EXPECT_EQ(CAM_Follow.camera[1], camera_y);
    EXPECT_EQ(CAM_Follow.aim[1], aim_y) << "within 300 of the reference height";

    actor.reference_height = aim_y - 1000;
    CAM_EnableLook();
    CAM_CompCameraPos();
    EXPECT_EQ(CAM_Follow.camera[1], camera_y);
    EXPECT_NE(CAM_Follow.aim[1], aim_y) << "far above the reference height";
}

TEST_F(Camera, LookControlTurnsWithinItsStops)
{
    // step is 3 degrees in radians (π/180 × 3), the turn per frame; quarter is 2π/8, an eighth of
    // a full turn.
    const double step = 0.01745329251994278 * 3.0;
    const double quarter = 6.2831853071794 / 8;
    const struct {
        int32_t control;
        float *offset;
        double low, high; // where it stops
    } cases[] = {
        {CTRL_DOWN, &CAM_LookOffset, -1.5446163, -1.5446163},
        {CTRL_UP, &CAM_LookOffset, quarter, quarter},
        {CTRL_LEFT, &CAM_TurnOffset, -quarter - step, -quarter},
        {CTRL_RIGHT, &CAM_TurnOffset, quarter, quarter + step},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.control);
        Follow();
        CTRL_Controls[c.control] = CTRL_HELD;
        std::vector<float> offsets;
        for (int frame = 1; frame <= 60; frame++) {
            // Look control is enabled before every update because it ends with each placement.
            CAM_EnableLook();
            CAM_CompCameraPos();
            offsets.push_back(*c.offset);
        }
        EXPECT_GE(offsets.back(), c.low - 1e-6);
        EXPECT_LE(offsets.back(), c.high + 1e-6);
        EXPECT_EQ(offsets[29], offsets.back()) << "stopped by the 30th frame";
        EXPECT_NEAR(offsets[0], c.low < 0 ? -step : step, 1e-6);
        CTRL_Controls[c.control] = 0;
        CAM_CompCameraPos();
        EXPECT_EQ(*c.offset, 0.0f) << "a frame without look control";
        // Down takes 29 steps of 3° (87°, about 1.518) before frame 30 clamps it at 1.5446163, so
        // frames 29 and 30 differ.
        if (c.control == CTRL_DOWN) {
            EXPECT_NE(offsets[28], offsets[29]) << "down stops at the 30th frame, not before";
        }
    }

    // With the editor active, look control is enabled and Down held, yet the offset stays 0.
    EDT_Active = 1;
    CTRL_Controls[CTRL_DOWN] = CTRL_HELD;
    CAM_EnableLook();
    CAM_CompCameraPos();
    EXPECT_EQ(CAM_LookOffset, 0.0f) << "the editor keeps them 0";
}

// Down raises the camera on its arc and lowers the point it looks at by the look-down scale, for as long
// as it is held; the offset itself stays where the key left it.
TEST_F(Camera, LookingDownLowersTheViewWhileTheKeyIsHeld)
{
    Follow();
    CTRL_Controls[CTRL_DOWN] = CTRL_HELD;
    for (int frame = 1; frame <= 30; frame++) {
        CAM_EnableLook();
        CAM_CompCameraPos();
    }
    ASSERT_NEAR(CAM_LookOffset, -1.5446163, 1e-6);
    const int32_t lowered = 145; // the look-down scale at the stop
    // The camera sits on an arc of 1024 about a point 80 above the node: sin(-1.5446) × 1024 ≈
    // -1023, plus the 145 while Down is held, puts it about 958 above the node.
    EXPECT_NEAR(CAM_Follow.camera[1], at[1] - 80 + lowered + round_i32(std::sin(-1.5446163) * 1024), 5);
    EXPECT_LT(CAM_Follow.camera[1], at[1] - 900) << "the camera high above the subject";
    EXPECT_GT(CAM_Follow.aim[1], at[1] + lowered / 2) << "the aim on its way below the node";

    CTRL_Controls[CTRL_DOWN] = 0;
    // Sixty frames with look enabled and Down released: the offset keeps its value and only the
    // 145 drops out of the camera's height.
    for (int frame = 1; frame <= 60; frame++) {
        CAM_EnableLook();
        CAM_CompCameraPos();
    }
    EXPECT_NEAR(CAM_LookOffset, -1.5446163, 1e-6) << "released, the offset stays";
    EXPECT_NEAR(CAM_Follow.camera[1], at[1] - 80 + round_i32(std::sin(-1.5446163) * 1024), 5);
    // The aim's height eases by an eighth a frame and stops once a step is within the stillness threshold.
    EXPECT_NEAR(CAM_Follow.aim[1], at[1], 36) << "released, the aim goes back to the node's height";
}

TEST_F(Camera, PhysicsModesWidenTheShot)
{
    // Per mode, the camera and aim distances and how far the aim sits below the node: pitch
    // steering adds 150 to both, animation 46 and climbing 300, swimming and airborne 100, while
    // hanging puts the camera at distance 0.
    const struct {
        const char *what;
        int32_t physics_mode, anim;
        uint8_t flags4, coll0, coll1;
        uint32_t camera, aim;
        int32_t aim_height; // y grows downward: less is higher
    } cases[] = {
        {"ground", 1, 0, 0, 0, 0, 1024, 528, 0},
        {"pitch steering", 1, 0, ACTOR_F4_PITCH_STEERING, 0, 0, 1174, 678, 40},
        {"animation 46", 1, 46, 0, 0, 0, 1324, 828, 50},
        {"swimming", 2, 0, 0, 0, 0, 1124, 628, 30},
        {"airborne", 3, 0, 0, 0, 0, 1124, 628, 30},
        {"hanging: contact A and B in animation 25", 1, 25, 0, ACTOR_C0_CONTACT_A, ACTOR_C1_CONTACT_B, 0, 528, 50},
        {"climbing: contact A in animation 41", 1, 41, 0, ACTOR_C0_CONTACT_A, 0, 1324, 828, 50},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        actor.physics_mode = c.physics_mode;
        actor.current_anim = c.anim;
        actor.flags[4] = c.flags4;
        actor.coll_flags[0] = c.coll0;
        actor.coll_flags[1] = c.coll1;
        // A nonzero pitch shows that the placement gives the subject its pitch back as it found
        // it.
        actor.pitch = 100;
        CAM_Mode = CAM_FOLLOW;
        CAM_Follow.subject = &actor;
        CAM_ManualLook = 1; // no height clamp
        CAM_FollowSelect(true);
        EXPECT_EQ(CAM_Follow.camera_distance, c.camera);
        EXPECT_EQ(CAM_Follow.aim_distance, c.aim);
        EXPECT_EQ(CAM_Follow.aim[1] - at[1], c.aim_height);
        EXPECT_EQ(actor.pitch, 100) << "the pitch is restored";
    }

    // Pitch steering places from the pitch turned by -128: above the subject.
    actor.physics_mode = 1;
    actor.current_anim = 0;
    actor.flags[4] = ACTOR_F4_PITCH_STEERING;
    actor.coll_flags[0] = actor.coll_flags[1] = 0;
    actor.pitch = 0;
    CAM_FollowSelect(true);
    // Pitch 0 turned by -128 is angle 3968: its sine ≈ -0.195, times 1174 ≈ -229, so the camera
    // stands about 229 above the point 80 over the node.
    EXPECT_EQ(CAM_Follow.camera[1] - (at[1] - 80), round_i32(std::sin((4096 - 128) * kAngle) * 1174));
    EXPECT_LT(CAM_Follow.camera[1], at[1] - 80 - 200);
    EXPECT_EQ(actor.pitch, 0);
}

TEST_F(Camera, PitchedPlacementLeavesTheVertical)
{
    // Airborne, distance 1124: pitches near a quarter turn (1024) or three quarters (3072) place
    // at 80° (1.396263) or 100° (1.745329), and at 260° or 280°, by the side of the vertical they
    // lie on; 920 and 1023 both give 80°, 1025 gives 100°.
    const struct {
        int32_t pitch;
        double elevation;
    } cases[] = {
        {920, 1.396263}, {1023, 1.396263}, {1025, 1.745329}, {1130, 1.745329},
        {2970, 4.537856}, {3071, 4.537856}, {3073, 4.886922}, {3180, 4.886922},
    };
    actor.physics_mode = 3;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pitch);
        actor.pitch = c.pitch;
        CAM_Mode = CAM_FOLLOW;
        CAM_Follow.subject = &actor;
        CAM_FollowSelect(true);
        EXPECT_EQ(CAM_Follow.camera[1] - (at[1] - 80), round_i32(std::sin(c.elevation) * 1124));
        // The horizontal offset is -|cos| × 1124 on both sides of the vertical, so the camera
        // stays behind along -x.
        EXPECT_EQ(CAM_Follow.camera[0] - at[0], -round_i32(std::fabs(std::cos(c.elevation)) * 1124)) << "behind";
    }
}

TEST_F(Camera, SwayRollsWithTheSubject)
{
    Follow();
    actor.tilt = 200;
    CAM_CompCameraPos();
    EXPECT_EQ(CAM_Roll, 0) << "a ground subject without pitch steering";

    const struct {
        const char *what;
        int32_t tilt;
        uint8_t flags4;
        double factor;
        std::vector<int32_t> rolls;
        int32_t settles; // the target roll
    } cases[] = {
        {"airborne", 200, 0, 1.0, {45, 79, 104, 123}, 182},
        {"pitch steering halves the target", 200, ACTOR_F4_PITCH_STEERING, 1.0, {22, 39, 52, 61}, 91},
        {"factor 2 halves it too", 200, 0, 2.0, {22, 39, 52, 61}, 91},
        {"leaning the other way", -200, 0, 1.0, {4096 - 46, 4096 - 80, 4096 - 106, 4096 - 125}, -182},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        actor.physics_mode = 3;
        actor.tilt = c.tilt;
        actor.flags[4] = c.flags4;
        GAME_TimeFactor = c.factor;
        Follow();
        // The roll is cleared after the snap so each sequence starts from 0.
        CAM_Roll = 0;
        std::vector<int32_t> rolls;
        for (size_t i = 0; i < c.rolls.size(); i++) {
            CAM_CompCameraPos();
            rolls.push_back(CAM_Roll);
        }
        EXPECT_EQ(rolls, c.rolls);
        for (int i = 0; i < 60; i++) {
            CAM_CompCameraPos();
        }
        // Rolls above 2047 are read as negative to compare with the signed target.
        const int32_t roll = CAM_Roll > 2047 ? CAM_Roll - 4096 : CAM_Roll;
        EXPECT_NEAR(roll, c.settles, 3) << "settles";
    }

    GAME_TimeFactor = 1.0;
    actor.physics_mode = 2;
    actor.flags[4] = 0;
    Follow();
    // Swimming advances phase 0 by 0.02 and phase 1 by 0.05 per update; phase 1 at 3.12 reaches
    // 3.17, past pi, and wraps down by 2π.
    CAM_SwayPhase[0] = 0;
    CAM_SwayPhase[1] = 3.12f;
    CAM_CompCameraPos();
    EXPECT_NEAR(CAM_SwayPhase[0], 0.02, 1e-6);
    EXPECT_NEAR(CAM_SwayPhase[1], 3.17 - 6.2831853071794, 1e-5) << "wraps past pi";

    // Swimming bobs the aim point; the view takes its direction from before the bob.
    CAM_SwayPhase[0] = 0;
    CAM_SwayPhase[1] = 1.0f;
    const int32_t camera[3] = {0, 0, 0};
    int32_t aim[3] = {0, 0, 1000};
    CAM_SwayFollow(camera, aim);
    // The bob takes phase 1 after its 0.05 step: sin(1.05) × 16 ≈ 13.9, rounded to 14 and added to
    // every coordinate of the aim.
    const int32_t bob = round_i32(std::sin(1.05f) * 16);
    ASSERT_NE(bob, 0);
    EXPECT_EQ(std::vector<int32_t>(aim, aim + 3), (std::vector<int32_t>{bob, bob, 1000 + bob}));
    const int32_t before[3] = {0, 0, 1000};
    // The view direction equals the unit vector to the aim before the bob, (0, 0, 1000).
    EXPECT_EQ(Looking(), Unit(camera, before));
}

TEST_F(Camera, ScriptedShotsAndTheirReturn)
{
    // A fixed shot 500 above the origin, aimed at the subject's node, with timer 30.
    static CAM_FixedRecord fixed = {{0, -500, 0}, {1000, 0, 2000}, 30};
    for (double factor : {1.0, 2.0}) {
        SCOPED_TRACE(factor);
        GAME_TimeFactor = factor;
        Follow();
        CAM_PostEvent(',', reinterpret_cast<intptr_t>(&fixed), 0);
        CAM_CompCameraPos();
        EXPECT_EQ(Looking(), Unit(fixed.camera, fixed.aim)) << "the fixed shot looks at its aim";
        int updates = 0;
        while (CAM_Mode == CAM_FIXED && updates < 100) {
            CAM_CompCameraPos();
            updates++;
        }
        // A timer of 30 lasts 32 further updates at time factor 1 and 17 at factor 2, so it runs
        // out sooner as the factor grows.
        EXPECT_EQ(updates, factor == 1.0 ? 32 : 17) << "the frame after the last update returns";
        EXPECT_EQ(CAM_Follow.subject, &actor);
    }
    GAME_TimeFactor = 1.0;

    static CAM_ShotRecord shot = {{3000, 0, 2000}, nullptr, 30};
    shot.subject = &actor;
    CAM_PostEvent('-', reinterpret_cast<intptr_t>(&shot), 0);
    CAM_CompCameraPos();
    std::vector<int32_t> xs;
    for (int i = 0; i < 3; i++) {
        CAM_CompCameraPos();
        xs.push_back(Root()[0]);
    }
    // The root's x goes 2000, 1500, 1250, halving its distance to x 1000, the subject's x, each
    // update.
    EXPECT_EQ(xs, (std::vector<int32_t>{2000, 1500, 1250}));

    ActorRecord other;
    ACTOR_InitRecord(&other);
    other.node = Clone_Obj(figure);
    const int32_t there[3] = {-500, -100, 300};
    Set_Obj_Pos(other.node, there);
    CAM_PostEvent('.', reinterpret_cast<intptr_t>(&other), reinterpret_cast<intptr_t>(&actor));
    // The first update handles the event and the second places: the pair camera stands on the
    // first actor's node and looks at the second's.
    CAM_CompCameraPos();
    CAM_CompCameraPos();
    EXPECT_EQ(Root(), (std::vector<int32_t>(there, there + 3)));
    EXPECT_EQ(Looking(), Unit(there, at));

    static CAM_ObjectRecord on = {nullptr, {0, 0, 0}, 30};
    on.object = &other;
    CAM_PostEvent('/', reinterpret_cast<intptr_t>(&on), 0);
    CAM_CompCameraPos();
    CAM_CompCameraPos();
    EXPECT_EQ(Root(), (std::vector<int32_t>(there, there + 3)));
    EXPECT_EQ(Looking(), Unit(there, on.aim));

    // Overhead stands 1500 above the subject and 10 off along x and z.
    CAM_PostEvent('0', reinterpret_cast<intptr_t>(&actor), 0);
    CAM_CompCameraPos();
    CAM_CompCameraPos();
    EXPECT_EQ(Root(), (std::vector<int32_t>{at[0] + 10, at[1] - 1500, at[2] + 10}));
    Delete_Obj(other.node);
}

TEST_F(Camera, FreeFlyTurnsAndMovesHalfAsFastWithPageUp)
{
    Follow();
    CAM_PostEvent('1', reinterpret_cast<intptr_t>(&actor), 0);
    CAM_CompCameraPos();
    CAM_CompCameraPos();
    EXPECT_EQ(Root(), (std::vector<int32_t>{at[0] - 300, at[1], at[2]}));

    for (bool page_up : {false, true}) {
        SCOPED_TRACE(page_up);
        // Key 0x21 is Page Up in INP_KeyTable; held (0x01), it halves both turning and moving.
        INP_KeyTable[0x21] = page_up ? 0x01 : 0;
        CAM_FreeFly.yaw = 0;
        CAM_FreeFly.pitch = 0;
        GAME_RawInput.axis_x = 40;
        GAME_RawInput.pointer_x = 300; // where the pointer stands does not turn the view
        GAME_RawInput.buttons = 0;
        CAM_CompCameraPos();
        // axis_x 40 turns the yaw by 40, or by 20 with Page Up; the pointer's position plays no
        // part.
        EXPECT_EQ(CAM_FreeFly.yaw, page_up ? 20 : 40);
        GAME_RawInput.axis_x = 0;
        CAM_FreeFly.yaw = 0;
        const int32_t z = CAM_FreeFly.position[2];
        GAME_RawInput.buttons = GAME_BUTTON_1;
        CAM_CompCameraPos();
        // The forward step is 60 scaled by cos(yaw) × cos(pitch) in 15-bit fixed point, both
        // angles 0 here, and halved with Page Up.
        const int32_t ahead = (60 * ((Get_Cos(0) * Get_Cos(0)) >> 15)) >> 15;
        EXPECT_EQ(CAM_FreeFly.position[2] - z, page_up ? ahead / 2 : ahead) << "forward with button 1 alone";
        GAME_RawInput.buttons = GAME_BUTTON_1 | GAME_BUTTON_2;
        CAM_CompCameraPos();
        // With both buttons held nothing moves, so the distance stays that of the single button-1
        // step.
        EXPECT_EQ(CAM_FreeFly.position[2] - z, page_up ? ahead / 2 : ahead) << "not with both";
    }
    INP_KeyTable[0x21] = 0;
    GAME_RawInput = {};
}

TEST_F(Camera, PauseTurnsAroundTheSubject)
{
    for (double factor : {1.0, 2.0}) {
        SCOPED_TRACE(factor);
        Follow();
        GAME_TimeFactor = factor;
        GAME_Paused = 1;
        // Each paused update adds 10 × time factor to the pause heading: 1010, 1020, 1030 at
        // factor 1, and 1020, 1040, 1060 at factor 2.
        GAME_PauseHeading = 1000;
        for (int frame = 1; frame <= 3; frame++) {
            CAM_CompCameraPos();
            const int32_t spin = 1000 + int32_t(10 * factor) * frame;
            EXPECT_EQ(GAME_PauseHeading, spin);
        }
        CAM_LoadPreset(); // the distance the close quarters may have shortened
        CAM_Close = 0;
        CAM_FollowSelect(true);
        // The placement uses the pause heading turned by half a turn, with the camera A (1024)
        // from the node along that angle's cosine and sine.
        const double h2 = (4096 - GAME_PauseHeading) * kAngle + 6.2831853071794 / 2;
        EXPECT_EQ(CAM_Follow.camera[0] - at[0], round_i32(std::cos(h2) * 1024));
        EXPECT_EQ(CAM_Follow.camera[2] - at[2], round_i32(std::sin(h2) * 1024));
        GAME_Paused = 0;
    }
    GAME_TimeFactor = 1.0;
}
