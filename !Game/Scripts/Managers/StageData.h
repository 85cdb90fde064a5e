#pragma once
// One stage table's three board controllers, as the scene wires them.
#include "engine/core/Object.h"

class BucketController;
class ConnectorController;
class ContainerController;

struct StageData {
    engine::Ref<ContainerController> containerController;
    engine::Ref<ConnectorController> connectorController;
    engine::Ref<BucketController> bucketController;
};
