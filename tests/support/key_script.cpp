// Key scripts read and replayed on the headless keyboard (see key_script.h).
#include "tests/support/key_script.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "plat/test.h"

namespace kalder_test {

namespace {

// Pairs a script's key word with the virtual-key code sent to the headless keyboard; kKeys is
// searched by name when parsing and by code when naming.
struct KeyName {
    const char *name;
    int vk;
};

// In the order the held keys are listed.
constexpr KeyName kKeys[] = {
    {"Up", 0x26},     {"Down", 0x28}, {"Left", 0x25}, {"Right", 0x27}, {"Space", 0x20}, {"Escape", 0x1B},
    {"Alt", 0x12},    {"Ctrl", 0x11}, {"1", 0x31},    {"2", 0x32},     {"3", 0x33},     {"8", 0x38},
    {"9", 0x39},      {"0", 0x30},    {"Tab", 0x09},  {"L", 0x4C},
};

// Exact, case-sensitive match; -1 marks an unknown word, which makes ParseKeyScript refuse the
// line.
int key_code(const std::string &name)
{
    for (const KeyName &key : kKeys) {
        if (name == key.name) {
            return key.vk;
        }
    }
    return -1;
}

// A frame number: decimal digits only, within an int.
bool parse_frame(const std::string &word, int &frame)
{
    // Nine digits at most keeps the value below 1000000000, so the strtol result always fits in an
    // int; signs, spaces and an empty word are refused.
    if (word.empty() || word.size() > 9 || !std::all_of(word.begin(), word.end(), [](char c) {
            return c >= '0' && c <= '9';
        })) {
        return false;
    }
    frame = int(std::strtol(word.c_str(), nullptr, 10));
    return true;
}

} // namespace

std::string ParseKeyScript(const std::string &text, std::vector<KeyEvent> &events)
{
    events.clear();
    std::istringstream in(text);
    std::string line;
    // Counts every line, blank and comment lines included, so a refusal names the text's own line
    // number.
    int number = 0;
    // Frames may repeat but not go back: "5 down Up" then "5 up Up" is accepted, while a later "4
    // down Up" is refused.
    int last_frame = 0;
    while (std::getline(in, line)) {
        number++;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // With no "#", find gives npos and substr keeps the whole line.
        std::string body = line.substr(0, line.find('#'));
        std::istringstream words(body);
        std::string frame_word, verb, key, extra;
        if (!(words >> frame_word)) {
            continue; // blank or a comment
        }
        KeyEvent event{};
        // The assignment to event.vk sits inside the test; reading an extra word refuses trailing
        // text such as "3 down Up Left".
        const bool ok = parse_frame(frame_word, event.frame) && event.frame >= last_frame &&
                        (words >> verb) && (verb == "down" || verb == "up") && (words >> key) &&
                        (event.vk = key_code(key)) >= 0 && !(words >> extra);
        if (!ok) {
            // The list is all or nothing: a refusal leaves no partly read events behind.
            events.clear();
            return "bad key script line " + std::to_string(number) + ": " + line + "\n";
        }
        event.down = verb == "down";
        last_frame = event.frame;
        events.push_back(event);
    }
    return "";
}

std::string LoadKeyScript(const std::string &path, std::vector<KeyEvent> &events)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        events.clear();
        return "cannot read key script " + path + "\n";
    }
    std::ostringstream text;
    text << file.rdbuf();
    return ParseKeyScript(text.str(), events);
}

const char *KeyScriptName(int vk)
{
    for (const KeyName &key : kKeys) {
        if (key.vk == vk) {
            return key.name;
        }
    }
    return "";
}

void KeyScriptPlayer::Apply(int frame)
{
    // Takes every event up to this frame, so a skipped frame's events still play on the next call,
    // in order.
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        const KeyEvent &event = events_[next_++];
        // Removing first keeps one entry per key when a key goes down twice, and drops it on
        // release.
        held_.erase(std::remove(held_.begin(), held_.end(), event.vk), held_.end());
        if (event.down) {
            test::KeyDown(event.vk);
            held_.push_back(event.vk);
        } else {
            test::KeyUp(event.vk);
        }
    }
}

std::string KeyScriptPlayer::Held() const
{
    std::string text;
    for (const KeyName &key : kKeys) {
        if (std::find(held_.begin(), held_.end(), key.vk) != held_.end()) {
            // The order follows kKeys, not press order: Ctrl pressed before Up still gives
            // "Up+Ctrl".
            text += text.empty() ? "" : "+";
            text += key.name;
        }
    }
    return text.empty() ? "-" : text;
}

} // namespace kalder_test
