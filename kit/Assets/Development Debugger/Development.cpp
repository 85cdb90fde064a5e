/*
 * Finds one shared settings component and answers flag queries from it through a cached reference.
 * Each static query goes through Instance(), so one made before Awake can already register the
 * object; with no runtime or no instance, all three answer false.
 */
#include "Assets/Development Debugger/Development.h"

#include "Scripts/General/MonoSingleton.h"
#include "engine/core/Runtime.h"

Development* Development::Instance() {
    if (Development* live = _instance.Get()) return live;
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    // A failed search leaves the reference empty, so the next call searches again.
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
    // The lookup registers a live instance (or finds one) first; a newcomer then discards itself.
    Instance();
    // A duplicate stops here, before its own flags could reach the console or menu.
    if (!Kelo::detail::KeepFirst(_instance, this)) return;
    engine::DontDestroyOnLoad(&gameObject());
    if (engine::LogConsole* console = consoleObject.Get()) console->gameObject().SetActive(IsConsoleActive());
    if (engine::SceneObject* menu = menuObject.Get()) menu->SetActive(IsDevelopment);
}
