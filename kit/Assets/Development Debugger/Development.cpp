/*
 * Finds the live Development and answers the mode questions from its flags. Each static check goes
 * through Instance(), which keeps the object it finds for later calls, and gives false when there
 * is none. Awake uses the same lookup to tell the first object from a later one.
 */
#include "Assets/Development Debugger/Development.h"

#include "engine/core/Runtime.h"

Development* Development::Instance() {
    if (Development* live = _instance.Get()) return live;
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    _instance = rt ? rt->FindObjectOfType<Development>(false) : nullptr;
    return _instance.Get();
}

bool Development::IsDevelopmentActive() {
    const Development* dev = Instance();
    return dev && dev->IsDevelopment;
}

bool Development::IsConsoleActive() {
    const Development* dev = Instance();
    return dev && dev->IsDevelopment && dev->IsConsoleActiveDefault;
}

bool Development::CanLoadExcelData() {
    const Development* dev = Instance();
    return dev && dev->IsCanLoadExcellData;
}

void Development::Awake() {
    // The lookup may register this very object, hence the comparison with this.
    if (Development* first = Instance(); first && first != this) {
        engine::Destroy(&gameObject());
        return;
    }
    engine::DontDestroyOnLoad(&gameObject());
    if (engine::LogConsole* console = consoleObject.Get()) console->gameObject().SetActive(IsConsoleActive());
    if (engine::SceneObject* menu = menuObject.Get()) menu->SetActive(IsDevelopment);
}
