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

// Where the box side stands on a table (table-local), and its sizes.
struct BoardLayout {
    float boxScale = 0.5f;
    float connectorY = -1.0f;
    float boxesY = -2.6f;
    float columnGap = 1.0f;
    engine::Vector3 lineStep{0, -1.0f, 0};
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
