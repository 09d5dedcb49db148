// kdev disclists: the editor's asset lists and copy batches of an installation's project database,
// for the people who build the discs.
#include "tools/kdev/kdev_disclists.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/dsk.h"
#include "editor/edt_tools.h"
#include "plat/files.h"
#include "plat/test.h"
#include "tools/kdev/kdev_files.h"
#include "world/prj.h"

namespace fs = std::filesystem;

namespace {

// The drive letter the output folder is mapped to: one the installations do not use.
constexpr char Out_Drive = 'O';

// The lines of a written file, each ended by CR LF.
int count_lines(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int lines = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
        lines++;
    }
    return lines;
}

} // namespace

int KdevDiscLists(int argc, char **argv)
{
    if (argc != 1 && !(argc == 3 && std::strcmp(argv[1], "--out") == 0)) {
        return 2;
    }
    std::error_code error;
    const fs::path out = fs::absolute(argc == 3 ? argv[2] : ".", error);
    fs::create_directories(out, error);
    if (!KdevMapDrives(argv[0])) {
        return 1;
    }
    DSK_Locate();
    if (!KdevFileFound("kalder.dat")) {
        return 1;
    }
    PRJ_LoadDatabase();
    PRJ_UnpackEditorTable();

    test::MapDrive(Out_Drive, out.string());
    PLAT_SetDrive(Out_Drive);
    const struct {
        const char *pattern;
        int32_t (*write)();
    } tools[] = {{"listL%d.txt", EDT_WriteAssetLists}, {"copyL%d.bat", EDT_WriteCopyBatches}};
    for (const auto &tool : tools) {
        const int32_t written = tool.write();
        if (written != 5) {
            char name[32];
            std::snprintf(name, sizeof name, tool.pattern, int(written));
            std::fprintf(stderr, "kdev disclists: cannot create %s\n", name);
            return 1;
        }
        for (int n = 0; n < 5; n++) {
            char name[32];
            std::snprintf(name, sizeof name, tool.pattern, n);
            std::printf("%-11s %d lines\n", name, count_lines(out / name));
        }
    }
    return 0;
}
