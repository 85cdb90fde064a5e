/*
 * Keeps the enabled layouts in a per-runtime list and, once per tick, collects each one's usable
 * children, compares them with those of the last pass and lays out only on a change, a dirty flag
 * or a running animation. OnEnable joins the list, OnDisable or the destructor leaves it, and the
 * system clears the layouts' back pointers when it goes first. A pass runs Collect, Lay, Remember
 * in that order: Lay reads what Collect gathered, and Remember stores it for the next comparison.
 */
#include "engine/layout/LayoutGroup.h"

#include <algorithm>

#include "engine/core/Errors.h"
#include "engine/core/Runtime.h"

namespace engine {

// Per-runtime list of the enabled layouts, ticked in Phase::Layouts.
class LayoutSystem : public FrameSystem {
public:
    static LayoutSystem& Get() {
        Runtime& rt = Runtime::Current();
        LayoutSystem& s = rt.State<LayoutSystem>();
        // An unset runtime_ marks the first use, so the system joins the frame loop only once.
        if (!s.runtime_) {
            s.runtime_ = &rt;
            rt.AddSystem(Phase::Layouts, &s);
        }
        return s;
    }
    LayoutSystem() = default;
    LayoutSystem(const LayoutSystem&) = delete;
    LayoutSystem& operator=(const LayoutSystem&) = delete;
    ~LayoutSystem() override {
        for (LayoutGroup* g : layouts_)
            if (g) g->system_ = nullptr;
        if (runtime_) runtime_->RemoveSystem(this);
    }

    void Add(LayoutGroup* g) {
        g->system_ = this;
        layouts_.push_back(g);
    }
    // Leaves a hole during a tick (a layout may switch another off), closed up afterwards.
    void Remove(LayoutGroup* g) {
        auto it = std::find(layouts_.begin(), layouts_.end(), g);
        if (it != layouts_.end()) *it = nullptr;
        g->system_ = nullptr;
        holes_ = true;
    }

    void Tick(Phase) override {
        const float dt = runtime_->time().deltaTime;
        // Goes by index and reads the size anew each time, because a Lay may enable another layout
        // and grow the vector; that one is then refreshed in the same tick.
        for (size_t i = 0; i < layouts_.size(); i++)
            if (LayoutGroup* g = layouts_[i])
                GuardedCall(
                    g->TypeName(), [&] { g->Refresh(dt); }, "Lay");
        if (holes_) {
            std::erase(layouts_, nullptr);
            holes_ = false;
        }
    }

private:
    Runtime* runtime_ = nullptr;
    std::vector<LayoutGroup*> layouts_;
    bool holes_ = false;
};

LayoutGroup::~LayoutGroup() {
    if (system_) system_->Remove(this);
}

void LayoutGroup::OnEnable() {
    dirty_ = true;
    if (!system_) LayoutSystem::Get().Add(this);
}

void LayoutGroup::OnDisable() {
    if (system_) system_->Remove(this);
}

void LayoutGroup::UpdateLayout() {
    Collect();
    Lay(children_, 0);
    Remember();
}

void LayoutGroup::Relayout() {
    if (isActiveAndEnabled())
        UpdateLayout();
    else
        dirty_ = true;
}

void LayoutGroup::Refresh(float dt) {
    Collect();
    const bool changed = ChildrenChanged();
    if (!changed && !dirty_ && !Animating()) return;
    Lay(children_, dt);
    // A pass made only for an animation has the same children as before, so there is nothing to
    // remember.
    if (changed || dirty_) Remember();
}

void LayoutGroup::Collect() {
    children_.clear();
    for (Transform* child : transform().children()) {
        const SceneObject& o = child->gameObject();
        if (o.activeSelf() && !o.IsDestroyRequested()) children_.push_back(child);
    }
}

bool LayoutGroup::ChildrenChanged() const {
    if (children_.size() != laidOut_.size()) return true;
    // Order counts too: A, B turned into B, A has the same size but differs at index 0.
    for (size_t i = 0; i < children_.size(); i++)
        if (laidOut_[i].Get() != &children_[i]->gameObject()) return true;
    return false;
}

void LayoutGroup::Remember() {
    laidOut_.resize(children_.size());
    // Only entries that differ get a new Ref.
    for (size_t i = 0; i < children_.size(); i++)
        if (laidOut_[i].Get() != &children_[i]->gameObject())
            laidOut_[i] = Ref<SceneObject>(&children_[i]->gameObject());
    dirty_ = false;
}

} // namespace engine
