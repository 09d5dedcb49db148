// The levels the harnesses that load levels or models share: the demo level's installation on
// temporary drives with the game's core started over it, and the triggers' small level with its
// record. Each is built once a process, from LLVMFuzzerInitialize, so that its start-up does not count
// against the first input's time limit on a busy machine.
#pragma once
#include <cstdint>
#include <vector>

#include "plat/test.h"
#include "tests/support/demo_level.h"
#include "tests/support/level_start.h"
#include "tests/support/temp_drives.h"
#include "tests/support/trigger_level.h"

namespace kalder_fuzz {

struct DemoLevel {
    kalder_test::TempDrives drives{"CD"};
    DemoLevel()
    {
        kalder_test::WriteDemoLevel(drives);
        test::SetExitHook(test::ThrowOnExit);
        kalder_test::StartLevelCore();
    }
};

// The one a process has; LLVMFuzzerInitialize calls it first.
inline DemoLevel &TheDemoLevel()
{
    static DemoLevel level;
    return level;
}

// The triggers' small level, started; a fatal stop throws.
inline kalder_test::TriggerLevel &TheTriggerLevel()
{
    test::SetExitHook(test::ThrowOnExit);
    static kalder_test::TriggerLevel level;
    return level;
}

// That level's project record, as the harnesses change it.
inline const std::vector<uint8_t> &TriggerLevelBytes()
{
    static const std::vector<uint8_t> bytes = kalder_test::TriggerLevelRecord().Bytes();
    return bytes;
}

} // namespace kalder_fuzz
