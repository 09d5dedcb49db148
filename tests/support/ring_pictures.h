// The ring menu on the demo level: Project0 loaded, the fonts of start-up, the menu opened around the
// hero and each frame composed with the menu's update over it; the ring goldens and kdev ring.
#pragma once
#include <cstdint>

namespace kalder_test {

// On the demo installation's drives already mapped and a screen already made (its size sets the view):
// the level core started, Project0 loaded and its stream read, fonts 0..3 loaded as start-up loads
// them, and the ring menu opened around the hero.
void StartRingDemo();
// One frame: the scene composed into the frame buffer, then the menu updated over it (its entries
// moved for the next frame, the open ring's labels drawn and the command word taken). RING_Update's
// answer.
int32_t RingFrame();
// Gives back the fonts, the level core and the camera.
void StopRingDemo();

} // namespace kalder_test
