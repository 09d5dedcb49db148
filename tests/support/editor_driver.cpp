// The level editor driven headless (see editor_driver.h).
#include "tests/support/editor_driver.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "core/file.h"
#include "core/game_frame.h"
#include "editor/edt.h"
#include "editor/edt_records.h"
#include "plat/test.h"
#include "tests/support/level_writer.h"
#include "world/prj.h"

namespace kalder_test {

namespace {

// A left Shift key gives two codes, the generic one and its sided one, as the window's keyboard does.
constexpr int kShift = 0x10;
constexpr int kLeftShift = 0xA0;

// Both codes go down together, and shift_up releases both, matching what the window's keyboard
// sends for a left Shift.
void shift_down()
{
    test::KeyDown(kShift);
    test::KeyDown(kLeftShift);
}

void shift_up()
{
    test::KeyUp(kShift);
    test::KeyUp(kLeftShift);
}

struct KeyWord {
    const char *name;
    int vk;
};
// Named keys parse_key accepts besides single letters, digits and hex codes; names match after
// lowercasing.
constexpr KeyWord kKeyWords[] = {{"escape", 0x1B}, {"space", 0x20}, {"delete", 0x2E}, {"help", 0x2F},
                                 {"left", 0x25},   {"pageup", 0x21}};

// The unsigned char cast keeps bytes above 127 from reaching tolower as negative values.
std::string lower(std::string text)
{
    for (char &c : text) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Base 0 lets strtol take decimal, "0x" hex and leading-zero octal; trailing text or a value
// outside low..high fails and leaves value untouched. For example, "0x1B" gives 27, while "12a"
// fails.
bool parse_int(const std::string &word, int low, int high, int &value)
{
    if (word.empty()) {
        return false;
    }
    char *end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 0);
    if (*end != '\0' || v < low || v > high) {
        return false;
    }
    value = int(v);
    return true;
}

bool parse_key(std::string word, int &vk, bool &shift)
{
    word = lower(word);
    // rfind at position 0 tests for the "shift+" prefix only.
    shift = word.rfind("shift+", 0) == 0;
    if (shift) {
        word = word.substr(6);
    }
    // A lone letter or digit becomes its uppercase character code, so "a" gives 0x41.
    if (word.size() == 1 && (std::isalpha(static_cast<unsigned char>(word[0])) || std::isdigit(static_cast<unsigned char>(word[0])))) {
        vk = std::toupper(static_cast<unsigned char>(word[0]));
        return true;
    }
    for (const KeyWord &key : kKeyWords) {
        if (word == key.name) {
            vk = key.vk;
            return true;
        }
    }
    // Anything else is accepted only as hex in 0x00..0xFF; since the word was lowercased, "0X1B"
    // also passes.
    return word.rfind("0x", 0) == 0 && parse_int(word, 0, 255, vk);
}

std::string text_of(const char *field, size_t size)
{
    // Record fields are fixed-size and may lack a terminator, so strnlen bounds the read; an empty
    // field prints as "-".
    const size_t length = strnlen(field, size);
    return length == 0 ? "-" : std::string(field, length);
}

// Formatted in one piece: g++ 12 at -O3 reports an overlap in its own inlined string concatenation.
std::string point(const int32_t p[3])
{
    char text[48];
    std::snprintf(text, sizeof text, "(%ld,%ld,%ld)", long(p[0]), long(p[1]), long(p[2]));
    return text;
}

// One changed record's line: kind, index, name, then its fields.
std::string line(const char *kind, int index, const char *name, size_t nameSize, const std::string &fields)
{
    // For example, "object 3 OBJET3: file box.3dc, ...".
    return std::string(kind) + " " + std::to_string(index) + " " + text_of(name, nameSize) + ": " + fields;
}

// The events of one frame: keys tapped, the pointer moved and its buttons.
void apply(const EditorEvent &event)
{
    switch (event.kind) {
    case EditorEvent::Key:
        // Shift is pressed before the tap but released only at the start of the next
        // apply_frame_events, so it stays down through the frame that reads the key.
        if (event.shift) {
            shift_down();
        }
        test::KeyTap(event.a);
        break;
    case EditorEvent::Move:
        test::PointerMove(event.a, event.b);
        break;
    case EditorEvent::Down:
    case EditorEvent::Up:
        test::PointerButton(event.a, event.kind == EditorEvent::Down);
        break;
    }
}

// What the frame hook needs between calls.
struct Session {
    // Points at the caller's options, which EditorRun keeps alive for the whole run.
    const EditorOptions *options = nullptr;
    EditorResult *result = nullptr;
    size_t next_event = 0;
    int frame = -1;         // the editor's frame that runs next; -1 on the round of the entry
    // The number of editor frames to run, fixed by EditorRun before play starts.
    int frames = 0;
    int drawn = -1;         // the last editor frame drawn, not yet seen presented
    // Set when an applied key event asked for Shift, so the next frame's call releases it.
    bool shift_held = false;
    std::vector<uint8_t> database; // the session's kalder.dat as it was at the entry
};
// Set by EditorRun for the length of one run, because editor_hook takes no arguments; null outside
// a run.
Session *session;

// The session's kalder.dat through the file layer, as the editor reads and saves it; empty when it
// cannot be read.
std::vector<uint8_t> read_database()
{
    std::vector<uint8_t> bytes;
    // A failed open gives an empty vector. The loop stops at the first read returning 0 or less,
    // so a read error leaves the bytes read so far.
    const int32_t handle = FILE_TryOpen(EDT_DatabaseFile(), O_RDONLY | O_BINARY);
    if (handle < 0) {
        return bytes;
    }
    uint8_t chunk[4096];
    for (int32_t n; (n = FILE_TryRead(handle, chunk, sizeof chunk)) > 0;) {
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    FILE_TryClose(handle);
    return bytes;
}

// What the save changed in the file: the edited project's records in the file as it was at the entry
// and as it is now, both decoded from the file's layout.
std::vector<std::string> saved_changes(const std::vector<uint8_t> &before_file)
{
    const std::vector<std::vector<uint8_t>> before = ReadKalderDat(before_file);
    const std::vector<std::vector<uint8_t>> after = ReadKalderDat(read_database());
    // Record counts that differ give no change lines at all.
    if (before.size() != after.size()) {
        return {};
    }
    // The edited project is found by an exact name match: same length within level::kNameSize and
    // the same bytes.
    const char *name = EDT_EditedProject.name;
    const size_t length = strnlen(name, sizeof EDT_EditedProject.name);
    for (size_t i = 0; i < after.size(); i++) {
        if (strnlen(reinterpret_cast<const char *>(after[i].data()), level::kNameSize) == length &&
            std::memcmp(after[i].data(), name, length) == 0) {
            auto was = std::make_unique<LevelRecord>();
            auto is = std::make_unique<LevelRecord>();
            // Raw record bytes are laid into LevelRecord so that EditorChanges can compare them
            // field by field.
            std::memcpy(was.get(), before[i].data(), sizeof *was);
            std::memcpy(is.get(), after[i].data(), sizeof *is);
            return EditorChanges(*was, *is);
        }
    }
    return {};
}

// Releases the previous frame's Shift first, then applies, in script order, every pending event
// whose frame is at or below this one; events for frames already passed still fire here rather
// than being dropped.
void apply_frame_events(int frame)
{
    Session &s = *session;
    if (s.shift_held) {
        shift_up();
        s.shift_held = false;
    }
    const std::vector<EditorEvent> &events = s.options->events;
    while (s.next_event < events.size() && events[s.next_event].frame <= frame) {
        const EditorEvent &event = events[s.next_event++];
        apply(event);
        s.shift_held = s.shift_held || (event.kind == EditorEvent::Key && event.shift);
    }
}

// The frame handler's developer hook: the editor's frame, then the next frame's events, which the
// next round's poll turns into the game's events.
void editor_hook()
{
    Session &s = *session;
    if (s.frame < 0) {
        // The round of the entry: its events were only just given to the platform.
        EDT_Frame();
        s.frame = 0;
        return;
    }
    // Once all frames have run the hook does nothing, so PlayRun's extra rounds idle.
    if (s.frame >= s.frames) {
        return;
    }
    EDT_Frame();
    // One entry per counted frame; the uncounted entry round adds none.
    s.result->served.push_back(EDT_LastServed);
    if (s.options->after_frame) {
        s.options->after_frame(s.frame);
    }
    s.drawn = s.frame;
    s.frame++;
    // After the last frame, saved stays -1 unless save_at_end is set, and the diff always compares
    // against the entry snapshot.
    if (s.frame == s.frames) {
        if (s.options->save_at_end) {
            s.result->saved = EDT_SaveDatabase();
        }
        s.result->changes = saved_changes(s.database);
    }
    // Events are queued now so the next round's poll delivers them before the next editor frame
    // runs.
    apply_frame_events(s.frame);
}

} // namespace

// Each line loses its "#" comment and splits on whitespace; blank lines still count toward the
// line number. For example, "5 key shift+a" gives frame 5, a Key event, a = 0x41 and shift set.
// Any bad line clears events and returns its message.
std::string ParseEditorScript(const std::string &text, std::vector<EditorEvent> &events)
{
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    int last = 0;
    while (std::getline(in, raw)) {
        number++;
        std::string content = raw.substr(0, raw.find('#'));
        std::istringstream words(content);
        std::vector<std::string> w;
        for (std::string word; words >> word;) {
            w.push_back(word);
        }
        if (w.empty()) {
            continue;
        }
        EditorEvent event{};
        const std::string verb = w.size() >= 2 ? lower(w[1]) : "";
        // The lower bound is the previous event's frame, so frames may repeat but never go back:
        // "3 ..." after "5 ..." fails.
        bool ok = parse_int(w[0], last, 1000000, event.frame);
        if (ok && verb == "key" && w.size() == 3) {
            event.kind = EditorEvent::Key;
            ok = parse_key(w[2], event.a, event.shift);
        } else if (ok && verb == "move" && w.size() == 4) {
            event.kind = EditorEvent::Move;
            ok = parse_int(w[2], 0, 4095, event.a) && parse_int(w[3], 0, 4095, event.b);
        } else if (ok && (verb == "down" || verb == "up") && w.size() == 3) {
            event.kind = verb == "down" ? EditorEvent::Down : EditorEvent::Up;
            ok = parse_int(w[2], 1, 2, event.a);
        } else {
            ok = false;
        }
        if (!ok) {
            // Trailing CR or LF is stripped so that the message ends with exactly one newline.
            while (!raw.empty() && (raw.back() == '\r' || raw.back() == '\n')) {
                raw.pop_back();
            }
            events.clear();
            return "bad editor script line " + std::to_string(number) + ": " + raw + "\n";
        }
        last = event.frame;
        events.push_back(event);
    }
    return "";
}

EditorResult EditorRun(const EditorOptions &options)
{
    EditorResult result;
    auto state = std::make_unique<Session>();
    Session &s = *state;
    session = &s;
    s.options = &options;
    s.result = &result;
    // By default frames is the last event's frame + 3, or 3 with no events. A last event at frame
    // 10 runs frames 0..12, two after it.
    s.frames = options.frames > 0 ? options.frames : (options.events.empty() ? 0 : options.events.back().frame) + 3;

    PlayOptions play;
    // Two rounds beyond the editor frames; one goes to the entry round, where editor_hook runs an
    // uncounted EDT_Frame.
    play.frames = s.frames + 2;
    play.print = options.print;
    // The database is snapshotted before at_entry, so file changes made by a test's setup also
    // appear in the diff. The hook is installed after setup, and frame 0's events are queued at
    // once.
    play.at_first_frame = [&] {
        EDT_Enter();
        EDT_Active = 1;
        s.database = read_database();
        if (options.at_entry) {
            options.at_entry();
        }
        GAME_DeveloperHook = editor_hook;
        apply_frame_events(0);
    };
    // Reports the newest presented picture for the frame drawn in the round just ended, then
    // clears drawn so each frame is reported once at most; with no present, nothing is reported.
    play.between_rounds = [&](int) {
        if (s.drawn >= 0 && options.presented) {
            const std::vector<test::Present> &presents = test::Presents();
            if (!presents.empty()) {
                const test::Present &p = presents.back();
                options.presented(s.drawn, p.pixels, p.width, p.height);
            }
        }
        s.drawn = -1;
    };
    result.play = PlayRun(play);
    // Teardown clears the hook and releases Shift in case the last frame left it down. It nulls
    // session because the Session it points at is freed on return.
    GAME_DeveloperHook = nullptr;
    EDT_Active = 0;
    shift_up();
    session = nullptr;
    return result;
}

const char *EditorScreenName(int32_t screen)
{
    // Indexed by screen code; any code outside 0..EDT_SCREEN_COUNT-1, such as -1 for no screen,
    // gives "-".
    static const char *const kNames[EDT_SCREEN_COUNT] = {
        "mesh picker of the project",
        "film picker of the adventure link",
        "new adventure link",
        "edit adventure link",
        "delete adventure link",
        "store adventure link",
        "object picker of the adventure link's first object",
        "object picker of the adventure link's second object",
        "box picker of the adventure link's first box",
        "box picker of the adventure link's second box",
        "new object",
        "edit object",
        "mesh picker of the object",
        "symbol-file picker of the object",
        "store object",
        "delete object",
        "new link",
        "edit link",
        "delete link",
        "store link",
        "link scene",
        "mesh picker of the link's condition object",
        "new box",
        "edit box",
        "store box",
        "delete box",
        "add point",
        "remove point",
        "film picker of the project",
        "new project",
        "delete project",
        "store project",
        "edit project",
        "reload",
        "texture picker of the animation texture",
        "texture picker of the scrolling texture",
        "texture picker of the flowing texture",
        "animation-film picker of the project",
    };
    return screen >= 0 && screen < EDT_SCREEN_COUNT ? kNames[screen] : "-";
}

std::vector<std::string> EditorChanges(const LevelRecord &before, const LevelRecord &after)
{
    std::vector<std::string> lines;
    // The project line appears when any byte before exits differs; it prints the values after the
    // change.
    if (std::memcmp(&before, &after, offsetof(LevelRecord, exits)) != 0) {
        lines.push_back("project " + text_of(after.name, sizeof after.name) + ": in use " +
                        std::to_string(after.flags & 1) + ", film " + text_of(after.film_name, sizeof after.film_name) +
                        ", mesh " + text_of(after.hero_model, sizeof after.hero_model) + ", animation film " +
                        text_of(after.anim_film, sizeof after.anim_film) + ", textures " +
                        text_of(after.anim_texture, sizeof after.anim_texture) + " " +
                        text_of(after.scroll_texture, sizeof after.scroll_texture) + " " +
                        text_of(after.flow_texture, sizeof after.flow_texture));
    }
    // The loops cover 16 objects, 8 links, 12 boxes and 16 adventure links, each changed record
    // giving one line in that order.
    for (int i = 0; i < 16; i++) {
        const ElementRecord &e = after.elements[i];
        if (std::memcmp(&e, &before.elements[i], sizeof e) != 0) {
            lines.push_back(line("object", i, e.name, sizeof e.name,
                                 "file " + text_of(e.file, sizeof e.file) + ", symbol file " +
                                     text_of(e.symbol_file, sizeof e.symbol_file) + ", in use " +
                                     std::to_string(e.flags_a & 1)));
        }
    }
    for (int i = 0; i < 8; i++) {
        const ExitRecord &x = after.exits[i];
        if (std::memcmp(&x, &before.exits[i], sizeof x) != 0) {
            lines.push_back(line("link", i, x.name, sizeof x.name,
                                 "target " + text_of(x.target, sizeof x.target) + ", box " + point(x.box_min) +
                                     ".." + point(x.box_max) + ", condition object " +
                                     text_of(x.condition_object, sizeof x.condition_object) + ", in use " +
                                     std::to_string(x.flags & 1)));
        }
    }
    for (int i = 0; i < 12; i++) {
        const ZoneRecord &z = after.zones[i];
        if (std::memcmp(&z, &before.zones[i], sizeof z) != 0) {
            std::string points = "points " + std::to_string(z.point_count);
            // The stored point_count is printed as is, but at most 16 points are listed.
            for (int p = 0; p < z.point_count && p < 16; p++) {
                points += ' ';
                points += point(z.points[p]);
            }
            lines.push_back(line("box", i, z.name, sizeof z.name, points + ", in use " + std::to_string(z.flags & 1)));
        }
    }
    for (int i = 0; i < 16; i++) {
        const TRG_SourceRecord &t = after.triggers[i];
        if (std::memcmp(&t, &before.triggers[i], sizeof t) != 0) {
            // The adventure link's printed name is read from its unused0 bytes.
            lines.push_back(line("adventure link", i, reinterpret_cast<const char *>(t.unused0), sizeof t.unused0,
                                 "objects " + std::to_string(t.element_a) + " " + std::to_string(t.element_b) +
                                     ", boxes " + std::to_string(t.zone) + " " + std::to_string(t.element_a2) +
                                     ", film " + text_of(t.film, sizeof t.film) + ", in use " +
                                     std::to_string(t.flags & 1)));
        }
    }
    return lines;
}

} // namespace kalder_test
