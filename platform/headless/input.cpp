// Headless keyboard and joysticks: key states and devices that tests script.
#include "plat/input.h"
#include "plat/test.h"

#include "internal.h"

namespace {

// Storage size. slot_count may be set above it, so every lookup checks both bounds.
const uint32_t kSlots = 16;

// Held state, reported as bit 0x8000.
bool key_down[256];
// Set by a press or tap and cleared on its first read, reported as bit 0x0001.
bool key_latch[256];

struct FakeJoystick {
    bool plugged;
    uint32_t buttons_count;
    bool has_hat;
    // Returned by PLAT_JoyGetPos instead of a position whenever it is not PLAT_JOY_OK.
    uint32_t result;
    PLAT_JoyPos pos;
};

int32_t pointer_x;
int32_t pointer_y;
uint32_t pointer_buttons;

uint32_t slot_count = kSlots;
FakeJoystick joysticks[kSlots];

// Null for an id at or past the reported slot count, past storage, or not plugged.
FakeJoystick *plugged(uint32_t id)
{
    if (id >= slot_count || id >= kSlots || !joysticks[id].plugged) {
        return nullptr;
    }
    return &joysticks[id];
}

} // namespace

// Reading clears the latch: after KeyDown, two reads return 0x8001 and then 0x8000.
uint16_t PLAT_KeyState(int vk)
{
    if (vk < 0 || vk > 255) {
        return 0;
    }
    uint16_t state = key_down[vk] ? 0x8000 : 0;
    if (key_latch[vk]) {
        state |= 0x0001;
        key_latch[vk] = false;
    }
    return state;
}

void PLAT_PointerState(int32_t *x, int32_t *y, uint32_t *buttons)
{
    *x = pointer_x;
    *y = pointer_y;
    *buttons = pointer_buttons;
}

uint32_t PLAT_JoyGetNumDevs() { return slot_count; }

int PLAT_JoyGetCaps(uint32_t id, PLAT_JoyCaps *caps)
{
    const FakeJoystick *j = plugged(id);
    if (j == nullptr) {
        return 0;
    }
    caps->buttons = j->buttons_count;
    caps->has_hat = j->has_hat ? 1 : 0;
    return 1;
}

// An id past the reported count gives BADID. An id within the count that is unplugged gives
// UNPLUGGED, and so does one past storage when slot_count exceeds kSlots. Without with_hat, the
// hat is reported as 0xFFFF.
uint32_t PLAT_JoyGetPos(uint32_t id, int with_hat, PLAT_JoyPos *pos)
{
    if (id >= slot_count) {
        return PLAT_JOY_BADID;
    }
    const FakeJoystick *j = plugged(id);
    if (j == nullptr) {
        return PLAT_JOY_UNPLUGGED;
    }
    if (j->result != PLAT_JOY_OK) {
        return j->result;
    }
    *pos = j->pos;
    if (!with_hat) {
        pos->hat = 0xFFFF;
    }
    return PLAT_JOY_OK;
}

void HL_ResetInput()
{
    test::KeysReset();
    pointer_x = 0;
    pointer_y = 0;
    pointer_buttons = 0;
    slot_count = kSlots;
    for (FakeJoystick &j : joysticks) {
        j = FakeJoystick{};
    }
}

namespace test {

// KeyUp leaves the latch set, so a press released before it is read is still seen once.
void KeyDown(int vk)
{
    if (vk >= 0 && vk <= 255) {
        key_down[vk] = true;
        key_latch[vk] = true;
    }
}

void KeyUp(int vk)
{
    if (vk >= 0 && vk <= 255) {
        key_down[vk] = false;
    }
}

void KeyTap(int vk)
{
    if (vk >= 0 && vk <= 255) {
        key_latch[vk] = true;
    }
}

void KeysReset()
{
    for (int vk = 0; vk < 256; vk++) {
        key_down[vk] = false;
        key_latch[vk] = false;
    }
}

void PointerMove(int32_t x, int32_t y)
{
    pointer_x = x;
    pointer_y = y;
}

void PointerButton(int button, bool down)
{
    // Only buttons 1 and 2 exist; they map to bits 0 and 1.
    if (button < 1 || button > 2) {
        return;
    }
    const uint32_t bit = 1u << (button - 1);
    pointer_buttons = down ? (pointer_buttons | bit) : (pointer_buttons & ~bit);
}

void SetJoySlots(uint32_t slots) { slot_count = slots; }

// Ids past storage are ignored. Plugging resets the result to PLAT_JOY_OK and the position to its
// starting values.
void PlugJoystick(uint32_t id, uint32_t buttons, bool has_hat)
{
    if (id < kSlots) {
        joysticks[id] = FakeJoystick{true, buttons, has_hat, PLAT_JOY_OK, PLAT_JoyPos{32768, 32768, 0xFFFF, 0}};
    }
}

void UnplugJoystick(uint32_t id)
{
    if (id < kSlots) {
        // The other fields stay, so plugging the stick back in with PlugJoystick overwrites them.
        joysticks[id].plugged = false;
    }
}

void SetJoystick(uint32_t id, uint32_t x, uint32_t y, uint32_t hat, uint32_t buttons)
{
    if (id < kSlots) {
        joysticks[id].pos = PLAT_JoyPos{x, y, hat, buttons};
    }
}

void SetJoyResult(uint32_t id, uint32_t code)
{
    if (id < kSlots) {
        joysticks[id].result = code;
    }
}

} // namespace test
