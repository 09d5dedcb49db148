// The camera's demonstration: the test figure walking a square on the "floor" scene at 640 x 480,
// seen through the camera as it follows, turns the corners, pulls in, and plays its scripted shots.
#pragma once
#include <vector>

#include "tests/support/actor_pictures.h"

namespace kalder_test {

// What the camera reads of the game, as a project without camera settings leaves it: preset 0, the
// camera hold word 1, a time factor of 1, not paused, no editor and no controls held.
void ResetCameraWorld();
// The camera as a fresh process holds it: no queue, no mode, no subject, the first preset's values;
// the camera fixtures' teardown, so that no case finds the last one's subject or preset.
void ResetCamera();

// Where the root camera (its position and its matrix as the camera step left them) shows a world point
// on the screen OBJ_View describes; false when the point lies at or behind the near plane. The camera
// tests and kdev soak look with it.
bool RootCameraScreen(const double *point, int32_t *x, int32_t *y);

// The chosen frames of the walk, each rendered through the root camera as the camera step left it:
// "follow" (on the straight), "corner", "close" (close quarters after a turn about), "overhead",
// "fixed" (a fixed shot), "shot" (a shot of the figure) and "return" (following again). Each picture
// is 640 x 480. Starts and stops the camera itself; leaves the library started.
std::vector<NamedPicture> CameraDemoPictures();

} // namespace kalder_test
