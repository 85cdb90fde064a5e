#pragma once
// Base of the layouts: places its object's active children by sibling index. While enabled it lays
// them out again in the frame loop's layout phase whenever a child comes or goes, the order
// changes or a setting changes; UpdateLayout() does it at once.
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/SceneObject.h"

namespace engine {

class LayoutSystem;

class LayoutGroup : public Component {
public:
    // A layout's lists come from the block pool: a piece made in play lays out its first children
    // without a heap call once the pool has warmed up.
    using Children = PoolVector<Transform*>;

    ~LayoutGroup() override;

    // Lays the children out now (also while switched off: the caller asked for it).
    void UpdateLayout();

protected:
    void OnEnable() override;
    void OnDisable() override;

    // Places the children (active, not being destroyed, in sibling order). `dt` is the frame's
    // scaled time in the layout phase and 0 for a layout made at once.
    virtual void Lay(const Children& children, float dt) = 0;
    // Lay out again every frame while true (an animation runs), even without a change.
    virtual bool Animating() const { return false; }

    // For setters: lays out now while switched on; otherwise when switched on again.
    void Relayout();
    void MarkDirty() { dirty_ = true; }

private:
    friend class LayoutSystem;
    void Refresh(float dt);
    void Collect();
    bool ChildrenChanged() const;
    void Remember();

    Children children_;                    // this pass, reused
    PoolVector<Ref<SceneObject>> laidOut_; // the children of the last pass
    bool dirty_ = true;
    LayoutSystem* system_ = nullptr; // while registered
};

} // namespace engine
