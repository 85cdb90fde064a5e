#include "Scripts/Managers/TaskManager.h"

#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/Signals/Level Signals/OnContainerAddedToConnectorSignal.h"
#include "Scripts/Signals/Level Signals/OnLevelEndSignal.h"
#include "Scripts/Signals/Level Signals/OnLevelInitSignal.h"
#include "Scripts/Signals/Level Signals/OnNextStageSignal.h"
#include "Scripts/Signals/Level Signals/OnTopLineMovedSignal.h"

bool TaskData::IsTasking() const {
    const engine::SceneObject* obj = target.Get();
    return taskCount > 0 && obj && obj->activeSelf();
}

namespace TaskManagerExtensions {

void AddTask(engine::SceneObject* target) {
    TaskManager* manager = TaskManager::Instance();
    if (!manager) return;
    for (TaskData& data : manager->taskDatas) {
        if (data.target.Get() == target) {
            data.taskCount++;
            return;
        }
    }
    manager->taskDatas.emplace_back(target, 1);
}

void RemoveTask(engine::SceneObject* target) {
    TaskManager* manager = TaskManager::Instance();
    if (!manager) return;
    auto& list = manager->taskDatas;
    for (auto it = list.begin(); it != list.end(); ++it) {
        // A destroyed piece's address can be taken by a new one: only a live target matches.
        if (it->target.Get() != target) continue;
        if (--it->taskCount < 0) list.erase(it);
        return;
    }
}

} // namespace TaskManagerExtensions

TaskManager::TaskManager() {
    BindInvokable("Task", [this] { Task(); });
}

ConnectorController* TaskManager::GetConnector() const {
    return _connector.Get();
}

bool TaskManager::IsAnyTasking() const {
    for (const TaskData& data : taskDatas)
        if (data.IsTasking()) return true;
    return false;
}

void TaskManager::Start() {
    KSignalBus::AddListener<OnLevelInitSignal>(this, &TaskManager::Init);
    KSignalBus::AddListener<OnTopLineMovedSignal>(this, &TaskManager::TopLineMoved);
    KSignalBus::AddListener<OnContainerAddedToConnectorSignal>(this,
                                                               &TaskManager::OnContainerAddedToConnector);
    KSignalBus::AddListener<OnNextStageSignal>(this, &TaskManager::StageChanged);
    KSignalBus::AddListener<OnLevelEndSignal>(this, &TaskManager::LevelEnd);
}

void TaskManager::OnDestroy() {
    KSignalBus::RemoveListener<OnLevelInitSignal>(this, &TaskManager::Init);
    KSignalBus::RemoveListener<OnTopLineMovedSignal>(this, &TaskManager::TopLineMoved);
    KSignalBus::RemoveListener<OnContainerAddedToConnectorSignal>(this,
                                                                  &TaskManager::OnContainerAddedToConnector);
    KSignalBus::RemoveListener<OnNextStageSignal>(this, &TaskManager::StageChanged);
    KSignalBus::RemoveListener<OnLevelEndSignal>(this, &TaskManager::LevelEnd);
}

void TaskManager::Init(const OnLevelInitSignal& signal) {
    BindStage(signal.StageIndex);
    _canTask = true;
}

void TaskManager::TopLineMoved(const OnTopLineMovedSignal&) {
    playOn = false;
    Task();
}

void TaskManager::OnContainerAddedToConnector(const OnContainerAddedToConnectorSignal&) {
    playOn = false;
    Task();
}

void TaskManager::StageChanged(const OnNextStageSignal& signal) {
    BindStage(signal.StageIndex);
}

void TaskManager::LevelEnd(const OnLevelEndSignal&) {
    engine::Log::Info("Hear");
    CancelInvoke("Task");
    _canTask = false;
}

void TaskManager::BindStage(int) {
    _collectTask = 0;
    _taskCount = 0;
}

void TaskManager::PlayOnTest() {}

void TaskManager::TopLineMovedPlayOn() {
    playOn = true;
    Task();
}

void TaskManager::Task() {}

engine::Task<> TaskManager::RunPass() {
    co_return;
}

engine::Task<> TaskManager::BoxTask(engine::Ref<ContainerObject>, bool) {
    co_return;
}

engine::Task<> TaskManager::TransactionToBox(engine::Ref<ContainerObject>,
                                             std::vector<engine::Ref<LeafObject>>, engine::Ref<BucketObject>,
                                             std::function<void()>) {
    co_return;
}

engine::Task<> TaskManager::CheckGameOver(ContainerObject*) {
    co_return;
}

bool TaskManager::IsWin() const {
    return false;
}

bool TaskManager::IsLose() const {
    return false;
}

bool TaskManager::CanEnd() const {
    return true;
}
