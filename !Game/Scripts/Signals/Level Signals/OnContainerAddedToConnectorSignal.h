#pragma once
// A tapped box (or both halves of a couple) has reached its connector slot.
#include <string_view>

#include "engine/core/Object.h"

class ContainerObject;

struct OnContainerAddedToConnectorSignal {
    static constexpr std::string_view kTypeName = "OnContainerAddedToConnectorSignal";
    engine::Ref<::ContainerObject> ContainerObject;
};
