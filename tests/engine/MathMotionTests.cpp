// The motion helpers the board's effects lean on: glides that land exactly, look rotations and the
// normalised rotation blend.
#include <gtest/gtest.h>

#include "engine/core/Math.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

} // namespace

TEST(MoveTowardsTest, StepsAtMostTheDeltaAndLandsExactly) {
    struct Row {
        Vector3 from, to;
        float delta;
        Vector3 expected;
    };
    const Row rows[] = {
        {{0, 0, 0}, {10, 0, 0}, 1, {1, 0, 0}},      // a plain step
        {{0, 0, 0}, {0, 3, 4}, 2.5f, {0, 1.5f, 2}}, // along a diagonal
        {{9.5f, 0, 0}, {10, 0, 0}, 1, {10, 0, 0}},  // the rest is within the step: exactly there
        {{0, 0, 0}, {0, 0, 1}, 1, {0, 0, 1}},       // exactly one step
        {{2, 2, 2}, {2, 2, 2}, 0, {2, 2, 2}},       // already there with a zero step
    };
    for (const Row& r : rows) {
        const Vector3 got = Vector3::MoveTowards(r.from, r.to, r.delta);
        ExpectNear(got, r.expected);
    }
    // Landing is exact (a glide compares positions for equality).
    EXPECT_EQ(Vector3::MoveTowards({9.99f, 1, 1}, {10, 1, 1}, 0.5f), (Vector3{10, 1, 1}));
}

TEST(LookRotationTest, ForwardAndUpFollowTheHints) {
    struct Row {
        Vector3 forward, up;
    };
    const Row rows[] = {
        {{0, 0, 1}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 0}},  {{0, 0, 1}, {-1, -1, 0}},
        {{1, 0, 0}, {0, 1, 0}}, {{0, 1, 1}, {0, 0, -1}}, {{-3, 2, 1}, {0, 1, 0}},
    };
    for (const Row& r : rows) {
        const Quaternion q = Quaternion::LookRotation(r.forward, r.up);
        ExpectNear(q * Vector3::forward(), r.forward.normalized());
        // The up axis is the hint with its part along forward taken away.
        const Vector3 f = r.forward.normalized();
        const Vector3 upHint = (r.up - f * Vector3::Dot(r.up, f)).normalized();
        ExpectNear(q * Vector3::up(), upHint);
    }
}

TEST(LookRotationTest, DegenerateHintsGiveTheShortestTurn) {
    // A zero up hint along the world forward axis is the unrotated orientation.
    EXPECT_LT(Quaternion::Angle(Quaternion::LookRotation({0, 0, 1}, {0, 0, 0}), Quaternion::identity()),
              1e-3f);
    // An up hint parallel to forward: the shortest turn of z onto forward.
    const Quaternion q = Quaternion::LookRotation({1, 0, 0}, {2, 0, 0});
    ExpectNear(q * Vector3::forward(), {1, 0, 0});
    ExpectNear(q * Vector3::up(), {0, 1, 0});
    // Zero forward: identity.
    EXPECT_EQ(Quaternion::LookRotation({0, 0, 0}), Quaternion::identity());
}

TEST(RotationBlendTest, NormalisedLinearBlendAlongTheShorterWay) {
    const Quaternion a = Quaternion::identity();
    const Quaternion b = Quaternion::Euler(0, 0, 90);
    EXPECT_LT(Quaternion::Angle(Quaternion::Lerp(a, b, 0), a), 1e-3f);
    EXPECT_LT(Quaternion::Angle(Quaternion::Lerp(a, b, 1), b), 1e-3f);
    // The factor is clamped.
    EXPECT_LT(Quaternion::Angle(Quaternion::Lerp(a, b, 7), b), 1e-3f);
    // Halfway between two rotations about one axis is the half turn (symmetric for a linear blend).
    EXPECT_NEAR(Quaternion::Lerp(a, b, 0.5f).eulerAngles().z, 45.0f, 1e-3f);
    // The result is a unit quaternion.
    const Quaternion m = Quaternion::Lerp(a, b, 0.3f);
    EXPECT_NEAR(Quaternion::Dot(m, m), 1.0f, 1e-5f);
    // -b is the same rotation as b: the blend takes the short way and does not pass through a flip.
    const Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    EXPECT_LT(Quaternion::Angle(Quaternion::Lerp(a, negB, 0.5f), Quaternion::Lerp(a, b, 0.5f)), 1e-3f);
}
