// The camera: drains its event queue and places the 3D engine's root camera once a frame.
#include "world/cam.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/edt_words.h"
#include "core/fconv.h"
#include "core/game_frame.h"
#include "core/inp.h"
#include "core/opt.h"
#include "core/que.h"
#include "core/sys.h"
#include "engine3d/maths.h"
#include "engine3d/object.h"
#include "engine3d/view.h"
#include "world/actor.h"
#include "world/circle.h"
#include "world/col.h"
#include "world/ctrl.h"
#include "world/prj.h"

namespace {

// The world's own circle (world/circle.h), so 4096 units give this step; its half turn is a digit short.
constexpr double kAngle = 0.001533980787885596;
constexpr double kPi = WORLD_TWO_PI / 2;
constexpr double kQuarter = kPi / 4;
constexpr double kLookDownLimit = -1.5446163;
constexpr int32_t kQueueSize = 10;
constexpr float kPairDuration = 90.0f; // a pair shot has no duration of its own: the triggers' shot length

// The subject's body as the follow camera keeps it in view: from this far above its node to this far
// below (the foot marker's depth), and the camera at least a body length from the node.
constexpr double kBodyAbove = 300;
constexpr double kBodyBelow = 160;
constexpr double kBodyLength = 450;
// Half its width across the shoulders and half its depth from chest to back.
constexpr double kBodyHalfWidth = 110;
constexpr double kBodyHalfDepth = 40;
// A camera whose way to its new place turns further than this round its subject swings round it.
constexpr double kSwingTurn = kPi / 3;
// What the view keeps between the subject's body and its edges, in radians.
constexpr double kViewMargin = 0.05;
// The steepest the follow camera looks up or down: the root camera's frame, built about the vertical,
// turns over at the vertical.
constexpr double kSteepest = 1.4;
// A camera horizontally nearer than this to its subject's node stands over the subject's body: there its
// view must hold the body's width and depth, not only its line from top to foot.
constexpr double kOverSubject = kBodyLength / 3;
// A camera held near its subject rises in these steps, at most this far above the node.
constexpr int64_t kRiseStep = 8;
constexpr int64_t kHighestRise = 3 * int64_t(kBodyLength);

MGM_Queue *queue = nullptr;
int32_t preset_g = 4; // the loaded preset's G, which close quarters lowers in the aim divisor
double preset_reach = 0; // the loaded preset's distance from the subject's node to the camera

// The event's actor, or the steered actor for 0: the hero's coupled object when it has one, else the hero.
ActorRecord *actor_or_steered(intptr_t a)
{
    if (a != 0) {
        return reinterpret_cast<ActorRecord *>(a);
    }
    ActorRecord *hero = &ACTOR_Slots[ACTOR_HERO];
    return hero->coupled != nullptr ? hero->coupled : hero;
}

void node_pos(const ActorRecord *actor, int32_t *out)
{
    out[0] = out[1] = out[2] = 0;
    Get_Obj_Pos(actor->node, out);
}

bool held(int32_t control) { return (CTRL_Controls[control] & CTRL_HELD) != 0; }

// A divisor below 1 only comes from damaged project data; it would make the point run away.
int64_t divisor(int32_t d) { return d < 1 ? 1 : d; }

int32_t narrow(int64_t v) { return static_cast<int32_t>(v); }

// A 12-bit angle read as -2048..2047.
int32_t signed_angle(int32_t a)
{
    a &= 0xFFF;
    return a > 2047 ? a - 4096 : a;
}

bool is_climb_anim(int32_t anim) { return anim == 25 || anim == 41 || anim == 42; }

int32_t project_camera_hold() { return PRJ_Current != nullptr ? PRJ_Current->camera_hold : 1; }

void put_root(const int32_t *position) { Set_Obj_Pos(0, position); }

// A camera easing toward a place on the far side of its subject (a turn about) would cut straight
// through it and stand in front of it on the way: it swings round the subject instead, its bearing and
// its distance from the subject eased by the camera divisor, its height as before.
void swing_round(const int32_t *from, const int32_t *subject, const int32_t *target)
{
    const double fx = double(from[0]) - subject[0], fz = double(from[2]) - subject[2];
    const double tx = double(target[0]) - subject[0], tz = double(target[2]) - subject[2];
    const double rf = std::sqrt(fx * fx + fz * fz), rt = std::sqrt(tx * tx + tz * tz);
    if (rf < 1 || rt < 1) {
        return;
    }
    const double turn = std::atan2(fx * tz - fz * tx, fx * tx + fz * tz);
    if (std::fabs(turn) <= kSwingTurn) {
        return;
    }
    const double d = double(divisor(CAM_CameraDivisor));
    const double bearing = std::atan2(fz, fx) + turn / d, r = rf + (rt - rf) / d;
    CAM_Follow.camera[0] = narrow(int64_t(subject[0]) + round_i32(std::cos(bearing) * r));
    CAM_Follow.camera[2] = narrow(int64_t(subject[2]) + round_i32(std::sin(bearing) * r));
}

// The common placement of the follow camera; elevation is the vertical angle of the camera offset
// (the look offset, or the subject's pitch), aim_scale scales the aim distance.
void place(bool snap, bool pitched)
{
    CAM_FollowState &f = CAM_Follow;
    ActorRecord *s = f.subject;
    int32_t pos[3];
    node_pos(s, pos);

    double h = (4096.0 - s->heading) * kAngle;
    bool keeps_heading = pitched && (s->flags[4] & ACTOR_F4_PITCH_STEERING) != 0;
    if (CAM_FixedHeading != 0 && !keeps_heading) {
        h = 0.0;
    }
    if (GAME_Paused == 1) {
        GAME_PauseHeading = round_i32(GAME_PauseHeading + GAME_TimeFactor * 10) & 0xFFF;
        h = (4096 - GAME_PauseHeading) * kAngle;
    }
    double h2 = h + kPi;

    bool look = CAM_ManualLook == 1 && EDT_Active == 0;
    if (look) {
        float step = float(GAME_TimeFactor * 0.01745329251994278 * 3.0);
        if (held(CTRL_LEFT) && CAM_TurnOffset > -kQuarter) {
            CAM_TurnOffset -= step;
        } else if (held(CTRL_RIGHT) && CAM_TurnOffset < kQuarter) {
            CAM_TurnOffset += step;
        }
        // Looking down raises the camera on its arc and lowers the point it looks at; looking up the
        // other way round. Each key moves the subject height only while it is held.
        if (held(CTRL_DOWN)) {
            CAM_LookOffset -= step;
            if (CAM_LookOffset < kLookDownLimit) {
                CAM_LookOffset = float(kLookDownLimit);
            }
            if (CAM_LookOffset < 0) {
                pos[1] += round_i32(CAM_LookDownScale * double(CAM_LookOffset) / kLookDownLimit);
            }
        } else if (held(CTRL_UP)) {
            CAM_LookOffset += step;
            if (CAM_LookOffset > kQuarter) {
                CAM_LookOffset = float(kQuarter);
            }
            if (CAM_LookOffset > 0) {
                pos[1] -= round_i32(CAM_LookDownScale * 3.0 * double(CAM_LookOffset) / kQuarter);
            }
        }
    } else {
        CAM_TurnOffset = 0;
        CAM_LookOffset = 0;
    }
    h -= CAM_TurnOffset;
    h2 -= CAM_TurnOffset;
    // The heights E and F are negative, and negative y is up: the camera rides |F| above the subject.
    // A subject at the edge of the world (a fall that was never stopped) wraps as a 32-bit word.
    pos[1] = int32_t(uint32_t(pos[1]) + uint32_t(CAM_F));

    double elevation = CAM_LookOffset;
    double aim_distance = f.aim_distance;
    if (pitched) {
        double e = (s->pitch & 0xFFF) * kAngle;
        if (e > 1.396263 && e < 1.5708) {
            e = 1.396263;
        } else if (e > 1.5708 && e < 1.745329) {
            e = 1.745329;
        } else if (e > 4.537856 && e < 4.712389) {
            e = 4.537856;
        } else if (e > 4.712389 && e < 4.886922) {
            e = 4.886922;
        }
        if (e > kPi / 2 && e < 3 * kPi / 2) {
            aim_distance = trunc_i32(aim_distance * ((kPi / 2 - std::fabs(e - kPi) / (kPi / 2)) * 2.0) + 0.5);
        }
        elevation = e;
    }

    // The subject faces (cos h, sin h): the camera stands behind it, on the h2 side.
    const int32_t previous_camera[3] = {f.camera[0], f.camera[1], f.camera[2]};
    double r = std::fabs(std::cos(elevation)) * f.camera_distance;
    const int32_t offset[3] = {round_i32(std::cos(h2) * r), round_i32(std::sin(elevation) * f.camera_distance),
                               round_i32(std::sin(h2) * r)};
    int32_t camera_target[3];
    for (int i = 0; i < 3; i++) {
        camera_target[i] = narrow(int64_t(pos[i]) + offset[i]);
    }
    // The camera eases toward a place it can stand at: toward a place behind a wall's edge or a
    // crate's top, the eased point would cross the face on one frame and pass it on the next, and the
    // camera would jump between the far place and the near one every few frames.
    int32_t node[3];
    node_pos(s, node);
    COL_KeepCameraInside(node, camera_target);
    for (int i = 0; i < 3; i++) {
        f.camera[i] = snap ? camera_target[i]
                           : narrow(f.camera[i] + (int64_t(camera_target[i]) - f.camera[i]) / divisor(CAM_CameraDivisor));
    }
    if (!snap) {
        swing_round(previous_camera, pos, camera_target);
    }
    bool keep_height = (s->coll_flags[0] & ACTOR_C0_KEEP_CAMERA) != 0;
    if (keep_height) {
        f.camera[1] = previous_camera[1];
    }

    // The aim point, ahead of the subject.
    const int32_t previous_aim[3] = {f.aim[0], f.aim[1], f.aim[2]};
    const int32_t aim_offset[3] = {round_i32(std::cos(h) * aim_distance), 0, round_i32(std::sin(h) * aim_distance)};
    if (snap) {
        for (int i = 0; i < 3; i++) {
            f.aim[i] = narrow(int64_t(pos[i]) + aim_offset[i]);
        }
    } else {
        // The height is smoothed relative to the raised subject height, so it settles on the subject's own.
        f.aim[1] = narrow(int64_t(f.aim[1]) + CAM_F);
        int32_t target[3];
        for (int i = 0; i < 3; i++) {
            target[i] = narrow(int64_t(pos[i]) + aim_offset[i]);
        }
        if (CAM_Collision != 0) {
            COL_CollideCamera(target);
        }
        for (int i = 0; i < 3; i++) {
            int64_t d = i == 1 ? divisor(CAM_AimDivisor) * 2 : divisor(CAM_AimDivisor);
            f.aim[i] = narrow(f.aim[i] + (int64_t(target[i]) - f.aim[i]) / d);
        }
    }

    // The aim height: held near the reference height, else led upward by the speed and kept between
    // |E| and |F| below the camera (E is the upper bound, the one nearer the camera's height).
    if (keep_height && int64_t(f.aim[1]) - 300 <= s->reference_height) {
        f.aim[1] = previous_aim[1];
    } else {
        f.aim[1] = narrow(int64_t(f.aim[1]) - CAM_F);
        f.aim[1] -= trunc_i32(double(CAM_E - CAM_F) / 150.0 * f.speed / double(divisor(CAM_HeightDivisor)));
        if (!look) {
            int64_t upper = int64_t(f.camera[1]) - CAM_E, lower = int64_t(f.camera[1]) - CAM_F;
            if (f.aim[1] < upper) {
                f.aim[1] = narrow(upper);
            } else if (f.aim[1] > lower) {
                f.aim[1] = narrow(lower);
            }
        }
    }

    // Small jitters leave both points where they were.
    if (!snap) {
        auto still = [](const int32_t *a, const int32_t *b) {
            double sum = 0;
            for (int i = 0; i < 3; i++) {
                double d = double(a[i]) - b[i];
                sum += d * d;
            }
            return sum < CAM_Stillness;
        };
        if (still(f.aim, previous_aim)) {
            for (int i = 0; i < 3; i++) {
                f.aim[i] = previous_aim[i];
            }
        }
        if (still(f.camera, previous_camera)) {
            for (int i = 0; i < 3; i++) {
                f.camera[i] = previous_camera[i];
            }
        }
    }
    // Look control lasts the placement it was asked for; close quarters may follow it.
    CAM_ManualLook = 0;
}

// The vertical angle (down positive) and the bearing of a point seen from the camera, and its horizontal
// distance.
struct Sight {
    double pitch, bearing, distance;
};
Sight sight(const int32_t *camera, const double *p)
{
    const double dx = p[0] - camera[0], dy = p[1] - camera[1], dz = p[2] - camera[2];
    const double h = std::sqrt(dx * dx + dz * dz);
    return {std::atan2(dy, h), std::atan2(dz, dx), h};
}

double wrap_angle(double a)
{
    while (a > kPi) {
        a -= WORLD_TWO_PI;
    }
    while (a < -kPi) {
        a += WORLD_TWO_PI;
    }
    return a;
}

// The subject's body as the view must hold it: a box round its node, from the body's top to its foot,
// as wide as its shoulders across its facing and as deep as its chest along it (or, given no width or
// depth, the line from the top to the foot).
struct Body {
    double points[8][3];
};

Body subject_body(const int32_t *node, int32_t heading, double half_width, double half_depth)
{
    const double h = (4096.0 - heading) * kAngle;
    const double ahead[2] = {std::cos(h) * half_depth, std::sin(h) * half_depth};
    const double across[2] = {-std::sin(h) * half_width, std::cos(h) * half_width};
    Body b{};
    int n = 0;
    for (const double height : {-kBodyAbove, kBodyBelow}) {
        for (const double a : {-1.0, 1.0}) {
            for (const double c : {-1.0, 1.0}) {
                b.points[n][0] = node[0] + a * ahead[0] + c * across[0];
                b.points[n][1] = node[1] + height;
                b.points[n][2] = node[2] + a * ahead[1] + c * across[1];
                n++;
            }
        }
    }
    return b;
}

// The view's half extents: the vertical as an angle, the horizontal as a tangent, each less the margin.
struct ViewBounds {
    double half_v, half_h, tan_h;
};

// The pitch nearest the wanted one at which a camera looking along the bearing holds the whole body
// inside the view, framed as the root camera's matrix frames it (world y down as its reference, no
// roll). A point's height on the screen depends only on its angle in the vertical plane of the bearing,
// less the pitch: each point bounds the pitch from both sides.
enum class Framing { kNone, kBetweenTopAndBottom, kInside };
Framing body_pitch(const int32_t *camera, double bearing, const Body &b, const ViewBounds &v, double wanted, double *pitch)
{
    const double cb = std::cos(bearing), sb = std::sin(bearing);
    // A placement already steeper than the frame's limit keeps its own pitch where that holds the body.
    const double steepest = std::max(kSteepest, std::fabs(wanted));
    double lo = -steepest, hi = steepest;
    double along[8], up[8], side[8];
    for (int i = 0; i < 8; i++) {
        const double *p = b.points[i];
        const double dx = p[0] - camera[0], dz = p[2] - camera[2];
        along[i] = dx * cb + dz * sb;
        up[i] = p[1] - camera[1];
        side[i] = dz * cb - dx * sb;
        const double angle = std::atan2(up[i], along[i]);
        lo = std::max(lo, angle - v.half_v);
        hi = std::min(hi, angle + v.half_v);
    }
    if (lo > hi) {
        return Framing::kNone;
    }
    const double chosen = std::clamp(wanted, lo, hi);
    *pitch = chosen;
    for (int i = 0; i < 8; i++) {
        const double depth = along[i] * std::cos(chosen) + up[i] * std::sin(chosen);
        if (depth < 1 || std::fabs(side[i]) > v.tan_h * depth) {
            return Framing::kBetweenTopAndBottom;
        }
    }
    return Framing::kInside;
}

// After the follow placement: the camera stands inside the decor and a body length from its subject's
// node (rising where a wall keeps it closer, and higher still until it can hold the whole body in a
// view along its bearing), and the aim's pitch turns as little as brings the whole body inside the view;
// where no pitch can, the node stands at the view's centre height and inside its sides. The placement's
// own rules (the aim sinking in close quarters) hold within these bounds.
void keep_subject_in_view()
{
    CAM_FollowState &f = CAM_Follow;
    if (f.subject == nullptr) {
        return;
    }
    int32_t node[3];
    node_pos(f.subject, node);
    std::copy(node, node + 3, f.subject_node);
    COL_KeepCameraInside(node, f.camera);
    const bool framed =
        OBJ_View.focal_x > 0 && OBJ_View.focal_y > 0 && OBJ_View.view_width > 0 && OBJ_View.view_height > 0;
    ViewBounds bounds{0, 0, 0};
    if (framed) {
        bounds.half_v = std::atan(OBJ_View.view_height / 2.0 / OBJ_View.focal_y) - kViewMargin;
        bounds.half_h = std::atan(OBJ_View.view_width / 2.0 / OBJ_View.focal_x) - kViewMargin;
        bounds.tan_h = std::tan(bounds.half_h);
    }
    const Body body = subject_body(node, f.subject->heading, kBodyHalfWidth, kBodyHalfDepth);
    const Body line = subject_body(node, f.subject->heading, 0, 0);
    const double reach = std::min(kBodyLength, preset_reach);
    bool over = false; // the camera over the subject's body
    if (f.camera_distance > 0) {
        const double dx = double(f.camera[0]) - node[0], dy = double(f.camera[1]) - node[1],
                     dz = double(f.camera[2]) - node[2];
        const double h2 = dx * dx + dz * dz;
        if (h2 < reach * reach) {
            int64_t height = f.camera[1];
            if (h2 + dy * dy < reach * reach) {
                height = std::min(height, int64_t(node[1]) - round_i32(std::sqrt(reach * reach - h2)));
            }
            over = h2 < kOverSubject * kOverSubject && height < node[1];
            // Over the subject, held near it by a wall, a body length above its node showed only its
            // head and shoulders, cut by the view's lower edge: the camera rises, in steps counted from
            // the node so that it settles at one height, until its view along its bearing holds the body.
            const double aim[3] = {double(f.aim[0]), double(f.aim[1]), double(f.aim[2])};
            const Sight view = sight(f.camera, aim);
            if (framed && over && view.distance >= 1) {
                for (int64_t step = (int64_t(node[1]) - height + kRiseStep - 1) / kRiseStep;
                     step * kRiseStep <= kHighestRise; step++) {
                    const int32_t at[3] = {f.camera[0], narrow(int64_t(node[1]) - step * kRiseStep), f.camera[2]};
                    double pitch = 0;
                    if (body_pitch(at, view.bearing, body, bounds, view.pitch, &pitch) == Framing::kInside) {
                        height = std::min(height, int64_t(at[1]));
                        break;
                    }
                }
            }
            if (height < f.camera[1]) {
                f.camera[1] = narrow(height);
                COL_KeepCameraInside(node, f.camera);
            }
        }
    }

    if (!framed) {
        return;
    }
    const double aim[3] = {double(f.aim[0]), double(f.aim[1]), double(f.aim[2])};
    const double at[3] = {double(node[0]), double(node[1]), double(node[2])};
    const Sight view = sight(f.camera, aim), subject = sight(f.camera, at);
    // The whole body where a view along the placement's bearing holds it (over the subject), else its
    // line from the top to the foot; else the line between the view's top and bottom, or the node at
    // its centre height, and the node within its sides.
    double pitch = 0, bearing = view.bearing;
    Framing framing = Framing::kNone;
    if (view.distance >= 1) {
        if (over) {
            framing = body_pitch(f.camera, view.bearing, body, bounds, view.pitch, &pitch);
        }
        if (framing != Framing::kInside) {
            framing = body_pitch(f.camera, view.bearing, line, bounds, view.pitch, &pitch);
        }
    }
    if (framing == Framing::kInside) {
        if (pitch == view.pitch) {
            return;
        }
    } else {
        if (framing == Framing::kNone) {
            pitch = std::clamp(subject.pitch, -kSteepest, kSteepest);
        }
        if (view.distance < 1) {
            bearing = subject.bearing;
        } else if (subject.distance >= 1) {
            const double off = wrap_angle(view.bearing - subject.bearing);
            if (std::fabs(off) > bounds.half_h) {
                bearing = subject.bearing + std::copysign(bounds.half_h, off);
            }
        }
        if (pitch == view.pitch && bearing == view.bearing) {
            return;
        }
    }
    const double h = std::max({view.distance, subject.distance, 1.0});
    f.aim[0] = narrow(int64_t(f.camera[0]) + round_i32(std::cos(bearing) * h));
    f.aim[1] = narrow(int64_t(f.camera[1]) + round_i32(std::tan(pitch) * h));
    f.aim[2] = narrow(int64_t(f.camera[2]) + round_i32(std::sin(bearing) * h));
}

void script_frame(CAM_ScriptState &state)
{
    put_root(state.camera);
    bool remains = CAM_StepTimer(&state.timer) >= 0 && state.timer >= 0;
    if (remains) {
        CAM_SwayFollow(state.camera, state.aim);
    }
}

} // namespace

const int32_t CAM_Presets[CAM_PRESET_COUNT][8] = {
    {1024, 1024, 528, 528, -80, -80, 4, -1},   {1024, 1024, 336, 336, -32, -32, 4, 0},
    {1024, 1024, 528, 528, -80, -80, 4, 0},    {336, 336, 768, 768, -448, -448, 4, 0},
    {226, 226, 968, 968, -800, -800, 4, 0},    {226, 226, 768, 768, -248, -248, 4, 1},
};

uint8_t CAM_Mode = CAM_NOT_STARTED;
CAM_FollowState CAM_Follow{};
ActorRecord *CAM_LastSubject = nullptr;
int32_t CAM_A = 1024, CAM_B = 1024, CAM_C = 528, CAM_D = 528, CAM_E = -80, CAM_F = -80;
int32_t CAM_AimDivisor = 6, CAM_CameraDivisor = 2, CAM_HeightDivisor = 8, CAM_Stillness = 20, CAM_LookDownScale = 145;
int32_t CAM_FixedHeading = 0;
float CAM_TurnOffset = 0, CAM_LookOffset = 0;
int32_t CAM_ManualLook = 0, CAM_Collision = 0, CAM_Close = 0, CAM_Return = 0, CAM_SwayEnabled = 1;
float CAM_SwayPhase[2] = {0, 0};
int32_t CAM_Roll = 0;
CAM_ScriptState CAM_Fixed{}, CAM_Shot{}, CAM_Pair{}, CAM_OnObject{};
CAM_OverheadState CAM_Overhead{};
CAM_FreeFlyState CAM_FreeFly{};

int32_t CAM_Init()
{
    if (queue != nullptr) {
        QUE_Destroy(queue);
    }
    queue = QUE_Create(kQueueSize);
    CAM_Mode = CAM_NOT_STARTED;
    CAM_Follow = {};
    CAM_LastSubject = nullptr;
    preset_reach = 0;
    CAM_AimDivisor = 6;
    CAM_CameraDivisor = 2;
    CAM_HeightDivisor = 8;
    CAM_Stillness = 20;
    CAM_LookDownScale = 145;
    CAM_TurnOffset = CAM_LookOffset = 0;
    CAM_ManualLook = CAM_Collision = CAM_Close = CAM_Return = 0;
    CAM_SwayEnabled = 1;
    CAM_SwayPhase[0] = CAM_SwayPhase[1] = 0;
    CAM_Roll = 0;
    CAM_Fixed = CAM_Shot = CAM_Pair = CAM_OnObject = {};
    CAM_Overhead = {};
    CAM_FreeFly = {};
    return queue != nullptr ? 1 : 0;
}

void CAM_Exit()
{
    if (queue != nullptr) {
        QUE_Destroy(queue);
        queue = nullptr;
    }
}

void CAM_LoadPreset()
{
    int32_t index = OPT_CameraPreset >= 0 && OPT_CameraPreset < CAM_PRESET_COUNT ? OPT_CameraPreset : 0;
    int32_t v[8];
    for (int i = 0; i < 8; i++) {
        v[i] = CAM_Presets[index][i];
    }
    if (index == 0 && PRJ_Current != nullptr) {
        // The project's six camera values and its camera distance override A..G where set.
        for (int i = 0; i < 6; i++) {
            if (PRJ_Current->camera_preset[i] != 0) {
                v[i] = PRJ_Current->camera_preset[i];
            }
        }
        if (PRJ_Current->camera_distance != 0) {
            v[6] = PRJ_Current->camera_distance;
        }
    }
    CAM_A = v[0];
    CAM_B = v[1];
    CAM_C = v[2];
    CAM_D = v[3];
    CAM_E = v[4];
    CAM_F = v[5];
    CAM_AimDivisor = preset_g = v[6];
    CAM_FixedHeading = v[7] == 1 ? 1 : 0;
    preset_reach = std::sqrt(std::pow((double(CAM_A) + CAM_B) / 2, 2) + double(CAM_F) * CAM_F);
}

void (*CAM_EventObserver)(int32_t code, intptr_t a, intptr_t b);

void CAM_PostEvent(int32_t code, intptr_t a, intptr_t b)
{
    if (CAM_EventObserver != nullptr) {
        CAM_EventObserver(code, a, b);
    }
    QUE_Post(queue, uint8_t(code), a, b);
}

void CAM_EnableLook() { CAM_ManualLook = 1; }
void CAM_EnableCollision() { CAM_Collision = 1; }
void CAM_DisableCollision() { CAM_Collision = 0; }

int32_t CAM_StepTimer(float *timer)
{
    *timer = float(*timer - GAME_TimeFactor);
    if (*timer < 0) {
        CAM_PostEvent('+', reinterpret_cast<intptr_t>(CAM_LastSubject), 0);
    }
    return trunc_i32(*timer);
}

void CAM_CompCameraPos()
{
    MGM_Event event;
    bool drained = false;
    while (queue != nullptr && QUE_Read(queue, &event) != 0) {
        drained = true;
        switch (event.type) {
        case '+': CAM_StartFollow(event.a, event.b); break;
        case ',': CAM_StartFixed(event.a, event.b); break;
        case '-': CAM_StartShot(event.a, event.b); break;
        case '.': CAM_StartObjPair(event.a, event.b); break;
        case '/': CAM_StartOnObject(event.a, event.b); break;
        case '0': CAM_ToggleOverhead(event.a, event.b); break;
        case '1': CAM_ToggleFreeFly(event.a, event.b); break;
        default: SYS_FatalError("Kalder Internal Error : unknown event in CAM_CompCameraPos", 999, 1);
        }
    }
    if (drained) {
        CAM_ManualLook = 0;
        CAM_Collision = 0;
        return;
    }
    switch (CAM_Mode) {
    case CAM_FOLLOW: CAM_UpdateFollow(); break;
    case CAM_FIXED: CAM_UpdateFixed(); break;
    case CAM_SHOT: CAM_UpdateShot(); break;
    case CAM_OBJECT_PAIR: CAM_UpdateObjPair(); break;
    case CAM_ON_OBJECT: CAM_UpdateOnObject(); break;
    case CAM_OVERHEAD: CAM_UpdateOverhead(); break;
    case CAM_FREE_FLY: CAM_UpdateFreeFly(); break;
    default: break;
    }
}

void CAM_StartFollow(intptr_t a, intptr_t)
{
    CAM_Mode = CAM_FOLLOW;
    CAM_Follow.subject = actor_or_steered(a);
    CAM_LastSubject = CAM_Follow.subject;
    // Placed at once: the frame of the event runs no update.
    CAM_FollowSelect(true);
    keep_subject_in_view();
    put_root(CAM_Follow.camera);
    CAM_SwayFollow(CAM_Follow.camera, CAM_Follow.aim);
}

void CAM_StartFixed(intptr_t a, intptr_t)
{
    const auto *record = reinterpret_cast<const CAM_FixedRecord *>(a);
    if (record == nullptr) {
        return;
    }
    CAM_Mode = CAM_FIXED;
    for (int i = 0; i < 3; i++) {
        CAM_Fixed.camera[i] = record->camera[i];
        CAM_Fixed.aim[i] = record->aim[i];
    }
    CAM_Fixed.timer = float(record->duration);
    put_root(CAM_Fixed.camera);
    // The fixed frames only count time, so the shot looks at its aim from the start.
    CAM_SwayFollow(CAM_Fixed.camera, CAM_Fixed.aim);
}

void CAM_StartShot(intptr_t a, intptr_t)
{
    const auto *record = reinterpret_cast<const CAM_ShotRecord *>(a);
    if (record == nullptr) {
        return;
    }
    CAM_Mode = CAM_SHOT;
    for (int i = 0; i < 3; i++) {
        CAM_Shot.camera[i] = record->camera[i];
    }
    CAM_Shot.first = actor_or_steered(reinterpret_cast<intptr_t>(record->subject));
    CAM_Shot.timer = float(record->duration);
}

void CAM_StartObjPair(intptr_t a, intptr_t b)
{
    CAM_Mode = CAM_OBJECT_PAIR;
    CAM_Pair.first = actor_or_steered(a);
    CAM_Pair.second = actor_or_steered(b);
    CAM_Pair.timer = kPairDuration;
}

void CAM_StartOnObject(intptr_t a, intptr_t)
{
    const auto *record = reinterpret_cast<const CAM_ObjectRecord *>(a);
    if (record == nullptr) {
        return;
    }
    CAM_Mode = CAM_ON_OBJECT;
    CAM_OnObject.first = actor_or_steered(reinterpret_cast<intptr_t>(record->object));
    for (int i = 0; i < 3; i++) {
        CAM_OnObject.aim[i] = record->aim[i];
    }
    CAM_OnObject.timer = float(record->duration);
}

void CAM_ToggleOverhead(intptr_t a, intptr_t)
{
    if (CAM_Mode == CAM_OVERHEAD) {
        CAM_Mode = CAM_FOLLOW;
        return;
    }
    CAM_Mode = CAM_OVERHEAD;
    CAM_Overhead.subject = actor_or_steered(a);
}

void CAM_ToggleFreeFly(intptr_t a, intptr_t)
{
    if (CAM_Mode == CAM_FREE_FLY) {
        CAM_Mode = CAM_FOLLOW;
        return;
    }
    CAM_Mode = CAM_FREE_FLY;
    node_pos(actor_or_steered(a), CAM_FreeFly.position);
    CAM_FreeFly.position[0] -= 300;
    CAM_FreeFly.speed = 1024;
}

void CAM_UpdateFollow()
{
    if (project_camera_hold() == 0) {
        CAM_EnableCollision();
    }
    CAM_FollowSelect(false);
    CAM_NearAdjust();
    keep_subject_in_view();
    put_root(CAM_Follow.camera);
    CAM_SwayFollow(CAM_Follow.camera, CAM_Follow.aim);
}

void CAM_FollowSelect(bool snap)
{
    CAM_FollowState &f = CAM_Follow;
    ActorRecord *s = f.subject;
    // The distances are halves of sums of the project's own numbers: summed in 64 bits, so that a
    // record's extreme values cannot overflow them.
    f.aim_distance = uint32_t((int64_t(CAM_C) + CAM_D) / 2);
    f.camera_distance = uint32_t((int64_t(CAM_A) + CAM_B) / 2);
    bool contact_a = (s->coll_flags[0] & ACTOR_C0_CONTACT_A) != 0;
    bool climbing = contact_a && is_climb_anim(s->current_anim);
    bool hanging = climbing && (s->coll_flags[1] & ACTOR_C1_CONTACT_B) != 0;
    if (hanging) {
        f.camera_distance = 0;
    }
    const double m[3] = {double(s->motion_vector[0]), double(s->motion_vector[1]), double(s->motion_vector[2])};
    f.speed = round_i32(std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]));
    if (CAM_Mode == CAM_FOLLOW && project_camera_hold() == 0) {
        CAM_EnableCollision();
    }
    auto boost = [&](uint32_t extra) {
        if (!hanging) {
            f.aim_distance += extra;
            f.camera_distance += extra;
        }
    };
    bool pitch_steering = (s->flags[4] & ACTOR_F4_PITCH_STEERING) != 0;
    switch (s->physics_mode) {
    case 1:
        if (pitch_steering) {
            if (CAM_Close == 0) {
                CAM_AimDivisor = 4;
            }
            boost(150);
            // The placement takes the pitch turned by -128: the camera rises above the subject and looks
            // down over its shoulder.
            int32_t pitch = s->pitch;
            s->pitch = (pitch - 128) & 0xFFF;
            if (CAM_Close == 0) {
                CAM_AimDivisor = preset_g;
            }
            CAM_PlacePitched(snap);
            s->pitch = pitch;
            f.aim[1] += 40;
            CAM_Return = 1;
        } else if (s->current_anim == 46 || climbing) {
            if (CAM_Close == 0) {
                CAM_AimDivisor = 4;
            }
            boost(300);
            CAM_PlacePitched(snap);
            f.aim[1] += 50;
        } else {
            if (CAM_Close == 0) {
                CAM_AimDivisor = preset_g;
            }
            if (CAM_Return != 0) {
                CAM_Return = 0;
                snap = true;
            }
            CAM_PlaceBehind(snap);
        }
        break;
    case 2:
    case 3:
        boost(100);
        CAM_PlacePitched(snap);
        f.aim[1] += 30;
        break;
    default: break;
    }
}

void CAM_PlaceBehind(bool snap) { place(snap, false); }

void CAM_PlacePitched(bool snap) { place(snap, true); }

void CAM_NearAdjust()
{
    CAM_FollowState &f = CAM_Follow;
    const ActorRecord *s = f.subject;
    int32_t pos[3];
    node_pos(s, pos);
    double dx = double(f.aim[0]) - pos[0], dz = double(f.aim[2]) - pos[2];
    double d = std::sqrt(double(round_i32(dx * dx + dz * dz)));
    CAM_LoadPreset();
    CAM_Close = 0;
    if (CAM_C > d && s->physics_mode == 1 && CAM_ManualLook == 0 && !is_climb_anim(s->current_anim)) {
        CAM_Close = 1;
        // Pulled in, the camera still keeps a body length from the subject (a wall ahead pushes the aim
        // back onto the subject, and d toward 0), unless the preset stands it nearer.
        const int32_t nearest = std::min(CAM_A, int32_t(kBodyLength));
        CAM_A = std::max(round_i32(CAM_A * d / CAM_C), nearest);
        CAM_B = std::max(round_i32(CAM_A * d / CAM_C), nearest);
        if (d < 0.7 * CAM_C) {
            CAM_AimDivisor = 2;
        }
        if (d < 0.5 * CAM_C) {
            CAM_AimDivisor = 1;
        }
        if (d < 0.2 * CAM_C) {
            d = 0.2 * CAM_C;
        }
        // Pulled in close, the camera looks down more steeply: the aim sinks below the subject.
        f.aim[1] = round_i32(double(pos[1]) - CAM_E + (CAM_C - d) * 1.2);
        if ((s->flags[4] & ACTOR_F4_PITCH_STEERING) != 0) {
            f.aim[1] += 80;
        }
    }
}

void CAM_SwayFollow(const int32_t *camera, int32_t *aim)
{
    // The view looks along the direction the points had before the bob below moved the aim.
    int32_t direction[3], unit[3];
    for (int i = 0; i < 3; i++) {
        direction[i] = narrow(int64_t(aim[i]) - camera[i]);
    }
    const ActorRecord *s = CAM_Follow.subject;
    bool pitch_steering = s != nullptr && (s->flags[4] & ACTOR_F4_PITCH_STEERING) != 0;
    bool sways = CAM_Mode == CAM_FOLLOW && CAM_SwayEnabled != 0 && s != nullptr &&
                 (pitch_steering || s->physics_mode == 2 || s->physics_mode == 3);
    if (!sways) {
        CAM_Roll = 0;
    } else {
        int32_t target;
        if (s->physics_mode == 2) {
            CAM_SwayPhase[0] = float(CAM_SwayPhase[0] + GAME_TimeFactor * 0.02);
            CAM_SwayPhase[1] = float(CAM_SwayPhase[1] + GAME_TimeFactor * 0.05);
            for (float &phase : CAM_SwayPhase) {
                if (phase > kPi) {
                    phase = float(phase - WORLD_TWO_PI);
                }
            }
            target = signed_angle(
                round_i32(std::sin(CAM_SwayPhase[0]) * 12.0 + std::cos(CAM_SwayPhase[1] * 2.0) * 0.5));
            int32_t bob = round_i32(std::sin(CAM_SwayPhase[1]) * 16);
            for (int i = 0; i < 3; i++) {
                aim[i] += bob;
            }
        } else {
            target = signed_angle(s->tilt);
        }
        int32_t k = GAME_TimeFactor < 1 ? 256 : round_i32(256 / GAME_TimeFactor);
        if (pitch_steering) {
            k = k * 128 / 256;
        }
        // The roll is eased as a signed angle, so that a roll to the left settles as one to the right does.
        int32_t roll = signed_angle(CAM_Roll);
        CAM_Roll = (roll + ((target * k / 280 - roll) >> 2)) & 0xFFF;
    }
    Vec_Normalise(direction, unit);
    int32_t m[9];
    Mat_From_Dir(unit, (0xFFF - CAM_Roll) & 0xFFF, m);
    Set_Obj_Matrix(0, m);
}

void CAM_UpdateFixed() { CAM_StepTimer(&CAM_Fixed.timer); }

void CAM_UpdateShot()
{
    node_pos(CAM_Shot.first, CAM_Shot.aim);
    for (int i = 0; i < 3; i++) {
        CAM_Shot.camera[i] =
            narrow(CAM_Shot.camera[i] + (int64_t(CAM_Shot.aim[i]) - CAM_Shot.camera[i]) / divisor(CAM_CameraDivisor));
    }
    script_frame(CAM_Shot);
}

void CAM_UpdateObjPair()
{
    node_pos(CAM_Pair.first, CAM_Pair.camera);
    node_pos(CAM_Pair.second, CAM_Pair.aim);
    script_frame(CAM_Pair);
}

void CAM_UpdateOnObject()
{
    node_pos(CAM_OnObject.first, CAM_OnObject.camera);
    script_frame(CAM_OnObject);
}

void CAM_UpdateOverhead()
{
    const ActorRecord *s = CAM_Overhead.subject;
    int32_t aim[3], camera[3];
    node_pos(s, aim);
    camera[0] = aim[0] + 10;
    camera[1] = aim[1] - 1500;
    camera[2] = aim[2] + 10;
    int32_t direction[3], unit[3];
    for (int i = 0; i < 3; i++) {
        direction[i] = aim[i] - camera[i];
    }
    Vec_Normalise(direction, unit);
    int32_t m[9];
    Mat_From_Dir(unit, (5120 - s->heading) & 0xFFF, m);
    Set_Obj_Matrix(0, m);
    put_root(camera);
}

void CAM_UpdateFreeFly()
{
    if (EDT_Active != 0) {
        return;
    }
    double scale = 1.0;
    if ((INP_KeyTable[0x21] & 0x01) != 0) { // Page Up
        scale = 0.5;
    } else if ((INP_KeyTable[0x22] & 0x01) != 0) { // Page Down
        scale = 0.25;
    } else if ((INP_KeyTable[0x24] & 0x01) != 0) { // Home
        scale = 2.0;
    } else if ((INP_KeyTable[0x23] & 0x01) != 0) { // End
        scale = 4.0;
    }
    // The pointer's movement since the last frame turns the view, not where the pointer stands.
    CAM_FreeFly.yaw = (CAM_FreeFly.yaw + trunc_i32(GAME_RawInput.axis_x * scale)) & 0xFFF;
    CAM_FreeFly.pitch = (CAM_FreeFly.pitch + trunc_i32(GAME_RawInput.axis_y * scale)) & 0xFFF;
    double speed = GAME_TimeFactor * scale;
    int32_t cp = Get_Cos(CAM_FreeFly.pitch);
    const int32_t axis[3] = {narrow((int64_t(cp) * Get_Sin(CAM_FreeFly.yaw)) >> 15), Get_Sin(CAM_FreeFly.pitch),
                             narrow((int64_t(cp) * Get_Cos(CAM_FreeFly.yaw)) >> 15)};
    uint8_t buttons = GAME_RawInput.buttons & (GAME_BUTTON_1 | GAME_BUTTON_2);
    int32_t sense = buttons == GAME_BUTTON_1 ? 1 : buttons == GAME_BUTTON_2 ? -1 : 0;
    for (int i = 0; i < 3; i++) {
        CAM_FreeFly.position[i] += sense * trunc_i32(((60 * axis[i]) >> 15) * speed);
    }
    int32_t m[9];
    Mat_From_Dir(axis, 0, m);
    Set_Obj_Matrix(0, m);
    put_root(CAM_FreeFly.position);
}
