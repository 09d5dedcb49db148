// Fuzzes the models' file source, which serves the 3D library from the scene stream, the hero's
// container or the disk by the name asked for: byte 0 opens the demo's stream (bit 0) and container
// (bit 1) and sets the loading-the-scene flag (bit 2); bytes 1..4 are the room (little-endian, taken
// modulo 256 KB); then the name, up to a NUL; the rest is written as the disc's DATA\3DC\FUZZ.3DC, so
// that names can reach a file of any length. The destination is a heap block of exactly the room.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/demo_harness.h"
#include "tests/support/pack_writer.h"
#include "world/dan.h"
#include "world/dsn.h"
#include "world/mdl.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kalder_fuzz::TheDemoLevel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5) {
        return 0;
    }
    kalder_fuzz::DemoLevel &level = kalder_fuzz::TheDemoLevel();
    uint32_t room_word;
    std::memcpy(&room_word, data + 1, 4);
    const int32_t room = int32_t(room_word % (256 * 1024));
    const auto *name_start = reinterpret_cast<const char *>(data + 5);
    const size_t rest = size - 5;
    const size_t name_length = std::min<size_t>(strnlen(name_start, rest), 300);
    const std::string name(name_start, name_length);
    const size_t content_at = std::min(rest, name_length + 1);
    kalder_test::WriteHostFile(level.drives.Host('D') + "/DATA/3DC/FUZZ.3DC",
                               std::vector<uint8_t>(data + 5 + content_at, data + size));
    try {
        DSN_Reset();
        DAN_Release();
        if (data[0] & 1) {
            DSN_Open("D:\\DATA\\3DC\\SC1.DSN");
        }
        if (data[0] & 2) {
            DAN_Load3DC("D:\\DATA\\3DC\\XH_.DAN");
        }
        MDL_LoadingScene = (data[0] & 4) != 0 ? 1 : 0;
        std::unique_ptr<uint8_t[]> destination(new uint8_t[size_t(room)]);
        MDL_FileHook(name.c_str(), destination.get(), room);
    } catch (const test::ExitCalled &) {
        // A damaged stream or container stops the game with its text: an answer, not a fault.
    }
    MDL_LoadingScene = 0;
    DSN_Reset();
    DAN_Release();
    return 0;
}
