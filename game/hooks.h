// The services the lower floors call upward, installed once when the program starts.
#pragma once

// Points the core's film service, disc prompts, disc part and sound place, and the 3D library's file
// source, at the floors that give them. Runs once before main in every program that links the game
// (kalder_link adds the object); a program of the core alone has the lower floors' defaults.
void SYS_InstallHooks();
