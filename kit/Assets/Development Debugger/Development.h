#pragma once
// Developer mode: while its flag is set the debug menu's root shows (and, with the second flag, the
// in-game log console). The first instance outlives scene loads; one that a later load brings
// destroys its whole object.
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/services/LogConsole.h"

class Development : public engine::Component {
    KELO_TYPE(Development)
public:
    // Set in the scene.
    bool IsDevelopment = false;
    bool IsConsoleActiveDefault = false;
    bool IsCanLoadExcellData = false;
    engine::Ref<engine::LogConsole> consoleObject;
    engine::Ref<engine::SceneObject> menuObject;

    // The registered instance; without a live one, the first active Development of the loaded
    // scenes becomes it (or there is none).
    static Development* Instance();
    static bool IsDevelopmentActive();
    static bool IsConsoleActive();
    static bool CanLoadExcelData();

protected:
    void Awake() override;

private:
    static inline engine::Ref<Development> _instance;
};
