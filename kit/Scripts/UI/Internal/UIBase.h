#pragma once
// A screen of the tag-addressed framework: found by its tag under the UIController.
#include <string>
#include <utility>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/tasks/Task.h"

class UIBase : public engine::Component {
    KELO_TYPE(UIBase)
public:
    // The screen's address, set in the scene.
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }

    virtual void Initialize() {}
    virtual void ReAssign() {}
    // Already complete in the base.
    virtual engine::Task<> Show() { return engine::Task<>::CompletedTask(); }
    virtual engine::Task<> Hide() { return engine::Task<>::CompletedTask(); }

    // What the editor does when the values are checked: a tag shorter than two characters becomes
    // the object's name.
    void OnValidate() {
        if (_tag.size() < 2) _tag = gameObject().name();
    }

private:
    std::string _tag;
};
