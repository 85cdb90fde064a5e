/*
 * Checks the small helpers in groups: time texts, vector edits and money texts as plain calls,
 * then the helpers for bodies, components, transforms and canvas groups on objects made in a test
 * runtime. The plain tests compare results with fixed values. The runtime tests make an object,
 * call the helper, and step frames of 1/60 s where the effect takes time, as with a fade or a
 * destroyed object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Scripts/General/MoneyConverter.h"
#include "Scripts/Static/Extensions/CanvasExtensions.h"
#include "Scripts/Static/Extensions/RigidbodyExtensions.h"
#include "Scripts/Static/Extensions/SceneObjectExtensions.h"
#include "Scripts/Static/Extensions/TransformExtensions.h"
#include "Scripts/Static/Extensions/VariableExtensions.h"
#include "Scripts/Static/Extensions/VectorExtensions.h"
#include "engine/core/Culture.h"
#include "support/RuntimeFixture.h"

using engine::Vector3;
using testing_support::RuntimeTest;
using namespace Kelo;

namespace {

TEST(TimeTexts, PiecesAndSigns) {
    using namespace VariableExtensions;
    // The seconds are cut, not rounded: 125.7 is 2 minutes and 5.7 seconds, shown as 05. Without
    // an hours part the minutes run past 59, so 3725 gives 62:05.
    EXPECT_EQ(KeConvertToMinutesAndSeconds(125.7f), "2:05");
    EXPECT_EQ(KeConvertToMinutesAndSeconds(3725), "62:05");
    EXPECT_EQ(KeConvertToMinutesAndSeconds(3600), "60:00");
    EXPECT_EQ(KeConvertToHoursMinutesAndSeconds(3725), "1:02:05");
    EXPECT_EQ(KeConvertToHoursMinutesAndSeconds(59), "0:00:59");
    // Whole-number division keeps the sign on the remainder; the float form floors.
    EXPECT_EQ(KeConvertToMinutesAndSeconds(-65), "-1:-05");
    // -30.5 / 60 is about -0.51 and floors to -1, while the remainder -30.5 floors to -31. The two
    // parts are rounded separately, so they do not add up to the input.
    EXPECT_EQ(KeConvertToMinutesAndSeconds(-30.5f), "-1:-31");
    EXPECT_EQ(KeConvertToMinutesAndSeconds(0.0f), "0:00");
}

TEST(VectorEdits, InPlaceAndCopies) {
    using namespace VectorExtensions;
    Vector3 v{1, 2, 3};
    SetX(v, 9);
    EXPECT_EQ(v, (Vector3{9, 2, 3}));
    AddY(v, 1);
    AddZ(v, -3);
    EXPECT_EQ(v, (Vector3{9, 3, 0}));
    // The New forms take a const vector and return a changed copy, unlike SetX and AddY above,
    // which write to their argument.
    const Vector3 w{1, 2, 3};
    EXPECT_EQ(SetNewX(w, 9), (Vector3{9, 2, 3}));
    EXPECT_EQ(SetNewY(w, 9), (Vector3{1, 9, 3}));
    EXPECT_EQ(AddNewZ(w, 1), (Vector3{1, 2, 4}));
    EXPECT_EQ(w, (Vector3{1, 2, 3}));
}

TEST(MoneyFormat, Abbreviations) {
    engine::Culture::Scope culture("en-US");
    const double inf = std::numeric_limits<double>::infinity();
    // The suffix is chosen before rounding, so 999999 stays in thousands as 999.999 and becomes
    // 1,000.00K. Ties go away from zero: 1.125 gives 1.13, but 1.005 has no exact double and lies
    // just below the tie, giving 1.00. From 1e15 on the decimals are dropped, so 2.5e18 is 3ab.
    const struct {
        double in;
        const char* out;
    } cases[] = {
        {999, "999"},          {-5000, "-5000"},      {0.5, "0.5"},    {1000, "1.00K"}, {1500, "1.50K"},
        {999999, "1,000.00K"}, {1234567, "1.23M"},    {2e9, "2.00B"},  {3e12, "3.00T"}, {1e15, "1aa"},
        {2.5e18, "3ab"},       {1125, "1.13K"},       {1005, "1.00K"}, {1375, "1.38K"}, {inf, "Infinity"},
        {-inf, "-Infinity"},   {std::nan(""), "NaN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MoneyConverter::MoneyFormat(c.in), c.out) << c.in;
    // The two letters run a..z in the second place, then carry: 1000^30 is "az", 1000^31 "ba".
    double big = 5;
    // 1000^5 is "aa", so 25 steps further, 1000^30, is "az". Starting from 5 keeps the product far
    // from a power of 1000, where rounding in the loop could tip it into the neighbouring suffix.
    for (int i = 0; i < 30; i++)
        big *= 1000;
    for (const auto& [value, suffix] : {std::pair{big, "az"}, std::pair{big * 1000, "ba"}}) {
        const std::string text = MoneyConverter::MoneyFormat(value);
        EXPECT_EQ(text.substr(text.size() - 2), suffix) << text;
    }
    EXPECT_EQ(MoneyConverter::MoneyFormat(1500), "1.50K");
    EXPECT_EQ(MoneyConverter::MoneyFormat(1500.0f), "1.50K");
    EXPECT_EQ(MoneyConverter::MoneyFormat(std::numeric_limits<float>::infinity()), "Infinity");
    engine::Culture::Scope german("de-DE");
    EXPECT_EQ(MoneyConverter::MoneyFormat(999999), "1.000,00K");
}

class HelpersTest : public RuntimeTest {};

TEST_F(HelpersTest, BodyVelocityEdits) {
    auto* rb = Make("body")->AddComponent<engine::Rigidbody>();
    EXPECT_EQ(rb->velocity(), Vector3{});
    rb->SetVelocity({3, 4, 0});
    // The speed, 5 for (3, 4, 0), is kept, and the length 2 of the new direction is ignored.
    RigidbodyExtensions::ChangeDirection(*rb, {0, 2, 0});
    EXPECT_EQ(rb->velocity(), (Vector3{0, 5, 0}));
    RigidbodyExtensions::NormalizeVelocity(*rb, 2);
    EXPECT_EQ(rb->velocity(), (Vector3{0, 2, 0}));
    // A direction this short counts as zero, so the body stops instead of keeping its speed of 2.
    RigidbodyExtensions::ChangeDirection(*rb, {0, 0, 1e-6f});
    EXPECT_EQ(rb->velocity(), Vector3{});
    RigidbodyExtensions::NormalizeVelocity(*rb);
    EXPECT_EQ(rb->velocity(), Vector3{}) << "a resting body stays at rest";
}

struct Marker : engine::Component {
    KELO_TYPE(Marker)
};

TEST_F(HelpersTest, ComponentLookups) {
    engine::SceneObject* obj = Make("obj");
    EXPECT_FALSE(SceneObjectExtensions::HasComponent<Marker>(*obj));
    Marker* added = SceneObjectExtensions::GetOrAddComponent<Marker>(*obj);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(SceneObjectExtensions::GetOrAddComponent<Marker>(*obj), added);
    EXPECT_TRUE(SceneObjectExtensions::HasComponent<Marker>(*obj));

    // A live reference stays unless forced, even when the object has another T.
    auto* other = Make("other")->AddComponent<Marker>();
    engine::Ref<Marker> ref(other);
    BehaviourExtensions::KeGetReference(*added, ref);
    EXPECT_EQ(ref.Get(), other);
    BehaviourExtensions::KeGetReference(*added, ref, true);
    EXPECT_EQ(ref.Get(), added);
    // A destroyed target counts as missing.
    ref = engine::Ref<Marker>(other);
    runtime().Destroy(&other->gameObject());
    Frames(1);
    BehaviourExtensions::KeGetReference(*added, ref);
    EXPECT_EQ(ref.Get(), added);
    engine::Ref<engine::Rigidbody> none;
    BehaviourExtensions::KeGetReference(*added, none);
    EXPECT_FALSE(none);
}

TEST_F(HelpersTest, TransformResets) {
    engine::SceneObject* parent = Make("parent");
    parent->transform().SetPosition({5, 0, 0});
    engine::SceneObject* child = Make("child", &parent->transform());
    engine::Transform& t = child->transform();
    t.SetLocalPosition({1, 2, 3});
    t.SetLocalEulerAngles({0, 90, 0});
    t.SetLocalScale({2, 2, 2});
    // The position is reset in world space, the rotation and scale in local space: under a parent
    // at x = 5 the child's local x becomes -5.
    TransformExtensions::ResetTransformation(t);
    EXPECT_EQ(t.position(), Vector3{});
    EXPECT_EQ(t.localPosition(), (Vector3{-5, 0, 0}));
    EXPECT_EQ(t.localRotation(), engine::Quaternion::identity());
    EXPECT_EQ(t.localScale(), Vector3::one());
}

TEST_F(HelpersTest, FadeRampsOverGameTimeThenSetsInteraction) {
    auto* group = Make("panel")->AddComponent<engine::CanvasGroup>();
    group->SetAlpha(0.7f);
    auto fade = CanvasExtensions::KeFade(*group, true, 0.5f);
    EXPECT_FALSE(group->interactable());
    EXPECT_LT(group->alpha(), 0.05f) << "ramps from 0 whatever the alpha was";
    int frames = 0;
    // 0.5 s is 30 frames; the bound of 100 ends the loop if the alpha never reaches 1. The task
    // completes, and interaction comes back, one frame after the alpha is full.
    while (group->alpha() < 1 && frames < 100) {
        Frames(1);
        frames++;
    }
    EXPECT_NEAR(frames, 29, 1);
    EXPECT_FALSE(fade.IsCompleted());
    Frames(1);
    EXPECT_TRUE(fade.IsCompleted());
    EXPECT_TRUE(group->interactable());
    EXPECT_TRUE(group->blocksRaycasts());

    // Closing; a paused clock holds it; no time at all leaves the alpha.
    auto close = CanvasExtensions::KeFade(*group, false, 0.5f);
    runtime().time().timeScale = 0;
    Frames(10);
    const float held = group->alpha();
    EXPECT_GT(held, 0.9f);
    runtime().time().timeScale = 1;
    Frames(40);
    EXPECT_TRUE(close.IsCompleted());
    EXPECT_EQ(group->alpha(), 0);
    EXPECT_FALSE(group->blocksRaycasts());
    group->SetAlpha(0.4f);
    // A zero duration completes within the call and still turns interaction on.
    auto instant = CanvasExtensions::KeFade(*group, true, 0);
    EXPECT_TRUE(instant.IsCompleted());
    EXPECT_EQ(group->alpha(), 0.4f);
    EXPECT_TRUE(group->interactable());
}

TEST_F(HelpersTest, FadeEndsWhenItsGroupIsDestroyed) {
    auto* group = Make("panel")->AddComponent<engine::CanvasGroup>();
    auto fade = CanvasExtensions::KeFade(*group, true, 1);
    Frames(5);
    runtime().Destroy(&group->gameObject());
    Frames(2);
    // The fade is bound to its group: it ends as cancelled, silently.
    EXPECT_TRUE(fade.IsCanceled());
    // 80 frames run past the 60 of the whole fade, so a step still pending on the freed group
    // would show here.
    Frames(80);
}

} // namespace
