// Scene tint sampling: the pixels the last frame showed around a character become its hit tint, so
// that it picks up the colour of the scene, most visibly while a fade runs.
#include "world/tex_sample.h"

#include "core/dsp.h"
#include "core/opt.h"
#include "core/scr.h"
#include "engine3d/maths.h"
#include "engine3d/object.h"
#include "core/fconv.h"
#include "world/actor.h"
#include "world/level_record.h"
#include "world/prj.h"

void TEX_Rgb565To888(uint32_t *value)
{
    const uint32_t v = *value & 0xFFFF;
    *value = (v & 0xF800) << 8 | (v & 0x07E0) << 5 | (v & 0x001F) << 3;
}

void TEX_Rgb555To888(uint32_t *value)
{
    const uint32_t v = *value & 0xFFFF;
    *value = (v & 0x7C00) << 9 | (v & 0x03E0) << 6 | (v & 0x001F) << 3;
}

// Each colour is halved first (bit 0 of every channel cleared, then shifted: (s & 0xFEFEFE) >> 1 &
// 0x7F7F7F), the halves are added in pairs (p1 = a0 + a1, p2 = a2 + a3), and the two pairs are halved
// the same way and added: ((p1 & 0xFEFEFE) >> 1 & 0x7F7F7F) + ((p2 & 0xFEFEFE) >> 1 & 0x7F7F7F). No
// channel carries into the next, and the low bits lost on the way make the result the game's own.
uint32_t TEX_AverageOfFour(const uint32_t colours[4])
{
    auto half = [](uint32_t c) { return ((c & 0xFEFEFE) >> 1) & 0x7F7F7F; };
    const uint32_t p1 = half(colours[0]) + half(colours[1]);
    const uint32_t p2 = half(colours[2]) + half(colours[3]);
    return (half(p1) + half(p2)) & 0xFFFFFF;
}

namespace {

// The colour of the presented picture where the point shows, into *colour: 0 when the point lies
// behind the camera or off the screen.
int sample_point(const int32_t point[3], const int32_t view[9], const int32_t view_pos[3], uint32_t *colour)
{
    int32_t camera[3];
    Mat_Vec_Mul(view, point, camera);
    Vec_Add(camera, view_pos, camera);
    if (camera[2] <= 0) {
        return 0;
    }
    int32_t x;
    int32_t y;
    Project_Point(camera, &x, &y);
    if (SCR_FrameBuffer == nullptr || x < 0 || y < 0 || uint32_t(x) >= SCR_Width || uint32_t(y) >= SCR_Height) {
        return 0;
    }
    *colour = SCR_FrameBuffer[size_t(y) * SCR_Width + size_t(x)];
    if (DSP_Rgb555 == 1) {
        TEX_Rgb555To888(colour);
    } else {
        TEX_Rgb565To888(colour);
    }
    return 1;
}

// a + b with a defined wrap, for sample points of actors far out of any level.
int32_t offset(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

} // namespace

void TEX_SampleObjectTint(ActorRecord *actor)
{
    int32_t view[9];
    int32_t view_pos[3];
    Get_Obj_View_Matrix(0, view);
    Get_Obj_View_Pos(0, view_pos);

    const int32_t s = actor->radius / 2;
    const int32_t x = trunc_i32(actor->position[0]);
    const int32_t y = trunc_i32(actor->position[1]);
    const int32_t z = trunc_i32(actor->position[2]);
    const int32_t below = offset(y, s);
    const int32_t centre[3] = {x, y, z};
    const int32_t sides[4][3] = {
        {offset(x, -s), below, z}, {offset(x, s), below, z}, {x, below, offset(z, s)}, {x, below, offset(z, -s)}};

    // At the scene-texture step the frame buffer still holds the frame just presented.
    DSP_BeginDraw();
    uint32_t ignored = 0;
    sample_point(centre, view, view_pos, &ignored); // taken, but the average leaves it out
    uint32_t colours[4] = {};
    int found = 0;
    for (int i = 0; i < 4; i++) {
        found += sample_point(sides[i], view, view_pos, &colours[i]);
    }
    DSP_EndDraw();
    if (found == 4) {
        actor->tint_word = int32_t(TEX_AverageOfFour(colours));
    }

    const LevelRecord *project = PRJ_Current;
    const bool strong = project != nullptr && (project->tinted != 0 || project->tint_strength != 0);
    int32_t shift = strong ? 2 : 8;
    if (GAME_FadeTimer != 0.0f) {
        shift = 1;
    }
    // In a strong project the sample counts as nothing: the tint settles at a quarter of -C.
    const uint32_t sample = strong ? 0 : uint32_t(actor->tint_word);
    for (int c = 0; c < 3; c++) {
        const int64_t channel = (sample >> (16 - 8 * c)) & 0xFF;
        const int64_t base = project != nullptr ? project->colour_c[c] : 0;
        const int64_t moved = ((channel - base) >> shift) + actor->hit_tint[c];
        actor->hit_tint[c] = int32_t(moved >> 1);
    }
}
