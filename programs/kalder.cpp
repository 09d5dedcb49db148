// kalder: the game in a 640x480 window.
#include "core/dsp.h"
#include "core/sys.h"
#include "plat/system.h"

int main()
{
    DSP_BackEnd = 1;
    // The display is given back before the exit handlers run: the graphics driver's own handlers stop
    // its worker threads, and a teardown of the display after them may wait on those threads for ever.
    PLAT_Exit(WinMain(nullptr, nullptr, "", 1));
}
