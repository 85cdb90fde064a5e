/*
 * Builds small parent and child scenes, lets the circle and grid layouts place the children, and
 * compares the local poses with positions worked out by hand. A layout runs either in the layout
 * phase of a frame or at once through UpdateLayout, and many checks depend on which of the two has
 * happened. Changing the circle's start angle is the exception, as it moves the children without a
 * frame while the layout is enabled. With a CurveAnimator on the same object, later changes of
 * place are eased over several frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/layout/CircleLayout.h"
#include "engine/layout/CurveAnimator.h"
#include "engine/layout/GridLayout.h"
#include "support/RuntimeFixture.h"

using namespace engine;
using testing_support::RuntimeTest;

namespace {

class LayoutTest : public RuntimeTest {
protected:
    // Children are created in index order under the parent, so the index in the result is also the
    // sibling order that the layouts follow.
    std::vector<SceneObject*> Children(SceneObject* parent, int count) {
        std::vector<SceneObject*> out;
        for (int i = 0; i < count; i++)
            out.push_back(Make(("Child" + std::to_string(i)).c_str(), &parent->transform()));
        return out;
    }
    // Signed difference of two angles, in -180..180.
    static float AngleDiff(float a, float b) {
        // fmod keeps the sign of its first operand and stays within one turn, so a single
        // correction is enough: 350 against 10 gives 340, then -20.
        float d = std::fmod(a - b, 360.0f);
        if (d > 180) d -= 360;
        if (d < -180) d += 360;
        return d;
    }
    // The child stands on the circle at `angle`, turned so that its up axis points outwards.
    static void ExpectOnCircle(const SceneObject* child, float angle, float radius) {
        const Transform& t = child->transform();
        EXPECT_NEAR(AngleDiff(t.localEulerAngles().z, angle), 0, 1e-3f) << child->name();
        const float rad = angle * kDeg2Rad;
        // Angle 0 is straight up and positive angles go anticlockwise, so 90 degrees at radius 2
        // is (-2, 0, 0).
        const Vector3 expected{-std::sin(rad) * radius, std::cos(rad) * radius, 0};
        EXPECT_NEAR((t.localPosition() - expected).magnitude(), 0, 1e-4f) << child->name();
        const Vector3 up = t.localRotation() * Vector3::up();
        // A dot product of 1 between the up axis and the direction from the centre means that the
        // child faces outwards, not merely that its angle is right.
        EXPECT_NEAR(Vector3::Dot(up, t.localPosition().normalized()), 1, 1e-4f) << child->name();
    }
};

} // namespace

TEST_F(LayoutTest, CircleStartAngleReLaysTheChildrenAtOnce) {
    struct Case {
        int count;
        float spacing;
        float start, turnedTo;
    } cases[] = {
        {4, 0, 0, 30},      // evenly: 90 degrees apart
        {6, 60, 0, -45},    // a full bucket
        {3, 60, 0, 400},    // a bucket with three leaves keeps them 60 degrees apart
        {1, 0, 90, 180},    // a single child
        {5, 0, 10, 730.5f}, // 72 degrees apart; a start angle past two turns
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " children, spacing " + std::to_string(c.spacing));
        auto* ring = Make("Ring");
        auto* layout = ring->AddComponent<CircleLayout>();
        layout->SetRadius(2);
        layout->SetSpacing(c.spacing);
        layout->SetStartAtDegrees(c.start);
        auto kids = Children(ring, c.count);
        Frames(1);
        // A spacing of 0 shares the full turn among the children, so five stand 72 degrees apart.
        // Any other spacing is used as it is: three children at 60 stand at 0, 60 and 120.
        const float step = c.spacing != 0 ? c.spacing : 360.0f / static_cast<float>(c.count);
        for (int i = 0; i < c.count; i++)
            ExpectOnCircle(kids[static_cast<size_t>(i)], c.start + step * static_cast<float>(i), 2);
        // No frame runs between this call and the checks below, so the move must happen inside the
        // setter.
        layout->SetStartAtDegrees(c.turnedTo);
        // The angle reads back unwrapped, for example 400 and not 40.
        EXPECT_EQ(layout->StartAtDegrees(), c.turnedTo);
        for (int i = 0; i < c.count; i++)
            ExpectOnCircle(kids[static_cast<size_t>(i)], c.turnedTo + step * static_cast<float>(i), 2);
        // Destruction takes effect at the end of a frame, so one more is run before the next case
        // builds its ring.
        runtime().Destroy(ring);
        Frames(1);
    }
}

TEST_F(LayoutTest, CircleAngleZeroIsUpAndAnglesTurnAntiClockwise) {
    auto* ring = Make("Ring");
    auto* layout = ring->AddComponent<CircleLayout>();
    layout->SetRadius(3);
    auto kids = Children(ring, 4);
    layout->UpdateLayout();
    EXPECT_NEAR((kids[0]->transform().localPosition() - Vector3(0, 3, 0)).magnitude(), 0, 1e-5f);
    EXPECT_NEAR((kids[1]->transform().localPosition() - Vector3(-3, 0, 0)).magnitude(), 0, 1e-5f);
    EXPECT_NEAR((kids[2]->transform().localPosition() - Vector3(0, -3, 0)).magnitude(), 0, 1e-5f);
    EXPECT_NEAR(kids[1]->transform().localEulerAngles().z, 90, 1e-3f);
}

TEST_F(LayoutTest, SwitchedOffCircleDoesNotReLayUntilSwitchedOnAgain) {
    auto* ring = Make("Ring");
    auto* layout = ring->AddComponent<CircleLayout>();
    auto kids = Children(ring, 2);
    Frames(1);
    ExpectOnCircle(kids[1], 180, 1);
    layout->SetEnabled(false);
    // The new angle is stored but moves nothing while the layout is off; it shows only after the
    // layout is enabled again.
    layout->SetStartAtDegrees(90);
    auto* late = Make("Late", &ring->transform());
    Frames(3);
    ExpectOnCircle(kids[0], 0, 1);
    ExpectOnCircle(kids[1], 180, 1);
    EXPECT_EQ(late->transform().localPosition(), Vector3(0, 0, 0));
    layout->SetEnabled(true);
    Frames(1);
    // Three children now share the turn, 120 degrees apart from the stored start of 90: 90, 210
    // and 330.
    ExpectOnCircle(kids[0], 90, 1);
    ExpectOnCircle(kids[1], 210, 1);
    ExpectOnCircle(late, 330, 1);
}

TEST_F(LayoutTest, CircleFollowsItsChildrenInSiblingOrderSkippingHiddenAndDoomedOnes) {
    auto* ring = Make("Ring");
    ring->AddComponent<CircleLayout>()->SetSpacing(60);
    auto kids = Children(ring, 4);
    Frames(1);
    ExpectOnCircle(kids[3], 180, 1);
    kids[1]->SetActive(false);
    Frames(1);
    // The hidden child gives up its slot, so those after it close the gap: 120 becomes 60, and 180
    // becomes 120.
    ExpectOnCircle(kids[2], 60, 1);
    ExpectOnCircle(kids[3], 120, 1);
    runtime().Destroy(kids[0]); // gone at the end of the frame, skipped at once
    Frames(1);
    ExpectOnCircle(kids[2], 0, 1);
    ExpectOnCircle(kids[3], 60, 1);
    kids[3]->transform().SetAsFirstSibling();
    Frames(1);
    ExpectOnCircle(kids[3], 0, 1);
    ExpectOnCircle(kids[2], 60, 1);
    // A leaf handed to another ring keeps its world pose first, then takes its place there.
    auto* other = Make("Other");
    other->transform().SetPosition({10, 0, 0});
    other->AddComponent<CircleLayout>()->SetSpacing(60);
    kids[2]->transform().SetParent(&other->transform(), true);
    Frames(1);
    // The check uses local positions, so the other ring's offset of 10 does not enter. As the only
    // child there, the leaf takes slot 0.
    ExpectOnCircle(kids[2], 0, 1);
    ExpectOnCircle(kids[3], 0, 1);
}

TEST_F(LayoutTest, CurveAnimatorEasesChangesAndFollowsTheStartAngleAtOnce) {
    auto* ring = Make("Box leaves");
    auto* layout = ring->AddComponent<CircleLayout>();
    auto* animator = ring->AddComponent<CurveAnimator>();
    // At 1/60 s a frame, 0.25 s is 15 frames, which the frame counts below are chosen around.
    animator->duration = 0.25f;
    auto kids = Children(ring, 2);
    Frames(1);
    ExpectOnCircle(kids[0], 0, 1); // the first layout after switching on places at once
    ExpectOnCircle(kids[1], 180, 1);
    EXPECT_FALSE(animator->Moving());

    layout->SetStartAtDegrees(30); // a turn alone is not eased
    ExpectOnCircle(kids[1], 210, 1);

    auto* arriving = Make("Arriving", &ring->transform());
    arriving->transform().SetLocalPosition({4, 4, 0});
    Frames(1);
    EXPECT_TRUE(animator->Moving());
    EXPECT_EQ(arriving->transform().localPosition(), Vector3(4, 4, 0)) << "starts from where it stands";
    Frames(7);
    const Vector3 midway = arriving->transform().localPosition();
    EXPECT_GT((midway - Vector3(4, 4, 0)).magnitude(), 0.5f);
    // The target lies at radius 1, so a distance above 1.5 shows that the child is still on its
    // way in.
    EXPECT_GT(midway.magnitude(), 1.5f) << "not there yet";
    Frames(9); // past 0.25 s
    EXPECT_FALSE(animator->Moving());
    ExpectOnCircle(kids[0], 30, 1);
    // The third child narrows the step from 180 to 120 degrees, so this one moves from 210 to 150
    // while the first stays at 30.
    ExpectOnCircle(kids[1], 150, 1);
    ExpectOnCircle(arriving, 270, 1);

    // Off and on with the layout: nothing moves while off, and switching on places at once.
    layout->SetEnabled(false);
    animator->SetEnabled(false);
    runtime().Destroy(kids[0]);
    Frames(2);
    ExpectOnCircle(kids[1], 150, 1);
    layout->SetEnabled(true);
    animator->SetEnabled(true);
    Frames(1);
    // Two children remain, so the step is 180 again: 30 and 210. One frame is enough, because the
    // first layout after switching on is not eased.
    ExpectOnCircle(kids[1], 30, 1);
    ExpectOnCircle(arriving, 210, 1);
    EXPECT_FALSE(animator->Moving());
}

TEST_F(LayoutTest, GridLaysRowsByColumnCountCentredOnTheColumns) {
    auto* table = Make("Table");
    auto* grid = table->AddComponent<GridLayout>();
    grid->SetSpacing({2, 0, 0});
    grid->SetRowSpacing({0, 0, -3});
    grid->SetColumns(3);
    auto lines = Children(table, 5);
    grid->UpdateLayout();
    // Columns are centred on the column count, not on how many children a row holds: the second
    // row has only two, yet starts at x = -2 like the first.
    const Vector3 three[] = {{-2, 0, 0}, {0, 0, 0}, {2, 0, 0}, {-2, 0, -3}, {0, 0, -3}};
    for (size_t i = 0; i < lines.size(); i++)
        EXPECT_EQ(lines[i]->transform().localPosition(), three[i]) << i;

    grid->SetColumns(5); // without a forced update it waits for the layout phase
    EXPECT_EQ(lines[4]->transform().localPosition(), three[4]);
    Frames(1);
    for (size_t i = 0; i < lines.size(); i++)
        EXPECT_EQ(lines[i]->transform().localPosition(), Vector3(-4 + 2.0f * static_cast<float>(i), 0, 0))
            << i;

    // A stage with two lines: lay out for two, then the unused lines are hidden; the two stay put.
    grid->SetColumns(2);
    // The layout must run while all five lines are active or at least before the check, since
    // SetColumns alone moves nothing. Two columns spaced 2 apart are centred at -1 and 1.
    grid->UpdateLayout();
    for (size_t i = 2; i < lines.size(); i++)
        lines[i]->SetActive(false);
    Frames(1);
    EXPECT_EQ(lines[0]->transform().localPosition(), Vector3(-1, 0, 0));
    EXPECT_EQ(lines[1]->transform().localPosition(), Vector3(1, 0, 0));
    EXPECT_EQ(grid->Columns(), 2);
    // A column count of zero is raised to one.
    grid->SetColumns(0);
    EXPECT_EQ(grid->Columns(), 1);
}
