// Fuzzes the ripple's two readers of outside files: the first input byte chooses the menu picture
// (data\tga\menu.tga, an even byte) or the height map that the "4" key loads (pix.raw, an odd byte); the
// rest is the file. The buffers are taken, the file read, three steps drawn into a 640 x 400 frame, and
// the buffers given back: nothing may stay taken.
#include <cstdint>
#include <vector>

#include "interface/rip.h"
#include "plat/test.h"
#include "tests/support/screen_target.h"
#include "tests/support/temp_drives.h"

namespace {

kalder_test::TempDrives &drives()
{
    static kalder_test::TempDrives *the_drives = new kalder_test::TempDrives("C");
    return *the_drives;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    kalder_test::TempDrives &d = drives();
    test::Reset();
    test::MapDrive('C', d.Host('C'));
    test::ResetCurrentDirectories();
    const bool picture = (data[0] & 1) == 0;
    d.Write('C', picture ? "data/tga/menu.tga" : "pix.raw", std::vector<uint8_t>(data + 1, data + size));
    static kalder_test::ScreenTarget *screen = new kalder_test::ScreenTarget(640, 400);
    const size_t heap = test::HeapBlocksInUse();
    if (RIP_Alloc() == 0) {
        __builtin_trap();
    }
    if (picture) {
        if (RIP_LoadPicture(RIP_PicturePath) != 1) {
            __builtin_trap();
        }
    } else {
        RIP_HandleKey('4');
    }
    for (int i = 0; i < 3; i++) {
        RIP_Step(1);
    }
    RIP_Free();
    if (!screen->GuardIntact() || test::HeapBlocksInUse() != heap) {
        __builtin_trap();
    }
    d.Write('C', picture ? "data/tga/menu.tga" : "pix.raw", std::vector<uint8_t>());
    return 0;
}
