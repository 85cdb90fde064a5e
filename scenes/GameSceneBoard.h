#pragma once
// The box side of the game scene's stage tables: box lines, the connector with its slots, the slot
// buyer, the box template and the tap input.
#include <string>

#include "SceneContent.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

class ConnectorBuyer;
class ConnectorController;
class ContainerController;

namespace scenes {

// Where the box side stands on a table (table-local), and its sizes. The table lies in the x-z plane
// with world y as height: lines run along z, away from the player towards the buckets.
struct BoardLayout {
    float boxScale = 0.5f;
    float connectorZ = 0.0f;
    float boxesZ = -2.0f;
    float columnGap = 1.0f;
    engine::Vector3 lineStep{0, 0, -1.0f};
};

struct StageBoard {
    ConnectorController* connector = nullptr;
    ConnectorBuyer* buyer = nullptr;
    ContainerController* boxes = nullptr;
};

void RegisterBoxTemplate(const std::string& name, const SoundClips& clips, const BoardLayout& layout);
StageBoard BuildStageBoard(engine::Transform& table, int stageIndex, int price, const BoardLayout& layout);
void BuildTapInput();

} // namespace scenes
