/*
 * Checks the search for the element nearest to a point, over vectors and arrays holding objects,
 * transforms or handles. The cases fix the tie rule, the distance limit, the use of world
 * positions, and the difference between finding nothing, which gives null, and meeting a dead or
 * null element, which throws.
 */
#include <array>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "Scripts/Static/Extensions/ListExtensions.h"
#include "support/RuntimeFixture.h"

using engine::SceneObject;
using engine::Vector3;
using Kelo::ListExtensions::KeGetClosest;

namespace {

class KeGetClosestTest : public testing_support::RuntimeTest {
protected:
    // The position is set after parenting and is a world position, so an item stands at p whatever
    // its parent's own position.
    SceneObject* At(Vector3 p, engine::Transform* parent = nullptr) {
        SceneObject* o = Make("Item", parent);
        o->transform().SetPosition(p);
        return o;
    }
};

// The squared distances are 100, 25 and 25. The second call swaps the two equal items and expects
// the other one, so a tie goes to the container's order.
TEST_F(KeGetClosestTest, NearestWithinTheLimitFirstOfEqualOnes) {
    const Vector3 target{1, 2, 3};
    SceneObject* far = At(target + Vector3{10, 0, 0});
    SceneObject* first5 = At(target + Vector3{0, 5, 0});
    SceneObject* second5 = At(target + Vector3{0, 0, -5});
    EXPECT_EQ(KeGetClosest(std::vector<SceneObject*>{far, first5, second5}, target), first5);
    EXPECT_EQ(KeGetClosest(std::array<SceneObject*, 3>{far, second5, first5}, target), second5);

    // All 40 away: nothing is chosen. The limit is a squared distance of 1000, strictly below.
    std::vector<SceneObject*> distant{At(target + Vector3{40, 0, 0}), At(target + Vector3{0, -40, 0})};
    // 40 squared is 1600, over the limit. Below, 31.7 squared is 1004.89 and just misses, while
    // 31.6 squared is 998.56 and just passes.
    EXPECT_EQ(KeGetClosest(distant, target), nullptr);
    EXPECT_EQ(KeGetClosest(std::vector<SceneObject*>{At(Vector3{31.7f, 0, 0})}, Vector3{}), nullptr);
    SceneObject* inside = At(Vector3{31.6f, 0, 0});
    EXPECT_EQ(KeGetClosest(std::vector<SceneObject*>{inside}, Vector3{}), inside);
    EXPECT_EQ(KeGetClosest(std::vector<SceneObject*>{}, Vector3{}), nullptr);
}

TEST_F(KeGetClosestTest, WorldPositionsOfObjectsTransformsAndHandles) {
    // The child sits 3 from the origin in world space although its local position is far off.
    SceneObject* parent = At(Vector3{-20, 0, 0});
    // Its local x is 3 - (-20) = 23, so a search by local position would pick the other item at 4.
    SceneObject* child = At(Vector3{3, 0, 0}, &parent->transform());
    SceneObject* other = At(Vector3{4, 0, 0});
    EXPECT_EQ(KeGetClosest(std::vector<SceneObject*>{other, child}, Vector3{}), child);

    // The result has the element's own type: a transform here, a handle below.
    std::vector<engine::Transform*> transforms{&other->transform(), &child->transform()};
    EXPECT_EQ(KeGetClosest(transforms, Vector3{}), &child->transform());

    std::vector<engine::Ref<SceneObject>> handles{other, child};
    EXPECT_EQ(KeGetClosest(handles, Vector3{}).Get(), child);
}

TEST_F(KeGetClosestTest, AnElementThatIsNoSceneObjectFails) {
    SceneObject* gone = At(Vector3{});
    std::vector<engine::Ref<SceneObject>> handles{gone};
    engine::Destroy(gone);
    // Destruction takes effect at the end of the frame; before that the handle would still lead to
    // a live object.
    Frames(1);
    EXPECT_THROW(KeGetClosest(handles, Vector3{}), std::invalid_argument);
    EXPECT_THROW(KeGetClosest(std::vector<SceneObject*>{nullptr}, Vector3{}), std::invalid_argument);
}

} // namespace
