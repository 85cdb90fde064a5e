#pragma once
// The top board of a stage table built the way the game builds it: the level manager builds stage 0
// from a level written by the test and the bucket lines take pooled copies of small bucket and leaf
// templates. A bare box below the board receives leaves; the rule engine is there for its busy
// counters only.
#include <memory>
#include <string>
#include <vector>

#include "Assets/Kelo Pool/Scripts/PoolManager.h"
#include "Scripts/Cloth/ClothManager.h"
#include "Scripts/GameSystems/BucketSystem/BucketController.h"
#include "Scripts/GameSystems/BucketSystem/BucketLine.h"
#include "Scripts/GameSystems/BucketSystem/BucketObject.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"
#include "Scripts/GameSystems/LeafSystem/LeafObject.h"
#include "Scripts/General/SoundManager.h"
#include "Scripts/Managers/LevelManager.h"
#include "Scripts/Managers/StageManager.h"
#include "Scripts/Managers/TaskManager.h"
#include "StageTableFixture.h"
#include "engine/layout/CircleLayout.h"
#include "engine/layout/GridLayout.h"
#include "engine/render/Animation.h"
#include "engine/render/Cloth.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace testing_support {

inline BucketObjectData BucketRecord(std::vector<int> colors, bool secret = false) {
    BucketObjectData d;
    d.Colors = std::move(colors);
    d.isSecret = secret;
    return d;
}

// A stage of bucket lines (each line's queue front first), with as many palette colours as `colors`.
inline LevelData::StageData BucketStage(std::vector<std::vector<BucketObjectData>> lines, int colors = 3) {
    return StageOfLines(&LevelData::StageData::bottleLines, std::move(lines), colors);
}

// The leaf template's parts, as the game's leaf has them.
inline void BuildTestLeaf(engine::SceneObject& root) {
    auto* leaf = root.AddComponent<LeafObject>();
    auto* cloth = root.AddComponent<engine::Cloth>();
    auto* cm = root.AddComponent<ClothManager>();
    cm->cloth = cloth;
    leaf->clothManager = cm;
    auto child = [&root](const char* name) { return engine::CreateObject(name, &root.transform()); };
    auto* open = child("Open");
    leaf->mainLeaf = open;
    leaf->meshRenderer = open->AddComponent<engine::Renderer>(engine::MeshShape::Leaf);
    auto* cover = child("Cover");
    auto* coverRenderer = cover->AddComponent<engine::Renderer>(engine::MeshShape::Leaf);
    coverRenderer->SetSharedMaterial(engine::Material::Create("Cover"));
    coverRenderer->sharedMaterial()->SetFloat(LeafObject::kDissolve, 0);
    leaf->secretLeafMaterial = coverRenderer;
    cover->SetActive(false);
    auto* closed = child("Closed");
    leaf->mainAnimatorObject = closed;
    leaf->mainAnimator = closed->AddComponent<engine::Animator>();
    auto* closedMesh = engine::CreateObject("Closed Mesh", &closed->transform());
    leaf->downCloseObjectMesh = closedMesh->AddComponent<engine::Renderer>(engine::MeshShape::Leaf);
    auto* closedCover = engine::CreateObject("Closed Cover", &closed->transform());
    auto* closedCoverRenderer = closedCover->AddComponent<engine::Renderer>(engine::MeshShape::Leaf);
    closedCoverRenderer->SetSharedMaterial(engine::Material::Create("Closed Cover"));
    leaf->downSecretLeafMaterial = closedCoverRenderer;
    leaf->secretAnimator = closedCover->AddComponent<engine::Animator>();
    closedCover->SetActive(false);
    closed->SetActive(false);
    auto* sparkle = child("Sparkle");
    sparkle->SetActive(false);
    leaf->secretParticleEffect = sparkle;
}

// The bucket template: a body (its first child) holding the pot and the circle of leaves.
inline void BuildTestBucket(engine::SceneObject& root) {
    auto* bucket = root.AddComponent<BucketObject>();
    bucket->normalMaterial = engine::Material::Create("Pot");
    bucket->secretMaterial = engine::Material::Create("Pot Secret");
    auto* body = engine::CreateObject("Body", &root.transform());
    auto* pot = engine::CreateObject("Pot", &body->transform());
    bucket->skin = pot->AddComponent<engine::Renderer>(engine::MeshShape::Cylinder);
    bucket->skin->SetSharedMaterial(bucket->normalMaterial);
    auto* leaves = engine::CreateObject("Leaves", &body->transform());
    auto* circle = leaves->AddComponent<engine::CircleLayout>();
    circle->SetRadius(0.3f);
    circle->SetSpacing(60);
    bucket->circleLayout = circle;
    bucket->leafParent = leaves;
}

class BucketBoardTest : public StageTableTest {
protected:
    static constexpr int kLines = 4;
    // The front slots stand at world height 0, the height the sunk body and the hop are read
    // against; the rear slots step along y, in the plane of the test buckets' rings.
    static constexpr engine::Vector3 kStep{0, 1.5f, 0};

    // Builds the scene and steps until stage 0 is built and started.
    void Build(std::vector<LevelData::StageData> stageRecords) {
        MakeLevel(std::move(stageRecords));
        items->bucketObjectTemplate = "TestBucket";

        rt->RegisterTemplate("TestLeaf", BuildTestLeaf);
        rt->RegisterTemplate("TestBucket", [scale = bucketTemplateScale](engine::SceneObject& root) {
            BuildTestBucket(root);
            root.transform().SetLocalScale(scale);
        });

        MakeManagers(false);

        for (size_t s = 0; s < levels->levels[0].stages.size(); s++) {
            auto* boardObj = Make(("Buckets " + std::to_string(s)).c_str());
            boardObj->transform().SetPosition({static_cast<float>(s) * 40, 0, 0});
            auto* board = boardObj->AddComponent<BucketController>();
            board->StageIndex = static_cast<int>(s);
            auto* grid = boardObj->AddComponent<engine::GridLayout>();
            grid->SetSpacing({2, 0, 0});
            board->grid = grid;
            for (int i = 0; i < kLines; i++) {
                auto* line = Make(("Line " + std::to_string(i)).c_str(), &boardObj->transform())
                                 ->AddComponent<BucketLine>();
                line->POS_OFFSET = kStep;
                board->bucketLines.push_back(line);
            }
            StageData entry;
            entry.bucketController = board;
            stageManager->stageDatas.push_back(entry);
            boards.push_back(board);
        }
        // Start, the build a frame later, the announcement one more frame on.
        Frames(3);
    }

    // A bare box standing `below` units under the point, to receive leaves.
    ContainerObject* Receiver(engine::Vector3 at) {
        auto* obj = Make("Receiver");
        obj->transform().SetPosition(at);
        auto* box = obj->AddComponent<ContainerObject>();
        box->leafParent = Make("Receiver Leaves", &obj->transform());
        return box;
    }

    BucketController* board(int stage = 0) const { return boards.at(static_cast<size_t>(stage)); }
    BucketLine* line(int i, int stage = 0) const {
        return board(stage)->bucketLines.at(static_cast<size_t>(i)).Get();
    }
    BucketObject* bucket(int lineIndex, int slot, int stage = 0) const {
        return line(lineIndex, stage)->bucketObjects.at(static_cast<size_t>(slot)).Get();
    }
    static std::vector<int> Colors(const BucketObject::LeafList& leaves) {
        std::vector<int> out;
        for (const auto& l : leaves)
            out.push_back(l ? l->Color() : -1);
        return out;
    }
    static std::vector<int> Angles(const BucketObject::LeafList& leaves) {
        std::vector<int> out;
        for (const auto& l : leaves)
            out.push_back(l ? static_cast<int>(std::lround(BucketObject::LeafAngle(*l))) % 360 : -1);
        return out;
    }

    std::vector<BucketController*> boards;
    // The bucket template's own scale (set before Build).
    engine::Vector3 bucketTemplateScale{1, 1, 1};
};

} // namespace testing_support
