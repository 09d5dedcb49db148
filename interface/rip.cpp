// The water ripple over the menu picture: the height fields, their propagation, the displaced copy of
// the picture, the drops and the tuning keys.
#include "interface/rip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/dsp.h"
#include "core/fconv.h"
#include "core/file.h"
#include "core/inp.h"
#include "core/mem.h"
#include "core/rand.h"
#include "core/scr.h"
#include "engine3d/gfx_sprite.h"
#include "plat/system.h"
#include "plat/time.h"
#include "plat/window.h"

// Indexed by RIP_Page and its complement, so that a step swaps the two buffers' roles by toggling
// one bit and copies no data.
int32_t *RIP_Fields[2];
int32_t RIP_Page;
uint16_t *RIP_Picture;
int32_t RIP_DampShift = 4;
int32_t RIP_DropHeight = 100;
int32_t RIP_DropRadius = 2;
int32_t RIP_DropMode = RIP_DROPS_RANDOM;
// Drop_By_Mode uses this count as the curve's parameter, so the circle and wave drops move on by
// one position per step.
int32_t RIP_StepCount;

namespace {

constexpr int32_t FIELD_CELLS = RIP_FIELD_WIDTH * RIP_FIELD_HEIGHT;
constexpr int32_t PICTURE_PIXELS = RIP_PICTURE_WIDTH * RIP_PICTURE_HEIGHT;
constexpr int32_t TGA_HEADER_BYTES = 18;
constexpr int32_t VK_ESCAPE = 0x1B;
constexpr uint32_t FRAME_MS = 17; // a 60 Hz display's frame

// Column-major, as RIP_Draw and RIP_Propagate also assume: x = 2, y = 3 gives index 2 * 200 + 3 =
// 403.
inline int32_t &Cell(int32_t *field, int32_t x, int32_t y) { return field[x * RIP_FIELD_HEIGHT + y]; }

// Reads up to count bytes, as many as the file still has; what is missing stays as it was.
int32_t Read_Some(int32_t handle, void *buffer, uint32_t count)
{
    auto *at = static_cast<uint8_t *>(buffer);
    uint32_t done = 0;
    // A single read may return fewer bytes than asked, so it repeats until the count is met, the
    // file ends (0) or a read fails (negative).
    while (done < count) {
        const int32_t n = FILE_TryRead(handle, at + done, count - done);
        if (n <= 0) {
            break;
        }
        done += uint32_t(n);
    }
    return int32_t(done);
}

int32_t Keep_In(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

// Mode 7 and 8 switch their shape on, and off again when it is on.
void Toggle_Mode(int32_t mode) { RIP_DropMode = RIP_DropMode == mode ? RIP_DROPS_RANDOM : mode; }

void Drop_By_Mode()
{
    // Circle: centre (160, 100), radii 120 and 80, one turn in about 63 steps; k = 0 drops at
    // (160, 180). Wave: x sweeps 10..307 and restarts every 100 steps while y swings 20..180.
    // Random: steps 0, 16, 32 and so on.
    const int32_t k = RIP_StepCount;
    switch (RIP_DropMode) {
    case RIP_DROPS_CIRCLE:
        RIP_Drop(160 + trunc_i32(120.0 * std::sin(double(k) / 10.0)), 100 + trunc_i32(80.0 * std::cos(double(k) / 10.0)));
        break;
    case RIP_DROPS_WAVE:
        RIP_Drop(10 + (3 * k) % 300, 100 + trunc_i32(80.0 * std::sin(double(k) / 8.0)));
        break;
    default:
        if (k % 16 == 0) {
            RIP_RandomDrop();
        }
        break;
    }
}

} // namespace

int32_t RIP_Alloc()
{
    RIP_Fields[0] = static_cast<int32_t *>(MEM_Alloc(size_t(FIELD_CELLS) * sizeof(int32_t)));
    RIP_Fields[1] = static_cast<int32_t *>(MEM_Alloc(size_t(FIELD_CELLS) * sizeof(int32_t)));
    RIP_Picture = static_cast<uint16_t *>(MEM_Alloc(size_t(PICTURE_PIXELS) * sizeof(uint16_t)));
    // If any of the three buffers is missing, those already taken are given back, so a failed call
    // leaves nothing held.
    if (RIP_Fields[0] == nullptr || RIP_Fields[1] == nullptr || RIP_Picture == nullptr) {
        RIP_Free();
        return 0;
    }
    std::memset(RIP_Fields[0], 0, size_t(FIELD_CELLS) * sizeof(int32_t));
    std::memset(RIP_Fields[1], 0, size_t(FIELD_CELLS) * sizeof(int32_t));
    std::memset(RIP_Picture, 0, size_t(PICTURE_PIXELS) * sizeof(uint16_t));
    // The settings go back to their start values as well, so each new run starts like the first,
    // whatever keys changed them before.
    RIP_Page = 0;
    RIP_DampShift = 4;
    RIP_DropHeight = 100;
    RIP_DropRadius = 2;
    RIP_DropMode = RIP_DROPS_RANDOM;
    RIP_StepCount = 0;
    return 1;
}

void RIP_Free()
{
    MEM_FreePtr(&RIP_Fields[0]);
    MEM_FreePtr(&RIP_Fields[1]);
    MEM_FreePtr(&RIP_Picture);
}

int32_t RIP_LoadPicture(const char *path)
{
    // Cleared first: when the open fails or the file is short, what is left is black and not an
    // earlier picture. RIP_Alloc must have run first.
    std::memset(RIP_Picture, 0, size_t(PICTURE_PIXELS) * sizeof(uint16_t));
    const int32_t handle = FILE_TryOpen(path, O_RDONLY | O_BINARY);
    if (handle < 0) {
        return 0;
    }
    // The file holds 640 x 480 pixels; the first 400 rows as stored fill the picture.
    uint8_t header[TGA_HEADER_BYTES];
    if (Read_Some(handle, header, sizeof header) == TGA_HEADER_BYTES) {
        // 640 * 400 * 2 = 512000 bytes. If the 18-byte header is incomplete, no pixels are read.
        Read_Some(handle, RIP_Picture, uint32_t(PICTURE_PIXELS) * 2);
    }
    FILE_TryClose(handle);
    // Widening runs over the whole picture; black stays 0. White RGB555 0x7FFF becomes 0xFFDF.
    for (int32_t i = 0; i < PICTURE_PIXELS; i++) {
        RIP_Picture[i] = RIP_Widen(RIP_Picture[i]);
    }
    return 1;
}

void RIP_Propagate()
{
    const int32_t *now = RIP_Fields[RIP_Page];
    int32_t *next = RIP_Fields[RIP_Page ^ 1];
    for (int32_t x = 1; x < RIP_FIELD_WIDTH - 1; x++) {
        const int32_t *column = now + x * RIP_FIELD_HEIGHT;
        int32_t *out = next + x * RIP_FIELD_HEIGHT;
        for (int32_t y = 1; y < RIP_FIELD_HEIGHT - 1; y++) {
            // This is the two-buffer wave rule: half the sum of the four neighbours minus the
            // older value, which out[y] still holds until it is overwritten here. Neighbours of
            // 100 each and an old value of 0 give 200, damped with shift 4 to 200 - 12 = 188.
            // Border cells are never written.
            int32_t v = ((column[y - 1] + column[y + 1] + column[y - RIP_FIELD_HEIGHT] + column[y + RIP_FIELD_HEIGHT]) >> 1) -
                        out[y];
            out[y] = v - (v >> RIP_DampShift);
        }
    }
}

void RIP_Draw()
{
    if (SCR_FrameBuffer == nullptr) {
        return;
    }
    const int32_t *field = RIP_Fields[RIP_Page];
    const int32_t width = int32_t(SCR_Width), height = int32_t(SCR_Height);
    // Screens smaller than the picture get the part that fits.
    const int32_t columns = std::min(RIP_FIELD_WIDTH - 1, (width + 1) / 2);
    // Each cell covers a 2x2 block of screen pixels. Columns stop at 319 so that the x + 1
    // neighbour (column[y + 200]) stays inside the field.
    const int32_t rows = std::min(RIP_FIELD_HEIGHT, (height + 1) / 2);
    for (int32_t x = 0; x < columns; x++) {
        const int32_t *column = field + x * RIP_FIELD_HEIGHT;
        for (int32_t y = 0; y < rows; y++) {
            // The last cell of a column reads on into the next column's first: the field goes on there.
            const int32_t h = column[y];
            const int32_t dx = h - column[y + RIP_FIELD_HEIGHT];
            const int32_t dy = h - column[y + 1];
            // The slopes divided by 8 shift the sample: h = 80 beside a 0 moves it 10 cells. The
            // clamp keeps the sample inside the picture.
            const int32_t sx = Keep_In(x + (dx >> 3), 0, RIP_FIELD_WIDTH - 1);
            const int32_t sy = Keep_In(y + (dy >> 3), 0, RIP_FIELD_HEIGHT - 1);
            const uint16_t *from = RIP_Picture + 2 * sy * RIP_PICTURE_WIDTH + 2 * sx;
            uint16_t *to = SCR_FrameBuffer + size_t(2 * y) * size_t(width) + size_t(2 * x);
            // On an odd screen width or height, the last block has only one pixel column or row,
            // so the second one is not written.
            const bool both_columns = 2 * x + 1 < width;
            to[0] = from[0];
            if (both_columns) {
                to[1] = from[1];
            }
            if (2 * y + 1 < height) {
                to[width] = from[RIP_PICTURE_WIDTH];
                if (both_columns) {
                    to[width + 1] = from[RIP_PICTURE_WIDTH + 1];
                }
            }
        }
    }
}

void RIP_Drop(int32_t cx, int32_t cy)
{
    int32_t *field = RIP_Fields[RIP_Page];
    const int32_t r = RIP_DropRadius;
    // The loops stop one cell short of each edge, so a drop never raises a border cell. Radius 2
    // raises 13 cells; radius 0 raises only the centre.
    for (int32_t x = std::max(1, cx - r); x <= std::min(RIP_FIELD_WIDTH - 2, cx + r); x++) {
        for (int32_t y = std::max(1, cy - r); y <= std::min(RIP_FIELD_HEIGHT - 2, cy + r); y++) {
            if ((cx - x) * (cx - x) + (cy - y) * (cy - y) <= r * r) {
                Cell(field, x, y) += RIP_DropHeight;
            }
        }
    }
}

void RIP_RandomDrop()
{
    // For a non-negative SYS_Rand, this gives x in 10..318 and y in 10..198.
    const int32_t x = 10 + SYS_Rand() % 309;
    const int32_t y = 10 + SYS_Rand() % 189;
    RIP_Drop(x, y);
}

void RIP_LoadHeights(const char *path)
{
    const int32_t handle = FILE_TryOpen(path, O_RDONLY | O_BINARY);
    if (handle < 0) {
        return;
    }
    // Static, 64000 bytes. The 800 skipped bytes are discarded by the memset, and a short file
    // leaves zero heights. Each byte, 0..255, becomes one cell, borders included; the other page
    // keeps its values.
    static uint8_t bytes[RIP_HEIGHT_SKIP > FIELD_CELLS ? RIP_HEIGHT_SKIP : FIELD_CELLS];
    const bool skipped = Read_Some(handle, bytes, RIP_HEIGHT_SKIP) == RIP_HEIGHT_SKIP;
    std::memset(bytes, 0, sizeof bytes);
    if (skipped) {
        Read_Some(handle, bytes, FIELD_CELLS);
    }
    FILE_TryClose(handle);
    int32_t *field = RIP_Fields[RIP_Page];
    for (int32_t i = 0; i < FIELD_CELLS; i++) {
        field[i] = bytes[i];
    }
}

int32_t RIP_WaitingKey()
{
    INP_ScanKeyboard();
    // When several keys are down, the lowest code wins: 'A' (0x41) comes before 'S' (0x53).
    for (int32_t code = 1; code < 256; code++) {
        if ((INP_KeyTable[code] & INP_KEY_DOWN) != 0) {
            return code;
        }
    }
    return 0;
}

int32_t RIP_HandleKey(int32_t key)
{
    // The keys that step a setting, each kept within its bounds.
    static const struct {
        int32_t key;
        int32_t *setting;
        int32_t change, low, high;
    } steps[] = {{'S', &RIP_DampShift, 1, 1, 15},     {'X', &RIP_DampShift, -1, 1, 15},
                 {'Z', &RIP_DropHeight, 20, 0, 1000}, {'W', &RIP_DropHeight, -20, 0, 1000},
                 {'C', &RIP_DropRadius, 1, 0, 20},    {'Q', &RIP_DropRadius, -1, 0, 20}};
    for (const auto &s : steps) {
        if (key == s.key) {
            *s.setting = Keep_In(*s.setting + s.change, s.low, s.high);
            return 0;
        }
    }
    switch (key) {
    case 0:
        return 0;
    case VK_ESCAPE:
        return -1;
    case 'A':
        // Both pages are cleared, since the older page alone would restart the waves at the next
        // propagation.
        std::memset(RIP_Fields[0], 0, size_t(FIELD_CELLS) * sizeof(int32_t));
        std::memset(RIP_Fields[1], 0, size_t(FIELD_CELLS) * sizeof(int32_t));
        return 0;
    case '4':
        RIP_LoadHeights(RIP_HeightPath);
        return 0;
    case '5':
        RIP_RandomDrop();
        return 0;
    case '7':
        Toggle_Mode(RIP_DROPS_CIRCLE);
        return 0;
    case '8':
        Toggle_Mode(RIP_DROPS_WAVE);
        return 0;
    default:
        // '1' gives 1 and 'B' gives 18. RIP_Step passes on only -1 and ignores other values.
        return key - '0';
    }
}

int32_t RIP_Step(int32_t value)
{
    if (RIP_HandleKey(RIP_WaitingKey()) == -1) {
        return -1;
    }
    // Drops go into the current page before it is drawn, so they show in this frame. The
    // propagation fills the other page, and the toggle then makes that page current.
    Drop_By_Mode();
    DSP_BeginDraw();
    RIP_Draw();
    DSP_EndDraw();
    RIP_Propagate();
    RIP_Page ^= 1;
    RIP_StepCount++;
    return value;
}

void RIP_Run(int32_t maxSteps)
{
    if (!RIP_Alloc()) {
        PLAT_WriteStdout(" No mem!\n");
        return;
    }
    RIP_LoadPicture(RIP_PicturePath);
    // The load's progress, complete.
    GFX_DrawRedBar(100 * RIP_PICTURE_WIDTH / 100);
    uint32_t shown = PLAT_TimeMs();
    // With maxSteps 0 the loop ends only through Escape or a quit request.
    for (int32_t steps = 0; maxSteps == 0 || steps < maxSteps; steps++) {
        if (PLAT_PumpMessages()) {
            PLAT_PostQuit(0);
            break;
        }
        // The flip shows what the previous step drew; the first pass shows the screen as it was
        // before any step.
        SCR_Flip();
        // The full-screen flip waited for the display's retrace, which set the waves' pace; a window's
        // present does not wait, so the loop waits out the rest of a 60 Hz frame itself.
        const uint32_t spent = PLAT_TimeMs() - shown;
        if (spent < FRAME_MS) {
            PLAT_Sleep(FRAME_MS - spent);
        }
        shown = PLAT_TimeMs();
        if (RIP_Step(1) == -1) {
            break;
        }
    }
    // Reached after Escape, a quit or the step limit, so the buffers are given back on every exit
    // that got past RIP_Alloc.
    RIP_Free();
}
