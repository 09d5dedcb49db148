// The characters' tint sampled from the picture in the whole program: the hero, a character whose
// flag byte 1 has the AI-driven bit as the creature's has, during the fade that its step into
// Project0's exit starts. The creature is off to the side there: its samples miss and it keeps its word.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "core/opt.h"
#include "tests/support/golden.h"
#include "tests/support/play_run.h"
#include "tests/world/demo_run_fixture.h"
#include "world/actor.h"

namespace {

using demo_run_test::DemoRunTest;

TEST_F(DemoRunTest, TheHeroTakesTheColourAroundItDuringAFade)
{
    kalder_test::PlayOptions options;
    options.rounds = 71;
    options.placements.push_back({1400.0, 140.0, 0.0, 60});
    int32_t word = -1;
    int32_t tint[3] = {};
    float fade = 0.0f;
    options.between_rounds = [&](int round) {
        if (round == 70) {
            const ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
            word = hero.tint_word;
            std::copy(hero.hit_tint, hero.hit_tint + 3, tint);
            fade = GAME_FadeTimer;
        }
    };
    const kalder_test::PlayResult result = kalder_test::PlayRun(options);
    ASSERT_EQ(result.exit_code, 0);
    ASSERT_NE(ACTOR_Slots[ACTOR_HERO].flags[1] & ACTOR_F1_AI, 0);
    // Ten ticks into the fade the hero's tint word is the floor's and the wall's colour around it
    // (the level load's word is 0 or 0xFFFF), and its hit tint has left the load's 64 for it.
    EXPECT_GT(fade, 0.0f);
    EXPECT_NE(word, 0xFFFF);
    EXPECT_NE(word, 0);
    EXPECT_EQ(word & ~0xFFFFFF, 0);
    EXPECT_FALSE(tint[0] == 64 && tint[1] == 64 && tint[2] == 64);
    std::printf("the hero at tick 70: tint word %06x, hit tint %d %d %d, fade %.2f\n", unsigned(word), int(tint[0]),
                int(tint[1]), int(tint[2]), double(fade));
    ASSERT_EQ(result.width, 640);
    EXPECT_TRUE(kalder_test::MatchesGolden("tint-fade", result.last_frame.data(), 640, 480, false));
}

} // namespace
