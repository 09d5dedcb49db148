// Start-up, main loop and shutdown of the program.
#pragma once

#include "core/sys.h"

// The program's entry: the display, the start-up, the title and the game in turn until the player
// quits, then the shutdown. The programs' main calls it.
int WinMain(void *instance, void *previous, const char *command_line, int show_command);
void SYS_Init();
void SYS_CreateMessageManager();
void SYS_DestroyMessageManager();
void SYS_Shutdown();
void SYS_PrintBanner();
void SYS_EmptyStep();
