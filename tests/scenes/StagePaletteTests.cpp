// The stage palette and the board it colours come from one stage record, also when the level list
// is replaced while the stage is being built.
#include <gtest/gtest.h>

#include "SceneContent.h"
#include "Scenes.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/Level Assets/LevelParams.h"
#include "Scripts/Managers/LevelManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

TEST(StagePalette, ALevelListReplacedDuringTheBuildGetsThePaletteOfTheRecordItBuilds) {
    engine::CaptureLog log;
    engine::Runtime rt;
    engine::Input::SetScreenSize(540, 960);
    RegisterScenes(rt);
    SaveController::SetLevel(3);
    rt.LoadSceneNow(scenes::kGameScene);
    LevelManager* level = LevelManager::Instance();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->levelParams.Get(), nullptr);
    const auto& shipped = level->levelParams->levels;
    ASSERT_GT(shipped.size(), 4u);
    // Level index 3 has three colours, level index 4 four.
    ASSERT_EQ(shipped[3].stages[0].levelColors.size(), 3u);
    ASSERT_EQ(shipped[4].stages[0].levelColors.size(), 4u);

    // The palette of the stored level is made; the board is not built yet.
    for (int i = 0; i < 10 && level->colorData.empty(); i++)
        rt.Step();
    ASSERT_EQ(level->colorData.size(), 3u);
    ASSERT_FALSE(LevelManager::IsPlaying());
    // Meanwhile the level list is replaced: index 3 now holds the four-colour level.
    LevelParams replaced;
    replaced.levels = shipped;
    replaced.levels[3] = shipped[4];
    level->levelParams = &replaced;
    for (int i = 0; i < 10 && !LevelManager::IsPlaying(); i++)
        rt.Step();
    ASSERT_TRUE(LevelManager::IsPlaying());
    EXPECT_EQ(level->colorData.size(), 4u);
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "outside the stage palette"));
    EXPECT_TRUE(log.UnexpectedErrors().empty());
}
