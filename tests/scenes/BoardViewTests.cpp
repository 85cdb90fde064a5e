// The player's view of the real game scene on the screens people own: the heads-up display on the
// screen's top edge never covers the board (buckets with their leaves, the connector, the boxes),
// the board stays inside the picture, and a tapped box's jump stays in the picture and out from
// under the display at every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "GameProbe.h"
#include "PointerTaps.h"
#include "SceneContent.h"
#include "Scenes.h"
#include "Scripts/GameSystems/BucketSystem/BucketController.h"
#include "Scripts/GameSystems/BucketSystem/BucketLine.h"
#include "Scripts/GameSystems/BucketSystem/BucketObject.h"
#include "Scripts/GameSystems/ConnectorSystem/ConnectorController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerLine.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/Managers/LevelManager.h"
#include "Scripts/Managers/StageManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "support/RuntimeFixture.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// The largest shipped level (its stage 0 has the most pieces) and a level whose top bucket row sat
// under the display on a tall phone.
constexpr int kLargestLevel = 38;
constexpr int kTallBoardLevel = 25;

struct Screen {
    int w, h;
};
// Phones, a tablet, a desktop window, and a phone held sideways.
const Screen kScreens[] = {{540, 960},   {1080, 1920}, {1080, 2340}, {1170, 2532},
                           {1536, 2048}, {900, 700},   {2340, 1080}};

std::string Name(Screen s) {
    return std::to_string(s.w) + "x" + std::to_string(s.h);
}

// A screen rectangle grown point by point; empty until the first point.
struct Bounds {
    float x0 = std::numeric_limits<float>::infinity(), y0 = x0;
    float x1 = -x0, y1 = -x0;
    void Add(Vector2 p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    void Add(const Bounds& b) {
        if (b.empty()) return;
        Add(Vector2{b.x0, b.y0});
        Add(Vector2{b.x1, b.y1});
    }
    bool empty() const { return x0 > x1; }
    bool Overlaps(const Bounds& o) const {
        return !empty() && !o.empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    bool Inside(float w, float h) const { return !empty() && x0 >= 0 && y0 >= 0 && x1 <= w && y1 <= h; }
    std::string Text() const {
        return "(" + std::to_string(x0) + ", " + std::to_string(y0) + ") to (" + std::to_string(x1) + ", " +
               std::to_string(y1) + ")";
    }
};

// The screen rectangle of every visible renderer's shape under `root` (the corners of its bounding
// box through the camera; a flat shape has no depth).
Bounds Projected(const engine::Camera& cam, const engine::Transform& root) {
    Bounds b;
    for (const engine::Renderer* r : engine::Renderer::All()) {
        if (!r->isVisible()) continue;
        const engine::Transform& t = r->transform();
        if (&t != &root && !t.IsChildOf(&root)) continue;
        const engine::WorldPose pose = r->worldPose();
        Vector3 half = Vector3::Scale(r->size(), pose.scale) * 0.5f;
        if (r->shape() == engine::MeshShape::Quad || r->shape() == engine::MeshShape::Leaf) half.z = 0;
        for (int corner = 0; corner < 8; corner++) {
            const Vector3 offset{corner & 1 ? half.x : -half.x, corner & 2 ? half.y : -half.y,
                                 corner & 4 ? half.z : -half.z};
            const Vector3 s = cam.WorldToScreenPoint(pose.position + pose.rotation * offset);
            b.Add(Vector2{s.x, s.y});
        }
    }
    return b;
}

class BoardViewTest : public ::testing::Test {
protected:
    void TearDown() override { testing_support::FailOnUnexpectedErrors(log); }

    // The game scene on that shipped level and screen, at rest on stage 0.
    void Load(Screen screen, int levelIndex) {
        engine::Input::SetScreenSize(screen.w, screen.h);
        RegisterScenes(rt);
        SaveController::SetLevel(levelIndex);
        SaveController::SetLevelTotal(levelIndex + 1);
        rt.LoadSceneNow(scenes::kGameScene);
        rt.StepSeconds(1.0);
        ASSERT_TRUE(LevelManager::IsPlaying());
    }
    // The heads-up display: the coins, the level label, the leaf bar with the stage points, the
    // settings button.
    Bounds Hud() const {
        Bounds b;
        for (const char* name : {"Coins", "Level", "Progress", "Settings Button"}) {
            const engine::SceneObject* obj = rt.Find(name);
            EXPECT_NE(obj, nullptr) << name;
            if (!obj) continue;
            Vector3 corners[4];
            obj->GetComponent<engine::RectTransform>()->GetWorldCorners(corners);
            for (const Vector3& c : corners)
                b.Add(c.xy());
        }
        return b;
    }
    // Stage 0's buckets with their leaves, its connector and its boxes.
    Bounds Board() const {
        const StageData& stage = StageManager::Instance()->stageDatas[0];
        const engine::Camera& cam = *engine::Camera::main();
        Bounds b;
        b.Add(Projected(cam, stage.bucketController->transform()));
        b.Add(Projected(cam, stage.connectorController->transform()));
        b.Add(Projected(cam, stage.containerController->transform()));
        return b;
    }

    engine::CaptureLog log;
    engine::Runtime rt;
};

// A screen, a level, and whether the player runs as a phone (its view widened by 1.2).
class BoardOnScreenTest : public BoardViewTest,
                          public ::testing::WithParamInterface<std::tuple<Screen, int, bool>> {};

TEST_P(BoardOnScreenTest, TheDisplayOnTheTopEdgeNeverCoversTheBoard) {
    const auto [screen, levelIndex, phone] = GetParam();
    rt.SetMobilePlatform(phone);
    Load(screen, levelIndex);
    const Bounds hud = Hud();
    const Bounds board = Board();
    ASSERT_FALSE(board.empty());
    EXPECT_FALSE(hud.Overlaps(board)) << "display " << hud.Text() << ", board " << board.Text();
    EXPECT_TRUE(board.Inside(static_cast<float>(screen.w), static_cast<float>(screen.h))) << board.Text();
    // The display hangs from the screen's own top edge, whatever the screen's shape.
    const float scale = std::min(screen.w / 1080.0f, screen.h / 1920.0f);
    EXPECT_NEAR(hud.y1, static_cast<float>(screen.h) - 60 * scale, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(PhonesTabletsAndWindows, BoardOnScreenTest,
                         ::testing::Combine(::testing::ValuesIn(kScreens),
                                            ::testing::Values(kLargestLevel, kTallBoardLevel),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<Screen, int, bool>>& info) {
                             return Name(std::get<0>(info.param)) + "_level" +
                                    std::to_string(std::get<1>(info.param)) +
                                    (std::get<2>(info.param) ? "_phone" : "");
                         });

class JumpOnScreenTest : public BoardViewTest,
                         public ::testing::WithParamInterface<std::tuple<Screen, int>> {};

// The jump rises 8 units above the board and lands in the connector 0.3 s later; every frame of it
// the box is in the picture and not under the display.
TEST_P(JumpOnScreenTest, AJumpingBoxStaysInThePictureAndOutFromUnderTheDisplay) {
    const auto [screen, line] = GetParam();
    Load(screen, kLargestLevel);
    ContainerLine* boxLine =
        StageManager::Instance()->stageDatas[0].containerController->lines[static_cast<size_t>(line)].Get();
    ContainerObject* front = boxLine->containerObjects[0].Get();
    ASSERT_NE(front, nullptr);
    const engine::Ref<ContainerObject> box(front);
    const float rest = front->transform().position().y;
    const Bounds hud = Hud();
    const engine::Camera& cam = *engine::Camera::main();
    ASSERT_TRUE(scenes::TapFrontBox(line));
    rt.Step();
    rt.Step();
    ASSERT_TRUE(front->IsAnimating()) << "the tap sent the box on its jump";
    float highest = rest;
    for (int frame = 0; frame < 24 && box; frame++) {
        const Bounds b = Projected(cam, front->transform());
        EXPECT_TRUE(b.Inside(static_cast<float>(screen.w), static_cast<float>(screen.h)))
            << "frame " << frame << ": " << b.Text();
        EXPECT_FALSE(b.Overlaps(hud)) << "frame " << frame << ": " << b.Text() << " under " << hud.Text();
        highest = std::max(highest, front->transform().position().y);
        rt.Step();
    }
    EXPECT_GT(highest - rest, 7.5f) << "the jump's power is 8";
}

INSTANTIATE_TEST_SUITE_P(EveryFrontBox, JumpOnScreenTest,
                         ::testing::Combine(::testing::Values(Screen{1080, 1920}, Screen{1170, 2532},
                                                              Screen{1536, 2048}, Screen{900, 700}),
                                            ::testing::Range(0, 5)),
                         [](const ::testing::TestParamInfo<std::tuple<Screen, int>>& info) {
                             return Name(std::get<0>(info.param)) + "_line" +
                                    std::to_string(std::get<1>(info.param));
                         });

} // namespace

namespace {

// A level whose lines queue five buckets or more, so its last slots hold sunk buckets.
constexpr int kLongLinesLevel = 31;

// Heights read as world heights on the table: the front buckets stand on the board at 0, a bucket in
// the last slot stands sunk at -0.45, on the floor of the pit behind the board and lower on the
// screen than it would stand on the board.
TEST_F(BoardViewTest, TheLastSlotsBucketStandsSunkInThePitBehindTheBoard) {
    Load({1080, 1920}, kLongLinesLevel);
    const BucketController& board = *StageManager::Instance()->stageDatas[0].bucketController;
    const engine::Camera& cam = *engine::Camera::main();
    const engine::SceneObject* pit = rt.Find("Pit Floor");
    ASSERT_NE(pit, nullptr);
    const engine::Renderer* floor = pit->GetComponent<engine::Renderer>();
    const float floorTop = pit->transform().position().y + floor->size().y / 2;
    int sunk = 0;
    for (const auto& line : board.bucketLines) {
        if (!line || !line->gameObject().activeInHierarchy()) continue;
        const BucketObject* front = line->bucketObjects[0].Get();
        ASSERT_NE(front, nullptr);
        EXPECT_NEAR(front->transform().GetChild(0)->position().y, 0.0f, 1e-4f);
        const BucketObject* last = line->bucketObjects[BucketLine::MAX_OBJECTS - 1].Get();
        if (!last) continue;
        sunk++;
        const Vector3 body = last->transform().GetChild(0)->position();
        EXPECT_NEAR(body.y, -0.45f, 1e-4f);
        EXPECT_NEAR(body.y, floorTop, 1e-4f) << "it stands on the pit's floor";
        const Vector3 onBoard{body.x, 0, body.z};
        EXPECT_LT(cam.WorldToScreenPoint(body).y, cam.WorldToScreenPoint(onBoard).y - 10)
            << "sunk reads lower on the screen";
    }
    EXPECT_GT(sunk, 0);
}

} // namespace
