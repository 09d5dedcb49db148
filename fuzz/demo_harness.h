// The demo level's installation on temporary drives, with the game's core started over it: what the
// harnesses that load levels or models share. Built once a process, before the first input, so that
// its start-up does not count against the first input's time limit on a busy machine.
#pragma once
#include "plat/test.h"
#include "tests/support/demo_level.h"
#include "tests/support/level_start.h"
#include "tests/support/temp_drives.h"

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

} // namespace kalder_fuzz
