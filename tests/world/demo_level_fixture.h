// The demo level on a screen of our own: the demo installation written on fresh drives for each case,
// the level started by the case, and everything the level left behind cleared after it. Shared by the
// shadow and light pictures.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tests/support/core_state.h"
#include "tests/support/demo_level.h"
#include "tests/support/level_start.h"
#include "tests/support/screen_target.h"
#include "tests/support/temp_drives.h"
#include "world/actor.h"
#include "world/flick.h"
#include "world/mdl.h"

struct DemoLevelTest : ::testing::Test {
    std::unique_ptr<kalder_test::TempDrives> drives;
    std::unique_ptr<kalder_test::ScreenTarget> screen;

    void SetUp() override
    {
        kalder_test::ResetCore();
        drives = std::make_unique<kalder_test::TempDrives>("CD");
        ASSERT_TRUE(kalder_test::WriteDemoInstallation(*drives));
    }
    void TearDown() override
    {
        // The engine's light table outlives the level: the lights the level made are given back.
        FLICK_Reset();
        Stop();
        // The slots' collision bodies went with the level's space: no later test may step them.
        for (ActorRecord &slot : ACTOR_Slots) {
            std::memset(static_cast<void *>(&slot), 0, sizeof slot);
        }
        MDL_LoadingScene = MDL_SceneCollReady = MDL_SkyNode = 0;
        MDL_SkyAngle = 0.0f;
        kalder_test::ResetCore();
        drives.reset();
    }
    // The screen the level is started on.
    void MakeScreen(int width, int height) { screen = std::make_unique<kalder_test::ScreenTarget>(width, height); }
    void Stop()
    {
        if (screen != nullptr) {
            kalder_test::StopLevelCore();
            screen.reset();
        }
    }
};
