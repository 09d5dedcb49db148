// kshow edit: the level editor over the game in its window, on the real keyboard and mouse.
#pragma once

// "<folder>": runs the game on the folder's drives as kalder does and enters the editor once the first
// level has loaded; closing the window ends the session and saves the database when a record changed.
// The game's result; 1 when the folder holds no drives or the database could not be saved.
int KshowEdit(const char *folder);
