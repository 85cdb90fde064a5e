#pragma once
// One column of the box board: a queue of box records shown through five slots, slot 0 in front.
#include <array>

#include "Scripts/Level Assets/LevelData.h"
#include "Scripts/Level Assets/PieceData.h"
#include "engine/core/SceneObject.h"

class ContainerObject;
class ContainerController;

class ContainerLine : public engine::Component {
    KELO_TYPE(ContainerLine)

public:
    using Data = ContainerLineData;
    static constexpr int MAX_OBJECTS = 5;

    engine::Vector3 POS_OFFSET{0, 0, -1};
    std::array<engine::Ref<ContainerObject>, MAX_OBJECTS> containerObjects{};

    void Init(int index, const LevelData::StageData& levelData);
    void AddNewItem(bool isInit);
    const ContainerObjectData* GetBucketObjectData();
    ContainerObject* GetObject();
    void RemoveContainer(ContainerObject* containerObject, bool couple = false);
    void UpdatePositions();
    void FixPositions();
    bool CanClick(const ContainerObject* containerObject) const;
    bool HasContainer(const ContainerObject* containerObject) const;
    bool HasAnyContainer() const;
    bool AnyAnimating() const;
    void Clear();

    // The slot of the box in this line, -1 when it is not there.
    int IndexOf(const ContainerObject* containerObject) const;
    // The board this line belongs to (its parent controller).
    ContainerController* controller() const;

private:
    const Data* _data = nullptr;
    int _spawnIndex = 0;
};
