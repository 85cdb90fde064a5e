/*
 * Prepares one stage's bucket lines when a level is set up, and serves requests for leaves of one
 * colour. A request picks a single bucket that stands still, takes matching leaves out of its list
 * in order of angle and returns them with the bucket, so they are promised from that moment.
 * FrontedObjects is shared with the lines: LevelCreated sizes it, each BucketLine writes its own
 * entry and GetLeafObject reads it. CheckEmptyBuckets then lets the lines drop buckets that ran
 * empty.
 */
#include "Scripts/GameSystems/BucketSystem/BucketController.h"

#include <algorithm>
#include <cmath>

#include "Scripts/GameSystems/BucketSystem/BucketLine.h"
#include "Scripts/GameSystems/LeafSystem/LeafObject.h"
#include "Scripts/General/EventSystem/KSignalBus.h"

namespace {

bool Holds(const BucketObject& b, int color) {
    for (const auto& leaf : b.Leaves)
        if (leaf && leaf->Color() == color) return true;
    return false;
}

// The place in the angle preference whose entry is nearest to the leaf's angle (plain difference,
// no wrap; a tie goes to the earlier entry).
int PreferenceKey(float angle) {
    // The strict comparison in the loop keeps the earlier entry on a tie: for an angle of 90 the
    // differences to 120 and to 60 are both 30, so place 1 stays and place 2 is not taken.
    int best = 0;
    float bestDiff = std::fabs(angle - BucketController::_ZOrder[0]);
    for (int k = 1; k < static_cast<int>(BucketController::_ZOrder.size()); k++) {
        const float d = std::fabs(angle - BucketController::_ZOrder[static_cast<size_t>(k)]);
        if (d < bestDiff) {
            bestDiff = d;
            best = k;
        }
    }
    return best;
}

} // namespace

void BucketController::Start() {
    KSignalBus::AddListener<OnLevelInitSignal>(this, &BucketController::LevelCreated);
    KSignalBus::AddListener<OnLevelEndSignal>(this, &BucketController::LevelEnd);
}

void BucketController::OnDestroy() {
    KSignalBus::RemoveListener<OnLevelInitSignal>(this, &BucketController::LevelCreated);
    KSignalBus::RemoveListener<OnLevelEndSignal>(this, &BucketController::LevelEnd);
}

void BucketController::LevelCreated(const OnLevelInitSignal& signal) {
    if (signal.StageIndex != StageIndex || !signal.StageData) return;
    const auto& stage = *signal.StageData;
    // Sized before the lines are set up, because SetFronted drops a write whose index lies outside
    // this list. A stage with three lines gets three empty entries.
    FrontedObjects.assign(stage.bottleLines.size(), nullptr);
    if (engine::GridLayout* g = grid.Get()) {
        g->SetColumns(std::max<int>(1, static_cast<int>(stage.bottleLines.size())));
        g->UpdateLayout();
    }
    for (size_t i = 0; i < bucketLines.size(); i++)
        if (BucketLine* line = bucketLines[i].Get()) line->Init(static_cast<int>(i), stage);
}

void BucketController::LevelEnd(const OnLevelEndSignal& /*signal*/) {}

BucketController::LeafRequest BucketController::GetLeafObject(int color, int count, bool useAllBucket) {
    BucketObject* chosen = nullptr;
    if (!useAllBucket) {
        for (const auto& front : FrontedObjects) {
            BucketObject* b = front.Get();
            if (b && !b->IsMoving() && Holds(*b, color)) {
                chosen = b;
                break;
            }
        }
    } else {
        // This search is not limited to the fronts, so buckets that are still secret have to be
        // ruled out here.
        for (BucketObject* b : engine::FindObjectsOfType<BucketObject>(true))
            if (b && !b->IsMoving() && !b->isSecret && Holds(*b, color)) {
                chosen = b;
                break;
            }
    }
    if (!chosen) return {};

    // The matching leaves in the order of the angle preference (leaves of one place keep their order),
    // at most `count`: one walk per place, so nothing is sorted in a buffer.
    LeafRequest out;
    out.bucket = chosen;
    for (int key = 0; key < static_cast<int>(_ZOrder.size()); key++)
        for (const auto& leaf : chosen->Leaves) {
            if (static_cast<int>(out.leaves.size()) >= count) break;
            if (leaf && leaf->Color() == color && PreferenceKey(BucketObject::LeafAngle(*leaf)) == key) {
                if (out.leaves.empty()) out.leaves.reserve(static_cast<size_t>(count));
                out.leaves.push_back(leaf);
            }
        }
    // Taken out only after the walk, since erasing inside it would invalidate the loop over the
    // same list. Once erased, these leaves cannot be promised to a second request.
    for (const auto& leaf : out.leaves)
        std::erase(chosen->Leaves, leaf);
    return out;
}

void BucketController::CheckEmptyBuckets() {
    for (auto& line : bucketLines)
        if (BucketLine* l = line.Get()) l->UpdateFrontObject().Forget();
}

void BucketController::Clear() {
    for (auto& line : bucketLines)
        if (BucketLine* l = line.Get()) l->Clear();
}
