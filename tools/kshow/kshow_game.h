// kshow's game runner: the whole game in its window, as the kalder program runs it, on an installation
// folder's drives, with a developer routine called on every game frame. kshow replay uses it; so may
// any developer tool that drives the game from inside its frames (the editor).
#pragma once
#include <functional>

// Called once a game frame, after its tick and before the HUD, with the frame's number: 0 is the
// first frame after the first level load has finished; the frames before it are not reported.
using KshowFrameRoutine = std::function<void(int frame)>;

// Maps <folder>/drives as the game's drives, installs the routine as the frame handler's developer
// hook and runs the game in its 640 x 480 window until it quits. The game's own result, or 1 when
// the folder holds no drives (said on the standard error).
int KshowRunGame(const char *folder, KshowFrameRoutine routine);
