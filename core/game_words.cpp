// The frame and raw input words the game receiver keeps for the world, the interface and the editor,
// and the pointer events every receiver decodes alike.
#include "core/game_frame.h"

#include "core/que.h"

uint16_t GAME_LastKey;
GAME_RawInputRecord GAME_RawInput;
int32_t GAME_PadButtons[3];
double GAME_TimeFactor = 1.0;
float GAME_LastFrameClock;
double GAME_FramesPerSecond;
int32_t GAME_FrameRate;
float GAME_TimeSeconds;
int32_t GAME_SampleTime;
int32_t GAME_SampleTaken;
int32_t GAME_Paused;
int32_t GAME_PauseHeading;
int32_t GAME_FixedStep;
void (*GAME_DeveloperHook)();

int32_t GAME_ReadPointerEvent(const MGM_Event &event, int32_t withButton2State)
{
    // Events carry 32-bit words, sign-extended into the queue's wider ones.
    const uint32_t a = uint32_t(event.a);
    const uint32_t b = uint32_t(event.b);
    switch (event.type) {
    case '3':
        GAME_LastKey = uint16_t(a);
        break;
    case '4':
        // The position is two unsigned halves; the motion two signed ones.
        GAME_RawInput.pointer_x = int32_t(a >> 16);
        GAME_RawInput.pointer_y = int32_t(a & 0xFFFF);
        GAME_RawInput.axis_x = int16_t(b >> 16);
        GAME_RawInput.axis_y = int16_t(b & 0xFFFF);
        break;
    case '5':
        GAME_RawInput.buttons |= GAME_BUTTON_1;
        GAME_RawInput.button1 = 1;
        GAME_RawInput.click = 1;
        break;
    case '6':
        GAME_RawInput.buttons &= uint8_t(~GAME_BUTTON_1);
        GAME_RawInput.button1 = 0;
        GAME_RawInput.click = 0;
        break;
    case '7':
        GAME_RawInput.buttons |= GAME_BUTTON_2;
        if (withButton2State != 0) {
            GAME_RawInput.button2 = 1;
        }
        break;
    case '8':
        GAME_RawInput.buttons &= uint8_t(~GAME_BUTTON_2);
        if (withButton2State != 0) {
            GAME_RawInput.button2 = 0;
        }
        break;
    default:
        return 0;
    }
    return 1;
}
