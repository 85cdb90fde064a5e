#pragma once
// Base of the screens shown over the board (popups, end panels). Showing and hiding are played by
// the KUITransition on the same object; KUIExtensions::KShow also shows templates, as copies.
#include <functional>
#include <vector>

#include "Assets/UI System/Scripts/Core/KUITransition.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/tasks/Task.h"

class KUIObject : public engine::Component {
    KELO_TYPE(KUIObject)
public:
    // Set when a show starts (and cleared when a hide starts), and the reverse; both false on a
    // screen never shown or hidden.
    bool IsShown() const { return _isShown; }
    bool IsHidden() const { return _isHidden; }

    // Set in the scene; OnValidate fills it from the object when empty.
    engine::Ref<KUITransition> transition;
    // Set by KShow on a copy it made; such a copy is destroyed at the end of its hide.
    bool isInstantiated = false;
    // Run once at the end of the next hide, then cleared.
    std::vector<std::function<void()>> OnHidden;

    bool IsAnimating() const;

    // The base completes at once; screens override it to set themselves up (and subscribe when
    // isFirstInitialize is set).
    virtual engine::Task<> Initialize(bool isFirstInitialize = false);
    // The transition's show. Overrides call the base as their last step.
    virtual engine::Task<> Show();
    // The transition's hide, then OnHidden, then the destruction of a copy. If the screen is
    // destroyed during the hide, the task ends with a cancellation and nothing more runs.
    virtual engine::Task<> Hide();

    // What the editor does when the values are checked: an empty transition is taken from the
    // same object.
    void OnValidate();

private:
    engine::Task<> HideSteps(engine::Ref<KUIObject> self, engine::Task<> transitionHide);

    bool _isShown = false;
    bool _isHidden = false;
};
