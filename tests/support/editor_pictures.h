// The editor's pictures: its bar graphs on black, and over a demo level the edited box with its points,
// the current project's exits and the panel; for the editor's goldens and kdev.
#pragma once

namespace kalder_test {

// Three bar graphs on a black screen: one with its value below its limit, one full, one without ticks.
void DrawGraphPicture();

// The demo installation's level `project` loaded on the drives and screen in force (the letterbox on)
// and its scene stream read, as the level pictures start it, the random generator seeded first;
// StopLevelCore ends it.
void StartEditorLevel(const char *project);
// Over the composed frame of the started level: a box around the hero with five points rising from it,
// as the edited box.
void DrawEditBoxPicture();
// The current project's exits seen from above their middle, the particle field hidden.
void DrawLinkPicture();
// The defined tree with its root open and, under it, a tree of test sliders (a plain, a centred and a
// bit-field one) with their values; the fonts are loaded from the installation.
void DrawPanelPicture();

} // namespace kalder_test
