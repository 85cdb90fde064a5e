#pragma once
// The rule engine: passes that let idle boxes in the connector draw leaves from the top board, send
// full boxes off, and judge the stage after each step; and the busy counters of the board pieces,
// which the end-of-stage tests read to know whether the board is at rest.
#include <functional>
#include <string_view>
#include <vector>

#include "Scripts/General/MonoSingleton.h"
#include "engine/core/BlockPool.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/tasks/Task.h"

class BucketController;
class BucketObject;
class ConnectorController;
class ContainerController;
class ContainerObject;
class LeafObject;
struct OnContainerAddedToConnectorSignal;
struct OnLevelEndSignal;
struct OnLevelInitSignal;
struct OnNextStageSignal;
struct OnTopLineMovedSignal;

// The busy counter of one board piece's scene object.
class TaskData {
public:
    TaskData() = default;
    TaskData(engine::SceneObject* target, int taskCount) : target(target), taskCount(taskCount) {}

    engine::Ref<engine::SceneObject> target;
    // Activities of the piece that are running; never below 0.
    int taskCount = 0;

    // Up, and the piece still exists with its own active flag set (its parents' flags do not matter).
    bool IsTasking() const;
};

// Raising and lowering the counter of a board piece (the target is the piece's own scene object).
namespace TaskManagerExtensions {
// +1, creating the counter at 1.
void AddTask(engine::SceneObject* target);
// -1; a counter that would go below 0 is set to 0 and leaves the list. No counter: nothing.
void RemoveTask(engine::SceneObject* target);
} // namespace TaskManagerExtensions

class TaskManager : public MonoSingleton<TaskManager> {
    KELO_TYPE(TaskManager)
public:
    TaskManager();

    // The counters of the scene's board pieces, in the order of their first AddTask.
    std::vector<TaskData> taskDatas;

    bool IsTasking() const { return TaskCount() > 0; }
    // Full boxes that are going out.
    int CollectTask() const { return _collectTask; }
    void SetCollectTask(int value) { _collectTask = value; }
    ConnectorController* GetConnector() const;
    // The bound stage and its two boards (what the tests judge; read by the run-and-check tools).
    int BoundStage() const { return _stageIndex; }
    BucketController* GetTopController() const;
    ContainerController* GetBottomController() const;

    // Any counter of an existing, active piece is up.
    bool IsAnyTasking() const;

    // Resumes a lost level after a bought play-on and runs one play-on pass.
    void PlayOnTest();
    // A bucket line's hard move has ended: the play-on pass runs only while the level is played and
    // passes are allowed, so a move that ends during a restart or after the level end revives nothing.
    void HardMovePlayOn();
    // Passes are allowed (a stage is bound and the level has not ended, or a play-on was bought).
    bool CanTask() const { return _canTask; }
    // A pass in which boxes may draw from any bucket that is not secret; the mode stays on.
    void TopLineMovedPlayOn();

    // End-of-stage tests of the bound stage.
    // Ends the stage as won or lost; `box` is the box a hand-over has just filled, or nullptr.
    engine::Task<> CheckGameOver(engine::Ref<ContainerObject> box);
    // The board is at rest.
    bool CanEnd() const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    friend struct TaskManagerTestAccess;

    int TaskCount() const { return _taskCount; }
    void SetTaskCount(int value) { _taskCount = value; }

    void Init(const OnLevelInitSignal& signal);
    void TopLineMoved(const OnTopLineMovedSignal& signal);
    void OnContainerAddedToConnector(const OnContainerAddedToConnectorSignal& signal);
    void StageChanged(const OnNextStageSignal& signal);
    void LevelEnd(const OnLevelEndSignal& signal);
    void BindStage(int stageIndex);

    // One pass; also what the delayed call "Task" runs.
    void Task();
    engine::Task<> RunPass();
    engine::Task<> BoxTask(engine::Ref<ContainerObject> item, bool playOn);
    engine::Task<> TransactionToBox(engine::Ref<ContainerObject> bottomObject,
                                    engine::PoolVector<engine::Ref<LeafObject>> leafs,
                                    engine::Ref<BucketObject> topObject,
                                    engine::InplaceFunction<void()> onLeavesRemoved);

    bool IsWin() const;
    bool IsLose() const;

    int _taskCount = 0;
    int _collectTask = 0;
    int _stageIndex = -1;
    engine::Ref<BucketController> _topController;
    engine::Ref<ContainerController> _bottomController;
    engine::Ref<ConnectorController> _connector;
    bool _canTask = false;
    bool playOn = false;
};
