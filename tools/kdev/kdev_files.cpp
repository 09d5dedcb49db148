// kdev's not-found answers: which host path a game path came to, and the drive map that took it there.
#include "tools/kdev/kdev_files.h"

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "plat/files.h"

const char *KdevProgramName = "kdev";

namespace {

// Opens the path read-only through the platform layer, as the game does, and closes it at once;
// only whether it opens is kept.
bool Opens(const char *path)
{
    const int fd = PLAT_Open(path, O_RDONLY);
    if (fd < 0) {
        return false;
    }
    PLAT_Close(fd);
    return true;
}

// The host path a game path leads to: the resolver's answer where its folders exist, otherwise the
// drive's folder with the rest of the path as written.
std::string Tried(const char *path)
{
    std::string host;
    // The resolver's host path is used whenever it succeeds; the code below only builds a best
    // guess for the message.
    if (PLAT_ResolvePath(path, PLAT_RESOLVE_CREATE, &host)) {
        return host;
    }
    // A leading "X:" picks the drive and is cut off; otherwise the current drive is used, e.g.
    // "C:DATA\\kalder.dat" gives letter C and rest "DATA\\kalder.dat".
    std::string rest = path;
    int letter = PLAT_GetDrive();
    if (rest.size() >= 2 && rest[1] == ':') {
        letter = rest[0];
        rest = rest.substr(2);
    }
    if (letter == 0 || PLAT_DriveHost(letter).empty()) {
        if (letter == 0) {
            return "no drive";
        }
        std::string unmapped = "drive ";
        // Clearing bit 0x20 upper-cases an ASCII letter, so 'c' prints as "drive C: unmapped".
        unmapped += char(letter & ~0x20);
        return unmapped += ": unmapped";
    }
    // A path without a leading separator is taken relative to the drive's current directory.
    if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) {
        rest = PLAT_GetDirectory(letter) + "\\" + rest;
    }
    // Backslashes become slashes and leading slashes are dropped, so the join below puts exactly
    // one slash between host and rest, e.g. "\\DATA\\X" becomes host + "/DATA/X".
    for (char &c : rest) {
        c = c == '\\' ? '/' : c;
    }
    host = PLAT_DriveHost(letter);
    while (!rest.empty() && rest[0] == '/') {
        rest.erase(0, 1);
    }
    return host + "/" + rest;
}

// Lists the mapped drives A to Z in letter order as "A=host B=host". With none mapped, it says
// whether KALDER_DRIVES was set; an empty value counts as unset.
std::string Drive_Map()
{
    std::string map;
    for (int letter = 'A'; letter <= 'Z'; letter++) {
        const std::string host = PLAT_DriveHost(letter);
        if (!host.empty()) {
            if (!map.empty()) {
                map += ' ';
            }
            map += char(letter);
            map += '=';
            map += host;
        }
    }
    if (map.empty()) {
        const char *env = std::getenv("KALDER_DRIVES");
        return env != nullptr && env[0] != 0 ? "none (KALDER_DRIVES maps no folder)"
                                             : "none (KALDER_DRIVES unset and no ./drives folder)";
    }
    return map;
}

} // namespace

// The alternative is tried only when the path itself fails to open, and both tries appear in the
// message, separated by a comma.
bool KdevFileFound(const char *path, const char *alternative)
{
    if (Opens(path) || (alternative != nullptr && Opens(alternative))) {
        return true;
    }
    std::string tried = Tried(path);
    if (alternative != nullptr) {
        tried += ", ";
        tried += Tried(alternative);
    }
    std::fprintf(stderr, "%s: %s: not found (tried %s; drives %s)\n", KdevProgramName, path, tried.c_str(), Drive_Map().c_str());
    return false;
}

bool KdevHostFound(const char *shown, const std::string &host)
{
    std::error_code error;
    // The error_code overloads do not throw, so an unreadable path counts as not found; the
    // absolute form is for the message only.
    if (std::filesystem::exists(host, error)) {
        return true;
    }
    const std::string absolute = std::filesystem::absolute(host, error).string();
    std::fprintf(stderr, "%s: %s: not found (tried %s)\n", KdevProgramName, shown, absolute.c_str());
    return false;
}

bool KdevMapDrives(const char *folder)
{
    std::error_code error;
    const std::string base = std::filesystem::absolute(folder, error).string();
    if (!KdevHostFound(folder, base)) {
        return false;
    }
    // Both a drives folder and a non-zero answer from PLAT_LoadDriveMap are needed; either failure
    // gives the same message.
    if (!std::filesystem::is_directory(base + "/drives", error) || PLAT_LoadDriveMap(nullptr, base.c_str()) == 0) {
        std::fprintf(stderr, "%s: %s holds no drives folder\n", KdevProgramName, folder);
        return false;
    }
    return true;
}

bool KdevReadHostFile(const char *command, const char *file, size_t limit, std::vector<uint8_t> &bytes)
{
    std::string reason;
    // A non-zero result is success; otherwise reason holds the platform's explanation for the
    // message.
    if (PLAT_ReadHostFile(file, limit, &bytes, &reason) != 0) {
        return true;
    }
    std::fprintf(stderr, "%s %s: %s: %s\n", KdevProgramName, command, file, reason.c_str());
    return false;
}
