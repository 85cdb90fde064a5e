#pragma once
// The box board of one stage table: builds its lines from the stage record and sends tapped front
// boxes into the stage's connector.
#include <vector>

#include "Scripts/Signals/Level Signals/OnLevelInitSignal.h"
#include "engine/core/SceneObject.h"
#include "engine/layout/GridLayout.h"
#include "engine/tasks/Task.h"

class ContainerLine;
class ContainerObject;

class ContainerController : public engine::Component {
    KELO_TYPE(ContainerController)

public:
    int StageIndex = 0;
    engine::Ref<engine::GridLayout> grid;
    std::vector<engine::Ref<ContainerLine>> lines;

    void LevelCreated(const OnLevelInitSignal& signal);
    engine::Task<> ObjectClicked(engine::Ref<ContainerObject> containerObject);
    void Clear();
    void ReturnObject(ContainerObject* containerObject);

    // The index of the line in `lines`, -1 when it is not one of them.
    int IndexOf(const ContainerLine* line) const;

protected:
    void Start() override;
    void OnDestroy() override;
};
