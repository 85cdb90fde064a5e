#pragma once
// The show/hide framework's sample buttons: the win panel, the lose panel, the popup, and the popup
// with an action run when it has hidden.
#include <functional>

#include "Assets/UI System/Examples/Scripts/AnyPopup.h"
#include "Assets/UI System/Scripts/Core/KUIObject.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class UISystemExampleController : public engine::Component {
    KELO_TYPE(UISystemExampleController)
public:
    // Set in the scene: the game's end panels (held as screens: the kit does not know the game's
    // classes, and showing goes through each screen's own Show) and the sample popup.
    engine::Ref<KUIObject> winPanel;
    engine::Ref<KUIObject> losePanel;
    engine::Ref<AnyPopup> anyPopup;

    // Bound to buttons: 0 the win panel, 1 the lose panel, 2 the popup, 3 the popup with the
    // "Hidden action!" line after its hide; any other id does nothing.
    void ButtonClick(int id);

private:
    // Made on first use and reused.
    std::function<void()> _onHidden;
};
