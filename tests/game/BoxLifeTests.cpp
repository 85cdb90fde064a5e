// Couples, filling and going out, and the decided faults of the box side.
#include <gtest/gtest.h>

#include <vector>

#include "BoxBoardFixture.h"
#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/Level Assets/LevelValidator.h"
#include "Scripts/Signals/Level Signals/OnContainerAddedToConnectorSignal.h"
#include "Scripts/Tutorial/TutorialManager.h"
#include "engine/tween/Tween.h"

using testing_support::BoxBoardTest;
using testing_support::BoxRecord;
using testing_support::BoxStage;

namespace {

struct ArrivalEar {
    std::vector<engine::Ref<ContainerObject>> boxes;
    void Heard(const OnContainerAddedToConnectorSignal& s) { boxes.push_back(s.ContainerObject); }
};

std::vector<ContainerObjectData> Queue(std::vector<int> firstColors, int length, bool couple = false) {
    std::vector<ContainerObjectData> q = {BoxRecord(std::move(firstColors), couple)};
    for (int i = 1; i < length; i++)
        q.push_back(BoxRecord({1 + i % 3}));
    return q;
}

class BoxLifeTest : public BoxBoardTest {
protected:
    // Fills a box standing in the connector up to six leaves of its colour.
    void Fill(ContainerObject* b) {
        while (b->LeafCount() < ContainerObject::MAX_LEAF_COUNT) {
            auto* leaf = Make("Leaf")->AddComponent<LeafObject>();
            leaf->SetColor(b->assignedColor);
            b->AddLeaf(leaf).Forget();
        }
    }
    bool Alive(const engine::Ref<ContainerObject>& b) const { return static_cast<bool>(b); }
};

} // namespace

TEST_F(BoxLifeTest, CoupleSetUpLinksBothHalvesAsOneWidePiece) {
    Build({BoxStage({Queue({1}, 2, true), Queue({2}, 2)})});
    ContainerObject* left = box(0, 0);
    ContainerObject* right = box(1, 0);
    ASSERT_TRUE(left->couple && right->couple);
    EXPECT_TRUE(left->IsCouple);
    EXPECT_TRUE(right->IsCouple);
    EXPECT_TRUE(left->couple->isLeft);
    EXPECT_FALSE(right->couple->isLeft);
    EXPECT_EQ(left->couple->otherObject.Get(), right);
    EXPECT_EQ(right->couple->otherObject.Get(), left);
    EXPECT_EQ(right->couple->myLine.Get(), line(1));
    EXPECT_EQ(right->couple->otherLine.Get(), line(0));
    EXPECT_TRUE(left->coupleObject->activeSelf());
    EXPECT_FALSE(right->coupleObject->activeSelf());
    EXPECT_FALSE(left->skin->enabled());
    EXPECT_FALSE(right->skin->enabled());
    // The partner's body now follows the left half, two box units to its right.
    EXPECT_TRUE(right->skin->transform().IsChildOf(&left->transform()));
    EXPECT_EQ(right->skin->transform().localPosition().x, 2.0f);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// Either half can be tapped; the left half takes the lower slot of the first free pair, both jump
// at once, the signal comes once with the tapped half, and both lines move on and spawn.
TEST_F(BoxLifeTest, TappingTheRightHalfSendsTheCouple) {
    Build({BoxStage({Queue({1}, 6, true), Queue({2}, 6)})});
    ArrivalEar ear;
    KSignalBus::AddListener<OnContainerAddedToConnectorSignal>(&ear, &ArrivalEar::Heard);
    auto* single = Make("Single")->AddComponent<ContainerObject>();
    connector()->objects[0] = single;
    ContainerObject* left = box(0, 0);
    ContainerObject* right = box(1, 0);

    right->Click();
    EXPECT_EQ(connector()->objects[1].Get(), left);
    EXPECT_EQ(connector()->objects[2].Get(), right);
    EXPECT_TRUE(engine::Tweens::IsTweening(left->gameObject()));
    EXPECT_TRUE(engine::Tweens::IsTweening(right->gameObject()));
    Frames(6);
    EXPECT_FALSE(line(0)->HasContainer(left));
    EXPECT_FALSE(line(1)->HasContainer(right));
    EXPECT_NE(box(0, 4), nullptr); // each line spawned its sixth record into slot 4
    EXPECT_NE(box(1, 4), nullptr);
    Frames(9);
    ASSERT_EQ(ear.boxes.size(), 1u);
    EXPECT_EQ(ear.boxes[0].Get(), right);
    KSignalBus::RemoveListener<OnContainerAddedToConnectorSignal>(&ear, &ArrivalEar::Heard);
}

TEST_F(BoxLifeTest, ACoupleNeedsTwoAdjacentFreeSlots) {
    Build({BoxStage({Queue({1}, 2, true), Queue({2}, 2)})});
    for (int i : {0, 2, 4})
        connector()->objects[static_cast<size_t>(i)] = Make("Held")->AddComponent<ContainerObject>();
    level->SetIsLastConnectorBought(true);
    ContainerObject* left = box(0, 0);
    left->Click();
    EXPECT_EQ(Haptic(engine::HapticPreset::Failure), 1);
    Frames(10);
    EXPECT_EQ(box(0, 0), left);
    EXPECT_EQ(box(1, 0)->couple->otherObject.Get(), left);
}

// A couple at slot 2 of lines 0 and 1: it moves forward only when both front slots ahead of it
// are free, and then the half that moves pulls its partner level in the same frame.
TEST_F(BoxLifeTest, CoupleHalvesMoveForwardTogether) {
    std::vector<ContainerObjectData> q0 = {BoxRecord({1}), BoxRecord({2}), BoxRecord({3}, true)};
    std::vector<ContainerObjectData> q1 = {BoxRecord({2}), BoxRecord({3}), BoxRecord({1})};
    Build({BoxStage({q0, q1})});
    ContainerObject* left = box(0, 2);
    ContainerObject* right = box(1, 2);
    ASSERT_TRUE(left->couple);

    line(0)->RemoveContainer(box(0, 0));
    EXPECT_EQ(box(0, 2), left); // line 1 still holds a box in front of the right half
    EXPECT_EQ(box(0, 1), nullptr);
    EXPECT_NE(box(0, 0), nullptr);

    line(1)->RemoveContainer(box(1, 0));
    EXPECT_EQ(box(1, 1), right);
    EXPECT_EQ(box(0, 1), left);
    EXPECT_EQ(box(0, 2), nullptr);
    EXPECT_TRUE(engine::Tweens::IsTweening(left->gameObject()));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// A full box goes out in about a second: a 0.2 s turn of its ring, 0.3 s, a swell to 1.2 in 0.2 s,
// the completion effect, a shrink to nothing in 0.2 s, 0.1 s, and only then its slot is free.
TEST_F(BoxLifeTest, GoingOutTimeline) {
    Build({BoxStage({Queue({1, 1}, 2)})});
    ContainerObject* b = box(0, 0);
    b->Click();
    Frames(40);
    ASSERT_EQ(connector()->objects[0].Get(), b);
    Fill(b);
    EXPECT_EQ(b->LeafCount(), 6);
    EXPECT_FALSE(tm->IsAnyTasking()); // each landing leaf raises and lowers the counter at once
    const engine::Ref<ContainerObject> ref(b);
    engine::SceneObject* effect = b->completeParticleEffect.Get();
    engine::SceneObject* spin = b->spin.Get();

    b->GoOut(connector()).Forget();
    EXPECT_TRUE(b->IsOut());
    EXPECT_TRUE(b->IsJumping());
    EXPECT_EQ(tm->CollectTask(), 1);
    EXPECT_TRUE(tm->IsAnyTasking());
    EXPECT_TRUE(spin->activeSelf());
    EXPECT_EQ(spin->transform().parent(), nullptr);
    b->GoOut(connector()).Forget(); // a second call does nothing
    EXPECT_EQ(tm->CollectTask(), 1);

    Frames(6); // the ring turns with the curve (linear in this template)
    EXPECT_NEAR(b->circleLayout->StartAtDegrees(), 90.0f, 0.01f);
    Frames(23);                                                    // 29/60 s
    EXPECT_NEAR(b->circleLayout->StartAtDegrees(), 165.0f, 0.01f); // not snapped to 180
    EXPECT_TRUE(b->circleLayout->enabled());
    Frames(1); // 0.5 s: the ring stops, the swell starts
    EXPECT_FALSE(b->circleLayout->enabled());
    EXPECT_FALSE(b->curveAnimator->enabled());
    Frames(11);
    EXPECT_FALSE(effect->activeSelf());
    Frames(1); // 0.7 s
    EXPECT_EQ(b->transform().localScale().x, 1.2f);
    EXPECT_TRUE(effect->activeSelf());
    EXPECT_EQ(effect->transform().parent(), nullptr);
    Frames(12); // 0.9 s
    EXPECT_EQ(b->transform().localScale().x, 0.0f);
    Frames(5);
    EXPECT_EQ(connector()->objects[0].Get(), b);
    EXPECT_EQ(tm->CollectTask(), 1);
    Frames(1); // 1.0 s: the slot is free, the counters are down and the box is handed back
    EXPECT_EQ(connector()->objects[0].Get(), nullptr);
    EXPECT_EQ(tm->CollectTask(), 0);
    EXPECT_FALSE(tm->IsAnyTasking());
    EXPECT_FALSE(Alive(ref));
}

TEST_F(BoxLifeTest, AFullCoupleGoesOutAsOnePiece) {
    Build({BoxStage({Queue({1}, 2, true), Queue({2}, 2)})});
    ContainerObject* left = box(0, 0);
    ContainerObject* right = box(1, 0);
    left->Click();
    Frames(40);
    Fill(left);
    Fill(right);
    const engine::Ref<ContainerObject> l(left), r(right);
    // As the rule engine does it: the partner without the connector, the filled half with it.
    right->GoOut(nullptr).Forget();
    left->GoOut(connector()).Forget();
    EXPECT_EQ(tm->CollectTask(), 2);
    Frames(59);
    EXPECT_EQ(connector()->objects[0].Get(), left);
    EXPECT_EQ(connector()->objects[1].Get(), right);
    Frames(1);
    EXPECT_EQ(connector()->objects[0].Get(), nullptr);
    EXPECT_EQ(connector()->objects[1].Get(), nullptr);
    EXPECT_EQ(tm->CollectTask(), 0);
    EXPECT_FALSE(Alive(l));
    EXPECT_FALSE(Alive(r));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// Decided fault: a tap on a box that no line of its board holds is refused before the jump (the
// removal 0.1 s later would have no line). The board comes from the box's own line, whatever stage
// the level manager calls current.
TEST_F(BoxLifeTest, ATapOnABoxWithoutALineOnItsBoardIsIgnored) {
    Build({BoxStage({Queue({1}, 2)}), BoxStage({Queue({2}, 2)})});
    // Stage 1's board built while stage 0 is current, as after a play-on in a later stage.
    OnLevelInitSignal init;
    init.StageIndex = 1;
    init.StageData = &levels->levels[0].stages[1];
    KSignalBus::Fire(init);
    Frames(1);
    EXPECT_EQ(level->CurrentStage(), 0);
    EXPECT_EQ(box(0, 0, 1)->_containerController.Get(), board(1));

    ContainerObject* b = box(0, 0);
    ContainerLine* own = line(0);
    board()->lines.erase(board()->lines.begin());
    b->Click();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "stands in no line"));
    EXPECT_EQ(connector()->objects[0].Get(), nullptr);
    EXPECT_FALSE(engine::Tweens::IsTweening(b->gameObject()));
    Frames(10);
    EXPECT_EQ(own->containerObjects[0].Get(), b);
}

// Decided faults of couples: an unpairable couple mark stays a single box; CanMove answers false
// for a half that is not in its line; the partner's index is read again after the nested compaction.
TEST_F(BoxLifeTest, CoupleFaultsAreSafe) {
    Build({BoxStage({Queue({1}, 2), Queue({2}, 2, true)})});
    ContainerObject* lonely = box(1, 0);
    EXPECT_FALSE(lonely->couple);
    EXPECT_FALSE(lonely->IsCouple);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "stays a single box"));
    EXPECT_TRUE(lonely->CanMoveForward());

    auto* link = Make("Stray")->AddComponent<ContainerCouple>();
    link->myLine = line(0);
    link->myObject = Make("Stray Box")->AddComponent<ContainerObject>();
    EXPECT_FALSE(link->CanMove());

    // Line A: [_, L, _, _, _]  line B: [_, Z, R, _, _]. Compacting B moves Z to 0 and then R into
    // slot 1, level with L; the alignment must see that instead of finding slot 1 taken.
    SetUpFresh();
    log.Clear();
    Build({BoxStage({{}, {}})});
    auto make = [&](const char* name) {
        auto* b = Make(name)->AddComponent<ContainerObject>();
        return b;
    };
    ContainerObject* l = make("L");
    ContainerObject* r = make("R");
    ContainerObject* z = make("Z");
    for (ContainerObject* half : {l, r}) {
        auto* c = half->gameObject().AddComponent<ContainerCouple>();
        half->couple = c;
        half->IsCouple = true;
    }
    l->couple->myObject = l;
    l->couple->otherObject = r;
    l->couple->myLine = line(0);
    l->couple->otherLine = line(1);
    l->couple->isLeft = true;
    r->couple->myObject = r;
    r->couple->otherObject = l;
    r->couple->myLine = line(1);
    r->couple->otherLine = line(0);
    line(0)->containerObjects[1] = l;
    line(1)->containerObjects[1] = z;
    line(1)->containerObjects[2] = r;
    l->couple->FixPartnerIndex();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    EXPECT_EQ(line(1)->containerObjects[0].Get(), z);
    EXPECT_EQ(line(1)->containerObjects[1].Get(), r);
    EXPECT_EQ(line(1)->containerObjects[2].Get(), nullptr);
}

// A box cleared from its board between its two build steps sets up neither a couple nor its closed
// look: a restart in the first frame of play hands every box back (destroyed only at the end of the
// next frame), and a box may be taken out of its line.
TEST_F(BoxLifeTest, TheSecondBuildStepSkipsABoxNoLongerOnItsBoard) {
    const auto stage = [] {
        LevelData::StageData s = BoxStage({Queue({1}, 2, true), Queue({2}, 2)});
        s.bottleLines.push_back(BucketLineData{{BucketObjectData{{1, 1, 1}}}});
        return s;
    };
    Build({stage()}, false, 3);
    ASSERT_TRUE(level->IsPlaying());
    const engine::Ref<ContainerObject> oldLeft(box(0, 0)), oldRight(box(1, 0));
    level->Restart().Forget();
    Frames(1);
    EXPECT_FALSE(Alive(oldLeft));
    EXPECT_FALSE(Alive(oldRight));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    // The stage built again pairs its couple as usual.
    Frames(3);
    ASSERT_TRUE(box(0, 0) && box(1, 0));
    ASSERT_TRUE(box(0, 0)->couple);
    EXPECT_EQ(box(0, 0)->couple->otherObject.Get(), box(1, 0));
    EXPECT_TRUE(level->IsPlaying());

    SetUpFresh();
    Build({stage()}, false, 3);
    ContainerObject* left = box(0, 0);
    line(0)->RemoveContainer(left);
    Frames(1);
    EXPECT_FALSE(left->couple);
    EXPECT_FALSE(left->IsCouple);
    EXPECT_FALSE(box(1, 0)->couple);
    for (const auto& leaf : left->Leaves)
        EXPECT_FALSE(leaf->isDown);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// Decided fault: a board cleared while its box goes out (a restart, a stage change) ends the going
// out at once, with the count of boxes going out and the busy counter back down, at any step.
TEST_F(BoxLifeTest, GoingOutSurvivesTheBoardBeingCleared) {
    for (int clearAt : {3, 20, 35, 48, 57}) {
        SetUpFresh();
        Build({BoxStage({Queue({1, 1}, 2)})});
        ContainerObject* b = box(0, 0);
        b->Click();
        Frames(40);
        Fill(b);
        const engine::Ref<ContainerObject> ref(b);
        b->GoOut(connector()).Forget();
        Frames(clearAt);
        stageManager->ClearStage(0);
        Frames(70);
        EXPECT_FALSE(Alive(ref)) << clearAt;
        EXPECT_EQ(tm->CollectTask(), 0) << clearAt;
        EXPECT_FALSE(tm->IsAnyTasking()) << clearAt;
        EXPECT_TRUE(tm->CanEnd()) << clearAt;
        EXPECT_EQ(connector()->objects[0].Get(), nullptr) << clearAt;
    }
    // Cleared without being handed back during the turn: the turn ends the going out itself.
    SetUpFresh();
    Build({BoxStage({Queue({1, 1}, 2)})});
    ContainerObject* b = box(0, 0);
    b->GoOut(nullptr).Forget();
    Frames(3);
    b->Clear(false);
    Frames(2);
    EXPECT_EQ(tm->CollectTask(), 0);
    EXPECT_FALSE(tm->IsAnyTasking());
    EXPECT_FALSE(b->IsJumping());
}

// Decided fault: a colour id outside the stage palette is refused by the level check, and a box
// built from such a record anyway logs it and keeps its look instead of reading past the palette.
TEST_F(BoxLifeTest, AColourOutsideThePaletteIsRefusedAndBoundsChecked) {
    LevelData bad;
    bad.stages.push_back(BoxStage({{BoxRecord({1}), BoxRecord({2, 9})}}, 2));
    EXPECT_FALSE(ValidateLevels({bad}).empty());

    log.ExpectError("colour id 9 is outside the stage palette");
    Build({BoxStage({{BoxRecord({1}), BoxRecord({1, 9})}}, 1)});
    ContainerObject* b = box(0, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->assignedColor, 9);
    EXPECT_EQ(b->skin->sharedMaterial(), b->normalMaterial);
    EXPECT_EQ(b->normalMaterial->name(), "Normal");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "outside the stage palette"));
    EXPECT_EQ(b->completeParticleEffect->transform().childCount(), 0);
}

// Decided fault: on the first level an accepted tap closes the tutorial when there is one, and is
// taken without complaint when the scene has none.
TEST_F(BoxLifeTest, TheTapClosesATutorialOnlyWhenThereIsOne) {
    Build({BoxStage({Queue({1}, 2), Queue({2}, 2)})});
    box(0, 0)->Click();
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "TutorialManager"));
    EXPECT_EQ(connector()->objects[0].Get() != nullptr, true);

    auto* tutorialObj = Make("Tutorial");
    auto* tutorial = tutorialObj->AddComponent<TutorialManager>();
    tutorial->panel = Make("Panel");
    auto* collider = box(1, 0)->GetComponent<engine::SphereCollider>();
    collider->SetEnabled(false);
    tutorial->containerObject = collider;
    Frames(20);
    box(1, 0)->Click();
    EXPECT_FALSE(tutorialObj->activeSelf());
    EXPECT_FALSE(tutorial->panel->activeSelf());
    EXPECT_TRUE(collider->enabled());
}

// Each landing leaf joins the ring and pops: +0.5 in every axis over 0.25 s and back over 0.25 s.
TEST_F(BoxLifeTest, ALandingLeafPops) {
    Build({BoxStage({Queue({1}, 2)})});
    ContainerObject* b = box(0, 0);
    auto* leaf = Make("Leaf")->AddComponent<LeafObject>();
    leaf->SetColor(1);
    const int collects = Haptic(engine::HapticPreset::Selection);
    engine::Task<> added = b->AddLeaf(leaf);
    EXPECT_TRUE(added.IsCompleted());
    EXPECT_EQ(b->LeafCount(), 2);
    EXPECT_EQ(leaf->transform().parent(), &b->leafParent->transform());
    EXPECT_EQ(Haptic(engine::HapticPreset::Selection), collects + 1);
    EXPECT_FALSE(tm->IsAnyTasking());
    Frames(15);
    EXPECT_FLOAT_EQ(leaf->transform().localScale().x, 1.5f);
    Frames(14);
    EXPECT_GT(leaf->transform().localScale().x, 1.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(leaf->transform().localScale().x, 1.0f);
    EXPECT_FALSE(engine::Tweens::IsTweening(leaf->gameObject()));
}

// A board's boxes take their leaf room when they are built, so a frame of play that lands a box's
// first leaf does not grow its list.
TEST_F(BoxLifeTest, ABuiltBoxHasRoomForAFullBoxOfLeaves) {
    Build({BoxStage({Queue({1, 2}, 2), Queue({3}, 2)})});
    for (ContainerObject* b : {box(0, 0), box(0, 1), box(1, 0)}) {
        ASSERT_TRUE(b);
        EXPECT_GE(b->Leaves.capacity(), static_cast<size_t>(ContainerObject::MAX_LEAF_COUNT));
    }
}

// The connector takes room for a box in every slot when it starts, so the first boxes that jump in
// do not grow its children.
TEST_F(BoxLifeTest, TheConnectorHasRoomForABoxInEverySlot) {
    Build({BoxStage({Queue({1}, 2)})});
    const engine::Transform& t = connector()->transform();
    EXPECT_GE(t.children().capacity(), t.children().size() + ConnectorController::kSlotCount);
}
