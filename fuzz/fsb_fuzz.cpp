// Fuzzes the sound bank reader and the sound module over its sounds: the input is the bank file.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/fsb.h"
#include "core/snd.h"
#include "plat/test.h"
#include "tests/support/pack_writer.h"
#include "tests/support/temp_drives.h"

namespace {

kalder_test::TempDrives &drives()
{
    static kalder_test::TempDrives the_drives("D");
    return the_drives;
}

// Plays every index, with flags taken from the input, then every image as a voice.
void exercise(const uint8_t *data, size_t size)
{
    for (int32_t i = -128; i < 128; i++) {
        uint8_t flags = size > 0 ? data[size_t(i + 128) % size] : 0;
        SND_Request request{1, i, flags, nullptr, int32_t(flags) - 100};
        SND_PlayEffect(&request);
        test::AdvanceClock(flags);
        SND_Update();
    }
    for (uint32_t i = 0; i < FSB_Count; i++) {
        SND_Play8Bit(FSB_Table[i].data, FSB_Table[i].size);
    }
}

} // namespace

// The sound module is opened once a process, as the game opens it once: making its buffers again for
// every input cost more than reading the bank. Each input stops what the last one left playing.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kalder_test::TempDrives &d = drives();
    test::Reset();
    test::MapDrive('D', d.Host('D'));
    test::ResetCurrentDirectories();
    test::SetExitHook(test::ThrowOnExit);
    test::SetSoundDevice(true);
    SND_Init(8);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kalder_test::TempDrives &d = drives();
    test::ResetCurrentDirectories();
    d.Write('D', "DATA/SOUND/FSB.DAT", std::vector<uint8_t>(data, data + size));
    try {
        FSB_Load("data\\sound\\fsb.dat");
        exercise(data, size);
    } catch (const test::ExitCalled &) {
        // The game's own answer to a damaged bank: the fatal box.
    }
    SND_StopAll();
    SND_Stop8Bit();
    FSB_Free();
    test::CloseAllFiles();
    // What the input left recorded is freed with it: an input that leaves memory behind makes the
    // fuzzer search the whole heap for leaks after it.
    test::ClearRecords();
    return 0;
}
