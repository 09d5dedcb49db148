// The water ripple over the menu picture: two wave height fields that distort the picture shown full
// screen, with drops at random or along curves and tuning keys. The developers' programs run it.
#pragma once
#include <cstdint>

inline constexpr int32_t RIP_FIELD_WIDTH = 320;
inline constexpr int32_t RIP_FIELD_HEIGHT = 200;
inline constexpr int32_t RIP_PICTURE_WIDTH = 640;
inline constexpr int32_t RIP_PICTURE_HEIGHT = 400;

// The menu picture, and the height map "4" loads into the current field.
inline constexpr const char RIP_PicturePath[] = "data\\tga\\menu.tga";
inline constexpr const char RIP_HeightPath[] = "pix.raw";
inline constexpr int32_t RIP_HEIGHT_SKIP = 800; // bytes before the heights in pix.raw

// The drop shapes: one random drop every 16th step, or drops along a circle or a wave.
enum : int32_t { RIP_DROPS_RANDOM = 0, RIP_DROPS_CIRCLE = 1, RIP_DROPS_WAVE = 2 };

// The two height fields, column by column: h(x, y) = RIP_Fields[page][x * 200 + y]. RIP_Page is the
// current one, the other holds the step before it and receives the next.
extern int32_t *RIP_Fields[2];
extern int32_t RIP_Page;
extern uint16_t *RIP_Picture; // 640 x 400 RGB565, rows top-down
extern int32_t RIP_DampShift;  // 1..15
extern int32_t RIP_DropHeight; // 0..1000
extern int32_t RIP_DropRadius; // 0..20
extern int32_t RIP_DropMode;   // RIP_DROPS_*
extern int32_t RIP_StepCount;  // steps made since the buffers were taken

// Runs the effect until Escape, a quit request (posted again for the caller's loop) or maxSteps steps
// (0: no limit): takes the buffers, loads the picture, then presents a frame and makes a step each pass.
// Without memory it prints " No mem!\n" and returns at once.
void RIP_Run(int32_t maxSteps);

// Takes the three buffers (fields cleared, picture black) and puts the settings to their start values;
// 0, with nothing held, when one cannot be had. RIP_Free gives them back.
int32_t RIP_Alloc();
void RIP_Free();

// Loads the first 400 rows of a 16-bit TGA's pixels, widened from RGB555 to RGB565; a short file gives
// what it has and leaves the rest black. 1 when the file opened, else 0 (the picture all black).
int32_t RIP_LoadPicture(const char *path);
// One pixel from RGB555 to RGB565: green gains a low 0 bit.
inline uint16_t RIP_Widen(uint16_t p) { return uint16_t(((p << 1) & 0xFFC0) | (p & 0x1F)); }

// One pass of the loop: the waiting key, the drops of the mode, the drawing, the propagation and the
// page toggle. Returns value, or -1 when Escape was pressed.
int32_t RIP_Step(int32_t value);
// Copies the picture displaced by the current field's slopes into the frame buffer.
void RIP_Draw();
// The next field from the current and the previous one into the previous, damped.
void RIP_Propagate();
// Raises the current field's cells within the drop radius of (cx, cy) by the drop height.
void RIP_Drop(int32_t cx, int32_t cy);
void RIP_RandomDrop();
// Loads pix.raw's heights into the current field.
void RIP_LoadHeights(const char *path);

// The lowest virtual-key code that went down at a fresh keyboard scan, or 0.
int32_t RIP_WaitingKey();
// The tuning keys by virtual-key code (0: none): -1 for Escape, 0 for a tuning key or none, any other
// key its code minus that of '0'.
int32_t RIP_HandleKey(int32_t key);
