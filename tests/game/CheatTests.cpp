/*
 * Checks that the level and money cheats read and write the saved progress directly, and that an
 * out-of-range level leaves that progress untouched and logs one warning.
 */
#include <gtest/gtest.h>

#include "Scripts/Cheat/Cheat.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/Level Assets/LevelParams.h"
#include "engine/core/Runtime.h"
#include "support/RuntimeFixture.h"

using engine::LogLevel;
using testing_support::RuntimeTest;

namespace {

class CheatTest : public RuntimeTest {
protected:
    CheatTest() {
        // Five levels make 0 to 4 the accepted range, so 5 is the first value refused at the top.
        levels.levels.resize(5);
        cheat = Make("Cheat")->AddComponent<Cheat>();
        cheat->levelParams = &levels;
    }
    LevelParams levels;
    Cheat* cheat;
};

} // namespace

TEST_F(CheatTest, TheLevelAndTheCoinsAreTheStoredOnes) {
    SaveController::SetLevel(2);
    SaveController::SetMoney(75);
    EXPECT_EQ(cheat->Level(), 2);
    EXPECT_EQ(cheat->Money(), 75);
    cheat->SetLevel(4);
    EXPECT_EQ(SaveController::Level(), 4);
    // The total follows the level as index plus one: 4 gives 5, and 0 gives 1 below.
    EXPECT_EQ(SaveController::LevelTotal(), 5);
    cheat->SetLevel(0);
    EXPECT_EQ(SaveController::Level(), 0);
    EXPECT_EQ(SaveController::LevelTotal(), 1);
    // Unlike the level, money has no lower bound.
    cheat->SetMoney(-30);
    EXPECT_EQ(SaveController::Money(), -30);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(CheatTest, ALevelBelowZeroOrPastTheLastLevelIsRefusedAndNothingIsStored) {
    SaveController::SetLevel(3);
    // 9 differs from the 4 that level 3 would give, so a stray write of the total would show.
    SaveController::SetLevelTotal(9);
    for (int value : {-1, -100, 5, 6, 1000}) {
        log.Clear();
        cheat->SetLevel(value);
        EXPECT_EQ(SaveController::Level(), 3) << value;
        EXPECT_EQ(SaveController::LevelTotal(), 9);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    }
    // Without a level asset only the first guard is left.
    cheat->levelParams = nullptr;
    cheat->SetLevel(-1);
    EXPECT_EQ(SaveController::Level(), 3);
    cheat->SetLevel(50);
    EXPECT_EQ(SaveController::Level(), 50);
}
