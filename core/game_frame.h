// The frame and raw input words the game receiver (game/game_frame.h) keeps for the world, the
// interface and the editor.
//
// Names the world's code may know them by: GAME_LastKey is the control mapper's CTRL_LastKey,
// GAME_RawInput its raw input state and GAME_PadButtons its three extra button states; GAME_Paused is
// also called GAME_Held.
#pragma once
#include <cstddef>
#include <cstdint>

// The raw device state that control mapping reads.
struct GAME_RawInputRecord {
    int32_t pointer_x;
    int32_t pointer_y;
    int32_t axis_x;
    int32_t axis_y;
    uint8_t buttons;        // 0x01 button 1, 0x02 button 2
    int32_t button1;        // 0/1
    int32_t button2;        // 0/1
    int32_t click;          // 1 from a press of button 1 until its release or until a reader consumes it
};

enum : uint8_t {
    GAME_BUTTON_1 = 0x01,
    GAME_BUTTON_2 = 0x02,
};

extern uint16_t GAME_LastKey;          // virtual-key code of the last key event of this round, 0 for none
extern GAME_RawInputRecord GAME_RawInput;
extern int32_t GAME_PadButtons[3];     // the three extra buttons, zero or non-zero when pressed
extern double GAME_TimeFactor;         // 1.0 = one frame at 30 frames a second; 0.2..5.0
extern float GAME_LastFrameClock;      // game clock (5 ms units) at the last frame
extern double GAME_FramesPerSecond;
extern int32_t GAME_FrameRate;         // its integer value
extern float GAME_TimeSeconds;         // sum of the time factor / 30 over all frames
extern int32_t GAME_SampleTime;        // clock of the last frame-rate sample
extern int32_t GAME_SampleTaken;       // 1 on the frame that took a sample
extern int32_t GAME_Paused;            // 1: the world holds the hero and the fight still
extern int32_t GAME_PauseHeading;      // the hero's heading when the pause began

// Developer tools and tests only, never set by the game: 1 holds the time factor at 1.0 on every frame,
// as a recording does, so that a headless run (whose clock counts in 5 ms units) repeats itself
// frame for frame.
extern int32_t GAME_FixedStep;
// Developer tools only (replays, the editor), null in the game: called by the frame handler on every
// game frame right after the tick and before the HUD, in the game's window or headless alike.
extern void (*GAME_DeveloperHook)();

struct MGM_Event;

// The key, pointer and pointer-button events ('3' to '8') that every receiver decodes alike into the
// raw input words; 0 for any other event. The game frame's handler reads the second button's bit
// alone (withButton2State 0), the control and title receivers its state word as well (1).
int32_t GAME_ReadPointerEvent(const MGM_Event &event, int32_t withButton2State);
