// The in-game menu's spells and objects panels as pictures, for their goldens and kdev menu: each
// drawn once from the demo save's inventory and hand slots over the test card, darkened as the menu
// darkens the scene.
#pragma once
#include <string>
#include <vector>

#include "tests/support/text_pictures.h"

namespace kalder_test {

enum class PanelScene {
    Spells,      // the demo save's three spells, entry 1 current, its description at full strength,
                 // hand slots 0 and 1 filled
    SpellsEmpty, // no spell: the dark "nothing" grid and three empty hand slots
    Objects,     // "object01" held (its blink on), "object02" current
};

// The panel of the scene over the width x height test card, darkened to a quarter. The icons and fonts must be loaded and
// MENJ started (DemoHud); the menu's, the inventory's and the hand slots' words are put back after.
Picture16 PanelPicture(PanelScene scene, int width, int height);

struct PanelGolden {
    std::string name;
    PanelScene scene;
    int width, height;
};
// The golden panel pictures, by name.
const std::vector<PanelGolden> &PanelGoldens();

} // namespace kalder_test
