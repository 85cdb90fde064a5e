#pragma once
// The debug menu's panel: opened and closed by its buttons.
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class Debugger : public engine::Component {
    KELO_TYPE(Debugger)
public:
    void Open() { gameObject().SetActive(true); }
    void Close() { gameObject().SetActive(false); }
};
