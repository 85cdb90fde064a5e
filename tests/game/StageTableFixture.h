#pragma once
// What the stage-table fixtures share: a stage record of queued lines, the couple link set by hand,
// and the level and managers a table built by the level manager needs.
#include <memory>
#include <utility>
#include <vector>

#include "Assets/Kelo Pool/Scripts/PoolManager.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerCouple.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"
#include "Scripts/General/SoundManager.h"
#include "Scripts/Managers/LevelManager.h"
#include "Scripts/Managers/StageManager.h"
#include "Scripts/Managers/TaskManager.h"
#include "support/RuntimeFixture.h"

namespace testing_support {

// A stage whose `field` holds one line per queue (each front first), with as many palette colours
// as `colors`.
template <class LineData, class Record>
LevelData::StageData StageOfLines(std::vector<LineData> LevelData::StageData::*field,
                                  std::vector<std::vector<Record>> queues, int colors) {
    LevelData::StageData stage;
    for (auto& queue : queues) {
        LineData line;
        line.Datas = std::move(queue);
        (stage.*field).push_back(std::move(line));
    }
    for (int c = 0; c < colors; c++)
        stage.levelColors.push_back(c);
    return stage;
}

// Links two boxes as the left and right halves of a couple.
inline void LinkCouple(ContainerObject* left, ContainerObject* right) {
    auto link = [](ContainerObject* mine, ContainerObject* other, bool isLeft) {
        auto* c = mine->gameObject().AddComponent<ContainerCouple>();
        c->myObject = mine;
        c->otherObject = other;
        c->isLeft = isLeft;
        mine->couple = c;
        mine->IsCouple = true;
    };
    link(left, right, true);
    link(right, left, false);
}

class StageTableTest : public RuntimeTest {
protected:
    // The one level of the test's stages, with eight palette colours and the test leaf template.
    void MakeLevel(std::vector<LevelData::StageData> stageRecords) {
        items = std::make_shared<ItemParams>();
        for (int i = 0; i < 8; i++)
            items->colorData.push_back(
                ColorData{i + 1, {0.1f * i, 0.5f, 0.5f, 1}, {0.5f, 0.1f * i, 0.5f, 1}, ""});
        items->leafObjectTemplate = "TestLeaf";
        levels = std::make_shared<LevelParams>();
        levels->levels.resize(1);
        levels->levels[0].stages = std::move(stageRecords);
        game = std::make_shared<GameParams>();
    }
    // The level, sound, pool, stage and task managers; the rule engine runs its passes only with
    // `rules`, otherwise it keeps its busy counters.
    void MakeManagers(bool rules) {
        level = Make("LevelManager")->AddComponent<LevelManager>();
        level->levelParams = levels.get();
        level->itemParams = items.get();
        level->gameParams = game.get();
        Make("SoundManager")->AddComponent<SoundManager>();
        Make("PoolManager")->AddComponent<PoolManager>();
        stageManager = Make("StageManager")->AddComponent<StageManager>();
        tm = Make("TaskManager")->AddComponent<TaskManager>();
        tm->SetEnabled(rules);
    }

    std::shared_ptr<ItemParams> items;
    std::shared_ptr<LevelParams> levels;
    std::shared_ptr<GameParams> game;
    LevelManager* level = nullptr;
    StageManager* stageManager = nullptr;
    TaskManager* tm = nullptr;
};

} // namespace testing_support
