// The board's looks say only what is true: every pot wears one neutral look whatever leaves it
// holds, and a secret box is told apart from an empty connector slot at a glance.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "LabelContrast.h"
#include "SceneContent.h"
#include "Scenes.h"
#include "Scripts/GameSystems/BucketSystem/BucketController.h"
#include "Scripts/GameSystems/BucketSystem/BucketLine.h"
#include "Scripts/GameSystems/BucketSystem/BucketObject.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerLine.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"
#include "Scripts/GameSystems/LeafSystem/LeafObject.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/Managers/StageManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "support/RuntimeFixture.h"

namespace {

// A level whose first stage has secret buckets and secret boxes among plain ones of many colours.
constexpr int kLevelWithSecrets = 25;

// Both tests share one loaded board: gtest builds a fresh fixture for each test, and the
// constructor leaves the game scene running before the body starts.
class BoardLooksTest : public ::testing::Test {
protected:
    BoardLooksTest() {
        // Screen size and saved level are set before the load, so the scene builds its board from
        // them. The total is the level index plus one, here 26 for index 25.
        engine::Input::SetScreenSize(540, 960);
        SaveController::SetLevel(kLevelWithSecrets);
        SaveController::SetLevelTotal(kLevelWithSecrets + 1);
        RegisterScenes(rt);
        rt.LoadSceneNow(scenes::kGameScene);
        rt.StepFrames(10);
    }
    // Runs while log and rt still exist, so errors logged during the load or the test body fail
    // the test.
    void TearDown() override { testing_support::FailOnUnexpectedErrors(log); }
    const StageData& Stage0() const { return StageManager::Instance()->stageDatas[0]; }

    // Declared before rt, so it is constructed first and destroyed last, and captures what the
    // runtime logs over its whole life.
    engine::CaptureLog log;
    engine::Runtime rt;
};

} // namespace

TEST_F(BoardLooksTest, EveryPlainPotWearsTheSameNeutralLookWhateverItsLeaves) {
    // Each copy has its own materials: the looks are compared by colour.
    std::set<std::array<float, 3>> plain, secret;
    // Proves the sample is varied: a single plain look would say little if all the pots began with
    // the same leaf colour.
    std::set<int> firstLeaves;
    for (const auto& line : Stage0().bucketController->bucketLines)
        for (const auto& slot : line->bucketObjects) {
            const BucketObject* bucket = slot.Get();
            // A slot may hold no bucket, and Leaves.front() below needs at least one leaf.
            if (!bucket || bucket->Leaves.empty()) continue;
            const engine::Color c = bucket->skin->sharedMaterial()->color();
            (bucket->isSecret ? secret : plain).insert({c.r, c.g, c.b});
            if (!bucket->isSecret) firstLeaves.insert(bucket->Leaves.front()->Color());
        }
    ASSERT_GE(firstLeaves.size(), 3u) << "the stage shows pots whose first leaves differ";
    // Guards the dereference of secret.begin() below. The plain set needs no such check, since
    // firstLeaves grows only when a plain look was inserted.
    ASSERT_FALSE(secret.empty());
    EXPECT_EQ(plain.size(), 1u) << "one look for every plain pot";
    EXPECT_EQ(secret.size(), 1u);
    // Channels of (0.80, 0.78, 0.72), for example, spread by 0.80 - 0.72 = 0.08 and pass the 0.12
    // limit below.
    const auto [r, g, b] = *plain.begin();
    const engine::Color neutral{r, g, b, 1};
    const auto [sr, sg, sb] = *secret.begin();
    // Neutral: as good as no hue.
    EXPECT_LT(std::max({r, g, b}) - std::min({r, g, b}), 0.12f);
    EXPECT_GE(testing_support::ContrastRatio(neutral, {sr, sg, sb, 1}), 3.0f)
        << "a secret pot stands apart from a plain one";
}

TEST_F(BoardLooksTest, ASecretBoxStandsApartFromAnEmptyConnectorSlot) {
    const engine::Material* secretBox = nullptr;
    for (const auto& line : Stage0().containerController->lines)
        for (const auto& slot : line->containerObjects)
            if (const ContainerObject* box = slot.Get(); box && box->isSecret)
                secretBox = box->skin->sharedMaterial().get();
    ASSERT_NE(secretBox, nullptr) << "the stage has a secret box waiting in a line";
    EXPECT_EQ(secretBox->name(), "Box Secret");
    const engine::Material* pad = nullptr;
    for (const engine::Renderer* r : rt.FindObjectsOfType<engine::Renderer>())
        if (r->sharedMaterial() && r->sharedMaterial()->name() == "Connector Slot")
            pad = r->sharedMaterial().get();
    ASSERT_NE(pad, nullptr);
    EXPECT_GE(testing_support::ContrastRatio(secretBox->color(), pad->color()), 3.0f);
}
