// The keys kshow edit gives the editor's clipboard codes that no key of the window's keyboard sends
// (0x3F, Help, 0xF5, 0xE6, 0x3A): each a key of its own that neither the game nor the editor uses.
#pragma once
#include <cstdint>

namespace kalder_test {

struct EditorWindowKey {
    uint16_t key;  // the virtual-key code the window's keyboard sends
    uint16_t code; // the editor's code it stands for
    const char *name;
};

// Insert copies the project (Delete, below it, pastes), Page Down copies the link (Page Up, above it,
// pastes), F7 copies the object and F8 pastes it, F9 pastes the box (Left copies it).
inline constexpr EditorWindowKey kEditorWindowKeys[] = {
    {0x2D, 0x3F, "Insert"}, {0x22, 0x3A, "Page Down"}, {0x76, 0x2F, "F7"}, {0x77, 0xF5, "F8"}, {0x78, 0xE6, "F9"},
};

// Called by kshow edit on each frame before the editor's: the frame's last key as the editor reads it.
inline uint16_t EditorKeyFromWindow(uint16_t key)
{
    for (const EditorWindowKey &k : kEditorWindowKeys) {
        if (k.key == key) {
            return k.code;
        }
    }
    return key;
}

} // namespace kalder_test
