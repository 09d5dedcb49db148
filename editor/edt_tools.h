// The editor's file tools: the screen capture to TGA, and the per-disc asset lists and copy batches
// that the people who build the discs run.
#pragma once
#include <cstdint>

// Captures taken this run; the next capture's number.
extern int32_t EDT_CaptureCounter;

// Writes the back buffer as "data\tga\<first three letters of the scene file>_<counter>.tga", 24-bit
// with the top row first. By the editor's frame while one of its capture switches is on. A missing
// "data\tga" folder skips the capture (the counter still counts it).
void EDT_CaptureScreen();

// Five text files "listL0.txt" .. "listL4.txt" in the current directory: the data files of each data
// part, one game path a line, as the install cache reads them. Nothing in the game calls it: the
// developer tools do. Returns 5 when all were written, otherwise the number of the file that could
// not be created (the files before it are left empty, nothing else is written).
int32_t EDT_WriteAssetLists();
// The same for the copy batches "copyL0.bat" .. "copyL4.bat", which copy the files onto the discs.
int32_t EDT_WriteCopyBatches();
