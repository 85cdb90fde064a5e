#pragma once
// Links the two halves of a couple (one wide box over two adjacent lines).
#include "engine/core/SceneObject.h"

class ContainerController;
class ContainerLine;
class ContainerObject;

class ContainerCouple : public engine::Component {
    KELO_TYPE(ContainerCouple)

public:
    engine::Ref<ContainerController> controller;
    engine::Ref<ContainerObject> myObject;
    engine::Ref<ContainerObject> otherObject;
    engine::Ref<ContainerLine> myLine;
    engine::Ref<ContainerLine> otherLine;
    bool isLeft = false;

    int myObjectIndex() const;
    int otherObjectIndex() const;

    bool CanMove() const;
    void FixPartnerIndex();
    void CreateForPartner();

    // The set-up run by the left half's second build step; false (logged) when it cannot be paired.
    static bool SetUp(ContainerObject& leftHalf);
};
