// kdev edit (see kdev_edit.h): the game played headless on the folder as kdev play does, the editor
// entered once the first level has loaded, the script's events given frame by frame. It prints the
// screen each frame served, the current project's records that changed, and the database save.
#include "tools/kdev/kdev_edit.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/game_frame.h"
#include "editor/edt.h"
#include "plat/test.h"
#include "tests/support/editor_driver.h"
#include "tests/support/png16.h"
#include "tools/kdev/kdev_files.h"
#include "tools/kdev/kdev_play.h"

// Reads the command line and the whole script before any drive is mapped, so that a bad argument
// or script costs nothing. Then it runs the editor once and prints the served screens, the record
// changes and the save message in that order.
int KdevEdit(int argc, char **argv)
{
    if (argc < 1) {
        return KdevUsage();
    }
    const char *folder = argv[0];
    const char *script = nullptr;
    std::set<int> png_at;
    // Each of --script and --png-at takes the next argument, so a flag given last with nothing
    // after it falls through to the usage answer, as does any other word.
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
            script = argv[++i];
        } else if (std::strcmp(argv[i], "--png-at") == 0 && i + 1 < argc) {
            if (!KdevParseFrameList(argv[++i], png_at)) {
                return KdevUsage();
            }
        } else {
            return KdevUsage();
        }
    }
    if (script == nullptr) {
        return KdevUsage();
    }
    std::ifstream in(script, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "kdev edit: cannot read editor script %s\n", script);
        return 1;
    }
    // The script is read whole into memory through rdbuf and handed to the parser as one string.
    std::ostringstream text;
    text << in.rdbuf();
    kalder_test::EditorOptions options;
    // A non-empty answer from the parser is its own refusal text and goes to the standard error
    // unchanged, with no newline added here.
    const std::string refusal = kalder_test::ParseEditorScript(text.str(), options.events);
    if (!refusal.empty()) {
        std::fputs(refusal.c_str(), stderr);
        return 1;
    }
    // The run goes on past the script to the last picture asked for.
    const int by_script = (options.events.empty() ? 0 : options.events.back().frame) + 3;
    // Example: a last event at frame 40 gives 43; "--png-at 10,50" then sets frames to 51, while
    // "--png-at 10,20" leaves frames at its default.
    if (!png_at.empty() && *png_at.rbegin() + 1 > by_script) {
        options.frames = *png_at.rbegin() + 1;
    }
    bool pictures_ok = true;
    // Called for each presented frame; pictures go to the working directory as edit-<frame>.png,
    // and a failed write only marks the status, so the run still finishes.
    options.presented = [&](int frame, const std::vector<uint16_t> &pixels, int width, int height) {
        if (png_at.count(frame) == 0) {
            return;
        }
        const std::string name = "edit-" + std::to_string(frame) + ".png";
        if (kalder_test::WritePng16(name.c_str(), pixels.data(), width, height, false)) {
            std::printf("picture %s\n", name.c_str());
        } else {
            std::fprintf(stderr, "kdev: cannot write %s\n", name.c_str());
            pictures_ok = false;
        }
    };
    test::Reset();
    if (!KdevMapDrives(folder)) {
        return 1;
    }
    // The fixed step holds only for the editor run and is put back to 0 before any result is read.
    GAME_FixedStep = 1;
    const kalder_test::EditorResult result = kalder_test::EditorRun(options);
    GAME_FixedStep = 0;
    // The game's message boxes are printed before its exit code, since they usually say why it
    // stopped.
    if (result.play.exit_code != 0) {
        for (const test::MessageBox &box : test::MessageBoxes()) {
            std::fprintf(stderr, "kdev: %s: %s\n", box.title.c_str(), box.text.c_str());
        }
        std::fprintf(stderr, "kdev: the game stopped with code %d\n", result.play.exit_code);
        return 1;
    }
    // served holds one screen per frame, indexed by frame number from 0.
    for (size_t frame = 0; frame < result.served.size(); frame++) {
        std::printf("frame %zu: %s\n", frame, kalder_test::EditorScreenName(result.served[frame]));
    }
    for (const std::string &change : result.changes) {
        std::printf("%s\n", change.c_str());
    }
    const char *message = EDT_SaveMessage(result.saved);
    if (message != nullptr) {
        std::printf("%s\n", message);
    }
    // 0 needs every asked picture written and a non-zero save result; either failing gives 1.
    return pictures_ok && result.saved != 0 ? 0 : 1;
}
