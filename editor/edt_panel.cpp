// The editor's panel of menu rows, toggles and sliders, drawn under the editor's title when no
// editor screen is open, and the hero's offset that the point list and the sliders take.
#include "editor/edt_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/dsp.h"
#include "core/fconv.h"
#include "core/game_frame.h"
#include "core/sys.h"
#include "editor/edt_draw.h"
#include "interface/txt.h"
#include "plat/time.h"
#include "world/actor.h"

// Clicking this row opens it, since PANEL_MENU lets a valued item open like a menu item; drawing
// the open item then flips the bound flag through the toggle path and closes the item again, so
// one click flips the flag once. Minimum 0 and maximum 1 are not read on the toggle path.
PanelItem EDT_PanelExitToDos = {"Exit To DOS", {}, &GAME_ReturnToTitle, 0, 1, 0, PANEL_TOGGLE | PANEL_MENU};
PanelItem EDT_PanelRoot = {"Kalder Editor", {&EDT_PanelExitToDos}, nullptr, 0, 0, 0, 0};
// EDT_PanelDraw on the top lists its children, so the root is drawn as an ordinary row that a
// click can open.
PanelItem EDT_PanelTop = {"", {&EDT_PanelRoot}, nullptr, 0, 0, 0, 0};

namespace {

// The click bands are inclusive at both ends: a row starting at y answers from y to y + 10, so its
// last pixel row is also the first of the next row's band.
constexpr int32_t Row_Height = 10;
// This must agree with the divisor of 128 in EDT_PanelDrawItem, which spreads the slider's range
// over the same pixels.
constexpr int32_t Track_Length = 128;
constexpr uint16_t Track_Colour = 0x8410;
constexpr uint16_t Knob_Colour = 0xFFFF;
constexpr int32_t Label_Font = 1;

// The button must be held while a click is pending; EDT_PanelCloseChildren zeroes the pending
// click, so rows checked later in the same frame no longer see it.
bool button_down() { return (GAME_RawInput.buttons & GAME_BUTTON_1) != 0; }
bool clicked() { return button_down() && GAME_RawInput.click != 0; }

// Labels fill their 24 bytes without a terminator when they are that long.
void draw_label(const PanelItem *item, int32_t x, int32_t y)
{
    // The buffer is one byte longer than the label and zeroed, so a 24-byte label still ends
    // before it is drawn.
    char text[sizeof item->label + 1] = {};
    std::memcpy(text, item->label, sizeof item->label);
    TXT_DrawString(text, x, y, 0, Label_Font);
}

// The hero's offset and heading into the bound value as the item's flags ask; the last flag set wins.
void take_hero_offset(PanelItem *item)
{
    int32_t offset[3] = {};
    int32_t heading = 0;
    EDT_StoreHeroOffset(offset, &heading);
    // The times-256 entries multiply as unsigned, so a large offset wraps instead of overflowing;
    // an x offset of 3 stores 768.
    const struct {
        uint32_t flag;
        int32_t value;
    } takes[] = {
        {PANEL_HERO_X, offset[0]},
        {PANEL_HERO_Y, offset[1]},
        {PANEL_HERO_Z, offset[2]},
        {PANEL_HERO_HEADING, heading},
        {PANEL_HERO_X256, int32_t(uint32_t(offset[0]) * 256u)},
        {PANEL_HERO_Y256, int32_t(uint32_t(offset[1]) * 256u)},
        {PANEL_HERO_Z256, int32_t(uint32_t(offset[2]) * 256u)},
    };
    // The entries are checked in table order and each match overwrites the value, so with HERO_X
    // and HERO_Z256 both set, z times 256 is what stays.
    for (const auto &take : takes) {
        if ((item->flags & take.flag) != 0) {
            *item->value = take.value;
        }
    }
}

} // namespace

void EDT_StoreHeroOffset(int32_t *offset, int32_t *heading)
{
    // Slot 2 is the reference point, the same object the box drawing measures its points from;
    // each axis's difference is rounded separately by round_i32.
    const ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
    for (int k = 0; k < 3; k++) {
        offset[k] = round_i32(hero.position[k] - ACTOR_Slots[2].position[k]);
    }
    *heading = hero.heading;
}

void EDT_PanelDraw(PanelItem *item, int32_t x, int32_t y)
{
    const int32_t mouse_y = GAME_RawInput.pointer_y;
    // A pending click in the band from y to y + 10 closes this item's children, unless the item is
    // a toggle. For a child subtree, that band is the parent's last row.
    if (clicked() && mouse_y >= y && mouse_y <= y + Row_Height && (item->flags & PANEL_TOGGLE) == 0) {
        EDT_PanelCloseChildren(item);
    }
    // An item bound to a value is drawn as its slider or toggle 180 pixels right, and none of its
    // children are listed.
    if (item->value != nullptr) {
        EDT_PanelDrawItem(item, x + 180, y);
        return;
    }
    // n is one past the index of the last child present, or 0 with none. Open subtrees are placed
    // at y + 10n, so their own rows start just below this level's last row: with one child at
    // index 0, n is 1, and the child's rows begin at y + 20.
    const int32_t n = EDT_PanelDrawLevel(item, x + 10, y + Row_Height) + 1;
    for (int32_t i = 0; i < 5; i++) {
        PanelItem *child = item->children[i];
        if (child != nullptr && (child->flags & PANEL_OPEN) != 0) {
            // The open child's label is drawn again one pixel right of its row in the level.
            draw_label(child, x + 11, y + Row_Height * (i + 1));
            EDT_PanelDraw(child, x + 10, y + Row_Height * n);
        }
    }
}

int32_t EDT_PanelDrawLevel(PanelItem *item, int32_t x, int32_t y)
{
    int32_t last = -1;
    // Rows are placed by slot index, so an empty slot leaves a blank row. The variable last
    // records the highest index present.
    for (int32_t i = 0; i < 5; i++) {
        PanelItem *child = item->children[i];
        if (child == nullptr) {
            continue;
        }
        last = i;
        draw_label(child, x, y + Row_Height * i);
        // Only plain sliders are drawn inline. A valued item flagged PANEL_MENU, such as the
        // toggle, shows just its label until it is opened.
        if (child->value != nullptr && (child->flags & PANEL_MENU) == 0) {
            EDT_PanelDrawItem(child, x + 180, y + Row_Height * i);
        }
    }
    const int32_t mouse_y = GAME_RawInput.pointer_y;
    // The band covers y to y + 50. Take the pointer at y + 23: row = (mouse_y - y) / 10 gives row
    // 2. The pointer at y + 50 gives row 5, which is past the five slots and picks nothing.
    if (clicked() && mouse_y >= y && mouse_y <= y + 5 * Row_Height) {
        const int32_t row = (mouse_y - y) / Row_Height;
        PanelItem *child = row < 5 ? item->children[row] : nullptr;
        // Plain sliders are not opened by a click; they react to the held button in
        // EDT_PanelDrawItem instead.
        if (child != nullptr && (child->value == nullptr || (child->flags & PANEL_MENU) != 0)) {
            // A non-toggle closes its siblings first and consumes the click. A toggle leaves its
            // siblings open.
            if ((child->flags & PANEL_TOGGLE) == 0) {
                EDT_PanelCloseChildren(item);
            }
            child->flags |= PANEL_OPEN;
        }
    }
    return last;
}

void EDT_PanelDrawItem(PanelItem *item, int32_t x, int32_t y)
{
    // (v + 1) & 1 turns 0 into 1 and 1 into 0. The item then closes itself so it flips only once
    // per opening. The 50 ms pause slows repeats while the button is held.
    if ((item->flags & PANEL_TOGGLE) != 0) {
        *item->value = (*item->value + 1) & 1;
        item->flags &= ~PANEL_OPEN;
        PLAT_Sleep(50);
        return;
    }
    const bool bitfield = (item->flags & PANEL_BITFIELD) != 0;
    // A centred slider's knob is drawn 64 pixels right, and the pointer's offset is taken less 64,
    // so a value of 0 sits at the middle of the track.
    const bool centred = item->minimum < 0; // offsets -64..64 about the track's middle
    // Units a pixel, over the track's 128 pixels; 0 when the range is empty.
    const float s = float(int64_t(item->maximum) - int64_t(item->minimum)) / 128.0f;
    // A bit-field slider shows 1 when any of the mask's bits are set in the value, and 0
    // otherwise.
    int32_t v = bitfield ? ((*item->value & item->mask) != 0 ? 1 : 0) : *item->value;
    int32_t knob = x;
    // The scale s was computed in 64 bits, so maximum minus minimum cannot overflow. With minimum
    // 0 and maximum 256, s is 2.0, and a value of 100 puts the knob at x + 50.
    if (s != 0.0f) {
        knob = int32_t(uint32_t(x) + uint32_t(trunc_i32(float(v) / s)));
    }

    const int32_t mouse_y = GAME_RawInput.pointer_y;
    // The drag zone is the button held, the pointer between y + 1 and y + 9, and the pointer no
    // more than 10 pixels left of the track.
    if (button_down() && mouse_y >= y + 1 && mouse_y <= y + 9 && GAME_RawInput.pointer_x >= x - 10) {
        if (GAME_RawInput.pointer_x < x) {
            // The pointer itself is moved to the track's start, so the shared pointer position
            // stays changed for the rest of the frame.
            GAME_RawInput.pointer_x = x;
        }
        // An empty range has nothing to choose from: the knob stays and the value is left alone.
        if (s != 0.0f) {
            // The pointer is capped at the track's end. With s = 2 and the pointer at x + 40, v is
            // 80. For a centred slider with minimum -64 and maximum 64 (s = 1), the pointer at x +
            // 100 gives an offset of 36, so v is 36.
            const int32_t offset = std::min(GAME_RawInput.pointer_x, x + Track_Length) - x - (centred ? 64 : 0);
            v = trunc_i32(float(offset) * s);
            // The knob is recomputed from the truncated v, so it snaps to the position of the
            // value actually taken.
            knob = int32_t(uint32_t(x) + uint32_t(trunc_i32(float(v) / s)));
            if (bitfield) {
                // The value's other bits stay; the mask's bits are all set or all cleared.
                *item->value = (*item->value & ~item->mask) | (v != 0 ? item->mask : 0);
            } else if (item->minimum > 0) {
                *item->value = int32_t(uint32_t(v) + uint32_t(item->minimum));
            } else {
                *item->value = v;
            }
        }
    }

    DSP_BeginDraw();
    // Both the track and the knob go through the 16-bit pixel writers between DSP_BeginDraw and
    // DSP_EndDraw; the value's text is drawn after DSP_EndDraw.
    EDT_DrawHLine16(x, y + 4, Track_Length, Track_Colour);
    EDT_DrawHLine16(x, y + 5, Track_Length, Track_Colour);
    const int32_t knob_x = centred ? int32_t(uint32_t(knob) + 64u) : knob;
    // The knob is 4 pixels wide and covers the row's 9 pixel rows, y to y + 8.
    for (int32_t row = 0; row < 9; row++) {
        EDT_DrawHLine16(knob_x, y + row, 4, Knob_Colour);
    }
    DSP_EndDraw();
    char text[16];
    // Sixteen bytes hold any int32 in decimal; the widest, -2147483648, needs 12 with its end.
    std::snprintf(text, sizeof text, "%ld", long(v));
    TXT_DrawString(text, x + 200, y, 0, Label_Font);

    // This check comes after the drag, so the hero's values overwrite anything dragged this frame.
    // The key is not cleared here, so every slider drawn this frame with a hero flag takes it.
    if (GAME_LastKey == 0x30) {
        take_hero_offset(item);
    }
}

void EDT_PanelCloseChildren(PanelItem *item)
{
    // Only the direct children are closed; their own children keep their open flags and reappear
    // when the parent is reopened.
    for (PanelItem *child : item->children) {
        if (child != nullptr) {
            child->flags &= ~PANEL_OPEN;
        }
    }
    GAME_RawInput.click = 0;
}
