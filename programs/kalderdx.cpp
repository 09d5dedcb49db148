// kalderdx: the game over the whole screen.
#include "core/dsp.h"
#include "game/sys.h"

int main()
{
    DSP_BackEnd = 0;
    return WinMain(nullptr, nullptr, "", 1);
}
