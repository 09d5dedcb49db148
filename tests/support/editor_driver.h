// The level editor driven headless: the game played on an installation (as PlayRun does), the
// editor entered once the first level has loaded, keys and pointer events scripted frame by frame.
// Shared by the editor's tests and kdev edit, without GoogleTest.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/play_run.h"
#include "world/level_record.h"

namespace kalder_test {

// One scripted event: a key tapped (Shift held over it when asked), the pointer moved, a pointer
// button pressed or released.
struct EditorEvent {
    enum Kind { Key, Move, Down, Up };
    int frame;
    Kind kind;
    int a;          // the key's code, the x, or the button (1, 2)
    int b;          // the y
    bool shift;     // Key: with Shift held
};

// Reads an editor script: one event a line, "<frame> key <name|0xNN>" (names: A..Z, 0..9, Escape,
// Space, Delete, Help, Left, PageUp, each may be preceded by "shift+"), "<frame> move X Y",
// "<frame> down|up 1|2"; frames ascending; "#" starts a comment. Empty on success; otherwise
// "bad editor script line <n>: <text>\n".
std::string ParseEditorScript(const std::string &text, std::vector<EditorEvent> &events);

struct EditorOptions {
    std::vector<EditorEvent> events;
    int frames = 0;            // editor frames to run; 0: until two frames after the last event
    bool save_at_end = true;   // the session's end saves the database when a record changed
    // Called after the editor's frame F was drawn and presented (with the HUD over it), with the
    // picture as presented.
    std::function<void(int frame, const std::vector<uint16_t> &pixels, int width, int height)> presented;
    // Called right after the editor's frame F ran, before the HUD: what a test checks between frames.
    std::function<void(int frame)> after_frame;
    // Called once as the editor is entered, before its first frame: what a test sets up.
    std::function<void()> at_entry;
    // Lines of the game's run (the loads, the quit), as PlayRun writes them.
    std::function<void(const std::string &line)> print;
};

struct EditorResult {
    PlayResult play;
    std::vector<int32_t> served;   // the screen served by each editor frame, -1 for none
    int32_t saved = -1;            // EDT_SaveDatabase's answer at the end (-1: nothing to save)
    // The edited project's records that differ between kalder.dat as it was at the entry and as the
    // session left it (read back after the save), one a line.
    std::vector<std::string> changes;
};

// Runs on the drives already mapped; the platform as the caller left it.
EditorResult EditorRun(const EditorOptions &options);

// The name a developer reads for a screen ("new object", "mesh picker of the object", ...).
const char *EditorScreenName(int32_t screen);

// The records of `after` that differ from `before`, one line each: kind, index, name and the fields
// the editor sets ("object 3 OBJET3: file box.3dc, symbol file -, in use").
std::vector<std::string> EditorChanges(const LevelRecord &before, const LevelRecord &after);

} // namespace kalder_test
