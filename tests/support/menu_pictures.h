// The in-game menu's and the options screen's pictures, for their goldens and kdev menu: the options
// rows and the system texts over the test card, and the menu's fade-in over a frame of the demo level.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "interface/menu.h"
#include "tests/support/text_pictures.h"

namespace kalder_test {

// The four option rows at their start values over the width x height test card, the cursor on row 1.
// The fonts must be loaded (DemoFonts).
Picture16 OptionsPicture(int width, int height);
// The display modes' list over the width x height test card, the mode of that layout lit (nothing in
// the game draws it). The fonts must be loaded.
Picture16 ResolutionsPicture(int width, int height);
// System texts 5 and 11 at full strength over the 640 x 480 test card: text 5 where the 640 x 480
// layout puts it, text 11 where the 640 x 400 layout does. The fonts must be loaded.
Picture16 SystemTextPicture();

// The in-game menu run on the game started over `background` (640 x 480; the demo installation's
// drives mapped) until its receiver's pass `leave_at`, where Escape is tapped; each frame it presents
// is handed to `present` with its number from 0: 0..2 the fade-in, then one a clock tick, then the
// fade-out.
void RunMenuOver(const std::vector<uint16_t> &background, int32_t leave_at,
                 const std::function<void(int index, const std::vector<uint16_t> &pixels)> &present);
// The menu's second frame of the fade-in (the copy after the half darkening) over the demo level's
// Project0, on the mapped demo installation.
std::vector<uint16_t> MenuFadeInFrame();

// The in-game menu opened as MENU_Run opens it, over a frame of the demo level's Project0 (width x
// height; the demo installation's drives mapped), with `state` for its words, then drawn `draws` times
// with no input between (the passes of a menu left alone). A `thumbnail` (64 x 64) is put into the
// save thumbnail with slot 0 named after the demo level, for the load list to show.
std::vector<uint16_t> MenuPassFrame(int width, int height, const MENU_StateRecord &state, int draws,
                                    const std::vector<uint16_t> &thumbnail = {});

// The in-game menu's golden pictures: name, size and frame.
struct MenuGolden {
    const char *name;
    int width, height;
    std::vector<uint16_t> pixels;
};
// Each of them made in turn (the demo installation's drives mapped): the ring on "MAGIC", the system
// rows with "Options" lit at 640 x 480 and 400 x 300, the load list, the options screen and "CONTINUE"
// at 320 x 200.
std::vector<MenuGolden> MenuGoldens();

} // namespace kalder_test
