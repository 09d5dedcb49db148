// The editor's file tools: the screen capture.
#pragma once

// Called by the editor's frame while a capture switch is on: the frame as a picture file.
void EDT_CaptureScreen();
