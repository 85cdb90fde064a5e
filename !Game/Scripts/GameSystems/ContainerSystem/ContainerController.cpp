/*
 * Fills the lines of one board when its stage is set up, and passes a tapped box on to the
 * connector of the same stage. The box joins the connector first and leaves its line a moment
 * later; RemoveContainer then closes the gap and brings in the next box.
 */
#include "Scripts/GameSystems/ContainerSystem/ContainerController.h"

#include "Assets/Kelo Pool/Scripts/PoolManagerExtensions.h"
#include "Scripts/GameSystems/ConnectorSystem/ConnectorController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerLine.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"
#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/Managers/StageManager.h"
#include "Scripts/Static/KeloHaptic.h"
#include "engine/core/Log.h"

void ContainerController::Start() {
    KSignalBus::AddListener<OnLevelInitSignal>(this, &ContainerController::LevelCreated);
}

void ContainerController::OnDestroy() {
    KSignalBus::RemoveListener<OnLevelInitSignal>(this, &ContainerController::LevelCreated);
}

void ContainerController::LevelCreated(const OnLevelInitSignal& signal) {
    if (signal.StageIndex != StageIndex || !signal.StageData) return;
    const LevelData::StageData& stage = *signal.StageData;
    // The layout comes first because the lines place their boxes from their own world position.
    if (engine::GridLayout* layout = grid.Get()) {
        layout->SetColumns(static_cast<int>(stage.boxLines.size()));
        layout->UpdateLayout();
    }
    for (size_t i = 0; i < lines.size(); i++)
        if (ContainerLine* line = lines[i].Get()) line->Init(static_cast<int>(i), stage);
}

engine::Task<> ContainerController::ObjectClicked(engine::Ref<ContainerObject> containerObject) {
    engine::Ref<ContainerController> self(this);
    KeloHaptic::Selection();
    StageManager* stages = StageManager::Instance();
    ConnectorController* connector = stages ? stages->GetConnectorController(StageIndex) : nullptr;
    ContainerObject* box = containerObject.Get();
    if (!connector || !box) co_return;
    // The cast asks whether the box has a link to a partner; if so, HasSpot looks for two
    // neighbouring slots.
    if (!connector->HasSpot(static_cast<bool>(box->couple))) {
        KeloHaptic::ButtonClickFail();
        co_return;
    }
    engine::Ref<ContainerLine> line;
    for (const auto& candidate : lines)
        if (candidate && candidate->HasContainer(box)) {
            line = candidate;
            break;
        }
    if (!line) {
        // Without its line the box could never be taken out of it: refuse before the jump.
        engine::Log::Warning(
            "ContainerController: the tapped box stands in no line of its board; tap ignored.");
        co_return;
    }
    connector->AddContainer(containerObject).Forget();
    co_await engine::Tasks::DelaySeconds(0.1);
    // The board or the line may have gone during the wait. A box that is gone by then gives null,
    // which RemoveContainer ignores.
    if (!self || !line) co_return;
    line->RemoveContainer(containerObject.Get());
}

void ContainerController::Clear() {
    for (auto& line : lines)
        if (line) line->Clear();
}

void ContainerController::ReturnObject(ContainerObject* containerObject) {
    if (containerObject) PoolManagerExtensions::ReturnToPool(containerObject);
}

int ContainerController::IndexOf(const ContainerLine* line) const {
    for (size_t i = 0; i < lines.size(); i++)
        if (lines[i].Get() == line) return static_cast<int>(i);
    return -1;
}
