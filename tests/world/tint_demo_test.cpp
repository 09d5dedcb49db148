// The characters' tint sampled from the picture in the whole program: the demo creature during the
// fade that the hero's step into Project0's exit starts.
#include <gtest/gtest.h>

#include "core/opt.h"
#include "tests/support/golden.h"
#include "tests/support/play_run.h"
#include "tests/world/demo_run_fixture.h"
#include "world/actor.h"

namespace {

using demo_run_test::DemoRunTest;

const ActorRecord *Creature()
{
    for (int32_t i = 0; i < ACTOR_ActiveCount2; i++) {
        const ActorRecord *actor = ACTOR_ActiveList2[i];
        if (actor != &ACTOR_Slots[ACTOR_HERO] && (actor->flags[1] & ACTOR_F1_AI) != 0) {
            return actor;
        }
    }
    return nullptr;
}

TEST_F(DemoRunTest, TheCreatureTakesTheColourAroundItDuringAFade)
{
    kalder_test::PlayOptions options;
    options.rounds = 71;
    options.placements.push_back({1400.0, 140.0, 0.0, 60});
    int32_t word_before = -1;
    int32_t word_in_fade = -1;
    int32_t tint_in_fade[3] = {};
    float fade = 0.0f;
    options.between_rounds = [&](int round) {
        const ActorRecord *creature = Creature();
        if (creature == nullptr) {
            return;
        }
        if (round == 59) {
            word_before = creature->tint_word;
        }
        if (round == 70) {
            word_in_fade = creature->tint_word;
            std::copy(creature->hit_tint, creature->hit_tint + 3, tint_in_fade);
            fade = GAME_FadeTimer;
        }
    };
    const kalder_test::PlayResult result = kalder_test::PlayRun(options);
    ASSERT_EQ(result.exit_code, 0);
    // Ten ticks into the fade, the creature's tint word is the colour of the floor and the wall
    // around it, and its hit tint has left the level load's 64 toward it.
    EXPECT_GT(fade, 0.0f);
    EXPECT_NE(word_before, -1);
    EXPECT_NE(word_in_fade, 0xFFFF);
    EXPECT_NE(word_in_fade, 0);
    EXPECT_EQ(word_in_fade & ~0xFFFFFF, 0);
    EXPECT_FALSE(tint_in_fade[0] == 64 && tint_in_fade[1] == 64 && tint_in_fade[2] == 64);
    ASSERT_EQ(result.width, 640);
    EXPECT_TRUE(kalder_test::MatchesGolden("tint-fade", result.last_frame.data(), 640, 480, false));
    RecordProperty("tint_word", std::to_string(word_in_fade));
    std::printf("creature at round 70: tint word %06x, hit tint %d %d %d, fade %.2f\n", unsigned(word_in_fade),
                int(tint_in_fade[0]), int(tint_in_fade[1]), int(tint_in_fade[2]), double(fade));
}

} // namespace
