// kdev's in-game menu command.
#pragma once

// kdev menu <OUTDIR>: the options screen at 640 x 480, 320 x 200 and 400 x 300 and the system texts
// over the test card, the display modes' list that nothing in the game draws, and the menu's
// half-darkened fade-in frame over the demo level, as options-640x480.png, options-320x200.png,
// options-400x300.png, resolutions-640x480.png, menu-text-640x480.png and menu-fade-in-1-640x480.png;
// and the menu itself over the demo level: menu-ring-magic-640x480.png, menu-system-rows-640x480.png,
// menu-system-load-640x480.png, menu-system-options-640x480.png, menu-continue-320x200.png and
// menu-system-rows-400x300.png.
int KdevMenu(const char *outdir);
