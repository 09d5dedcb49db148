// The running game's screen on the world's floor: a frame's composition (the collision pass, the 3D
// render, the letterbox bars and the timed message) and the screen size the options choose, with its view.
#include "world/screen.h"

#include <cstdio>
#include <cstring>

#include "core/dsp.h"
#include "core/edt_words.h"
#include "core/game_frame.h"
#include "core/mgm.h"
#include "core/opt.h"
#include "core/scr.h"
#include "core/sys.h"
#include "engine3d/render.h"
#include "engine3d/view.h"
#include "interface/txt.h"
#include "world/col.h"
#include "world/game.h"

void SCR_ComposeFrame()
{
    const uint32_t bar = uint32_t(int32_t(SCR_Height) >> 3);
    COL_Collide();
    DSP_BeginDraw();
    Render_Frame(SCR_FrameBuffer);
    if (OPT_Cinemascope == 1 && SCR_FrameBuffer != nullptr) {
        const size_t bar_pixels = size_t(SCR_Width) * bar;
        std::memset(SCR_FrameBuffer, 0, bar_pixels * 2);
        std::memset(SCR_FrameBuffer + size_t(SCR_Width) * (SCR_Height - bar), 0, bar_pixels * 2);
    }
    SCR_DrawMessage();
    DSP_EndDraw();
}

void SCR_DrawMessage()
{
    if (SCR_MessageTimer > 0.0f) {
        TXT_DrawString(SCR_Message, int32_t(SCR_Width * 320 / 640), int32_t(SCR_Height * 40 / 400), 256, 0);
        SCR_MessageTimer = float(double(SCR_MessageTimer) - GAME_TimeFactor);
    }
}

void OPT_SetView(int32_t width, int32_t height)
{
    Set_Screen_Size(width, height);
    if (OPT_Cinemascope == 0) {
        Set_Viewport_Fov(width, height, 0, 0, 76.36f);
    } else {
        Set_Viewport_Fov(width, height * 3 / 4, 0, height / 8, 76.36f);
    }
    Set_Far_Clip(GAME_FarClip);
    Set_Near_Clip(140);
}

void OPT_SetResolution(int32_t index)
{
    if (GAME_FilmHold == 1) {
        return;
    }
    if (index < -1 || index > 5) {
        return;
    }
    const int32_t previous = OPT_ResolutionIndex;
    if (index != -1) {
        OPT_ResolutionIndex = index;
    }
    // The first size the display takes, from the chosen one on. A display that takes none leaves
    // everything as it was after one turn of the table.
    int32_t tries = 0;
    while (MGM_SendMessage(22, OPT_ResolutionTable[OPT_ResolutionIndex].width,
                           OPT_ResolutionTable[OPT_ResolutionIndex].height) == 0) {
        if (++tries == 6) {
            OPT_ResolutionIndex = previous;
            return;
        }
        OPT_ResolutionIndex = (OPT_ResolutionIndex + 1) % 6;
    }
    const int32_t width = OPT_ResolutionTable[OPT_ResolutionIndex].width;
    const int32_t height = OPT_ResolutionTable[OPT_ResolutionIndex].height;
    SCR_Width = uint32_t(width);
    SCR_Height = uint32_t(height);

    OPT_SetView(width, height);

    GAME_SampleTime = 0;
    EDT_Active = 0;
    char message[80];
    std::snprintf(message, sizeof message, "Screen Resolution%i*%i", width, height);
    SCR_SetMessage(message, 90.0f);
}
