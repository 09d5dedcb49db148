// The editor's debug drawing over the scene: the edited box with its points, the level's exit boxes.
#pragma once

// Called by the editor's frame: the edited box, and in editor mode the current project's link boxes.
void EDT_DrawEditBox();
void EDT_DrawLinkBoxes();
