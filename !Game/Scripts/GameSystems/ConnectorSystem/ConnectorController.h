/*
 * Keeps the state of the bar slot by slot: objects, animatingObjects and slots share one index,
 * and callers ask HasSpot before they call AddContainer.
 */
#pragma once
// The five-slot holding bar between the box board and the top board.
#include <array>
#include <vector>

#include "Scripts/Signals/Level Signals/OnLevelEndSignal.h"
#include "Scripts/Signals/Level Signals/OnLevelStartSignal.h"
#include "engine/core/SceneObject.h"
#include "engine/tasks/Task.h"
#include "engine/ui/Graphic.h"

class ContainerObject;

class ConnectorController : public engine::Component {
    KELO_TYPE(ConnectorController)

public:
    static constexpr int kSlotCount = 5;

    int StageIndex = 0;
    std::array<engine::Ref<ContainerObject>, kSlotCount> objects{};
    // Settle waits still running on each slot; 0 means the slot is at rest, and only then may
    // Update slide a box into or out of it.
    std::array<int, kSlotCount> animatingObjects{};
    std::vector<engine::Ref<engine::Text>> texts;
    std::vector<engine::Ref<engine::SceneObject>> slots;
    // Jumps whose wait has not ended yet; a couple counts as two.
    int AnimationCount = 0;

    bool HasObject() const;
    bool HasSpot(bool isCouple) const;
    engine::Task<> AddContainer(engine::Ref<ContainerObject> containerObject);
    engine::Task<> AddContainer(engine::Ref<ContainerObject> containerObject, int index, bool couple);
    void Clear();
    void PlayOn();
    bool IsActive() const { return _active; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Move(ContainerObject* containerObject, int currentIndex, int oldIndex);
    engine::Task<> AddAnimatingObject(int index, float time);
    void LevelStarted(const OnLevelStartSignal& signal);
    void LevelEnded(const OnLevelEndSignal& signal);

    // Gates Update only; HasSpot and AddContainer do not look at it.
    bool _active = false;
};
