#pragma once
// The box side of a stage table built the way the game builds it: the level manager builds stage 0
// from a level written by the test, the box lines take pooled copies of a small box template, and
// taps go through the tap input and the camera. The top board is left out; the rule engine is there
// for its busy counters and, when a test asks for it, its passes.
#include <memory>
#include <string>
#include <vector>

#include "Assets/Kelo Pool/Scripts/PoolManager.h"
#include "Scripts/GameSystems/ConnectorSystem/ConnectorBuyer.h"
#include "Scripts/GameSystems/ConnectorSystem/ConnectorController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerCouple.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerLine.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"
#include "Scripts/GameSystems/LeafSystem/LeafObject.h"
#include "Scripts/General/SoundManager.h"
#include "Scripts/Managers/ClickManager.h"
#include "Scripts/Managers/CoinManager.h"
#include "Scripts/Managers/LevelManager.h"
#include "Scripts/Managers/StageManager.h"
#include "Scripts/Managers/TaskManager.h"
#include "StageTableFixture.h"
#include "engine/input/Input.h"
#include "engine/layout/GridLayout.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/services/Haptics.h"

namespace testing_support {

inline ContainerObjectData BoxRecord(std::vector<int> colors, bool couple = false, bool secret = false) {
    ContainerObjectData d;
    d.Colors = std::move(colors);
    d.isCouple = couple;
    d.isSecret = secret;
    return d;
}

// A stage of box lines (front first), with as many palette colours as `colors`.
inline LevelData::StageData BoxStage(std::vector<std::vector<ContainerObjectData>> lines, int colors = 3) {
    return StageOfLines(&LevelData::StageData::boxLines, std::move(lines), colors);
}

class BoxBoardTest : public StageTableTest {
protected:
    // A new runtime for the next row of a table of cases.
    void SetUpFresh() {
        boards.clear();
        connectors.clear();
        buyers.clear();
        rt.reset();
        rt = std::make_unique<engine::Runtime>();
    }

    static constexpr float kLineStep = -1.3f;
    static constexpr float kSlotGap = 1.7f;

    // Builds the scene and steps until stage 0 is built and started. With `rules` the rule engine
    // runs its passes; otherwise it only keeps the busy counters. Three frames stop before the
    // boxes' second build step.
    void Build(std::vector<LevelData::StageData> stageRecords, bool rules = false, int frames = 4) {
        engine::Input::SetScreenSize(540, 960);
        MakeLevel(std::move(stageRecords));
        items->containerObjectTemplate = "TestBox";

        rt->RegisterTemplate("TestLeaf", [](engine::SceneObject& root) { root.AddComponent<LeafObject>(); });
        rt->RegisterTemplate("TestBox", [](engine::SceneObject& root) { BuildTestBox(root); });

        MakeManagers(rules);
        clicks = Make("ClickManager")->AddComponent<ClickManager>();
        coins = Make("CoinManager")->AddComponent<CoinManager>();

        auto* camObj = Make("Main Camera");
        camObj->transform().SetPosition({0, -3, -10});
        camera = camObj->AddComponent<engine::Camera>();
        camera->SetTaggedMain(true);
        camera->SetOrthographicSize(8);

        for (size_t s = 0; s < levels->levels[0].stages.size(); s++) {
            auto* table = Make(("Table " + std::to_string(s)).c_str());
            table->transform().SetPosition({static_cast<float>(s) * 40, 0, 0});
            StageData entry;
            auto* connectorObj = Make("Connector", &table->transform());
            connectorObj->transform().SetLocalPosition({0, -1.2f, 0});
            auto* connector = connectorObj->AddComponent<ConnectorController>();
            connector->StageIndex = static_cast<int>(s);
            for (int i = 0; i < ConnectorController::kSlotCount; i++) {
                auto* slot = Make(("Slot " + std::to_string(i)).c_str(), &connectorObj->transform());
                slot->transform().SetLocalPosition({(static_cast<float>(i) - 2) * kSlotGap, 0, 0});
                connector->slots.push_back(slot);
            }
            auto* buyerObj = Make("Slot Buyer", &connectorObj->transform());
            buyerObj->transform().SetLocalPosition({2 * kSlotGap, 0, -0.3f});
            auto* buyer = buyerObj->AddComponent<ConnectorBuyer>();
            buyer->cost = 50;
            buyerObj->AddComponent<engine::BoxCollider>()->SetSize({1.5f, 1.25f, 1});
            buyers.push_back(buyer);

            auto* boardObj = Make("Boxes", &table->transform());
            boardObj->transform().SetLocalPosition({0, -3, 0});
            auto* board = boardObj->AddComponent<ContainerController>();
            board->StageIndex = static_cast<int>(s);
            auto* grid = boardObj->AddComponent<engine::GridLayout>();
            grid->SetSpacing({kSlotGap, 0, 0});
            board->grid = grid;
            for (int i = 0; i < 5; i++) {
                auto* line = Make(("Line " + std::to_string(i)).c_str(), &boardObj->transform())
                                 ->AddComponent<ContainerLine>();
                line->POS_OFFSET = {0, kLineStep, 0};
                board->lines.push_back(line);
            }
            entry.connectorController = connector;
            entry.containerController = board;
            stageManager->stageDatas.push_back(entry);
            boards.push_back(board);
            connectors.push_back(connector);
        }
        // The level manager starts, builds stage 0 a frame later and announces it one more frame on;
        // the boxes' second build step runs in the frame after that.
        Frames(frames);
    }

    static void BuildTestBox(engine::SceneObject& root) {
        auto* box = root.AddComponent<ContainerObject>();
        root.AddComponent<engine::SphereCollider>()->SetRadius(0.6f);
        box->normalMaterial = engine::Material::Create("Normal");
        box->secretMaterial = engine::Material::Create("Secret");
        auto* body = engine::CreateObject("Body", &root.transform());
        box->skin = body->AddComponent<engine::Renderer>(engine::MeshShape::Box);
        auto* wide = engine::CreateObject("Couple", &root.transform());
        wide->SetActive(false);
        box->coupleObject = wide;
        auto* leaves = engine::CreateObject("Leaves", &root.transform());
        box->circleLayout = leaves->AddComponent<engine::CircleLayout>();
        box->curveAnimator = leaves->AddComponent<engine::CurveAnimator>();
        box->leafParent = leaves;
        auto* spin = engine::CreateObject("Spin", &root.transform());
        spin->SetActive(false);
        box->spin = spin;
        auto* effect = engine::CreateObject("Effect", &root.transform());
        effect->SetActive(false);
        box->completeParticleEffect = effect;
    }

    ContainerController* board(int stage = 0) const { return boards[static_cast<size_t>(stage)]; }
    ConnectorController* connector(int stage = 0) const { return connectors[static_cast<size_t>(stage)]; }
    ContainerLine* line(int index, int stage = 0) const {
        return board(stage)->lines[static_cast<size_t>(index)].Get();
    }
    ContainerObject* box(int lineIndex, int slot, int stage = 0) const {
        return line(lineIndex, stage)->containerObjects[static_cast<size_t>(slot)].Get();
    }

    engine::Vector2 ScreenPoint(const engine::Transform& t) const {
        const engine::Vector3 p = camera->WorldToScreenPoint(t.position());
        return {p.x, p.y};
    }
    // A press in this frame's input and the release in the next (one frame each).
    void Press(engine::Vector2 at) {
        engine::Input::FeedPointerDown(at);
        Frames(1);
    }
    void Release(engine::Vector2 at) {
        engine::Input::FeedPointerUp(at);
        Frames(1);
    }
    void Tap(const engine::Transform& t) {
        Press(ScreenPoint(t));
        Release(ScreenPoint(t));
    }

    int Haptic(engine::HapticPreset preset) const { return engine::Haptics::Count(preset); }

    ClickManager* clicks = nullptr;
    CoinManager* coins = nullptr;
    engine::Camera* camera = nullptr;
    std::vector<ContainerController*> boards;
    std::vector<ConnectorController*> connectors;
    std::vector<ConnectorBuyer*> buyers;
};

} // namespace testing_support
