#pragma once
// A stage board put together by hand (no templates, no pool): two bucket lines, two box lines, a
// connector and the rule engine bound to them, with a level manager that never builds anything.
// The pieces are the real components; their flags and lists are set directly, so a test can show
// the rule engine exactly the board it judges.
#include <memory>
#include <string>
#include <vector>

#include "Scripts/GameSystems/BucketSystem/BucketController.h"
#include "Scripts/GameSystems/BucketSystem/BucketLine.h"
#include "Scripts/GameSystems/BucketSystem/BucketObject.h"
#include "Scripts/GameSystems/ConnectorSystem/ConnectorController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerCouple.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerLine.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"
#include "Scripts/GameSystems/LeafSystem/LeafObject.h"
#include "Scripts/General/SoundManager.h"
#include "Scripts/Managers/ClickManager.h"
#include "Scripts/Managers/LevelManager.h"
#include "Scripts/Managers/StageManager.h"
#include "Scripts/Managers/TaskManager.h"
#include "Scripts/Signals/Level Signals/OnLevelEndSignal.h"
#include "Scripts/Signals/Level Signals/OnLevelInitSignal.h"
#include "StageTableFixture.h"
#include "support/RuntimeFixture.h"

// Reaches the rule engine's private steps, as the tests need them one by one.
struct TaskManagerTestAccess {
    static bool IsWin(const TaskManager& tm) { return tm.IsWin(); }
    static bool IsLose(const TaskManager& tm) { return tm.IsLose(); }
    static void Init(TaskManager& tm, int stage) {
        OnLevelInitSignal signal;
        signal.StageIndex = stage;
        tm.Init(signal);
    }
    static void LevelEnd(TaskManager& tm) { tm.LevelEnd(OnLevelEndSignal{}); }
    static void Pass(TaskManager& tm) { tm.Task(); }
    static int PassesRunning(const TaskManager& tm) { return tm.TaskCount(); }
    static bool PlayOnMode(const TaskManager& tm) { return tm.playOn; }
};

namespace testing_support {

class RuleBoardTest : public RuntimeTest {
protected:
    static constexpr int kLines = 2;

    RuleBoardTest() { SetUpBoard(); }

    // A fresh runtime with the empty board bound (tables of cases call it once per row).
    void SetUpBoard(float frameSeconds = 1.0f / 60.0f) {
        rt.reset();
        engine::RuntimeOptions options;
        options.fixedDelta = frameSeconds;
        rt = std::make_unique<engine::Runtime>(std::move(options));
        // The level manager comes first (it empties the signal bus when it is created) and stays
        // switched off, so it never builds a stage; its flags and LevelEnded are what is used.
        auto* levelObj = Make("LevelManager");
        levelObj->SetActive(false);
        level = levelObj->AddComponent<LevelManager>();
        level->SetEnabled(false);
        levels = std::make_shared<LevelParams>();
        levels->levels.resize(1);
        levels->levels[0].stages.resize(1);
        level->levelParams = levels.get();
        levelObj->SetActive(true);

        stages = Make("StageManager")->AddComponent<StageManager>();
        // What the level end and the play-on call on: the sound of the end, the taps let through.
        Make("SoundManager")->AddComponent<SoundManager>();
        Make("ClickManager")->AddComponent<ClickManager>();
        tm = Make("TaskManager")->AddComponent<TaskManager>();

        auto* table = Make("Table");
        top = Make("Top", &table->transform())->AddComponent<BucketController>();
        for (int i = 0; i < kLines; i++) {
            auto* line = Make(("BucketLine" + std::to_string(i)).c_str(), &top->transform())
                             ->AddComponent<BucketLine>();
            top->bucketLines.push_back(line);
            top->FrontedObjects.push_back(nullptr);
        }
        bottom = Make("Bottom", &table->transform())->AddComponent<ContainerController>();
        for (int i = 0; i < kLines; i++)
            bottom->lines.push_back(Make(("BoxLine" + std::to_string(i)).c_str(), &bottom->transform())
                                        ->AddComponent<ContainerLine>());
        connector = Make("Connector", &table->transform())->AddComponent<ConnectorController>();
        for (int i = 0; i < ConnectorController::kSlotCount; i++)
            connector->slots.push_back(Make(("Slot" + std::to_string(i)).c_str(), &connector->transform()));
        stages->stageDatas.push_back(StageData{bottom, connector, top});

        LevelManager::SetIsPlaying(true);
        TaskManagerTestAccess::Init(*tm, 0);
    }

    BucketObject::LeafList Leaves(engine::SceneObject& holder, const std::vector<int>& colors) {
        BucketObject::LeafList out;
        for (int c : colors) {
            auto* leaf = Make("Leaf", &holder.transform())->AddComponent<LeafObject>();
            leaf->SetColor(c);
            out.push_back(leaf);
        }
        return out;
    }

    // A bucket standing in slot `slot` of bucket line `line`, with one leaf per colour.
    BucketObject* Bucket(int line, int slot, const std::vector<int>& colors) {
        BucketLine* l = top->bucketLines[line].Get();
        auto* obj = Make("Bucket", &l->transform());
        auto* bucket = obj->AddComponent<BucketObject>();
        bucket->leafParent = Make("Leaves", &obj->transform());
        bucket->Leaves = Leaves(*bucket->leafParent, colors);
        l->bucketObjects[slot] = bucket;
        if (slot == 0) top->FrontedObjects[line] = bucket;
        return bucket;
    }

    ContainerObject* NewBox(int color, int leaves) {
        auto* obj = Make("Box");
        auto* box = obj->AddComponent<ContainerObject>();
        box->leafParent = Make("Leaves", &obj->transform());
        box->assignedColor = color;
        const auto made = Leaves(*box->leafParent, std::vector<int>(static_cast<size_t>(leaves), color));
        box->Leaves.assign(made.begin(), made.end());
        return box;
    }

    // A box standing in slot `slot` of box line `line`.
    ContainerObject* LineBox(int line, int slot, int color, int leaves) {
        ContainerObject* box = NewBox(color, leaves);
        ContainerLine* l = bottom->lines[line].Get();
        box->transform().SetParent(&l->transform());
        box->_line = l;
        l->containerObjects[slot] = box;
        return box;
    }

    // A box standing in connector slot `slot`.
    ContainerObject* SlotBox(int slot, int color, int leaves) {
        ContainerObject* box = NewBox(color, leaves);
        box->transform().SetParent(&connector->transform());
        connector->objects[slot] = box;
        return box;
    }

    // The end-of-stage test's numbered log lines, in order.
    std::vector<std::string> StepLines() const {
        std::vector<std::string> out;
        for (const auto& line : log.Lines(engine::LogLevel::Info))
            if (line.size() == 2 && line[0] == '1' && line[1] >= '3' && line[1] <= '7') out.push_back(line);
        return out;
    }

    LevelManager* level = nullptr;
    std::shared_ptr<LevelParams> levels;
    StageManager* stages = nullptr;
    TaskManager* tm = nullptr;
    BucketController* top = nullptr;
    ContainerController* bottom = nullptr;
    ConnectorController* connector = nullptr;
};

} // namespace testing_support
