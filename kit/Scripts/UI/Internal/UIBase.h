#pragma once
// A screen of the tag-addressed framework: found by its tag under the UIController.
#include <algorithm>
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
    // the object's name. Characters are counted, not UTF-8 bytes: one non-ASCII letter is replaced too.
    void OnValidate() {
        const auto characters =
            std::count_if(_tag.begin(), _tag.end(), [](unsigned char c) { return (c & 0xC0) != 0x80; });
        if (characters < 2) _tag = gameObject().name();
    }

private:
    std::string _tag;
};
