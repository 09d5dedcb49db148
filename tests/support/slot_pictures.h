// The save-slot list's pictures, for its goldens and kdev menu: the load, save and blinking lists in the
// in-game menu's system screen over the test card, and the title's load list on the small screen.
#pragma once
#include <cstdint>
#include <vector>

namespace kalder_test {

struct SlotListPicture {
    const char *name;
    int width, height;
    std::vector<uint16_t> pixels;
};

// Each picture in turn over a slot table of three used slots (the second locked), the demo save's
// thumbnail in the buffer. The demo icons and fonts must be loaded (DemoHud); the slot table, the
// list's state and the menu's words are put back after.
std::vector<SlotListPicture> SlotListPictures();

} // namespace kalder_test
